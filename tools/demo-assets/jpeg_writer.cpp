/*
 * Encodes a blue-green-red surface as a baseline JPEG in memory with libjpeg and writes the bytes
 * to the file atomically. Rows are swapped to red-green-blue one scanline at a time, and the call
 * returns whether the final write succeeded.
 */
#include "jpeg_writer.h"

#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include <vector>

#include "core/resources/file_io.h"

namespace demo {

bool WriteJpegFile(const tavrin::Surface& surface, const std::filesystem::path& file, int quality) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates and grows buffer itself and sets size once compression finishes; the
    // caller frees it afterwards.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(surface.Width());
    cinfo.image_height = static_cast<JDIMENSION>(surface.Height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // TRUE forces baseline-compatible quantisation tables.
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(surface.Width()) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        const uint8_t* src = surface.Row(static_cast<int>(cinfo.next_scanline));
        for (int x = 0; x < surface.Width(); ++x) {
            const size_t i = static_cast<size_t>(x) * 3;
            // Surface rows are blue, green, red, while the encoder expects red, green, blue.
            row[i] = src[i + 2];
            row[i + 1] = src[i + 1];
            row[i + 2] = src[i];
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    const bool ok = tavrin::WriteFileAtomic(file, tavrin::ByteSpan(buffer, size));
    std::free(buffer);
    return ok;
}

}  // namespace demo

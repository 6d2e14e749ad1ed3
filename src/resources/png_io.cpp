/*
 * Converts between Surface pictures, held as rows of 24-bit BGR, and PNG data through libpng,
 * entirely in memory. AppendToBytes collects encoder output in a Bytes vector, and ReadFromSpan
 * feeds the decoder from a ReadCursor over the input span. Both directions swap the first and
 * third byte of each pixel, because PNG stores RGB. A libpng error longjmps back to the function's
 * setjmp, which frees the libpng structures and returns an Error. WritePngFile encodes a picture
 * and stores it through WriteFileAtomic.
 */
#include "resources/png_io.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "resources/file_io.h"

namespace tavrin {
namespace {

// Passed to png_set_user_limits, so png_read_info takes the error jump for a picture wider or
// taller than this.
constexpr int kMaxPngSide = 16384;

void AppendToBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

struct ReadCursor {
    ByteSpan data;
    size_t position = 0;
};

void ReadFromSpan(png_structp png, png_bytep target, png_size_t length) {
    auto* cursor = static_cast<ReadCursor*>(png_get_io_ptr(png));
    // A read past the end of the data jumps to DecodePng's setjmp, which returns "damaged PNG
    // data".
    if (cursor->data.size() - cursor->position < length) png_error(png, "PNG data cut short");
    std::memcpy(target, cursor->data.data() + cursor->position, length);
    cursor->position += length;
}

// libpng reports errors by longjmp; these handlers keep its messages off the terminal, and the
// callers turn the jump into an Error value.
void SilentWarning(png_structp, png_const_charp) {}

}  // namespace

Result<Bytes> EncodePng(const Surface& surface) {
    if (surface.Empty()) return Error{"empty picture"};
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, SilentWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A failed png_create_write_struct also leaves info null, so both allocation failures end
    // here.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return Error{"out of memory"};
    }
    Bytes out;
    // The row buffer is made before setjmp, outside the region a libpng error can jump across.
    std::vector<uint8_t> row(static_cast<size_t>(surface.Width()) * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return Error{"PNG encoding failed"};
    }
    png_set_write_fn(png, &out, AppendToBytes, nullptr);
    // Eight bits per channel, RGB and no interlacing, whatever the input was.
    png_set_IHDR(png, info, static_cast<png_uint_32>(surface.Width()),
                 static_cast<png_uint_32>(surface.Height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < surface.Height(); ++y) {
        const uint8_t* src = surface.Row(y);
        for (int x = 0; x < surface.Width(); ++x) {
            // Stored bytes 10, 20, 30 (blue, green, red) are written as 30, 20, 10.
            row[3 * x] = src[3 * x + 2];
            row[3 * x + 1] = src[3 * x + 1];
            row[3 * x + 2] = src[3 * x];
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Result<Surface> DecodePng(ByteSpan data) {
    // The eight signature bytes are checked before any libpng structure is made.
    if (data.size() < 8 || png_sig_cmp(data.data(), 0, 8) != 0) return Error{"not a PNG file"};
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, SilentWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return Error{"out of memory"};
    }
    ReadCursor cursor{data, 0};
    // Everything with a destructor lives outside the region a libpng error can jump across.
    Surface surface;
    std::vector<png_bytep> rows;
    std::vector<uint8_t> pixels;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Error{"damaged PNG data"};
    }
    png_set_read_fn(png, &cursor, ReadFromSpan);
    png_set_user_limits(png, kMaxPngSide, kMaxPngSide);
    png_read_info(png, info);
    // These transformations expand palettes and low-depth grey to 8 bits, cut 16-bit channels to
    // 8, drop alpha, turn grey into RGB and merge interlaced passes. All must be set before
    // png_read_update_info.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const int width = static_cast<int>(png_get_image_width(png, info));
    const int height = static_cast<int>(png_get_image_height(png, info));
    // After the transformations every row should hold three bytes per pixel. Any other layout is
    // refused rather than copied with the wrong stride.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 3) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Error{"unsupported PNG layout"};
    }
    surface.Resize(width, height);
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    rows.resize(static_cast<size_t>(height));
    pixels.resize(rowBytes * static_cast<size_t>(height));
    for (size_t y = 0; y < rows.size(); ++y) rows[y] = pixels.data() + y * rowBytes;
    // libpng fills the pixels buffer through the row pointers. The copy into the surface happens
    // after the libpng structures are freed.
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = rows[static_cast<size_t>(y)];
        uint8_t* dst = surface.Row(y);
        for (int x = 0; x < width; ++x) {
            // Turns libpng's RGB back into the surface's BGR.
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    return surface;
}

bool WritePngFile(const Surface& surface, const std::filesystem::path& file) {
    auto png = EncodePng(surface);
    if (!png || !WriteFileAtomic(file, *png)) {
        // A failure in either encoding or writing prints the target path.
        std::fprintf(stderr, "tavrin: cannot write %s\n", file.c_str());
        return false;
    }
    return true;
}

}  // namespace tavrin

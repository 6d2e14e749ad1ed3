/*
 * Encodes and decodes PNG through libpng's simplified png_image interface, with the picture as
 * 3-byte pixels and any alpha kept in a separate byte array. EncodePng asks libpng for the output
 * size first, then encodes again into a buffer of that size. DecodePngWithAlpha checks the
 * signature and header size limits before it allocates anything, decodes to 4-byte pixels, and
 * splits them into the Surface and an alpha array. DecodePng and WritePngFile are thin wrappers
 * over these two.
 */
#include "core/resources/png_io.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "core/resources/file_io.h"

namespace tavrin {
namespace {

// The simplified interface of libpng keeps its error jumps inside the library: no setjmp here.
struct PngImage {
    // The version must be set before any begin or write call, so the constructor sets it. The
    // destructor frees libpng's internal state on every return path, and copying is deleted so
    // that freeing happens only once.
    png_image image{};
    PngImage() { image.version = PNG_IMAGE_VERSION; }
    ~PngImage() { png_image_free(&image); }
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;
};

}  // namespace

// An empty surface is refused before libpng sees a zero size.
Result<Bytes> EncodePng(const Surface& surface) {
    if (surface.Empty()) return Error{"empty picture"};
    PngImage png;
    png.image.width = static_cast<png_uint_32>(surface.Width());
    png.image.height = static_cast<png_uint_32>(surface.Height());
    // Tells libpng that memory holds each pixel as B, G, R, with rows starting at Row(0) and
    // Stride() bytes apart.
    png.image.format = PNG_FORMAT_BGR;
    const auto stride = static_cast<png_int_32>(surface.Stride());
    png_alloc_size_t size = 0;
    // A null buffer makes this first call only report the encoded size in size; the second call
    // writes into a buffer of that size and sets size to the bytes actually used.
    if (!png_image_write_to_memory(&png.image, nullptr, &size, 0, surface.Row(0), stride,
                                   nullptr)) {
        return Error{"PNG encoding failed"};
    }
    Bytes out(size);
    if (!png_image_write_to_memory(&png.image, out.data(), &size, 0, surface.Row(0), stride,
                                   nullptr)) {
        return Error{"PNG encoding failed"};
    }
    out.resize(size);
    return out;
}

// Order matters: the signature and header are read first, and the width and height are checked
// against the limits before the pixel buffer is allocated.
Result<PngWithAlpha> DecodePngWithAlpha(ByteSpan data, int maxWidth, int maxHeight) {
    if (data.size() < 8 || png_sig_cmp(data.data(), 0, 8) != 0) return Error{"not a PNG file"};
    PngImage png;
    if (!png_image_begin_read_from_memory(&png.image, data.data(), data.size())) {
        return Error{"damaged PNG data"};
    }
    // Limits are clamped to 0..kMaxPngSide, so a negative or zero limit refuses every picture,
    // because zero-sized pictures are already refused.
    const auto widest = static_cast<png_uint_32>(std::clamp(maxWidth, 0, kMaxPngSide));
    const auto tallest = static_cast<png_uint_32>(std::clamp(maxHeight, 0, kMaxPngSide));
    if (png.image.width == 0 || png.image.height == 0) return Error{"empty PNG picture"};
    if (png.image.width > widest || png.image.height > tallest) {
        return Error{"PNG picture too large"};
    }
    // Read with alpha, so that the colours of transparent pixels are kept as stored.
    png.image.format = PNG_FORMAT_BGRA;
    const size_t width = png.image.width;
    const size_t height = png.image.height;
    std::vector<uint8_t> pixels;
    try {
        // Four bytes per pixel (B, G, R, A) with no padding. A row stride of 0 passed to
        // finish_read means the same tight packing.
        pixels.resize(width * height * 4);
    } catch (const std::bad_alloc&) {
        return Error{"not enough memory for the PNG picture"};
    }
    if (!png_image_finish_read(&png.image, nullptr, pixels.data(), 0, nullptr)) {
        return Error{"damaged PNG data"};
    }
    PngWithAlpha out{Surface(static_cast<int>(width), static_cast<int>(height)), {}};
    bool opaque = true;
    // Each 4-byte source pixel gives its first three bytes to the surface. Opacity stays true only
    // while every alpha byte is 255.
    for (size_t y = 0; y < height; ++y) {
        const uint8_t* src = pixels.data() + y * width * 4;
        uint8_t* dst = out.picture.Row(static_cast<int>(y));
        for (size_t x = 0; x < width; ++x) {
            std::memcpy(dst + 3 * x, src + 4 * x, 3);
            opaque = opaque && src[4 * x + 3] == 255;
        }
    }
    // Alpha is kept only when some pixel is not fully opaque. For a 2x1 picture, the two alpha
    // bytes come from pixels[3] and pixels[7].
    if (!opaque) {
        try {
            out.alpha.resize(width * height);
        } catch (const std::bad_alloc&) {
            return Error{"not enough memory for the PNG picture"};
        }
        for (size_t i = 0; i < width * height; ++i) out.alpha[i] = pixels[4 * i + 3];
    }
    return out;
}

Result<Surface> DecodePng(ByteSpan data, int maxWidth, int maxHeight) {
    auto decoded = DecodePngWithAlpha(data, maxWidth, maxHeight);
    if (!decoded) return Error{decoded.error()};
    return std::move(decoded->picture);
}

// Any encoding or writing failure gives one line on stderr and false.
bool WritePngFile(const Surface& surface, const std::filesystem::path& file) {
    auto png = EncodePng(surface);
    if (!png || !WriteFileAtomic(file, *png)) {
        std::fprintf(stderr, "tavrin: cannot write %s\n", file.c_str());
        return false;
    }
    return true;
}

}  // namespace tavrin

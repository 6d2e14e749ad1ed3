#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/common/bytes.h"
#include "core/common/result.h"
#include "core/graphics/surface.h"

namespace tavrin {

// PNG with libpng: 8-bit RGB out; in, any PNG libpng reads (palette and grey are converted to
// RGB; DecodePng drops alpha, DecodePngWithAlpha hands it back beside the picture).
Result<Bytes> EncodePng(const Surface& surface);

// The largest picture DecodePng makes unless its caller allows less.
inline constexpr int kMaxPngSide = 16384;
// Decodes a picture of at most maxWidth x maxHeight pixels. The size is checked against the
// header before any pixel is decoded, so a small file that claims a huge picture costs nothing.
Result<Surface> DecodePng(ByteSpan data, int maxWidth = kMaxPngSide, int maxHeight = kMaxPngSide);
// A picture and its alpha, one byte per pixel row by row; alpha is empty when every pixel is
// opaque (or the file has no alpha). The engine's pictures have no alpha: a tool that packs one
// turns it into a mask or refuses it, never drops it unseen.
struct PngWithAlpha {
    Surface picture;
    std::vector<uint8_t> alpha;
};
Result<PngWithAlpha> DecodePngWithAlpha(ByteSpan data, int maxWidth = kMaxPngSide,
                                        int maxHeight = kMaxPngSide);

bool WritePngFile(const Surface& surface, const std::filesystem::path& file);

}  // namespace tavrin

#pragma once

#include <filesystem>

#include "core/common/bytes.h"
#include "core/common/result.h"
#include "core/graphics/surface.h"

namespace tavrin {

// PNG with libpng: 8-bit RGB out; in, any PNG libpng reads (palette, grey and alpha are
// converted to RGB, alpha dropped).
Result<Bytes> EncodePng(const Surface& surface);

// The largest picture DecodePng makes unless its caller allows less.
inline constexpr int kMaxPngSide = 16384;
// Decodes a picture of at most maxWidth x maxHeight pixels. The size is checked against the
// header before any pixel is decoded, so a small file that claims a huge picture costs nothing.
Result<Surface> DecodePng(ByteSpan data, int maxWidth = kMaxPngSide, int maxHeight = kMaxPngSide);
bool WritePngFile(const Surface& surface, const std::filesystem::path& file);

}  // namespace tavrin

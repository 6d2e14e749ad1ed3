#pragma once

#include <filesystem>

#include "common/bytes.h"
#include "common/result.h"
#include "graphics/surface.h"

namespace tavrin {

// PNG with libpng: 8-bit RGB out; in, any PNG libpng reads (palette, grey and alpha are
// converted to RGB, alpha dropped).
Result<Bytes> EncodePng(const Surface& surface);
Result<Surface> DecodePng(ByteSpan data);
bool WritePngFile(const Surface& surface, const std::filesystem::path& file);

}  // namespace tavrin

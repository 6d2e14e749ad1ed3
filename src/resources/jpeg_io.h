#pragma once

#include "common/bytes.h"
#include "common/result.h"
#include "graphics/surface.h"

namespace tavrin {

// JPEG with libjpeg-turbo, decoded straight into 24-bit BGR. Errors come back as values: the
// library's error exit is redirected so that it never ends the program. Pictures whose pixel
// data would pass 64 MiB are refused.
Result<Surface> DecodeJpeg(ByteSpan data);
// For tools and tests: baseline JPEG of the given quality (1..100).
Result<Bytes> EncodeJpeg(const Surface& picture, int quality = 90);

}  // namespace tavrin

#pragma once

#include <memory>
#include <string>

#include "core/common/bytes.h"
#include "core/common/result.h"
#include "core/graphics/surface.h"

namespace tavrin {

// JPEG with libjpeg-turbo, decoded straight into 24-bit BGR. Errors come back as values: the
// library's error exit is redirected so that it never ends the program. Pictures whose pixel
// data would pass 64 MiB are refused.
Result<Surface> DecodeJpeg(ByteSpan data);
// A decoder kept for a run of pictures (the frames of an animation): the library's state and
// the target surface are reused from one picture to the next, so the pixels are not allocated
// again while the size stays the same. On failure the target holds what was decoded so far.
class JpegDecoder {
  public:
    JpegDecoder();
    ~JpegDecoder();
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;

    bool Decode(ByteSpan data, Surface& target);
    const std::string& LastError() const { return error_; }

  private:
    struct State;
    std::unique_ptr<State> state_;
    std::string error_;
};

// For tools and tests: baseline JPEG of the given quality (1..100).
Result<Bytes> EncodeJpeg(const Surface& picture, int quality = 90);

}  // namespace tavrin

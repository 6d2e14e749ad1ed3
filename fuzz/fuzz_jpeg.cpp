// JPEG entries through libjpeg-turbo with the engine's error handling.
#include <cstddef>
#include <cstdint>

#include "core/resources/jpeg_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto picture = tavrin::DecodeJpeg(tavrin::ByteSpan(data, size));
    if (picture && picture->Empty()) __builtin_trap();
    return 0;
}

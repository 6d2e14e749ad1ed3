// PNG files as tvntool pack reads them; a decoded picture must encode and decode to itself.
#include <cstddef>
#include <cstdint>

#include "core/resources/png_io.h"

using namespace tavrin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto picture = DecodePng(ByteSpan(data, size));
    if (!picture) return 0;
    const auto png = EncodePng(*picture);
    if (!png) __builtin_trap();
    const auto again = DecodePng(*png);
    if (!again || !(*again == *picture)) __builtin_trap();
    return 0;
}

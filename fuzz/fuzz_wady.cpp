// WADY entries as they come from archives: header, both whole-entry decoders, and the step
// decoder driven piece by piece as the music stream does.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/sound/wady.h"

using namespace tavrin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ByteSpan entry(data, size);
    (void)DecodeRampEntry(entry);
    (void)DecodeStepEntry(entry);
    if (size > 2) {
        // The raw decoders on arbitrary blocks and output sizes.
        std::vector<int16_t> out(data[0] * 7u + data[1]);
        (void)DecodeRamp(entry.subspan(2), out, 1 + data[0] % 3);
        std::array<int16_t, 2> running{};
        (void)DecodeStep(entry.subspan(2), out, data[1], 1 + data[0] % 2, size, running);
    }
    return 0;
}

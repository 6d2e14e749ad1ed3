// WAVE files given to tvntool pack.
#include <cstddef>
#include <cstdint>

#include "core/sound/wav_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)tavrin::ParseWav(tavrin::ByteSpan(data, size));
    return 0;
}

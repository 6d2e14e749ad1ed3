#pragma once

// Writers of WADY entries, for tvntool and the demo game's generated sound. Both encoders
// simulate the decoder exactly, so what they measure is what the engine will play.

#include <cstdint>
#include <optional>
#include <span>

#include "core/common/bytes.h"
#include "core/common/result.h"
#include "core/sound/pcm_format.h"
#include "core/sound/wady.h"

namespace tavrin {

struct StepEncodeOptions {
    // Multiplier of the step table, 1..255; 0 chooses the one with the smallest error.
    int scale = 0;
    // Frame where a repeat of the music resumes; the start of the sound when absent.
    std::optional<uint32_t> loopStartFrame;
};

// Step codec: per sample the table step or absolute code whose result, together with the best
// code for the next sample, lies closest to the signal. Samples are interleaved when stereo.
Result<Bytes> EncodeStepEntry(std::span<const int16_t> samples, PcmFormat format,
                              const StepEncodeOptions& options = {});

// Ramp codec: straight-line ramps where one fits the signal closely, one-byte codes elsewhere;
// the last 300 codes of each block are one-byte codes that start from silence, as the decoder
// resets the running value there.
Result<Bytes> EncodeRampEntry(std::span<const int16_t> samples, PcmFormat format);

Result<Bytes> EncodeWadyEntry(std::span<const int16_t> samples, PcmFormat format, WadyCodec codec,
                              const StepEncodeOptions& stepOptions = {});

}  // namespace tavrin

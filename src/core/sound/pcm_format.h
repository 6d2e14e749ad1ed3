#pragma once

#include <cstdint>

namespace tavrin {

// Signed 16-bit little-endian PCM, interleaved when stereo: the only sample format the engine
// decodes to and the sound device plays.
struct PcmFormat {
    uint16_t channels = 2;
    uint32_t sampleRate = 44100;

    uint32_t BlockAlign() const { return uint32_t{channels} * 2u; }
    bool operator==(const PcmFormat&) const = default;
};

// Rates a sound buffer accepts; anything else in an entry's header is damage.
inline constexpr uint32_t kMinSampleRate = 1000;
inline constexpr uint32_t kMaxSampleRate = 192000;

inline bool IsPlayableFormat(const PcmFormat& f) {
    return (f.channels == 1 || f.channels == 2) && f.sampleRate >= kMinSampleRate &&
           f.sampleRate <= kMaxSampleRate;
}

}  // namespace tavrin

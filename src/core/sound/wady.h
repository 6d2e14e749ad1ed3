#pragma once

// WADY sound entries: a 48-byte header and 16-bit PCM compressed to about one byte per sample
// with one of two codecs. The entry does not say which; the archive it comes from does:
// music and animation sound use the step codec, voices and effects the ramp codec.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/common/bytes.h"
#include "core/common/result.h"
#include "core/sound/pcm_format.h"

namespace tavrin {

inline constexpr size_t kWadyHeaderSize = 48;
// Larger PCM lengths are damage, not sound: refusing them keeps a bad header from asking for
// gigabytes.
inline constexpr uint32_t kMaxWadyPcmBytes = 256u << 20;

enum class WadyCodec { Step, Ramp };

struct WadyHeader {
    uint8_t scale = 1;                    // multiplier of the step table
    uint16_t channels = 1;                // step codec's channel count (offset 6)
    uint32_t sampleRate = 0;              // step codec's rate, sizes the music stream's segments
    uint32_t dataLength = 0;              // compressed bytes after the header
    uint32_t frameCount = 0;              // samples per channel
    uint32_t pcmLength = 0;               // bytes of decoded PCM
    uint32_t loopStart = 0;               // offset into the compressed data where a repeat resumes
    std::array<int16_t, 2> loopValues{};  // step codec's running values at the loop start
    // The output format block at offset 32.
    uint16_t formatTag = 1;
    uint16_t formatChannels = 1;
    uint32_t formatRate = 0;
    uint16_t formatBits = 16;
};

// A decoded sound ready for a sound buffer.
struct DecodedSound {
    PcmFormat format;
    std::vector<int16_t> samples;  // interleaved when stereo
};

// True when the entry begins with "WADY".
bool IsWady(ByteSpan entry);

// The header's fields, or nothing when the entry is shorter than a header or not WADY.
std::optional<WadyHeader> ParseWadyHeader(ByteSpan entry);

// The format the decoded PCM is played in: the codec's channel count (the step codec's at
// offset 6, the ramp codec's in the format block) at the format block's rate. An error for
// anything a sound buffer cannot play, and for PCM lengths above kMaxWadyPcmBytes.
Result<PcmFormat> WadyPlaybackFormat(const WadyHeader& h, WadyCodec codec);

inline constexpr size_t kStepTableSize = 128;
inline constexpr size_t kRampTableSize = 64;
inline constexpr size_t kRampLengthCount = 8;
const std::array<int16_t, kStepTableSize>& StepTable();
const std::array<int16_t, kRampTableSize>& RampTable();
const std::array<uint16_t, kRampLengthCount>& RampLengths();

// Step codec: decodes up to `frames` frames of interleaved codes into out, each channel
// continuing from its running value and leaving its last value there, so a stream can be
// decoded piece by piece. Stops early at the end of codes or of out; returns the samples
// written.
size_t DecodeStep(ByteSpan codes, std::span<int16_t> out, uint8_t scale, int channels,
                  size_t frames, std::array<int16_t, 2>& running);

// Ramp codec: decodes one channel block (unread word, code count, first sample, codes) into
// out[0], out[stride], out[2 * stride], ... Stops at the end of the block or of out; returns
// the samples written.
size_t DecodeRamp(ByteSpan block, std::span<int16_t> out, size_t stride);

// The number of samples DecodeRamp can write for a block with an unbounded output, found by
// walking its codes without decoding them.
size_t RampSampleCount(ByteSpan block);

// Whole-entry decoding. The PCM buffer has the header's PCM length (whole samples) or what the
// codes can produce, whichever is less; what the codes do not fill stays silent and what they
// would write past it is dropped.
// Voices and effects (ramp codec, one block per channel).
Result<DecodedSound> DecodeRampEntry(ByteSpan entry);
// Animation sound and music extracted whole (step codec over the header's frame count).
Result<DecodedSound> DecodeStepEntry(ByteSpan entry);
Result<DecodedSound> DecodeWadyEntry(ByteSpan entry, WadyCodec codec);

// The codec whose layout an entry's bytes fit, when exactly one does: the step codec's one code
// per sample and channel fill the entry after the header exactly; the ramp codec's block (two
// for stereo, placed by the length at offset 48) end exactly where their code counts end. An
// entry both fit (an empty sound), neither fits (damage) or that is not WADY gives nothing.
// Tools use it to decode an archive with the codec it was made with, whatever its file's name.
std::optional<WadyCodec> WadyCodecOfEntry(ByteSpan entry);

}  // namespace tavrin

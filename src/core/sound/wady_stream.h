#pragma once

// Streaming a step-codec music entry: one second of PCM at a time, repeating forever from the
// loop start with the running values the header stores for that point.

#include <array>
#include <cstdint>
#include <functional>
#include <span>

#include "core/common/bytes.h"
#include "core/common/result.h"
#include "core/sound/wady.h"

namespace tavrin {

// The two work buffers bound the music formats: one second of codes and four of PCM at
// 44.1 kHz stereo.
inline constexpr uint32_t kMaxMusicSamplesPerSecond = 88200;
inline constexpr uint32_t kMusicSegments = 4;

// Reads bytes of the source (an archive file) at an absolute offset; returns how many it got.
using SourceReader = std::function<size_t(uint64_t offset, std::span<uint8_t> out)>;

class WadyMusicStream {
  public:
    // From the entry's 48-byte header at entryOffset of a source of sourceSize bytes. Entries
    // the stream cannot play are refused: not WADY, no data, a format outside the work buffers.
    // Data that runs past the source is cut to it; a loop start at or past the end of the data
    // repeats the whole entry.
    static Result<WadyMusicStream> Open(ByteSpan header, uint64_t entryOffset, uint64_t sourceSize);

    const PcmFormat& Format() const { return format_; }
    // One second of PCM: the refill unit, and a quarter of the looping buffer.
    uint32_t SegmentFrames() const { return rate_; }
    uint32_t SegmentBytes() const { return rate_ * channels_ * 2u; }
    uint32_t BufferBytes() const { return SegmentBytes() * kMusicSegments; }

    // Decodes out.size() samples (whole frames) from the read position on; at the end of the
    // data it takes the loop values and goes on from the loop start, as often as needed, so
    // entries shorter than a segment still fill it. What the source fails to give is silence.
    void Decode(const SourceReader& read, std::span<int16_t> out);

  private:
    // Reads the resident part once; false when it is not resident or the source fell short.
    bool LoadResident(const SourceReader& read);

    uint8_t scale_ = 1;
    uint16_t channels_ = 1;
    uint32_t rate_ = 0;
    PcmFormat format_;
    uint64_t dataStart_ = 0;
    uint64_t end_ = 0;
    uint64_t loop_ = 0;
    std::array<int16_t, 2> loopValues_{};
    uint64_t readPosition_ = 0;
    std::array<int16_t, 2> running_{};
    Bytes codes_;  // one second of codes, allocated once
    // A short entry, or a long entry's short loop, is read once and decoded from memory: read
    // piece by piece it would cost a read and a seek for every few bytes of music.
    uint64_t residentStart_ = 0;  // end_ when nothing is resident
    bool residentLoaded_ = false;
    Bytes resident_;
};

}  // namespace tavrin

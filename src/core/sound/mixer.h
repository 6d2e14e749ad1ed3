#pragma once

// The software mixer behind every sound device: numbered buffers of 16-bit PCM, each with its
// own rate, volume and play position, mixed into 16-bit stereo at the output rate. It holds no
// lock; the device that owns it serialises access.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/sound/pcm_format.h"

namespace tavrin {

inline constexpr int kSoundBufferCount = 8;
// Volumes are attenuations in hundredths of a decibel: 0 full, -10000 silence.
inline constexpr int32_t kVolumeMax = 0;
inline constexpr int32_t kVolumeSilence = -10000;
// Unity gain in the mixer's fixed point.
inline constexpr int32_t kUnityGain = 1 << 15;

// 10^(v / 2000) in the mixer's fixed point; 0 at -10000 and below, unity at 0 and above.
int32_t GainOfVolume(int32_t hundredthsDb);

class Mixer {
  public:
    explicit Mixer(uint32_t outputRate);

    uint32_t OutputRate() const { return outputRate_; }

    // Creates buffer id (replacing what it held) from a format and its PCM; its size is the
    // PCM's. Stopped, at position 0, full volume. False for an unusable id or format.
    bool Create(int id, const PcmFormat& format, std::span<const int16_t> pcm);
    void Release(int id);
    bool Has(int id) const;

    void Play(int id, bool looping);
    void Stop(int id);
    bool Playing(int id) const;
    // Play position in bytes of the buffer.
    uint32_t Position(int id) const;
    void SetPosition(int id, uint32_t bytes);
    void SetVolume(int id, int32_t hundredthsDb);
    int32_t Volume(int id) const;
    void SetPrimaryVolume(int32_t hundredthsDb);
    int32_t PrimaryVolume() const { return primaryVolume_; }
    // Copies samples into the buffer from a byte offset on, wrapping at its end; false when
    // the buffer is missing or the region is larger than the buffer.
    bool Write(int id, uint32_t byteOffset, std::span<const int16_t> samples);

    // Moves the play positions on by a number of output frames without producing sound.
    void Advance(uint64_t outputFrames);
    // Produces interleaved stereo output (out.size() / 2 frames) and moves the positions on.
    void Mix(std::span<int16_t> out);

  private:
    struct Buffer {
        bool present = false;
        PcmFormat format;
        std::vector<int16_t> samples;
        uint64_t frames = 0;
        bool playing = false;
        bool looping = false;
        uint64_t position = 0;  // frames, 32.32 fixed point
        uint64_t step = 0;      // per output frame, 32.32 fixed point
        int32_t volume = kVolumeMax;
        int32_t gain = kUnityGain;
    };

    Buffer* Get(int id);
    const Buffer* Get(int id) const;
    // Past the end: wraps a looping buffer, stops any other; true when it still plays.
    static bool Settle(Buffer& b);
    static void AdvanceBuffer(Buffer& b, uint64_t outputFrames);
    void MixBuffer(Buffer& b, int32_t gain, size_t frames);

    uint32_t outputRate_;
    std::array<Buffer, kSoundBufferCount> buffers_;
    int32_t primaryVolume_ = kVolumeMax;
    int32_t primaryGain_ = kUnityGain;
    std::vector<int32_t> accumulator_;
};

}  // namespace tavrin

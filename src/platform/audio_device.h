#pragma once

#include <cstdint>
#include <span>

#include "core/sound/pcm_format.h"

namespace tavrin {

// The sound output: a mixer of numbered buffers of 16-bit PCM (a voice, an effect, the music
// stream, ...), each played once or looping at its own rate and volume. Volumes are
// attenuations in hundredths of a decibel (gain 10^(v/2000); 0 full, -10000 silence). When no
// device could be opened, Ready is false and every operation does nothing, so a game still
// runs without sound.
class AudioDevice {
  public:
    virtual ~AudioDevice() = default;

    virtual bool Ready() = 0;

    // Buffer id (0..7) takes a copy of pcm in this format, replacing what it held; stopped, at
    // position 0, full volume. False when the device is not ready or cannot play the format.
    virtual bool CreateBuffer(int id, const PcmFormat& format, std::span<const int16_t> pcm) = 0;
    virtual void ReleaseBuffer(int id) = 0;
    virtual bool HasBuffer(int id) = 0;

    virtual void Play(int id, bool looping) = 0;
    virtual void Stop(int id) = 0;
    virtual bool IsPlaying(int id) = 0;
    // Play position in bytes of the buffer.
    virtual uint32_t PlayPosition(int id) = 0;
    virtual void SetPlayPosition(int id, uint32_t bytes) = 0;
    virtual void SetVolume(int id, int32_t hundredthsDb) = 0;
    // The overall volume every buffer passes through.
    virtual int32_t PrimaryVolume() = 0;
    virtual void SetPrimaryVolume(int32_t hundredthsDb) = 0;
    // Refills a region of a streaming buffer: the region from byteOffset (wrapping at the end)
    // is locked against the mixer, overwritten with samples and unlocked.
    virtual bool WriteRegion(int id, uint32_t byteOffset, std::span<const int16_t> samples) = 0;
    // A paused device plays silence and keeps every buffer where it was until it resumes.
    virtual void SetPaused(bool /*paused*/) {}
};

}  // namespace tavrin

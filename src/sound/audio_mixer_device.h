#pragma once

#include <mutex>

#include "platform/audio_device.h"
#include "core/sound/mixer.h"

namespace tavrin {

// An AudioDevice on the software mixer, shared by the backends. The mixer's state is touched
// only under the lock, by the engine thread through the operations and by the backend's
// output (an audio callback, or the virtual clock) through MixOutput / AdvanceOutput.
class MixerAudioDevice : public AudioDevice {
  public:
    explicit MixerAudioDevice(uint32_t outputRate) : mixer_(outputRate) {}

    bool Ready() override { return ready_; }
    bool CreateBuffer(int id, const PcmFormat& format, std::span<const int16_t> pcm) override;
    void ReleaseBuffer(int id) override;
    bool HasBuffer(int id) override;
    void Play(int id, bool looping) override;
    void Stop(int id) override;
    bool IsPlaying(int id) override;
    uint32_t PlayPosition(int id) override;
    void SetPlayPosition(int id, uint32_t bytes) override;
    void SetVolume(int id, int32_t hundredthsDb) override;
    int32_t PrimaryVolume() override;
    void SetPrimaryVolume(int32_t hundredthsDb) override;
    bool WriteRegion(int id, uint32_t byteOffset, std::span<const int16_t> samples) override;
    void SetPaused(bool paused) override;
    bool Paused();

    // The output side: interleaved stereo at the output rate.
    void MixOutput(std::span<int16_t> out);
    void AdvanceOutput(uint64_t frames);
    // For tests and diagnostics: a buffer's volume, -10000 when it holds nothing.
    int32_t BufferVolume(int id);

  protected:
    void SetReady(bool ready) { ready_ = ready; }
    void SetOutputRate(uint32_t rate);
    // Called under the lock before each operation, for backends whose output follows a clock;
    // paused: the output is silence and the buffers stay where they are.
    virtual void Catch(Mixer& /*mixer*/, bool /*paused*/) {}

  private:
    // Runs op on the mixer under the lock when the device is ready, else answers fallback.
    template <class R, class Op>
    R Locked(R fallback, Op op) {
        std::lock_guard lock(mutex_);
        if (!ready_) return fallback;
        Catch(mixer_, paused_);
        return op(mixer_);
    }
    template <class Op>
    void Locked(Op op) {
        std::lock_guard lock(mutex_);
        if (!ready_) return;
        Catch(mixer_, paused_);
        op(mixer_);
    }

    std::mutex mutex_;
    bool paused_ = false;  // under the lock
    Mixer mixer_;
    bool ready_ = false;
};

}  // namespace tavrin

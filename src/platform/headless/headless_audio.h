#pragma once

#include <vector>

#include "sound/audio_mixer_device.h"

namespace tavrin {

// The headless sound device: the same buffers as the real one, with play positions moved on by
// the virtual clock, so a voice ends at the right virtual time. Nothing is heard.
class HeadlessAudio : public MixerAudioDevice {
  public:
    static constexpr uint32_t kOutputRate = 44100;

    explicit HeadlessAudio(const uint32_t& clockMs)
        : MixerAudioDevice(kOutputRate), clock_(clockMs) {
        SetReady(true);
    }
    // Tests of the engine without a sound device switch it off.
    void SetPresent(bool present) { SetReady(present); }
    // From now on the output is mixed and kept (interleaved stereo at kOutputRate) instead of
    // only moving the play positions on, so tests can listen to what a player would hear.
    void StartRecording() { recording_ = true; }
    const std::vector<int16_t>& Recorded() const { return recorded_; }

  private:
    void Catch(Mixer& mixer, bool paused) override;

    const uint32_t& clock_;
    bool recording_ = false;
    std::vector<int16_t> recorded_;
    uint32_t last_ = 0;
    uint64_t elapsedMs_ = 0;
    uint64_t framesDone_ = 0;
};

}  // namespace tavrin

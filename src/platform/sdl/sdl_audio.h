#pragma once

#include <SDL.h>

#include "sound/audio_mixer_device.h"

namespace tavrin {

// The windowed program's sound: one SDL audio device in 16-bit stereo at the device's own rate,
// filled by the software mixer from SDL's audio callback. Without a usable device (none, or
// the dummy driver) it is not Ready and every operation does nothing.
class SdlAudio : public MixerAudioDevice {
  public:
    SdlAudio();
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Opens the default output device; false (and one line on stderr) when there is none.
    bool Open();
    // Whether the audio driver reports any output device (the engine's device-present test).
    bool DevicePresent() const { return present_; }

  private:
    void CloseSubsystem();
    static void Callback(void* self, Uint8* stream, int bytes);

    SDL_AudioDeviceID device_ = 0;
    bool subsystem_ = false;
    bool present_ = false;
};

}  // namespace tavrin

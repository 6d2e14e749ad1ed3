#include "platform/sdl/sdl_audio.h"

#include <cstdio>
#include <cstring>

namespace tavrin {
namespace {

constexpr int kPreferredRate = 44100;
// About 23 ms at 44.1 kHz: short enough for a click to cut a voice at once, long enough that
// a busy engine thread never starves the device.
constexpr Uint16 kCallbackFrames = 1024;

}  // namespace

SdlAudio::SdlAudio() : MixerAudioDevice(kPreferredRate) {}

SdlAudio::~SdlAudio() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "tavrin: no sound: %s\n", SDL_GetError());
        return false;
    }
    subsystem_ = true;
    const char* driver = SDL_GetCurrentAudioDriver();
    // The dummy driver accepts everything and plays nothing: that is no sound device.
    if (driver == nullptr || std::strcmp(driver, "dummy") == 0) {
        std::fprintf(stderr, "tavrin: no sound: no audio driver\n");
        CloseSubsystem();
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = kPreferredRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kCallbackFrames;
    want.callback = &SdlAudio::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) {
        std::fprintf(stderr, "tavrin: no sound: %s\n", SDL_GetError());
        CloseSubsystem();
        return false;
    }
    present_ = true;
    SetOutputRate(static_cast<uint32_t>(have.freq));
    SetReady(true);
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudio::CloseSubsystem() {
    // Left up without a device, some drivers look for one again every second (ALSA reads its
    // whole configuration each time), which would be most of an idle game's work.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
}

void SdlAudio::Callback(void* self, Uint8* stream, int bytes) {
    auto* audio = static_cast<SdlAudio*>(self);
    const size_t samples = static_cast<size_t>(bytes) / sizeof(int16_t);
    audio->MixOutput({reinterpret_cast<int16_t*>(stream), samples});
}

}  // namespace tavrin

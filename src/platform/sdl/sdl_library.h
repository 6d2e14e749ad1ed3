#pragma once

#include <SDL.h>

#include <cstdio>
#include <string>

#include "platform/sdl/x11_display_watch.h"

namespace tavrin {

// SDL itself, up for as long as its owner lives. The owner's first member, so it goes last:
// the window and the sound output shut down before SDL does.
class SdlLibrary {
  public:
    SdlLibrary() = default;
    SdlLibrary(const SdlLibrary&) = delete;
    SdlLibrary& operator=(const SdlLibrary&) = delete;

    bool Init(std::string& error) {
        up_ = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) == 0;
        if (!up_) error = SDL_GetError();
        // Without game controllers the game still runs on mouse and keys.
        if (up_ && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            std::fprintf(stderr, "tavrin: no game controllers: %s\n", SDL_GetError());
        }
        return up_;
    }
    ~SdlLibrary() {
        // On a display that is gone SDL_Quit would wait forever for the window's unmapping,
        // which the dead connection never brings; the process ends right after anyway.
        if (up_ && !X11DisplayLost()) SDL_Quit();
    }

  private:
    bool up_ = false;
};

}  // namespace tavrin

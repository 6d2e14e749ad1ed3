#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/sdl/renderer_choice.h"
#include "platform/sdl/window_check.h"

namespace tavrin {

// The windowed platform: SDL2 window, tool bar and message boxes drawn with Dear ImGui, the
// paint box shown from a BGR24 texture. Nothing (and the reason in error) when no window can
// be opened, for instance without a display.
struct SdlOptions {
    // Frame statistics on stderr (--stats).
    bool stats = false;
    RendererChoice renderer = RendererChoice::Automatic;
    // The window check (a debug mode): every present is read back and compared with the
    // engine's screen; the first that differs is said on stderr.
    bool windowCheck = false;
};
std::unique_ptr<Platform> CreateSdlPlatform(std::string& error, SdlOptions options = {});

// For the backend's tests: how many times the window has been presented. The platform must be
// one CreateSdlPlatform made.
uint64_t SdlPresentCount(Platform& sdlPlatform);
// The window check's findings; null when the platform was made without it.
const WindowCheck* SdlWindowCheck(Platform& sdlPlatform);

}  // namespace tavrin

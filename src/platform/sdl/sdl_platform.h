#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/sdl/renderer_choice.h"

namespace tavrin {

// The windowed platform: SDL2 window, tool bar and message boxes drawn with Dear ImGui, the
// paint box shown from a BGR24 texture. Nothing (and the reason in error) when no window can
// be opened, for instance without a display.
struct SdlOptions {
    // Frame statistics on stderr (--stats).
    bool stats = false;
    RendererChoice renderer = RendererChoice::Automatic;
};
std::unique_ptr<Platform> CreateSdlPlatform(std::string& error, SdlOptions options = {});

// For the backend's tests: how many times the window has been presented. The platform must be
// one CreateSdlPlatform made.
uint64_t SdlPresentCount(Platform& sdlPlatform);

}  // namespace tavrin

#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace tavrin {

// The windowed platform: SDL2 window, tool bar and message boxes drawn with Dear ImGui, the
// paint box shown from a BGR24 texture. Nothing (and the reason in error) when no window can
// be opened, for instance without a display.
std::unique_ptr<Platform> CreateSdlPlatform(std::string& error);

}  // namespace tavrin

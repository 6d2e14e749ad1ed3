#pragma once

#include <cstdint>

#include "core/graphics/surface.h"

namespace tavrin {

inline constexpr int kWindowTop = 420;
inline constexpr int kWindowHeight = 180;
inline constexpr int kWindowFadeRows = 16;
inline constexpr int kClickMarkFrames = 15;
inline constexpr int kClickMarkWidth = 24;
inline constexpr int kClickMarkHeight = 25;
inline constexpr int kClickMarkX = 720;
inline constexpr int kClickMarkY = 560;
inline constexpr int kFullScreenClickMarkX = 740;
inline constexpr int kFullScreenClickMarkY = 575;

// The message window's pictures.
struct WindowPictures {
    Surface WindowPlate{800, 2 * kWindowHeight};  // colour rows, then coverage rows
    Surface WindowSurface{800, kWindowHeight};
    Surface WindowCache{800, kWindowHeight};
    bool cacheValid = false;
    Surface clickMark;  // "sys_clickw"
    Surface ClickWaitFrames{kClickMarkFrames * kClickMarkWidth, kClickMarkHeight};
    bool framesComposed = false;
};

// The window colour over the window coverage; the top 16 coverage rows fade in.
void BuildWindowPlate(Surface& plate, int red, int green, int blue, int alpha);
// The window as drawn over the scene's rows 420..599.
void BlendWindowOverScene(const Surface& scene, const Surface& plate, Surface& window);
// The 15 frames of the click-wait mark blended over the frame under the mark.
void ComposeClickWaitFrames(const Surface& frame, const Surface& mark, bool fullScreen,
                            Surface& frames);
// Which frame shows at a timer tick count: each frame for two ticks.
inline int ClickWaitFrameIndex(uint32_t ticks) {
    return static_cast<int>((ticks >> 1) % kClickMarkFrames);
}

}  // namespace tavrin

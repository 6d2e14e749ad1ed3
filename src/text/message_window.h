#pragma once

#include <cstdint>

#include "core/graphics/surface_regions.h"
#include "text/typing.h"

namespace tavrin {

// The message window: its pictures, opening and closing it (with the fade), the click-wait
// mark, the player hiding it, the switch to the full-screen layer and the date drawn in it.

// "mode " n: switches between the message window and the full-screen layer.
void ModeCommand(TextContext& c, int32_t n);

void BuildWindowPlate(TextContext& c);
void BuildWindowSurface(TextContext& c);
void ComposeWindow(TextContext& c);
// WindowSurface onto the frame at (0, 420), the quick buttons, then the page's text: the window
// put back over a frame the picture layer has just composed.
void DrawWindowOntoFrame(TextContext& c);
void OpenWindow(TextContext& c);
// Fades the window out over the scene (at once while skipping) and closes it.
void CloseWindow(TextContext& c);
void TwSetCommand(TextContext& c, int32_t n);
void ComposeClickMark(TextContext& c);
// Draws a frame of the click-wait mark on the paint box; answers where (empty: nothing drawn).
ScreenRect DrawClickWaitFrame(TextContext& c, int frame);
void HideWindow(TextContext& c);
void RestoreHiddenWindow(TextContext& c);
// The in-story date (V100) at the window's top left, when S-variable DateShown allows it.
void ShowDate(TextContext& c);
// The date drawn again, or erased, on the frame and the screen once DateShown has changed.
void RedrawDate(TextContext& c);

}  // namespace tavrin

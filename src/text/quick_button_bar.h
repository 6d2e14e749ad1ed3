#pragma once

#include <cstdint>

#include "text/typing.h"

namespace tavrin {

// The quick-button strip on the screen: drawing it in its states, hover and presses.

// target 0 the frame, 1 the frame, the paint box and the window, 2 the window.
void DrawQuickButtons(TextContext& c, int target);
void QuickButtonHover(TextContext& c, int x, int y, uint32_t shift, bool seenBlocksSkip,
                      bool replaying);
// What a press asks of the engine beyond the button states.
enum class QuickAction { None, Handled, QuickSave, QuickLoad, OpenBacklog, HideWindow };
QuickAction QuickButtonPress(TextContext& c, bool duringChoice);

}  // namespace tavrin

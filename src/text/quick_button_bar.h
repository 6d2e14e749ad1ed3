#pragma once

#include <cstdint>

#include "core/graphics/surface_regions.h"
#include "text/quick_buttons.h"
#include "text/typing.h"

namespace tavrin {

// The quick-button strip on the screen: drawing it in its states, hover and presses.

// Where the strip sits on the game screen.
inline constexpr ScreenRect kQuickStripArea{kQuickStripX, kQuickStripY, kQuickStripWidth,
                                            kQuickStripHeight};

// target 0 the frame, 1 the frame, the paint box and the window, 2 the window. True when the
// paint box was drawn on (the window then has kQuickStripArea to show).
bool DrawQuickButtons(TextContext& c, int target);
// True when the strip was drawn again on the paint box.
bool QuickButtonHover(TextContext& c, int x, int y, uint32_t shift, bool seenBlocksSkip,
                      bool replaying);
// What a press asks of the engine beyond the button states.
enum class QuickAction { None, Handled, QuickSave, QuickLoad, OpenBacklog, HideWindow };
QuickAction QuickButtonPress(TextContext& c, bool duringChoice);

}  // namespace tavrin

#pragma once

#include <imgui.h>

#include <functional>
#include <vector>

#include "platform/dialog.h"

namespace tavrin {

// What the player did to a dialog in one frame, applied once the frame is drawn: the engine's
// reaction may draw the game screen again.
using DialogAction = std::function<void()>;

// Draws a dialog as a modal window centred on `centre`, its controls at their places scaled by
// `scale`, taking the focus when `focus` is set. Changes the player makes are written into the
// controls (values clamped to their range, texts kept only when they have a Shift-JIS form that
// fits) and reported as actions.
void DrawDialog(Dialog& dialog, ImVec2 centre, float scale, bool focus,
                std::vector<DialogAction>& actions);

}  // namespace tavrin

#pragma once

#include "platform/platform.h"

namespace tavrin {

struct TForm1;

// The tool bar row and its pop-up menu as the main window first shows them.
ToolbarModel DefaultToolbar();

// In full screen the tool bar shows only while the pointer is in this corner band.
inline constexpr int kToolbarRevealHeight = 30;
inline constexpr int kToolbarRevealWidth = 400;

// Applies the enabling rule and hands the model to the platform: everything is off while
// ToolbarLock is set; otherwise S000 decides the save and load buttons (0 all, 1 no saving, 2 or
// 3 neither saving, loading nor save editing) and an open save or load screen switches off the
// settings and the save and load buttons.
void RefreshToolbar(TForm1& e);

// Full-screen mode: shows the tool bar while the pointer (game-screen coordinates) is near the
// top-left corner and hides it otherwise.
void ShowToolbarNearCorner(TForm1& e, int x, int y);

ToolbarControl* FindToolbarControl(ToolbarModel& model, std::string_view name);

}  // namespace tavrin

#pragma once

#include "core/text/interface_catalog.h"
#include "platform/platform.h"

namespace tavrin {

struct TForm1;

// The tool bar row and its pop-up menu as the main window first shows them, in the
// interface's language.
ToolbarModel DefaultToolbar(const InterfaceCatalog& texts);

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

// The tool bar by keys: F10 puts the focus on the first button that can be pressed (or takes it
// away again), Left and Right move it along the buttons, Return presses the button (the menu
// button drops its menu, which the arrows and Return work), Escape leaves the tool bar. While a
// button has the focus the game sees no keys. True when the key was the tool bar's.
bool ToolbarKeyDown(TForm1& e, Key key);
bool ToolbarKeyPress(TForm1& e, char c);

}  // namespace tavrin

#pragma once

#include "shell/modes.h"

namespace tavrin {

struct TForm1;

// How the main window shows the game, and the settings dialog's mark.
struct DisplayState {
    // Keeping the borderless window apart from the framed one lets the player leave it again:
    // "SMode" 0 then differs from the state and ApplySettings frames the window.
    DisplayStateValue FullScreenState = kDisplayWindow;
    // A font or text-background change: the message window is rebuilt when the dialog closes.
    bool WindowRebuild = false;
};

// The "システム設定" dialog: runs it modally and applies what the player changed.
void RunSettingsDialog(TForm1& e);
// After the dialog: rebuilds the message window if marked, reads the values that take effect
// now and switches the display when "SMode" asks for another one.
void ApplySettings(TForm1& e);
// "SMode" 1: full screen on the whole monitor; 2: a borderless window at the screen's corner.
// Both hide the tool bar row, which then shows while the pointer is near the top-left corner.
// A failed switch leaves the framed window.
void EnterFullScreen(TForm1& e);
void LeaveFullScreen(TForm1& e);
// F11 and Alt+Return: full screen on or off, remembered in "SMode".
void ToggleFullScreen(TForm1& e);

}  // namespace tavrin

#pragma once

#include <string_view>

namespace tavrin {

struct TForm1;

// Where the picture layer hands over to the subsystems drawn on top of it or told about it.
// Each is called at the point the screen's sequence needs it; the owning subsystem fills in the
// body in screen_hooks.cpp (until then it does nothing).

// ComposeFrame's last step: BuildWindowSurface, then ComposeWindow puts the message window, its
// text and the quick buttons onto FrameSurface (message window pictures, text typing).
void ComposeWindowOntoFrame(TForm1& e);
// Full-screen text mode, S009 = 0: the text page is cleared when the frame is composed.
void ClearTextPageForFrame(TForm1& e);
// Full-screen text mode, S009 = 1: the page's text is drawn again over the darkened scene.
void RedrawPageOntoFrame(TForm1& e);
// UpdateScreen, after the transition while MessageWindowState is 2: WindowSurface onto
// FrameSurface at (0, 420), the quick buttons, RedrawPage.
void RestoreWindowOntoFrame(TForm1& e);
// The message window is rebuilt over a changed scene next time.
void InvalidateWindowCache(TForm1& e);
// RunTransition's end: the text font settings are put back.
void RestoreTextFont(TForm1& e);
// The sepia fade redraws the message window's background and buttons over the new scene.
void RedrawWindowBackgroundAndButtons(TForm1& e);
// "gra" of a background that the gallery lists marks it seen.
void MarkCgSeenIfListed(TForm1& e, std::string_view upperName);
// "ptset" evaluates its six numbers with the expression evaluator.
int EvaluatePictureExpression(TForm1& e, std::string_view expression);
// "scroll" locks the tool bar while it runs.
void LockToolbarForScroll(TForm1& e, bool locked);

}  // namespace tavrin

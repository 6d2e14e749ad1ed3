#pragma once

#include <cstdint>
#include <string_view>

#include "core/script/command_call.h"
#include "text/glossary_popup.h"
#include "text/message_window.h"
#include "text/quick_button_bar.h"
#include "text/typing.h"

namespace tavrin {

struct TForm1;

// The text subsystem as the rest of the engine calls it: every call binds the engine's state to
// the text subsystem's context and its services (expressions, pictures, voices, the clock).

// Start-up: fonts and the glyph cache, the window's pictures, the quick buttons, the glossary
// and the speaker tags.
void InitText(TForm1& e);
// Reads the "tips" glossary and its pop-up picture; 1 when the glossary could not be loaded.
int LoadGlossary(TForm1& e);
// Applies the font settings (start and the settings dialog).
void ReconfigureFont(TForm1& e);
// After the settings dialog changed the font or the window colour (the font itself is already
// reconfigured): the window plate, its cache and the window over the scene again.
void RebuildMessageWindow(TForm1& e);
// The click-wait mark's frames blended again over the frame as it now is (after the window or
// the scene under the mark has changed).
void ComposeClickMark(TForm1& e);

// What the typing of a text, speaker, blank or page-stop line tells the interpreter step.
enum class TypingResult {
    EndStep,       // a character was shown with its pause, a wait began, or a pause started
    LineFinished,  // the line is done (need-next-line is set): fetch the next one in this step
};

// Typing, for the interpreter step.
TypingResult TypeCurrentLine(TForm1& e);
// The typing part of ResetWaitState: CharDelay 1, FinishPage off, the cursor to row 0, column 0.
void ResetTyping(TForm1& e);
void NewPage(TForm1& e);
void DrawClickWaitFrame(TForm1& e, int frame);
void HideGlossaryPopup(TForm1& e);
// The quick-button strip onto the frame, the paint box and the window (target 1).
void RedrawQuickButtons(TForm1& e);

// Commands.
CommandResult CommandMode(TForm1& e, const CommandCall& call);
// "voice": plays the voice and records it with the page and in the backlog.
CommandResult CommandVoice(TForm1& e, const CommandCall& call);
CommandResult CommandWinOpen(TForm1& e, const CommandCall& call);
CommandResult CommandWinClose(TForm1& e, const CommandCall& call);
CommandResult CommandTwSet(TForm1& e, const CommandCall& call);
CommandResult CommandSubtitle(TForm1& e, const CommandCall& call);
// "special " 5 and 6.
void SpecialCreditsRoll(TForm1& e, std::string_view argument);
void SpecialCompletion(TForm1& e, std::string_view argument);

// Input's calls: the player hiding and restoring the window, the quick buttons, the glossary.
void HideWindow(TForm1& e);
void RestoreHiddenWindow(TForm1& e);
void QuickButtonHover(TForm1& e, int x, int y, uint32_t shift);
QuickAction QuickButtonPress(TForm1& e, bool duringChoice);
void GlossaryPointerMove(TForm1& e, int x, int y);

// The picture layer's calls: the message window and the text page over a newly composed frame.
// BuildWindowSurface, then the window, its text and the quick buttons onto FrameSurface.
void ComposeWindowOntoFrame(TForm1& e);
// Full-screen text with S009 = 0: the page is cleared when the frame is composed.
void ClearTextPageForFrame(TForm1& e);
// Full-screen text with S009 = 1: the page's text is drawn again over the darkened scene.
void RedrawPageOntoFrame(TForm1& e);
// After a transition while the window waits to be shown again: WindowSurface at (0, 420), the
// quick buttons and the page.
void RestoreWindowOntoFrame(TForm1& e);
// WindowSurface built over SceneSurface (the page history shows recorded scenes with it).
void BuildWindowSurface(TForm1& e);
// The message window is rebuilt over a changed scene next time it is composed.
void InvalidateWindowCache(TForm1& e);
// Transitions draw with their own fonts; the message font is put back afterwards.
void RestoreTextFont(TForm1& e);
// The sepia fade shows the window's background and buttons over the new scene.
void RedrawWindowBackgroundAndButtons(TForm1& e);
void CloseMessageWindow(TForm1& e);
// The in-story date shown or taken away at once (the settings' "日付を表示する").
void RedrawDate(TForm1& e);

}  // namespace tavrin

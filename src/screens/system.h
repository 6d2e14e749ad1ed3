#pragma once

#include <memory>
#include <string_view>

#include "core/graphics/surface.h"
#include "core/text/font_rasteriser.h"
#include "platform/platform.h"
#include "shell/modes.h"

namespace tavrin {

struct TForm1;

// The confirmation box strip and the notice banner on the game screen.
inline constexpr int kConfirmTop = 150;
inline constexpr int kConfirmHeight = 88;
inline constexpr int kNoticeTop = 214;
inline constexpr int kNoticeHeight = 52;

// Where the pop-up menu drops down, in tool bar coordinates: under the menu button.
inline constexpr Point kPopupMenuAt{4, 21};

// The slot quick load reads.
inline constexpr int kQuickSlot = 99;

// State of the tool bar and of the system screens' services.
struct SystemState {
    // Raised while a screen has taken over the game screen: every tool bar button is off.
    HeldFlag ToolbarLock;
    bool yesHighlighted = false;
    // The confirmation box: the strip as shown, the same before its two answers were written,
    // and the game picture it covers.
    Surface confirmShown;
    Surface confirmBase;
    Surface confirmSaved;
    std::unique_ptr<FontRasteriser> font;
};

// Pure parts.

// Darkens the 88-row confirmation strip: the outer 16 rows fade towards the middle's 63/256.
void DarkenConfirmStrip(Surface& strip);
// Tints the 52-row notice banner towards RGB(0, 64, 128): the outer 8 rows fade into level 160.
void TintNoticeBanner(Surface& banner);
// Whether a pointer position (game-screen coordinates) highlights "はい".
bool ConfirmYesAt(int x, int y);

// The services other screens call.

// Shows the yes/no box with the question (Shift-JIS) and returns at once; the answer comes
// with the next button press on the game screen.
void AskConfirm(TForm1& e, std::string_view questionSjis, PendingActionValue action);
// Pointer move and button press while a box is up.
void ConfirmHover(TForm1& e, int x, int y);
void ConfirmClick(TForm1& e, MouseButton button);
// "はい" (true) or "いいえ" in the highlight colour.
void HighlightConfirmAnswer(TForm1& e, bool yes);
// The box by keys: Left highlights "はい", Right "いいえ"; Return answers the highlighted one,
// Escape answers "いいえ".
void ConfirmKeyDown(TForm1& e, Key key);
void ConfirmKeyPress(TForm1& e, char c);
// Fades a one-line banner in, holds it for holdMs and fades it out again; blocking.
void ShowNotice(TForm1& e, std::string_view textSjis, int holdMs);

// Where the game screen shows a text of the confirmation box or a notice.
enum class SystemTextPlace { Question, Yes, No, Notice };
struct SystemTextFit {
    int width = 0;  // what the text takes in the player's font, in pixels
    int room = 0;   // what the place gives it
};
// How a text (Shift-JIS) fits its place: the question and the notice have the screen's width
// (the notice less its shadow), "はい" the part of the row a click answers yes on, "いいえ" as
// wide a column from its own start.
SystemTextFit MeasureSystemText(TForm1& e, SystemTextPlace place, std::string_view textSjis);
// Leaves skip and auto-advance modes before a system function runs; unforced calls follow the
// "BreakonSelect" setting.
void StopSkipAndAuto(TForm1& e, bool force);
// The part of StopSkipAndAuto that ends skipping.
void LeaveSkipMode(TForm1& e);
// The "自動送り" button and the Control key.
void ToggleAutoMode(TForm1& e);
// The "自動送り" caption's colour, which shows whether auto mode is on.
void SetAutoCaption(TForm1& e, bool on);
// The "オートナビ終了" button.
void EndAutoNavigation(TForm1& e);
// The return to the title confirmed from the pop-up menu.
void ReturnToTitle(TForm1& e);

// A tool bar button or pop-up menu item chosen by its component name.
void ToolbarClick(TForm1& e, std::string_view component);
// A tool bar track bar moved: "TrackBar1" sets the auto-advance wait (S026 and S027) to
// 11 - position. Positions outside the bar's range count as its nearest end.
void ToolbarTrackChange(TForm1& e, std::string_view component, int position);

}  // namespace tavrin

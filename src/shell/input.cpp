#include "shell/input.h"

#include <optional>
#include <utility>

#include "core/script/system_vars.h"

#include "core/text/sjis.h"
#include "extras/glossary.h"
#include "extras/recollection.h"
#include "extras/selection_tree.h"
#include "extras/viewer.h"
#include "graphics/scroll_roll.h"
#include "platform/input_keys.h"
#include "screens/movie.h"
#include "screens/save_load.h"
#include "screens/save_slots.h"
#include "screens/settings_dialog.h"
#include "screens/system.h"
#include "screens/toolbar.h"
#include "script/choices.h"
#include "shell/engine.h"
#include "shell/input_route.h"
#include "sound/channels.h"
#include "text/backlog.h"
#include "text/interface_text.h"
#include "text/text_engine.h"

namespace tavrin {
namespace {

// The auto-mode delay gauge beside the quick buttons: ten steps of 11 pixels.
constexpr int kGaugeLeft = 769;
constexpr int kGaugeRight = 780;
constexpr int kGaugeTop = 467;
constexpr int kGaugeBottom = 578;
constexpr int kGaugeStep = 11;
// Below this many debounce rounds left a click cuts the voice.
constexpr int32_t kVoiceCutDebounce = 3;

bool Skipping(const TForm1& e) {
    return e.modes.SkipState != kSkipOff;
}

bool AutoOn(const TForm1& e) {
    return e.vars.S[sv::kAutoLevel] != 0;
}

bool WindowShowsQuickButtons(TForm1& e) {
    const WindowKindValue kind = e.text.WindowKind;
    return kind == kMessageWindowLayer || kind == kFullScreenTextLayer;
}

// The backlog opened from the keyboard or the wheel shows its quick button pressed meanwhile.
void OpenBacklogFromKeys(TForm1& e) {
    e.vars.S[sv::kQuickBacklog] = 1;
    RedrawQuickButtons(e);
    OpenBacklog(e);
    e.vars.S[sv::kQuickBacklog] = 0;
}

void PlayHover(TForm1& e, int x, int y) {
    switch (e.modes.ChoiceMode) {
        case kChoiceNone:
            if (!Skipping(e) && !AutoOn(e) && WindowShowsQuickButtons(e)) {
                QuickButtonHover(e, x, y, e.input.lastShift);
            }
            GlossaryPointerMove(e, x, y);
            break;
        case kChoiceWindow:
            if (WindowShowsQuickButtons(e)) QuickButtonHover(e, x, y, e.input.lastShift);
            ChoiceHover(e, x, y);
            break;
        case kChoiceFullScreen:
            ChoiceHover(e, x, y);
            break;
        case kChoiceClickmap:
            ClickmapHover(e, x, y);
            break;
        case kChoiceTree:
            SelectionTreeHover(e, x, y);
            break;
        default:
            break;
    }
}

// The screen ScreenMode names takes the click.
void ScreenClick(TForm1& e, MouseButton button, int x, int y) {
    const bool right = button == MouseButton::Right;
    switch (e.modes.ScreenMode) {
        case kScreenWindowHidden:
            RestoreHiddenWindow(e);
            break;
        case kScreenScrollRoll:
            ScrollRollClick(e);
            break;
        case kScreenViewer:
            ViewerClick(e, x, y, button);
            break;
        case kScreenRecollection:
            RecollectionClick(e, x, y, right);
            break;
        case kScreenPageHistory:
            if (button == MouseButton::Left) {
                PageHistoryNewer(e);
            } else {
                LeavePageHistory(e);
            }
            break;
        default:
            break;  // the ending roll and the other screens take no clicks
    }
}

void ScreenHover(TForm1& e, int x, int y) {
    if (e.modes.ScreenMode == kScreenViewer) {
        ViewerHover(e, x, y);
    } else if (e.modes.ScreenMode == kScreenRecollection) {
        RecollectionHover(e, x, y);
    }
}

// The quick-button window while skipping or auto mode runs. True when it took the
// click.
bool AutoAndSkipClick(TForm1& e, int x, int y) {
    if (!WindowShowsQuickButtons(e)) return false;
    if (AutoOn(e) && kGaugeLeft < x && x < kGaugeRight && kGaugeTop < y && y < kGaugeBottom) {
        const int level = (y - (kGaugeTop + 1)) / kGaugeStep + 1;
        e.vars.S[sv::kAutoLevel] = level;
        e.vars.S[sv::kLastAutoLevel] = level;
        RedrawQuickButtons(e);
        return true;
    }
    if (e.modes.ChoiceMode == kChoiceNone && (AutoOn(e) || Skipping(e))) {
        StopSkipAndAuto(e, true);
        return true;
    }
    return false;
}

// F5 and F9 do what the strip's quick save and quick load buttons do, whenever the tool bar's save
// or load button could be pressed; a scene replay keeps no saves, as its strip shows.
void QuickSlotKey(TForm1& e, bool save) {
    const ToolbarControl* button =
        FindToolbarControl(e.toolbar, save ? "SpeedButton3" : "SpeedButton4");
    if (button == nullptr || !button->visible || !button->enabled || !e.toolbar.enabled) return;
    if (e.modes.ModalBusy || e.interp.ReplayFlag) return;
    if (save) {
        QuickSave(e);
    } else {
        AskConfirm(e, Sjis(Tr(e, "クイックロードしますか？")), kActionQuickLoad);
    }
}

// Keys that move a highlight put the pointer on it, as if the mouse had moved there.
void PointAt(TForm1& e, std::optional<Point> p) {
    if (!p) return;
    e.platform.SetCursorPosition(*p);
    PBMouseMove(e, p->x, p->y);
}

void EndPageWait(TForm1& e) {
    Modes& m = e.modes;
    if (PageWait(m.WaitKind)) {
        NewPage(e);
    } else if (m.WaitKind == kWaitChoiceCleanup) {
        FinishChoiceCleanup(e);
        m.ChoiceMode = kChoiceNone;
    }
    m.WaitKind = kWaitNone;
}

}  // namespace

void PBMouseMove(TForm1& e, int x, int y) {
    e.input.lastPointer = {x, y};
    if (e.input.fullScreen) ShowToolbarNearCorner(e, x, y);
    switch (InputOwnerFor(e.modes, InputEventKind::PointerMove)) {
        case InputOwner::ConfirmBox:
            ConfirmHover(e, x, y);
            break;
        case InputOwner::Backlog:
            BacklogHover(e, x, y);
            break;
        case InputOwner::SaveLoad:
            SaveLoadHover(e, x, y);
            break;
        case InputOwner::Screen:
            ScreenHover(e, x, y);
            break;
        case InputOwner::Play:
            PlayHover(e, x, y);
            break;
        case InputOwner::Nobody:
        case InputOwner::RunningEffect:
            break;
    }
}

void PBMouseDown(TForm1& e, MouseButton button, int x, int y) {
    Modes& m = e.modes;
    // The movie panel covers the game screen and takes the click.
    if (MovieShown(e)) {
        EndMovie(e);
        return;
    }
    const InputOwner owner = InputOwnerFor(m, InputEventKind::ButtonPress);
    switch (owner) {
        case InputOwner::RunningEffect:
            ClickCutsVoice(e);
            m.AbortRequest = kAbortClick;
            return;
        case InputOwner::ConfirmBox:
            ConfirmClick(e, button);
            return;
        case InputOwner::Nobody:
            return;
        default:
            break;
    }
    // A '~' page keeps its voice through the click that turns it.
    if (m.WaitKind != kWaitNewPageKeepVoice && button == MouseButton::Left &&
        e.frame.clickDebounce < kVoiceCutDebounce) {
        ClickCutsVoice(e);
    }
    switch (owner) {
        case InputOwner::Backlog:
            if (button == MouseButton::Right) {
                CloseBacklog(e);
            } else {
                BacklogClick(e, button, x, y);
            }
            return;
        case InputOwner::SaveLoad:
            SaveLoadClick(e, x, y, button == MouseButton::Right);
            return;
        case InputOwner::Screen:
            ScreenClick(e, button, x, y);
            return;
        default:
            break;
    }

    if (e.settings.Delay == 0 && m.WaitKind == kWaitNone && m.ChoiceMode == kChoiceNone)
        e.text.FinishPage = true;
    int32_t& sleep = e.interp.sleepCountdown;
    if (sleep != 0) {
        sleep = 0;
        return;
    }
    if (m.MessageWindowState == kWindowOpenStale) {
        e.platform.PaintBox() = e.surfaces.FrameSurface;
        e.platform.Refresh();
        m.MessageWindowState = kWindowOpen;
        return;
    }
    HideGlossaryPopup(e);
    if (AutoAndSkipClick(e, x, y)) return;
    if (Skipping(e) && m.ChoiceMode == kChoiceNone) {
        LeaveSkipMode(e);
        return;
    }
    switch (button) {
        case MouseButton::Left:
            if (m.ScreenMode == kScreenPlay && m.ChoiceMode == kChoiceNone) {
                QuickButtonHover(e, x, y, e.input.lastShift);
                if (QuickButtonPress(e, e.modes.ChoiceMode != kChoiceNone) != QuickAction::None)
                    return;
            }
            if (m.ChoiceMode == kChoiceNone) {
                EndPageWait(e);
            } else if (e.frame.clickDebounce == 0) {
                ChoiceDecide(e, button);
                QuickButtonHover(e, x, y, e.input.lastShift);
            }
            break;
        case MouseButton::Right:
            if (m.ChoiceMode == kChoiceClickmap || m.ChoiceMode == kChoiceTree) {
                ChoiceDecide(e, button);
            } else if (m.ScreenMode == kScreenPlay) {
                HideWindow(e);
            }
            return;
        case MouseButton::Middle:
            break;
    }
    e.frame.clickDebounce = kClickDebounceRounds;
}

void PBMouseUp(TForm1& e, MouseButton /*button*/, int x, int y) {
    const Modes& m = e.modes;
    if (m.SaveLoadScreen == kSaveLoadShown) {
        SaveLoadMouseUp(e, x, y);
        return;
    }
    if (m.SaveLoadScreen != kSaveLoadClosed || m.ScreenMode != kScreenPlay) return;
    auto& S = e.vars.S;
    // A press of a quick button shows until the button is released.
    bool anyPressed = false;
    for (int i = sv::kQuickPressedFirst; i <= sv::kQuickPressedLast; ++i) {
        anyPressed = anyPressed || S[static_cast<size_t>(i)] != 0;
        S[static_cast<size_t>(i)] = 0;
    }
    if (anyPressed) {
        RedrawQuickButtons(e);
    }
}

void FormMouseWheel(TForm1& e, int delta) {
    const Modes& m = e.modes;
    switch (InputOwnerFor(m, InputEventKind::Wheel)) {
        case InputOwner::Backlog:
            BacklogScroll(e, delta);
            return;
        case InputOwner::Play:
            break;
        default:
            return;
    }
    if (m.WaitKind == kWaitNone) return;
    if (delta > 0) {
        OpenBacklogFromKeys(e);
    } else if (delta < 0 && e.settings.WheelAdvance != 0 && m.ChoiceMode == kChoiceNone) {
        // Turned towards the player at a click wait, the wheel reads on like a click there.
        const Point p = e.input.lastPointer;
        PBMouseDown(e, MouseButton::Left, p.x, p.y);
        PBMouseUp(e, MouseButton::Left, p.x, p.y);
    }
}

void FormKeyPress(TForm1& e, char c) {
    Modes& m = e.modes;
    if (std::exchange(e.input.movieKeyPress, char{0}) == c && c != 0) return;
    if (ToolbarKeyPress(e, c)) return;
    const InputOwner owner = InputOwnerFor(m, InputEventKind::Key);
    switch (owner) {
        case InputOwner::Nobody:
            return;
        case InputOwner::ConfirmBox:
            ConfirmKeyPress(e, c);
            return;
        case InputOwner::Backlog:
            if (c == kCharBackSpace || c == kCharEscape) CloseBacklog(e);
            return;
        default:
            break;
    }
    if (c == kCharBackSpace) {
        if (owner == InputOwner::Play) OpenBacklogFromKeys(e);
        return;
    }
    const Point p = e.input.lastPointer;
    switch (c) {
        case kCharReturn:
            PBMouseDown(e, MouseButton::Left, p.x, p.y);
            break;
        case kCharEscape:
            PBMouseDown(e, MouseButton::Right, p.x, p.y);
            break;
        case kCharSpace:
            if (m.ModalBusy || m.ChoiceMode >= kChoiceFullScreen) break;
            if (m.ScreenMode == kScreenPlay) {
                HideWindow(e);
            } else if (m.ScreenMode == kScreenWindowHidden) {
                RestoreHiddenWindow(e);
            }
            break;
        default:
            break;
    }
}

void FormKeyDown(TForm1& e, Key key) {
    Modes& m = e.modes;
    e.input.movieKeyPress = 0;
    if (MovieShown(e)) {
        if (key == Key::Escape) {
            EndMovie(e);
            e.input.movieKeyPress = KeyPressChar(key);
        }
        return;
    }
    // Control alone toggles auto mode; Control held for C copies the page instead.
    const bool controlJustToggledAuto = e.input.controlToggledAuto;
    e.input.controlToggledAuto = false;
    if (key == Key::F11) {
        if (!m.ModalBusy) ToggleFullScreen(e);
        return;
    }
    if (ToolbarKeyDown(e, key)) return;
    const bool control = (e.input.lastShift & kControlKey) != 0;
    switch (InputOwnerFor(m, InputEventKind::Key)) {
        case InputOwner::ConfirmBox:
            ConfirmKeyDown(e, key);
            return;
        case InputOwner::Backlog:
            if (key == Key::C && control) {
                CopyBacklogText(e);
            } else if (key != Key::F2) {
                BacklogKey(e, key);
            }
            return;
        case InputOwner::SaveLoad:
            if (key == Key::Up || key == Key::Down) PointAt(e, SaveLoadKeyMove(e, key == Key::Up));
            return;
        case InputOwner::Screen:
            if (m.ScreenMode == kScreenPageHistory) {
                if (key == Key::Left) PageHistoryOlder(e);
                if (key == Key::Right) PageHistoryNewer(e);
            }
            return;
        case InputOwner::Play:
            break;
        case InputOwner::Nobody:
        case InputOwner::RunningEffect:
            return;
    }
    if (key == Key::F2) return;
    if (key == Key::C && control) {
        if (controlJustToggledAuto) ToggleAutoMode(e);
        CopyPageText(e);
        return;
    }
    if (key == Key::F5 || key == Key::F9) {
        QuickSlotKey(e, key == Key::F5);
        return;
    }
    switch (m.ChoiceMode) {
        case kChoiceNone:
            break;
        case kChoiceWindow:
            if (key == Key::Up || key == Key::Down) PointAt(e, ChoiceKeyMove(e, key == Key::Up));
            return;
        case kChoiceClickmap:
            ClickmapKey(e, key);
            return;
        case kChoiceTree:
            SelectionTreeKey(e, key);
            return;
        case kChoiceFullScreen:
            return;
    }
    switch (key) {
        case Key::Shift:
            if (m.ModalBusy) break;
            StopVoice(e);
            e.vars.S[sv::kQuickSkip] = 1;
            RedrawQuickButtons(e);
            m.SkipState = SkipStateFromSetting(e.settings.SkipMode);
            if (m.SkipState == kSkipFast) m.SkipState = kSkipUnreadStops;
            break;
        case Key::Control:
            ToggleAutoMode(e);
            e.input.controlToggledAuto = true;
            break;
        case Key::Left:
            OpenPageHistory(e);
            break;
        default:
            break;
    }
}

void FormKeyUp(TForm1& e, Key key) {
    Modes& m = e.modes;
    if (key != Key::Shift) return;
    if (m.ScreenMode == kScreenPlay && m.SaveLoadScreen == kSaveLoadClosed) {
        e.vars.S[sv::kQuickSkip] = 0;
        if (!m.ModalBusy) RedrawQuickButtons(e);
    }
    m.SkipState = kSkipOff;
}

}  // namespace tavrin

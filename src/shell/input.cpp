#include "shell/input.h"

#include "screens/system.h"
#include "screens/toolbar.h"
#include "script/choices.h"
#include "shell/engine.h"
#include "shell/linked.h"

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
    return e.modes.SkipState != 0;
}

bool AutoOn(const TForm1& e) {
    return e.vars.S[26] != 0;
}

bool WindowShowsQuickButtons(TForm1& e) {
    const int kind = linked::WindowKind(e);
    return kind == 1 || kind == 2;
}

// The backlog opened from the keyboard or the wheel shows its quick button pressed meanwhile.
void OpenBacklogFromKeys(TForm1& e) {
    e.vars.S[65] = 1;
    linked::RedrawQuickButtons(e);
    linked::OpenBacklog(e);
    e.vars.S[65] = 0;
}

void PlayHover(TForm1& e, int x, int y) {
    switch (e.modes.ChoiceMode) {
        case 0:
            if (!Skipping(e) && !AutoOn(e) && WindowShowsQuickButtons(e)) {
                linked::QuickButtonHover(e, x, y);
            }
            linked::GlossaryHover(e, x, y);
            break;
        case 1:
            if (WindowShowsQuickButtons(e)) linked::QuickButtonHover(e, x, y);
            ChoiceHover(e, x, y);
            break;
        case 2:
            ChoiceHover(e, x, y);
            break;
        case 4:
            ClickmapHover(e, x, y);
            break;
        case 6:
            linked::SelectionTreeHover(e, x, y);
            break;
        default:
            break;
    }
}

// The screens other than play take the click. False when play should go on.
bool ScreenClick(TForm1& e, MouseButton button, int x, int y) {
    const bool right = button == MouseButton::Right;
    switch (e.modes.ScreenMode) {
        case 0:
            return false;
        case 1:
            linked::RestoreMessageWindow(e);
            break;
        case 5:
            linked::StopScrollRoll(e);
            break;
        case 6:
            linked::ViewerClick(e, x, y, right);
            break;
        case 8:
            linked::RecollectionClick(e, x, y, right);
            break;
        case 9:
            if (button == MouseButton::Left) {
                linked::PageHistoryNewer(e);
            } else {
                linked::LeavePageHistory(e);
            }
            break;
        default:
            break;  // the ending roll and the other screens take no clicks
    }
    return true;
}

// Step 11: the quick-button window while skipping or auto mode runs. True when it took the
// click.
bool AutoAndSkipClick(TForm1& e, int x, int y) {
    if (!WindowShowsQuickButtons(e)) return false;
    if (AutoOn(e) && kGaugeLeft < x && x < kGaugeRight && kGaugeTop < y && y < kGaugeBottom) {
        const int level = (y - (kGaugeTop + 1)) / kGaugeStep + 1;
        e.vars.S[26] = level;
        e.vars.S[27] = level;
        linked::RedrawQuickButtons(e);
        return true;
    }
    if (e.modes.ChoiceMode == 0 && (AutoOn(e) || Skipping(e))) {
        StopSkipAndAuto(e, true);
        return true;
    }
    return false;
}

void EndPageWait(TForm1& e) {
    Modes& m = e.modes;
    if (m.WaitKind == 1 || m.WaitKind == 4 || m.WaitKind == 5) {
        linked::NewPage(e);
    } else if (m.WaitKind == 3) {
        linked::FinishChoiceCleanup(e);
        m.ChoiceMode = 0;
    }
    m.WaitKind = 0;
}

}  // namespace

void PBMouseMove(TForm1& e, int x, int y) {
    const Modes& m = e.modes;
    e.input.lastPointer = {x, y};
    if (e.input.fullScreen) ShowToolbarNearCorner(e, x, y);
    if (m.ModalBusy || m.EffectRunning) return;
    if (m.PendingAction != 0) {
        ConfirmHover(e, x, y);
        return;
    }
    if (m.BacklogOpen) {
        linked::BacklogHover(e, x, y);
        return;
    }
    if (m.SaveLoadScreen != 0) {
        linked::SaveLoadHover(e, x, y);
        return;
    }
    if (m.ScreenMode == 6) {
        linked::ViewerHover(e, x, y);
        return;
    }
    if (m.ScreenMode == 8) {
        linked::RecollectionHover(e, x, y);
        return;
    }
    if (m.ScreenMode != 0) return;
    PlayHover(e, x, y);
}

void PBMouseDown(TForm1& e, MouseButton button, int x, int y) {
    Modes& m = e.modes;
    if (m.EffectRunning) {
        linked::ClickCutsVoice(e);
        m.AbortRequest = 1;
        return;
    }
    if (m.PendingAction != 0) {
        ConfirmClick(e, button);
        return;
    }
    if (m.ModalBusy) return;
    // A '~' page keeps its voice through the click that turns it.
    if (m.WaitKind != 4 && button == MouseButton::Left &&
        e.frame.clickDebounce < kVoiceCutDebounce) {
        linked::ClickCutsVoice(e);
    }
    if (m.BacklogOpen) {
        if (button == MouseButton::Right) {
            linked::CloseBacklog(e);
        } else {
            linked::BacklogClick(e, x, y);
        }
        return;
    }
    if (m.SaveLoadScreen == 2) {
        linked::SaveLoadClick(e, x, y, button == MouseButton::Right);
        return;
    }
    if (ScreenClick(e, button, x, y)) return;

    if (e.settings.Delay == 0 && m.WaitKind == 0 && m.ChoiceMode == 0) linked::SetFinishPage(e);
    int32_t& sleep = linked::SleepCountdown(e);
    if (sleep != 0) {
        sleep = 0;
        return;
    }
    if (m.MessageWindowState == 2) {
        e.platform.PaintBox() = linked::FrameSurface(e);
        e.platform.Refresh();
        m.MessageWindowState = 1;
        return;
    }
    linked::RemoveGlossaryHighlight(e);
    if (AutoAndSkipClick(e, x, y)) return;
    if (Skipping(e) && m.ChoiceMode == 0) {
        LeaveSkipMode(e);
        return;
    }
    switch (button) {
        case MouseButton::Left:
            if (m.ScreenMode == 0 && m.ChoiceMode == 0) {
                linked::QuickButtonHover(e, x, y);
                if (linked::QuickButtonPress(e, x, y)) return;
            }
            if (m.ChoiceMode == 0) {
                EndPageWait(e);
            } else if (e.frame.clickDebounce == 0) {
                ChoiceDecide(e, button);
                linked::QuickButtonHover(e, x, y);
            }
            break;
        case MouseButton::Right:
            if (m.ChoiceMode == 4 || m.ChoiceMode == 6) {
                ChoiceDecide(e, button);
            } else if (m.ScreenMode == 0) {
                linked::HideMessageWindow(e);
            }
            return;
        case MouseButton::Middle:
            break;
    }
    e.frame.clickDebounce = kClickDebounceRounds;
}

void PBMouseUp(TForm1& e, MouseButton /*button*/, int x, int y) {
    const Modes& m = e.modes;
    if (m.SaveLoadScreen == 2) {
        linked::SaveLoadMouseUp(e, x, y);
        return;
    }
    if (m.SaveLoadScreen != 0 || m.ScreenMode != 0) return;
    auto& S = e.vars.S;
    if (S[63] != 0 || S[64] != 0 || S[65] != 0) {
        S[63] = S[64] = S[65] = 0;
        linked::RedrawQuickButtons(e);
    }
}

void FormMouseWheel(TForm1& e, int delta) {
    const Modes& m = e.modes;
    if (m.BacklogOpen) {
        linked::BacklogScroll(e, delta);
        return;
    }
    if (m.ScreenMode == 0 && delta > 0 && m.SaveLoadScreen == 0 && !m.EffectRunning &&
        m.WaitKind != 0) {
        OpenBacklogFromKeys(e);
    }
}

void FormKeyPress(TForm1& e, char c) {
    Modes& m = e.modes;
    if (m.PendingAction != 0) return;
    if (c == kCharBackSpace) {
        if (m.BacklogOpen) {
            linked::CloseBacklog(e);
        } else if (m.ScreenMode == 0) {
            OpenBacklogFromKeys(e);
        }
        return;
    }
    if (m.BacklogOpen) return;
    const Point p = e.input.lastPointer;
    switch (c) {
        case kCharReturn:
            PBMouseDown(e, MouseButton::Left, p.x, p.y);
            break;
        case kCharEscape:
            PBMouseDown(e, MouseButton::Right, p.x, p.y);
            break;
        case kCharSpace:
            if (m.ModalBusy || m.ChoiceMode >= 2) break;
            if (m.ScreenMode == 0) {
                linked::HideMessageWindow(e);
            } else if (m.ScreenMode == 1) {
                linked::RestoreMessageWindow(e);
            }
            break;
        default:
            break;
    }
}

void FormKeyDown(TForm1& e, Key key) {
    Modes& m = e.modes;
    if (key == Key::F2 || m.PendingAction != 0 || m.BacklogOpen) return;
    if (m.ChoiceMode == 1) {
        if (key == Key::Up || key == Key::Down) ChoiceKeyMove(e, key == Key::Up);
        return;
    }
    if (m.ScreenMode == 9) {
        if (key == Key::Left) linked::PageHistoryOlder(e);
        if (key == Key::Right) linked::PageHistoryNewer(e);
        return;
    }
    if (m.ScreenMode != 0 || m.SaveLoadScreen != 0 || m.ChoiceMode > 1) return;
    switch (key) {
        case Key::Shift:
            if (m.ModalBusy) break;
            linked::StopVoice(e);
            e.vars.S[60] = 1;
            linked::RedrawQuickButtons(e);
            m.SkipState = e.settings.SkipMode + 1;
            if (m.SkipState == 3) m.SkipState = 1;
            break;
        case Key::Control:
            ToggleAutoMode(e);
            break;
        case Key::Left:
            if (m.ChoiceMode == 0) linked::OpenPageHistory(e);
            break;
        default:
            break;
    }
}

void FormKeyUp(TForm1& e, Key key) {
    Modes& m = e.modes;
    if (key != Key::Shift) return;
    if (m.ScreenMode == 0 && m.SaveLoadScreen == 0) {
        e.vars.S[60] = 0;
        if (!m.ModalBusy) linked::RedrawQuickButtons(e);
    }
    m.SkipState = 0;
}

}  // namespace tavrin

#include "shell/input_route.h"

namespace tavrin {
namespace {

// The topmost of the screens that stay up over play, or play itself. The box covers everything,
// the backlog covers the save screen, and both cover the screen ScreenMode names.
InputOwner TopScreen(const Modes& m) {
    if (m.PendingAction != kActionNone) return InputOwner::ConfirmBox;
    if (m.BacklogOpen) return InputOwner::Backlog;
    if (m.SaveLoadScreen != kSaveLoadClosed) return InputOwner::SaveLoad;
    if (m.ScreenMode != kScreenPlay) return InputOwner::Screen;
    return InputOwner::Play;
}

}  // namespace

InputOwner InputOwnerFor(const Modes& m, InputEventKind kind) {
    switch (kind) {
        case InputEventKind::PointerMove:
            if (m.ModalBusy || m.EffectRunning) return InputOwner::Nobody;
            return TopScreen(m);
        case InputEventKind::ButtonPress:
            if (m.EffectRunning) return InputOwner::RunningEffect;
            if (m.PendingAction != kActionNone) return InputOwner::ConfirmBox;
            if (m.ModalBusy) return InputOwner::Nobody;
            return TopScreen(m);
        case InputEventKind::Wheel: {
            // The wheel acts only on the backlog and on play; a box keeps it from opening the
            // backlog over itself.
            if (m.EffectRunning || m.ModalBusy) return InputOwner::Nobody;
            const InputOwner owner = TopScreen(m);
            return owner == InputOwner::Backlog || owner == InputOwner::Play ? owner
                                                                             : InputOwner::Nobody;
        }
        case InputEventKind::Key:
            if (m.PendingAction != kActionNone) {
                return m.EffectRunning ? InputOwner::Nobody : InputOwner::ConfirmBox;
            }
            return TopScreen(m);
        case InputEventKind::IdleRound:
            if (m.SaveLoadScreen != kSaveLoadClosed) return InputOwner::SaveLoad;
            if (m.BacklogOpen || m.PendingAction != kActionNone) return InputOwner::Nobody;
            return m.ScreenMode != kScreenPlay ? InputOwner::Screen : InputOwner::Play;
        case InputEventKind::TimerTick:
            if (m.BacklogOpen || m.ModalBusy || m.SaveLoadScreen != kSaveLoadClosed) {
                return InputOwner::Nobody;
            }
            return m.ScreenMode != kScreenPlay ? InputOwner::Screen : InputOwner::Play;
    }
    return InputOwner::Nobody;
}

}  // namespace tavrin

#include "shell/frame_loop.h"

#include "shell/engine.h"
#include "shell/startup.h"

namespace tavrin {
namespace {

void PadRound(TForm1& e, uint32_t t0, uint32_t length) {
    const uint32_t elapsed = e.platform.TickCount() - t0;
    if (elapsed < length) e.platform.Sleep(length - elapsed);
}

}  // namespace

void ApplicationIdle(TForm1& e) {
    const uint32_t t0 = e.platform.TickCount();
    Modes& m = e.modes;
    if (m.SaveLoadScreen != 2 && !m.BacklogOpen && m.PendingAction == 0 && m.ScreenMode == 0) {
        if (m.StartPending) {
            StartMainScript(e);
            m.StartPending = false;
        } else if (!m.ModalBusy) {
            e.rng.Next();
            if (m.QuitAtStart) e.platform.RequestClose();
        }
    }
    PadRound(e, t0, kIdleRoundMs);
}

void Timer1Timer(TForm1& /*e*/) {}

void RunMainLoop(TForm1& e) {
    while (!e.platform.Closed()) {
        if (!e.platform.DispatchOneEvent()) ApplicationIdle(e);
    }
    FormDestroy(e);
}

}  // namespace tavrin

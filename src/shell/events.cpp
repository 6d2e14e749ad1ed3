#include "shell/events.h"

#include "graphics/screen.h"
#include "shell/engine.h"
#include "shell/frame_loop.h"
#include "shell/startup.h"

namespace tavrin {

// Pointer, wheel, key and tool bar handling route through the mode values to the screen that
// owns the event; the screens that take them are built on top of this sink.
void EngineEventSink::MouseMove(int, int, uint32_t) {}
void EngineEventSink::MouseDown(MouseButton, int, int, uint32_t) {
    // During a blocking effect a click only asks the effect to end.
    if (e_.modes.EffectRunning) {
        e_.modes.AbortRequest = 1;
        return;
    }
}
void EngineEventSink::MouseUp(MouseButton, int, int, uint32_t) {}
void EngineEventSink::MouseWheel(int, uint32_t) {}
void EngineEventSink::KeyDown(Key, uint32_t) {}
void EngineEventSink::KeyUp(Key, uint32_t) {}
void EngineEventSink::KeyPress(char) {}
void EngineEventSink::ToolbarCommand(std::string_view) {}

bool EngineEventSink::CloseQuery() {
    return FormCloseQuery(e_);
}
void EngineEventSink::Timer() {
    Timer1Timer(e_);
}
void EngineEventSink::Paint() {
    PaintScreen(e_);
}

}  // namespace tavrin

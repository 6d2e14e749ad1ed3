/*
 * Passes each platform event to the engine's handler for it. Every button, wheel, key and tool bar
 * event first adds one to frame.playerInputs, which the idle round's padding watches in order to
 * end early. Pointer and key events also store their modifier bits in input.lastShift before the
 * handler runs.
 */
#include "shell/events.h"

#include "graphics/screen.h"
#include "screens/system.h"
#include "shell/engine.h"
#include "shell/frame_loop.h"
#include "shell/input.h"
#include "shell/startup.h"
#include "sound/channels.h"

namespace tavrin {

// A pointer move records the modifiers but is not counted, so it leaves a running idle round's
// padding alone.
void EngineEventSink::MouseMove(int x, int y, uint32_t shift) {
    e_.input.lastShift = shift;
    PBMouseMove(e_, x, y);
}
void EngineEventSink::MouseDown(MouseButton button, int x, int y, uint32_t shift) {
    ++e_.frame.playerInputs;
    e_.input.lastShift = shift;
    PBMouseDown(e_, button, x, y);
}
void EngineEventSink::MouseUp(MouseButton button, int x, int y, uint32_t shift) {
    ++e_.frame.playerInputs;
    e_.input.lastShift = shift;
    PBMouseUp(e_, button, x, y);
}
void EngineEventSink::MouseWheel(int delta, uint32_t shift) {
    ++e_.frame.playerInputs;
    e_.input.lastShift = shift;
    FormMouseWheel(e_, delta);
}
void EngineEventSink::KeyDown(Key key, uint32_t shift) {
    ++e_.frame.playerInputs;
    e_.input.lastShift = shift;
    FormKeyDown(e_, key);
}
void EngineEventSink::KeyUp(Key key, uint32_t shift) {
    ++e_.frame.playerInputs;
    e_.input.lastShift = shift;
    FormKeyUp(e_, key);
}
// KeyPress carries no modifiers, so lastShift keeps the value from the event before it.
void EngineEventSink::KeyPress(char c) {
    ++e_.frame.playerInputs;
    FormKeyPress(e_, c);
}
void EngineEventSink::ToolbarCommand(std::string_view component) {
    ++e_.frame.playerInputs;
    ToolbarClick(e_, component);
}
void EngineEventSink::ToolbarTrack(std::string_view component, int position) {
    ++e_.frame.playerInputs;
    ToolbarTrackChange(e_, component, position);
}

bool EngineEventSink::CloseQuery() {
    return FormCloseQuery(e_);
}
void EngineEventSink::Timer() {
    Timer1Timer(e_);
}
void EngineEventSink::Paint() {
    PaintScreen(e_);
}
void EngineEventSink::FocusChanged(bool active) {
    SoundFocusChanged(e_, active);
}

}  // namespace tavrin

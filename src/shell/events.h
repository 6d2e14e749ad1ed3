/*
 * Declares the sink the platform calls with window events; it is bound to one engine and passes
 * each event, with its position and modifier bits, to that engine's handler.
 */
#pragma once

#include "platform/platform.h"

namespace tavrin {

struct TForm1;

// Routes what the platform delivers to the engine's handlers.
class EngineEventSink : public EngineEvents {
  public:
    explicit EngineEventSink(TForm1& e) : e_(e) {}
    void MouseMove(int x, int y, uint32_t shift) override;
    void MouseDown(MouseButton button, int x, int y, uint32_t shift) override;
    void MouseUp(MouseButton button, int x, int y, uint32_t shift) override;
    void MouseWheel(int delta, uint32_t shift) override;
    void KeyDown(Key key, uint32_t shift) override;
    void KeyUp(Key key, uint32_t shift) override;
    void KeyPress(char c) override;
    void ToolbarCommand(std::string_view component) override;
    void ToolbarTrack(std::string_view component, int position) override;
    bool CloseQuery() override;
    void Timer() override;
    void Paint() override;
    void FocusChanged(bool active) override;

  private:
    // Held by reference, not owned, so the engine must outlive the sink.
    TForm1& e_;
};

}  // namespace tavrin

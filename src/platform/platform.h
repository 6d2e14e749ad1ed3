#pragma once

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/graphics/surface.h"
#include "core/graphics/surface_regions.h"
#include "platform/audio_device.h"
#include "platform/dialog.h"
#include "platform/movie_player.h"

namespace tavrin {

struct DevPanelState;  // devtools/dev_panel.h

// The game screen's size and the tool bar row above it.
inline constexpr int kScreenWidth = 800;
inline constexpr int kScreenHeight = 600;
inline constexpr int kToolbarHeight = 24;
inline constexpr uint32_t kTimerPeriodMs = 55;
// How often a wait looks at input on a backend that cannot wake when input comes.
inline constexpr uint32_t kInputPollMs = 10;

enum class MouseButton { Left, Right, Middle };

// Modifier and button state at the time of an event.
enum ShiftFlags : uint32_t {
    kShiftKey = 1u << 0,
    kControlKey = 1u << 1,
    kAltKey = 1u << 2,
    kLeftButton = 1u << 3,
    kRightButton = 1u << 4,
    kMiddleButton = 1u << 5,
};

enum class Key {
    Other,
    Return,
    Escape,
    Space,
    BackSpace,
    Left,
    Right,
    Up,
    Down,
    Shift,
    Control,
    F2,
    F5,   // quick save
    F9,   // quick load
    F10,  // the tool bar taken by the keyboard
    F11,  // full screen on or off (so does Alt+Return)
    PageUp,
    PageDown,
    Home,
    End,
    C,
};

// How the main window shows the game.
enum class DisplayMode {
    Window,      // a framed, resizable window with the tool bar row above the game screen
    FullScreen,  // the whole monitor: the game scaled to fit, aspect kept, black bars
    Borderless,  // a frameless window at the screen's top-left corner, no tool bar row
};

// Characters delivered by key presses (the keys that also produce a character).
inline constexpr char kCharBackSpace = 8;
inline constexpr char kCharReturn = 13;
inline constexpr char kCharEscape = 27;
inline constexpr char kCharSpace = ' ';

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

struct Extent {
    int width = 0;
    int height = 0;
    bool operator==(const Extent&) const = default;
};

enum class MessageBoxKind { Ok, OkCancel };
enum class MessageBoxIcon { None, Stop, Confirm, Information };
enum class MessageBoxResult { Ok, Cancel };

// What the tool bar shows. The engine owns the model; backends draw it and report clicks by
// component name through EngineEvents::ToolbarCommand (track bars: ToolbarTrack).
struct ToolbarControl {
    enum class Kind { Button, TrackBar, Menu };
    std::string name;     // component name, such as "SpeedButton3"
    std::string caption;  // Shift-JIS
    Kind kind = Kind::Button;
    int x = 0;
    int width = 0;
    bool visible = true;
    bool enabled = true;
    bool highlighted = false;  // caption drawn in the highlight colour
    bool focused = false;      // chosen by the keyboard: drawn framed
    int position = 0;          // track bars
    int minimum = 0;
    int maximum = 0;
};

struct ToolbarModel {
    std::vector<ToolbarControl> controls;
    std::vector<ToolbarControl> popupItems;  // PopupMenu1
    bool visible = true;                     // Panel1
    bool enabled = true;                     // Panel1 as a whole
};

// What the engine does with what the platform delivers. Implemented by the shell; the backends
// call it from DispatchOneEvent and PumpMessages.
class EngineEvents {
  public:
    virtual ~EngineEvents() = default;
    virtual void MouseMove(int x, int y, uint32_t shift) = 0;
    virtual void MouseDown(MouseButton button, int x, int y, uint32_t shift) = 0;
    virtual void MouseUp(MouseButton button, int x, int y, uint32_t shift) = 0;
    virtual void MouseWheel(int delta, uint32_t shift) = 0;
    virtual void KeyDown(Key key, uint32_t shift) = 0;
    virtual void KeyUp(Key key, uint32_t shift) = 0;
    virtual void KeyPress(char c) = 0;
    virtual void ToolbarCommand(std::string_view component) = 0;
    // The player moved a tool bar track bar to a position.
    virtual void ToolbarTrack(std::string_view component, int position) = 0;
    // The player asked to close the window; true lets it close.
    virtual bool CloseQuery() = 0;
    // The 55 ms timer.
    virtual void Timer() = 0;
    // The paint box needs its picture again (the window was exposed).
    virtual void Paint() = 0;
    // The window gained (true) or lost the keyboard focus to another program.
    virtual void FocusChanged(bool /*active*/) {}
};

// A request to end the program at once, without the close question: a termination signal from
// the session (SIGTERM at logout, SIGINT, SIGHUP) or the loss of the display. It is raised from
// a signal handler or an error callback, so it is only a flag: the main loop reads it, saves
// what must be saved and closes; modal loops stop waiting for their answer.
class EndRequest {
  public:
    static constexpr int kDisplayLost = -1;
    // reason: the signal's number, or kDisplayLost. Safe inside a signal handler.
    static void Raise(int reason) noexcept { reason_ = reason; }
    // 0 while nothing asks the program to end.
    static int Reason() noexcept { return reason_; }
    static void Clear() noexcept { reason_ = 0; }

  private:
    static inline volatile std::sig_atomic_t reason_ = 0;
};

// The one door to the operating system: window, events, clock, message boxes. Everything
// time-based in the engine goes through TickCount and Sleep, so the headless backend replays
// it exactly.
class Platform {
  public:
    virtual ~Platform() = default;

    void SetEvents(EngineEvents* events) { events_ = events; }

    // Milliseconds since an arbitrary start; wraps like the 32-bit system tick count. Two
    // readings are compared only as a signed difference (TicksBetween, core/common/ticks.h).
    virtual uint32_t TickCount() = 0;
    virtual void Sleep(uint32_t ms) = 0;
    // Sleeps at most ms, and less when input may have come, so that a wait which handles input
    // between these sleeps meets each event near its time. The engine's waits (shell/pacing)
    // sleep only through this. A backend that cannot tell when input comes looks every
    // kInputPollMs; the headless one wakes at the next scripted event's exact time.
    virtual void SleepUntilInput(uint32_t ms) { Sleep(std::min(ms, kInputPollMs)); }
    // Seconds of wall-clock time, for seeding the pseudo-random generator (the headless backend
    // answers a fixed value so runs replay).
    virtual uint32_t WallClockSeconds() = 0;
    // Seconds that local time is ahead of UTC, for the dates people read (save headers); the
    // headless backend keeps UTC so runs replay.
    virtual int32_t UtcOffsetSeconds() { return 0; }
    // Width of the desktop the window lives on, in pixels.
    virtual int DesktopWidth() = 0;

    // The 800x600 game screen, for a caller that may draw anywhere on it: the next present
    // looks for changes on the whole screen.
    Surface& PaintBox() {
        drawnAnywhere_ = true;
        return Screen();
    }
    // The game screen for a caller that reports every area it draws on (Drawn, RefreshArea):
    // taking it alone does not make the next present look at the whole screen.
    Surface& TrackedPaintBox() { return Screen(); }
    // Records an area drawn on the game screen; the next present shows it.
    void Drawn(const ScreenRect& area) { drawn_.Add(area); }
    // Shows the game screen (and the tool bar) now: whatever changed anywhere on it. A window
    // shows only what changed since it last showed the game screen, and nothing when nothing
    // did.
    void Refresh() {
        drawnAnywhere_ = true;
        PresentDrawn();
    }
    // Shows what was drawn in `changed` and in every area recorded since the last present (the
    // whole screen once it was taken with PaintBox): a glyph, the click-wait mark.
    void RefreshArea(const ScreenRect& changed) {
        Drawn(changed);
        PresentDrawn();
    }
    // Shows the areas recorded since the last present.
    void RefreshDrawn() { PresentDrawn(); }

    // Dispatches one pending event (input, close request or a due timer tick) to the events
    // sink; false when nothing was pending, and the main loop then runs the idle handler.
    virtual bool DispatchOneEvent() = 0;
    // Dispatches everything pending, for long operations that keep the window alive.
    virtual void PumpMessages() = 0;

    virtual Point WindowPosition() = 0;
    virtual void MoveWindow(Point topLeft) = 0;
    // The framed window's client size, in desktop pixels.
    virtual Extent WindowSize() { return {kScreenWidth, kToolbarHeight + kScreenHeight}; }
    // A remembered place and size for the framed window (placed false: centred; a size of 0:
    // the first size). The platform keeps the window on a display and of a sane size.
    virtual void PlaceWindow(Point topLeft, bool placed, Extent /*size*/) {
        if (placed) MoveWindow(topLeft);
    }
    // The pointer, in game-screen coordinates.
    virtual Point CursorPosition() = 0;
    virtual void SetCursorPosition(Point p) = 0;

    virtual void ShowToolbar(const ToolbarModel& model) = 0;
    // Switches how the window shows the game; false when the mode could not be entered, and
    // the window then stays as it was. In the full-screen modes the tool bar row is laid over
    // the game screen while the model is visible.
    virtual bool SetDisplayMode(DisplayMode mode) = 0;
    // With wholeOnly a game screen enlarged to fit the window or the monitor is drawn at the
    // largest whole scale that fits, every pixel a sharp square; otherwise it fills the space
    // with its aspect kept.
    virtual void SetWholeScaling(bool /*wholeOnly*/) {}
    // Drops the tool bar's pop-up menu down with its top-left corner at a point of the window
    // (tool bar coordinates: the game screen starts at y = kToolbarHeight) and returns once it
    // has closed; an item picked meanwhile comes back as a ToolbarCommand. The engine calls it
    // when the menu button takes its click, so a busy engine keeps the menu shut.
    virtual void PopupMenu(Point at) = 0;
    // Pops up a context menu of items (Shift-JIS captions) with its top-left corner at a point
    // of the game screen and returns once it has closed: the index of the item picked, or -1
    // when it closed without a pick (a click elsewhere, Escape). The game gets no input
    // meanwhile.
    virtual int ContextMenu(Point at, const std::vector<std::string>& itemsSjis) = 0;

    virtual MessageBoxResult MessageBox(std::string_view textSjis, std::string_view captionSjis,
                                        MessageBoxKind kind, MessageBoxIcon icon) = 0;
    // The captions of the message boxes' buttons in the interface's language (Shift-JIS); a
    // platform that draws no buttons of its own ignores them.
    virtual void SetMessageBoxButtons(std::string_view okSjis, std::string_view cancelSjis) {
        (void)okSjis;
        (void)cancelSjis;
    }
    // Shows a dialog modally and returns once it has closed (its `open` is false) or the
    // program is closing. The timer keeps ticking meanwhile; the game gets no input.
    virtual void RunDialog(Dialog& dialog) = 0;

    // Whether any sound output device exists.
    virtual bool HasAudioDevice() = 0;
    // The sound output; not Ready when no device could be opened.
    virtual AudioDevice& Audio() = 0;

    // Puts UTF-8 text on the desktop's clipboard.
    virtual void SetClipboardText(std::string_view utf8) = 0;
    // Movies, shown on a panel over the game screen.
    virtual MoviePlayer& Movies() = 0;

    // Shows the developer panel beside the game screen, which keeps its place and size; the
    // backend draws the panel from the state and leaves the developer's actions in it as
    // requests. A backend without a window shows nothing.
    virtual void ShowDevPanel(DevPanelState* /*panel*/) {}

    // Closes the main window without asking; the main loop ends.
    virtual void RequestClose() = 0;
    virtual bool Closed() const = 0;

  protected:
    // The game screen the engine draws on.
    virtual Surface& Screen() = 0;
    // Shows the game screen where TakeDrawn says it may have changed.
    virtual void PresentDrawn() = 0;
    // Where the game screen may have changed since the last call: the recorded areas, or the
    // whole screen once someone took it untracked.
    DirtyRegion TakeDrawn() {
        DirtyRegion out(kScreenWidth, kScreenHeight);
        if (drawnAnywhere_) {
            out.AddAll();
        } else {
            out = drawn_;
        }
        drawnAnywhere_ = false;
        drawn_.Clear();
        return out;
    }

    EngineEvents* events_ = nullptr;

  private:
    DirtyRegion drawn_{kScreenWidth, kScreenHeight};
    bool drawnAnywhere_ = true;
};

}  // namespace tavrin

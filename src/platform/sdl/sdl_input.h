#pragma once

#include <SDL_keycode.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/input_keys.h"
#include "platform/platform.h"

namespace tavrin {

// How the window's input becomes the engine's: key codes, modifier flags, wheel notches, where a
// pointer event belongs, and where the tool bar's controls sit. Pure, so it is tested without a
// display.

Key MapSdlKey(SDL_Keycode key);

// The engine's shift flags from SDL's modifier state and mouse button mask.
uint32_t ShiftFromSdl(uint16_t keyMods, uint32_t sdlButtons);

// SDL button number (SDL_BUTTON_LEFT...) to the engine's button; false for side buttons.
bool MapSdlButton(uint8_t sdlButton, MouseButton& button);

// One wheel notch as the engine counts it: positive is turned away from the player.
inline constexpr int kWheelDelta = 120;

// Deltas to deliver for one SDL wheel event: one per notch, so a fast turn scrolls as far as the
// same turn made slowly. `flipped` is SDL_MOUSEWHEEL_FLIPPED.
std::vector<int> WheelDeltas(int32_t notchesY, bool flipped);

enum class PointerTarget { Game, Interface };

// Decides whether a pointer event goes to the game screen or to the tool bar above it. A button
// pressed on one side keeps the pointer there until released, as a captured control does: a drag
// that strays over the tool bar still ends on the game, and a press on a tool bar button never
// ends as a stray release on the game.
class PointerRouter {
  public:
    explicit PointerRouter(int gameTop) : gameTop_(gameTop) {}

    PointerTarget Press(MouseButton button, int windowY);
    PointerTarget Release(MouseButton button, int windowY);
    // `held` is the button state the event reports (kLeftButton...); a release that never
    // arrived (lost while another program had the pointer) ends the capture here.
    PointerTarget Move(int windowY, uint32_t held);

    // A press a modal box, menu or dialog took: its release belongs to the interface wherever it
    // falls, even once the box has closed on that press.
    void PressOnInterface(MouseButton button);

    // Forgets every capture, for when a modal box takes the pointer.
    void ReleaseCapture() { game_ = interface_ = 0; }
    uint32_t GameCapture() const { return game_; }  // kLeftButton etc.

    Point ToGame(int windowX, int windowY) const { return {windowX, windowY - gameTop_}; }
    int GameTop() const { return gameTop_; }
    void SetGameTop(int top) { gameTop_ = top; }

  private:
    PointerTarget ByPlace(int windowY) const {
        return windowY >= gameTop_ ? PointerTarget::Game : PointerTarget::Interface;
    }
    int gameTop_;
    uint32_t game_ = 0;
    uint32_t interface_ = 0;
};

// A control of the tool bar row as drawn: its place in the window and what it shows.
struct ToolbarSlot {
    const ToolbarControl* control = nullptr;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

inline constexpr int kToolbarButtonHeight = 22;

// The visible controls of a shown model, in model order, clipped to the row's width; nothing for
// a hidden model (the row keeps its height, empty).
std::vector<ToolbarSlot> LayOutToolbar(const ToolbarModel& model, int rowWidth);

// The pop-up menu's visible items, in order.
std::vector<const ToolbarControl*> VisibleMenuItems(const ToolbarModel& model);

// The steady timer: ticks fall on a fixed grid of `period` milliseconds from the start. After a
// stall longer than a period the missed ticks are not delivered in a burst (a window timer
// coalesces them the same way); the next tick stays on the grid.
class TimerGrid {
  public:
    TimerGrid(uint32_t period, uint32_t start) : period_(period), last_(start) {}
    bool Due(uint32_t now);
    uint32_t MsUntilNext(uint32_t now) const;

  private:
    uint32_t period_;
    uint32_t last_;
};

// A tap of the left Alt key, pressed and released with nothing else between, takes the keyboard
// to the tool bar as desktop programs take it to their menu bar. The right Alt is AltGr on many
// layouts, used for typing, and is left alone.
class AltTap {
  public:
    // One key going down or up; true when this release completes a tap.
    bool Key(SDL_Keycode key, bool down, bool repeat);
    // A mouse button, a wheel turn or the focus leaving the window: the Alt held is no tap.
    void Interrupt() { armed_ = false; }

  private:
    bool armed_ = false;
};

// Where a content of contentW x contentH pixels lies in a window: centred, aspect kept, black
// bars on the long sides. With integerOnly a content that fits at least once is shown at the
// largest whole scale. A whole scale is drawn with nearest-neighbour pixels, any other smoothed.
struct Viewport {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    double scale = 1.0;
    bool WholeScale() const { return scale >= 1.0 && scale == static_cast<int>(scale); }
};
Viewport FitContent(int windowW, int windowH, int contentW, int contentH, bool integerOnly);
// A window point to content pixels (outside the picture maps outside the content), and the
// first window point inside a content pixel.
Point ContentFromWindow(const Viewport& v, int contentW, int contentH, int windowX, int windowY);
Point WindowFromContent(const Viewport& v, int contentW, int contentH, int x, int y);
// The window pixels a scaled copy of a content area reaches, with one pixel more on every side
// for the rounding of the scale and the smoothing's reach, clipped to the window's output.
ScreenRect ScaledArea(const Viewport& v, int contentW, int contentH, const ScreenRect& area,
                      Extent output);

// The window's first size: the content at the largest whole scale that fits the usable desktop
// area; on a desktop smaller than the content, the content scaled down to fit it.
struct WindowSize {
    int width = 0;
    int height = 0;
    bool operator==(const WindowSize&) const = default;
};
WindowSize FirstWindowSize(int usableW, int usableH, int contentW, int contentH);
// The window with the developer panel: the content at the game's whole scale when that fits the
// usable area, else the largest size that fits (scaled down, aspect kept).
WindowSize PanelWindowSize(int usableW, int usableH, int contentW, int contentH, int scale);
// Whether a point of the content (window units before scaling) lies on the developer panel: the
// column right of the game screen or the rows below it (gameBottom = the game screen's bottom).
bool DevPanelHolds(int x, int y, int gameBottom);

// What a game controller's button does: A clicks and B right-clicks at the pointer, the pad's
// directions are the arrow keys, the left shoulder skips while held (Shift), the right shoulder
// switches auto mode (Control), Start opens the "終了" menu.
enum class PadAction { None, Click, RightClick, Up, Down, Left, Right, Skip, Auto, Menu };
PadAction PadButtonAction(int sdlControllerButton);

// A rectangle of the desktop: a display's usable area, or a window's client area.
struct DesktopRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const DesktopRect&) const = default;
};
// A remembered window place made sane: a size of 0 or less takes `fallback`; the size is kept
// between `smallest` and the usable area of the display the window lands on (the one it
// overlaps most; the first when it overlaps none, or when it has no place and is centred
// there), and the window is moved wholly onto that display.
DesktopRect SaneWindowRect(DesktopRect wanted, bool placed, WindowSize fallback,
                           WindowSize smallest, const std::vector<DesktopRect>& displays);

// A window manager may take a position asked for as its frame's corner, not the client area's:
// the client then lands the frame's edges away from where it was wanted. The place to ask for
// next so that the client lands where it was wanted; nothing when it landed there, or so far off
// (more than kMostFrameOffset) that the manager placed it its own way and asking again would
// only chase it.
inline constexpr int kMostFrameOffset = 64;
std::optional<Point> CorrectedWindowRequest(Point wanted, Point asked, Point landed);

}  // namespace tavrin

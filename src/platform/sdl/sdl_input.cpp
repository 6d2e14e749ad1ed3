/*
 * Translates SDL input and window geometry into the engine's terms. It maps keys, mouse buttons,
 * modifiers, wheel notches and pad buttons; routes pointer events between the game and the
 * interface; lays out the toolbar; paces timers; and detects a lone Alt tap. Three small classes
 * keep state across events: PointerRouter holds per-button masks so a drag stays with the side
 * where it began, TimerGrid holds the last tick of its grid, and AltTap holds whether a tap is
 * armed. The remaining functions are pure geometry: they fit content into a window and map points
 * and rectangles both ways, using 64-bit floor and ceiling arithmetic so results stay exact at
 * every scale. They also size the first window and keep it on a display.
 */
#include "platform/sdl/sdl_input.h"

#include <algorithm>
#include <cmath>

#include <SDL_gamecontroller.h>
#include <SDL_mouse.h>

#include <algorithm>
#include <cstdlib>

#include "core/common/ticks.h"

namespace tavrin {

// Both Enter keys map to Return, and the left and right Shift and Control keys each map to one
// key. Any key not listed becomes Other.
Key MapSdlKey(SDL_Keycode key) {
    switch (key) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Return;
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_BACKSPACE:
            return Key::BackSpace;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return Key::Shift;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return Key::Control;
        case SDLK_F2:
            return Key::F2;
        case SDLK_F5:
            return Key::F5;
        case SDLK_F9:
            return Key::F9;
        case SDLK_F10:
            return Key::F10;
        case SDLK_F11:
            return Key::F11;
        case SDLK_PAGEUP:
            return Key::PageUp;
        case SDLK_PAGEDOWN:
            return Key::PageDown;
        case SDLK_HOME:
            return Key::Home;
        case SDLK_END:
            return Key::End;
        case SDLK_c:
            return Key::C;
        default:
            return Key::Other;
    }
}

// Keyboard modifiers and held mouse buttons are merged into one bit set. KMOD_SHIFT, KMOD_CTRL and
// KMOD_ALT match either side's key.
uint32_t ShiftFromSdl(uint16_t keyMods, uint32_t sdlButtons) {
    uint32_t shift = 0;
    if (keyMods & KMOD_SHIFT) shift |= kShiftKey;
    if (keyMods & KMOD_CTRL) shift |= kControlKey;
    if (keyMods & KMOD_ALT) shift |= kAltKey;
    if (sdlButtons & SDL_BUTTON_LMASK) shift |= kLeftButton;
    if (sdlButtons & SDL_BUTTON_RMASK) shift |= kRightButton;
    if (sdlButtons & SDL_BUTTON_MMASK) shift |= kMiddleButton;
    return shift;
}

// Any other button, such as the side buttons, returns false and leaves button untouched.
bool MapSdlButton(uint8_t sdlButton, MouseButton& button) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            button = MouseButton::Left;
            return true;
        case SDL_BUTTON_RIGHT:
            button = MouseButton::Right;
            return true;
        case SDL_BUTTON_MIDDLE:
            button = MouseButton::Middle;
            return true;
        default:
            return false;
    }
}

// One entry per notch, each ±kWheelDelta. For example, 3 notches with flipped set gives three
// entries of -kWheelDelta, 100 notches gives 32 entries, and 0 gives an empty vector.
std::vector<int> WheelDeltas(int32_t notchesY, bool flipped) {
    // A runaway count from a broken device must not turn into millions of events.
    constexpr int32_t kMaxNotches = 32;
    int32_t n = std::clamp(notchesY, -kMaxNotches, kMaxNotches);
    if (flipped) n = -n;
    const int delta = n > 0 ? kWheelDelta : -kWheelDelta;
    return std::vector<int>(static_cast<size_t>(n > 0 ? n : -n), delta);
}

// A button already held keeps its side. A new press joins whichever side already holds a button,
// so a second button during a drag follows the drag. Only when nothing is held does ByPlace
// decide, and the chosen side then records the button.
PointerTarget PointerRouter::Press(MouseButton button, int windowY) {
    const uint32_t flag = ButtonFlag(button);
    if (game_ & flag) return PointerTarget::Game;
    if (interface_ & flag) return PointerTarget::Interface;
    const PointerTarget target = game_        ? PointerTarget::Game
                                 : interface_ ? PointerTarget::Interface
                                              : ByPlace(windowY);
    (target == PointerTarget::Game ? game_ : interface_) |= flag;
    return target;
}

// Moves the button to the interface side whatever was recorded, so its release goes to the
// interface.
void PointerRouter::PressOnInterface(MouseButton button) {
    const uint32_t flag = ButtonFlag(button);
    game_ &= ~flag;
    interface_ |= flag;
}

// The side that holds the button gets the release and forgets it; a release never seen pressed
// goes by place.
PointerTarget PointerRouter::Release(MouseButton button, int windowY) {
    const uint32_t flag = ButtonFlag(button);
    if (game_ & flag) {
        game_ &= ~flag;
        return PointerTarget::Game;
    }
    if (interface_ & flag) {
        interface_ &= ~flag;
        return PointerTarget::Interface;
    }
    return ByPlace(windowY);
}

// Bits for buttons SDL no longer reports as held are dropped first, so a release that was missed
// cannot hold a side forever.
PointerTarget PointerRouter::Move(int windowY, uint32_t held) {
    game_ &= held;
    interface_ &= held;
    if (game_) return PointerTarget::Game;
    if (interface_) return PointerTarget::Interface;
    return ByPlace(windowY);
}

// Controls that are hidden, have no width, or start outside the row are skipped; the rest are cut
// at the row's end. For example, rowWidth 640, x 600, width 80 gives width 40. The slots point
// into model.controls and stay valid only while that vector is unchanged.
std::vector<ToolbarSlot> LayOutToolbar(const ToolbarModel& model, int rowWidth) {
    std::vector<ToolbarSlot> slots;
    if (!model.visible) return slots;
    constexpr int kTop = 1;
    for (const ToolbarControl& c : model.controls) {
        if (!c.visible || c.width <= 0 || c.x < 0 || c.x >= rowWidth) continue;
        const int width = std::min(c.width, rowWidth - c.x);
        slots.push_back({&c, c.x, kTop, width, kToolbarButtonHeight});
    }
    return slots;
}

// These pointers likewise point into model.popupItems.
std::vector<const ToolbarControl*> VisibleMenuItems(const ToolbarModel& model) {
    std::vector<const ToolbarControl*> items;
    for (const ToolbarControl& c : model.popupItems) {
        if (c.visible) items.push_back(&c);
    }
    return items;
}

// last_ advances by whole periods, so ticks stay on the grid instead of drifting. For example,
// period 16 and 40 ms elapsed moves last_ by 32, leaving 8 ms toward the next tick. A negative
// elapsed time returns false.
bool TimerGrid::Due(uint32_t now) {
    // Signed: SDL's tick count can come back a millisecond behind the last tick's.
    const int32_t elapsed = TicksBetween(last_, now);
    if (elapsed < static_cast<int32_t>(period_)) return false;
    last_ += static_cast<uint32_t>(elapsed) / period_ * period_;
    return true;
}

// Returns 0 once a tick is overdue. For example, period 16 with 5 ms elapsed gives 11.
uint32_t TimerGrid::MsUntilNext(uint32_t now) const {
    const int64_t left = int64_t{period_} - TicksBetween(last_, now);
    return static_cast<uint32_t>(std::max<int64_t>(left, 0));
}

// True only on the release of left Alt when no other key went down since its first press.
// Auto-repeat does not re-arm it, and right Alt counts as another key.
bool AltTap::Key(SDL_Keycode key, bool down, bool repeat) {
    if (key != SDLK_LALT) {
        if (down) armed_ = false;
        return false;
    }
    if (down) {
        if (!repeat) armed_ = true;
        return false;
    }
    const bool tap = armed_;
    armed_ = false;
    return tap;
}

// Takes the largest scale that fits both axes, and centres the result. For example, window
// 1000x700 and content 640x480 gives scale 1.458; with integerOnly that becomes 1, giving 640x480
// at (180, 110). Any size that is not positive gives an empty viewport with scale 1.
Viewport FitContent(int windowW, int windowH, int contentW, int contentH, bool integerOnly) {
    if (windowW <= 0 || windowH <= 0 || contentW <= 0 || contentH <= 0) return {0, 0, 0, 0, 1.0};
    double scale =
        std::min(static_cast<double>(windowW) / contentW, static_cast<double>(windowH) / contentH);
    // A window smaller than the content still shows all of it, scaled down.
    if (integerOnly && scale >= 1.0) scale = std::floor(scale);
    const int w = static_cast<int>(std::lround(contentW * scale));
    const int h = static_cast<int>(std::lround(contentH * scale));
    return {(windowW - w) / 2, (windowH - h) / 2, w, h, scale};
}

// An empty viewport returns the point unchanged.
Point ContentFromWindow(const Viewport& v, int contentW, int contentH, int windowX, int windowY) {
    if (v.width <= 0 || v.height <= 0) return {windowX, windowY};
    auto map = [](int p, int origin, int size, int content) {
        const int64_t d = static_cast<int64_t>(p) - origin;
        // Floor division, so a point left of or above the picture maps below 0.
        const int64_t n = d * content;
        // For example, with v.x 180, width 1280 and content 640: window x 181 gives 640/1280 = 0,
        // and window x 179 gives n = -640, which floors to -1.
        return static_cast<int>(n >= 0 ? n / size : -((-n + size - 1) / size));
    };
    return {map(windowX, v.x, v.width, contentW), map(windowY, v.y, v.height, contentH)};
}

// Returns the window rectangle covering a content area, grown by one pixel on each side and
// clipped to the output. It is empty when nothing is left after clipping or the input is empty.
ScreenRect ScaledArea(const Viewport& v, int contentW, int contentH, const ScreenRect& area,
                      Extent output) {
    if (area.Empty() || contentW <= 0 || contentH <= 0) return {};
    // Floor and ceiling of p * size / content, in 64 bits.
    auto low = [](int p, int size, int content) {
        const int64_t n = static_cast<int64_t>(p) * size;
        return n >= 0 ? n / content : -((-n + content - 1) / content);
    };
    auto high = [](int p, int size, int content) {
        const int64_t n = static_cast<int64_t>(p) * size;
        return n >= 0 ? (n + content - 1) / content : -(-n / content);
    };
    const int64_t left = v.x + low(area.x, v.width, contentW) - 1;
    const int64_t top = v.y + low(area.y, v.height, contentH) - 1;
    const int64_t right = v.x + high(area.Right(), v.width, contentW) + 1;
    const int64_t bottom = v.y + high(area.Bottom(), v.height, contentH) + 1;
    const int64_t x0 = std::max<int64_t>(left, 0);
    const int64_t y0 = std::max<int64_t>(top, 0);
    const int64_t x1 = std::min<int64_t>(right, output.width);
    const int64_t y1 = std::min<int64_t>(bottom, output.height);
    if (x1 <= x0 || y1 <= y0) return {};
    return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
            static_cast<int>(y1 - y0)};
}

// Rounds up so that ContentFromWindow maps the result back to p. For example, with width 960 over
// content 640, content x 1 maps to origin + 2, and 2 × 640 / 960 floors back to 1. For negative n,
// C++ division truncates toward zero, which is the ceiling.
Point WindowFromContent(const Viewport& v, int contentW, int contentH, int x, int y) {
    if (contentW <= 0 || contentH <= 0) return {x, y};
    // The first window pixel inside the content pixel, so the way back lands on the same pixel.
    auto map = [](int p, int origin, int size, int content) {
        const int64_t n = static_cast<int64_t>(p) * size;
        return origin + static_cast<int>(n >= 0 ? (n + content - 1) / content : n / content);
    };
    return {map(x, v.x, v.width, contentW), map(y, v.y, v.height, contentH)};
}

// Buttons not listed give None.
PadAction PadButtonAction(int button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return PadAction::Click;
        case SDL_CONTROLLER_BUTTON_B:
            return PadAction::RightClick;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return PadAction::Up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return PadAction::Down;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return PadAction::Left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return PadAction::Right;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return PadAction::Skip;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return PadAction::Auto;
        case SDL_CONTROLLER_BUTTON_START:
            return PadAction::Menu;
        default:
            return PadAction::None;
    }
}

// A rectangle with no size takes the fallback size, and with no displays it is returned as it is.
// When placed, the display it overlaps most is chosen; otherwise display 0 is. Its size is clamped
// between the smaller of smallest and the display and the display's size, with at least 1. It is
// centred when it was not placed or overlaps nothing; otherwise it is shifted fully inside the
// display. For example, on a 1920-wide display at 0, x 1800 with width 400 becomes x 1520.
DesktopRect SaneWindowRect(DesktopRect wanted, bool placed, WindowSize fallback,
                           WindowSize smallest, const std::vector<DesktopRect>& displays) {
    DesktopRect r = wanted;
    if (r.width <= 0 || r.height <= 0) {
        r.width = fallback.width;
        r.height = fallback.height;
    }
    if (displays.empty()) return r;
    // 64-bit areas: stored values can be as large as an int holds.
    auto overlap = [&](const DesktopRect& d) {
        const int64_t w = std::min<int64_t>(int64_t{r.x} + r.width, int64_t{d.x} + d.width) -
                          std::max<int64_t>(r.x, d.x);
        const int64_t h = std::min<int64_t>(int64_t{r.y} + r.height, int64_t{d.y} + d.height) -
                          std::max<int64_t>(r.y, d.y);
        return w > 0 && h > 0 ? w * h : int64_t{0};
    };
    size_t best = 0;
    int64_t bestArea = 0;
    for (size_t i = 0; placed && i < displays.size(); ++i) {
        if (const int64_t a = overlap(displays[i]); a > bestArea) {
            best = i;
            bestArea = a;
        }
    }
    const DesktopRect& d = displays[best];
    r.width = std::clamp(r.width, std::min(smallest.width, d.width), std::max(d.width, 1));
    r.height = std::clamp(r.height, std::min(smallest.height, d.height), std::max(d.height, 1));
    if (!placed || bestArea == 0) {
        r.x = d.x + (d.width - r.width) / 2;
        r.y = d.y + (d.height - r.height) / 2;
    } else {
        r.x = std::clamp(r.x, d.x, d.x + d.width - r.width);
        r.y = std::clamp(r.y, d.y, d.y + d.height - r.height);
    }
    return r;
}

// Subtracts the offset by which the window landed from the asked position. For example, wanted and
// asked (100, 100) with landed (108, 131) gives (92, 69). Returns nothing when the window landed
// exactly, or when an offset exceeds kMostFrameOffset.
std::optional<Point> CorrectedWindowRequest(Point wanted, Point asked, Point landed) {
    const int64_t dx = int64_t{landed.x} - wanted.x;
    const int64_t dy = int64_t{landed.y} - wanted.y;
    if ((dx == 0 && dy == 0) || std::abs(dx) > kMostFrameOffset ||
        std::abs(dy) > kMostFrameOffset) {
        return std::nullopt;
    }
    return Point{static_cast<int>(asked.x - dx), static_cast<int>(asked.y - dy)};
}

// Picks the largest whole multiple of the content that fits. For example, 1900x1000 usable with
// 640x480 content gives ×2, that is 1280x960. If even ×1 is too big, it uses a scaled-down fit,
// and an unknown usable area gives the content size.
WindowSize FirstWindowSize(int usableW, int usableH, int contentW, int contentH) {
    if (usableW <= 0 || usableH <= 0) return {contentW, contentH};
    const int whole = std::min(usableW / contentW, usableH / contentH);
    if (whole >= 1) return {contentW * whole, contentH * whole};
    const Viewport fit = FitContent(usableW, usableH, contentW, contentH, false);
    return {std::max(fit.width, 1), std::max(fit.height, 1)};
}

// The requested multiple, at least 1, is kept when it fits the usable area; otherwise the content
// is fitted scaled down.
WindowSize PanelWindowSize(int usableW, int usableH, int contentW, int contentH, int scale) {
    const WindowSize wanted{contentW * std::max(scale, 1), contentH * std::max(scale, 1)};
    if (usableW <= 0 || usableH <= 0) return wanted;
    if (wanted.width <= usableW && wanted.height <= usableH) return wanted;
    const Viewport fit = FitContent(usableW, usableH, contentW, contentH, false);
    return {std::max(fit.width, 1), std::max(fit.height, 1)};
}

// The panel owns everything right of the game's width or below the game's bottom edge.
bool DevPanelHolds(int x, int y, int gameBottom) {
    return x >= kScreenWidth || y >= gameBottom;
}

}  // namespace tavrin

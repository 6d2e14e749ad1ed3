#pragma once

// What both backends derive from a button or a key the same way.

#include <cstdint>

#include "platform/platform.h"

namespace tavrin {

// The shift-state flag of a mouse button (kLeftButton...).
constexpr uint32_t ButtonFlag(MouseButton b) {
    switch (b) {
        case MouseButton::Left:
            return kLeftButton;
        case MouseButton::Right:
            return kRightButton;
        case MouseButton::Middle:
            return kMiddleButton;
    }
    return 0;
}

// The character a key also types (Return, Escape, Space, BackSpace), or 0.
constexpr char KeyPressChar(Key key) {
    switch (key) {
        case Key::Return:
            return kCharReturn;
        case Key::Escape:
            return kCharEscape;
        case Key::Space:
            return kCharSpace;
        case Key::BackSpace:
            return kCharBackSpace;
        default:
            return 0;
    }
}

}  // namespace tavrin

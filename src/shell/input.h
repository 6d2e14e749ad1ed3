#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace tavrin {

struct TForm1;

// Clicks that reach play set this many idle rounds during which a second click picks nothing.
inline constexpr int32_t kClickDebounceRounds = 10;

// What input remembers between events.
struct InputState {
    Point lastPointer;  // game-screen coordinates at the last move
    uint32_t lastShift = 0;
    // The display runs full screen; the tool bar then shows only near the top-left corner.
    bool fullScreen = false;
    // The last key down was Control and it toggled auto mode.
    bool controlToggledAuto = false;
    // The key press that follows the key down that ended a movie: it is the same key stroke,
    // and must not go on to act on the game below (Escape would hide the window).
    char movieKeyPress = 0;
};

// The handlers of the game screen, the wheel and the keyboard. Coordinates are game-screen
// coordinates; keys that imitate clicks go through PBMouseDown at the last pointer position.
void PBMouseMove(TForm1& e, int x, int y);
void PBMouseDown(TForm1& e, MouseButton button, int x, int y);
void PBMouseUp(TForm1& e, MouseButton button, int x, int y);
void FormMouseWheel(TForm1& e, int delta);
void FormKeyDown(TForm1& e, Key key);
void FormKeyUp(TForm1& e, Key key);
void FormKeyPress(TForm1& e, char c);

}  // namespace tavrin

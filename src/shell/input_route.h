#pragma once

#include "shell/modes.h"

namespace tavrin {

// What reaches the engine: the player's pointer, buttons, wheel and keys, and the main loop's own
// rounds (the idle round and the 55 ms timer).
enum class InputEventKind { PointerMove, ButtonPress, Wheel, Key, IdleRound, TimerTick };

// Who takes an event in the current mode.
enum class InputOwner {
    Nobody,         // dropped: a blocking sequence runs, or a box waits for its own answer
    RunningEffect,  // a press asks the running effect to stop
    ConfirmBox,     // the yes/no box (PendingAction)
    Backlog,        // the backlog list
    SaveLoad,       // the save and load screens
    Screen,         // the screen ScreenMode names: hidden window, rolls, viewer, page history...
    Play,           // the game itself: page waits, choices, skip and auto mode
};

// The one answer to "what does this event do now": every handler of the shell asks it before it
// looks at anything else, so a screen shown over another takes every kind of input alike.
InputOwner InputOwnerFor(const Modes& m, InputEventKind kind);

}  // namespace tavrin

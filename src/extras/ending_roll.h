#pragma once

// The ending roll: a side script of pictures, fading text blocks, music and waits on a timeline
// of tenths of a second, run inside the "roll " command.

#include <string_view>

#include "core/script/command_call.h"

namespace tavrin {

struct TForm1;

struct EndingRollState {
    bool running = false;
    bool stop = false;
    bool pause = false;
};

enum class RollControlKind { None = 0, Stop = 1, Pause = 2, Resume = 3 };

// Runs the roll script `name`; returns when it has ended or was stopped.
void PlayEndingRoll(TForm1& e, std::string_view name);
// The close question's way in: stop (the roll ends after its current command), pause, resume.
void RollControl(TForm1& e, RollControlKind kind);
CommandResult CommandRoll(TForm1& e, const CommandCall& call);

}  // namespace tavrin

#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "script/command_table.h"

namespace tavrin {

struct TForm1;

inline constexpr int kCallStackSize = 9;

// Where "end" (or the end of a called script) returns to.
struct CallStackEntry {
    std::string scriptName;  // Shift-JIS, at most 29 bytes
    int32_t returnOffset = 0;
};

// Calls nest up to kCallStackSize deep; entry i holds the caller of depth i + 1.
struct CallStack {
    std::array<CallStackEntry, kCallStackSize> entries;
    int depth = 0;
};

// The interpreter's state besides the script buffers (ScriptState).
struct InterpreterState {
    CallStack callStack;
    // Idle rounds to pass before the next step; -1 (or any negative value) waits for a click.
    int32_t sleepCountdown = 0;
    // The last "mark " found its passage already read.
    bool alreadyRead = false;
    // A scene replayed from the CG viewer or the recollection screen is running: "end" at depth
    // 0 and "exit" hand back to that screen.
    bool ReplayFlag = false;
};

// One interpreter step: fetches and runs lines until one of them ends the step.
void ScriptStep(TForm1& e);

// Runs command `index` of CommandTable on `line` (the whole line, prefix first), with the
// rules that come before and after particular commands.
CommandResult ExecuteCommand(TForm1& e, int index, std::string_view line);

// Clears every wait: done before a new script starts and at start-up.
void ResetWaitState(TForm1& e);

// Lines run in one step before the step ends regardless, so that a script that loops without
// ever waiting still lets the window breathe between idle rounds. Fuzzing builds take fewer, so
// that one input's rounds stay quick.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
inline constexpr int kMaxLinesPerStep = 500;
#else
inline constexpr int kMaxLinesPerStep = 10000;
#endif

}  // namespace tavrin

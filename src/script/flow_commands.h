#pragma once

#include <array>
#include <string>
#include <string_view>

#include "script/command_table.h"

namespace tavrin {

struct TForm1;

// The commands whose whole behaviour lives in the interpreter: jumps, calls, conditionals,
// block selection, pauses, read marks, resume points, play-through records and variables.
CommandResult CommandGo(TForm1& e, const CommandCall& call);
CommandResult CommandChain(TForm1& e, const CommandCall& call);
CommandResult CommandCallScript(TForm1& e, const CommandCall& call);
CommandResult CommandEnd(TForm1& e, const CommandCall& call);
CommandResult CommandExit(TForm1& e, const CommandCall& call);
CommandResult CommandExitgame(TForm1& e, const CommandCall& call);
CommandResult CommandIf(TForm1& e, const CommandCall& call);
CommandResult CommandSwitch(TForm1& e, const CommandCall& call);
CommandResult CommandCjmp(TForm1& e, const CommandCall& call);
CommandResult CommandSleep(TForm1& e, const CommandCall& call);
CommandResult CommandWaitVoiceEnd(TForm1& e, const CommandCall& call);
CommandResult CommandMark(TForm1& e, const CommandCall& call);
// With the "Seen" setting on, skipping ends while the passage the last "mark " began has not
// been read before, however the skipping began (the Shift key, the skip button).
void StopSkipAtUnreadText(TForm1& e);
CommandResult CommandBackto(TForm1& e, const CommandCall& call);
CommandResult CommandBreak(TForm1& e, const CommandCall& call);
CommandResult CommandGameclr(TForm1& e, const CommandCall& call);
CommandResult CommandString(TForm1& e, const CommandCall& call);
CommandResult CommandCalc(TForm1& e, const CommandCall& call);
CommandResult CommandGameinit(TForm1& e, const CommandCall& call);
// "return " does nothing; "chgprm" does nothing but ends the step.
CommandResult CommandNothing(TForm1& e, const CommandCall& call);
CommandResult CommandNothingEndStep(TForm1& e, const CommandCall& call);

// A script name with an optional label, as "chain " and "call " take them from the line: the
// name ends at the first blank or ":" after its first byte, looked for up to offset 99 of the
// line; a ":" introduces the label, which is the rest of the line.
struct ScriptAndLabel {
    std::string name;
    std::string_view label;  // empty when none was given
};
ScriptAndLabel ParseScriptAndLabel(std::string_view line, size_t nameStart);

// Jumps to the line after ":label"; an absent label leaves the position alone (and is told on
// stderr).
void JumpToLabel(TForm1& e, std::string_view label);
// Returns from a call: the caller's script is loaded again at its return offset.
void ReturnFromCall(TForm1& e);

}  // namespace tavrin

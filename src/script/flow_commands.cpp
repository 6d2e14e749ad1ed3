/*
 * Handlers for the commands that steer the main script: jumps to labels, chained and called
 * scripts, conditionals, alternative groups, pauses, read marks and a few variable and settings
 * writes. ContinueAt is the one way a new read position is set, and LineAfter finds where an
 * alternative's body begins. A script that fails to load changes neither the call stack nor the
 * current name, and a missing label leaves the position alone; both are reported through
 * TellScriptWriter, not treated as errors. "chain " and "call " share ParseScriptAndLabel, and
 * "end " undoes a call through ReturnFromCall. Each handler returns Continue, EndStep or, for
 * "if", DispatchAgain.
 */
#include "script/flow_commands.h"
#include "core/script/system_vars.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "extras/viewer.h"
#include "graphics/screen.h"
#include "screens/save_slots.h"
#include "screens/toolbar.h"
#include "core/script/arguments.h"
#include "core/script/expression.h"
#include "script/interpreter.h"
#include "shell/engine.h"
#include "shell/frame_loop.h"
#include "shell/startup.h"
#include "core/text/sjis.h"
#include "text/text_engine.h"

namespace tavrin {
namespace {

// Where "chain " and "call " stop looking for the end of the script name.
constexpr size_t kNameSearchEnd = 100;

// "{" lines are alternatives of a group: each body begins on the line after its "{".
int LineAfter(ScriptBytes script, int offset) {
    // The + 1 steps over the byte ending the line; the min keeps a last line with no terminator
    // from pointing past the script.
    const std::string_view line = LineAt(script, offset);
    return std::min(static_cast<int>(script.size()), offset + static_cast<int>(line.size()) + 1);
}

void ContinueAt(TForm1& e, int offset) {
    // Every jump lands here: the clamp to [0, scriptSize] turns a search result past the end (a
    // group with no closing line) into the script's end.
    e.script.readPosition = std::clamp(offset, 0, e.script.scriptSize);
    e.script.needNextLine = true;
}

}  // namespace

namespace {
// place: the line that asked for the jump, which may be in another script than the label's.
void JumpOrTell(TForm1& e, std::string_view label, const std::string& place) {
    // A negative result means no such label; the position then stays where it was.
    const int target = FindLabel(e.script.Main(), label);
    if (target >= 0) {
        ContinueAt(e, target);
        return;
    }
    TellScriptWriter(place, "no label :" + Cp932ToUtf8(label) + " in script " +
                                Cp932ToUtf8(e.script.currentName));
}

void TellScriptMissing(TForm1& e, const char* command, const std::string& name) {
    TellScriptWriter(ScriptPlace(e.script),
                     std::string(command) + ": no script " + Cp932ToUtf8(name) + " to load");
}
}  // namespace

void JumpToLabel(TForm1& e, std::string_view label) {
    JumpOrTell(e, label, ScriptPlace(e.script));
}

void ReturnFromCall(TForm1& e) {
    CallStack& stack = e.interp.callStack;
    // With an empty stack there is nothing to return to, so "end " at top level does not reach
    // this.
    if (stack.depth <= 0) return;
    // The entry is popped before the load, so a caller that cannot be loaded is dropped rather
    // than tried again on the next return.
    --stack.depth;
    const CallStackEntry entry = stack.entries[static_cast<size_t>(stack.depth)];
    // A caller that can no longer be loaded (a damaged save) cannot be returned into: its
    // return offset would point into another script, so this one goes on instead.
    if (!LoadScript(e, entry.scriptName, ScriptTarget::Main)) {
        std::fprintf(stderr, "tavrin: cannot return to script %s\n",
                     Cp932ToUtf8(entry.scriptName).c_str());
        return;
    }
    // The name changes only after a successful load, so saves always name the script in memory.
    e.script.currentName = entry.scriptName;
    ContinueAt(e, entry.returnOffset);
}

ScriptAndLabel ParseScriptAndLabel(std::string_view line, size_t nameStart) {
    if (nameStart >= line.size()) return {};
    const size_t searchEnd = std::min(line.size(), kNameSearchEnd);
    // Starting one byte past nameStart guarantees a name of at least one byte, even one that
    // begins with a blank or ":". Example: "call sub:intro" with nameStart 5 stops at the ":" at
    // 8, giving name "sub" and label "intro".
    size_t end = nameStart + 1;
    while (end < searchEnd && line[end] != ' ' && line[end] != ':') ++end;
    ScriptAndLabel out{ScriptName(line.substr(nameStart, end - nameStart)), {}};
    // A name cut short at kNameSearchEnd normally has no ":" at end, so it gets no label.
    if (end < line.size() && line[end] == ':') out.label = line.substr(end + 1);
    return out;
}

CommandResult CommandGo(TForm1& e, const CommandCall& call) {
    JumpToLabel(e, call.argument);
    return CommandResult::Continue;
}

// A script that cannot be found changes nothing: neither the call stack nor the current
// script name, so that returns and saves keep naming the script actually running.
CommandResult CommandChain(TForm1& e, const CommandCall& call) {
    // The place is taken before LoadScript replaces the script, so a missing label is reported at
    // the "chain " line, not in the loaded script.
    const ScriptAndLabel target = ParseScriptAndLabel(call.line, ArgumentStart(call));
    const std::string place = ScriptPlace(e.script);
    if (!LoadScript(e, target.name, ScriptTarget::Main)) {
        TellScriptMissing(e, "chain", target.name);
        return CommandResult::EndStep;
    }
    // A chain never returns, so every pending caller is dropped.
    e.interp.callStack.depth = 0;
    e.script.currentName = target.name;
    ResetWaitState(e);
    if (!target.label.empty()) JumpOrTell(e, target.label, place);
    return CommandResult::EndStep;
}

CommandResult CommandCallScript(TForm1& e, const CommandCall& call) {
    ScriptAndLabel target;
    // "$n" takes the script name from string slot n; a missing or non-digit n means slot 0. A
    // label counts only with ":" right after the digit: "$3:top" gives slot 3 and label "top",
    // while "$12:top" gives slot 1 and no label.
    if (!call.argument.empty() && call.argument.front() == '$') {
        const char digit = call.argument.size() > 1 ? call.argument[1] : '\0';
        const int slot = digit >= '0' && digit <= '9' ? digit - '0' : 0;
        target.name = ScriptName(e.vars.StringSlot(slot));
        if (call.argument.size() > 2 && call.argument[2] == ':') {
            target.label = call.argument.substr(3);
        }
    } else {
        target = ParseScriptAndLabel(call.line, ArgumentStart(call));
    }
    CallStack& stack = e.interp.callStack;
    // The depth is checked before loading, so a refused call leaves the current script running
    // untouched.
    if (stack.depth >= kCallStackSize) {
        std::fprintf(stderr, "tavrin: call of %s refused: calls nest %d deep at most\n",
                     Cp932ToUtf8(target.name).c_str(), kCallStackSize);
        return CommandResult::EndStep;
    }
    // The caller's name and position are taken before the load replaces the current script.
    const CallStackEntry caller{e.script.currentName, e.script.readPosition};
    const std::string place = ScriptPlace(e.script);
    if (!LoadScript(e, target.name, ScriptTarget::Main)) {
        TellScriptMissing(e, "call", target.name);
        return CommandResult::EndStep;
    }
    // The push happens only after a successful load, so a missing script leaves the stack as it
    // was.
    stack.entries[static_cast<size_t>(stack.depth)] = caller;
    ++stack.depth;
    e.script.currentName = target.name;
    ResetWaitState(e);
    if (!target.label.empty()) JumpOrTell(e, target.label, place);
    return CommandResult::EndStep;
}

CommandResult CommandEnd(TForm1& e, const CommandCall&) {
    // Inside a call "end " returns; at top level it ends a replay if one runs, and otherwise only
    // ends the step.
    if (e.interp.callStack.depth > 0) {
        ReturnFromCall(e);
    } else if (e.interp.ReplayFlag) {
        EndReplay(e);
    }
    return CommandResult::EndStep;
}

CommandResult CommandExit(TForm1& e, const CommandCall&) {
    if (e.interp.ReplayFlag) EndReplay(e);
    return CommandResult::EndStep;
}

CommandResult CommandExitgame(TForm1& e, const CommandCall&) {
    // The close is requested only when FormCloseQuery agrees.
    if (FormCloseQuery(e)) e.platform.RequestClose();
    return CommandResult::EndStep;
}

CommandResult CommandIf(TForm1& e, const CommandCall& call) {
    constexpr size_t kParenSearch = 200;
    constexpr size_t kLargestFollower = 199;
    // A false condition ends the step and the rest of the line is ignored.
    if (!EvalCondition(call.argument, e.vars, e.rng)) return CommandResult::EndStep;
    // The ")" is looked for in the first 200 bytes only; without one the line does nothing.
    const size_t paren = call.argument.substr(0, kParenSearch).find(')');
    if (paren == std::string_view::npos) return CommandResult::EndStep;
    std::string_view rest = call.argument.substr(paren + 1);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    // A follower beginning with "*", "@" or "!" is run as a line of its own; anything else is
    // taken as a label.
    if (!rest.empty() && (rest.front() == '*' || rest.front() == '@' || rest.front() == '!')) {
        // The command or assignment after the condition runs in this step, in LineBuffer.
        const size_t kept = std::min(rest.size(), kLargestFollower);
        char* buffer = e.script.LineBuffer.data();
        std::memmove(buffer, rest.data(), kept);
        buffer[kept] = '\0';
        return CommandResult::DispatchAgain;
    }
    JumpToLabel(e, rest);
    return CommandResult::EndStep;
}

CommandResult CommandSwitch(TForm1& e, const CommandCall& call) {
    const ScriptBytes script = e.script.Main();
    const int from = e.script.readPosition;
    const std::string_view name = call.argument;
    // Without a name the alternatives are the "{" lines before the next "}" line; a lone "{" is a
    // default and "{(condition)" is taken when the condition holds.
    if (name.empty()) {
        const int groupEnd = FindLineStart(script, from, '}');
        if (groupEnd >= static_cast<int>(script.size())) {
            TellScriptWriter(ScriptPlace(e.script), "switch: no \"}\" line ends its alternatives");
        }
        // The first match wins, so a default placed before other alternatives hides them; with no
        // match the read goes on at the "}" line.
        for (int p = FindLineStart(script, from, '{'); p < groupEnd;
             p = FindLineStart(script, p + 1, '{')) {
            const std::string_view line = LineAt(script, p);
            const bool isDefault = line.size() == 1;
            if (isDefault || (line.size() > 1 && line[1] == '(' &&
                              EvalCondition(line.substr(1), e.vars, e.rng))) {
                ContinueAt(e, LineAfter(script, p));
                return CommandResult::Continue;
            }
        }
        ContinueAt(e, groupEnd);
        return CommandResult::Continue;
    }
    // With a name the alternatives are the "{:NAME" lines before its block end; a missing end is
    // reported, but the search still runs to the script's end.
    const int groupEnd = FindBlockEnd(script, from, name);
    if (groupEnd >= static_cast<int>(script.size())) {
        TellScriptWriter(ScriptPlace(e.script),
                         "switch: no block end }:" + Cp932ToUtf8(name) + " after this line");
    }
    for (int p = FindBlockStart(script, from, name); p < groupEnd;
         p = FindBlockStart(script, p + 1, name)) {
        // The substr skips "{:" and the name, leaving the optional condition; an empty rest marks
        // the default.
        const std::string_view after = LineAt(script, p).substr(2 + name.size());
        if (after.empty() || (after.front() == '(' && EvalCondition(after, e.vars, e.rng))) {
            ContinueAt(e, LineAfter(script, p));
            return CommandResult::Continue;
        }
    }
    ContinueAt(e, groupEnd);
    return CommandResult::Continue;
}

CommandResult CommandCjmp(TForm1& e, const CommandCall& call) {
    const ScriptBytes script = e.script.Main();
    const int size = static_cast<int>(script.size());
    // An empty argument takes the value from G[1].
    const int32_t n =
        call.argument.empty() ? e.vars.G[1] : EvalExpression(call.argument, e.vars, e.rng);
    // The group ends with a lone "}" line; past it is where a value without an alternative
    // continues.
    const int closing = FindLineStart(script, e.script.readPosition, '}');
    if (closing >= size) {
        TellScriptWriter(ScriptPlace(e.script), "cjmp: no \"}\" line ends its alternatives");
    }
    // The + 2 steps past a one-byte "}" line and its terminator, clamped to the script.
    const int groupEnd = std::min(size, closing + 2);
    int from = e.script.readPosition;
    // The k-th "{" line after the position is picked, counting from 0. Example: "{" at 10 and 30,
    // "}" at 50 and n = 1: k = 0 finds 10, k = 1 finds 30 and the read goes on at 32. Any n with
    // no alternative, negative included, goes on at 52.
    for (int32_t k = 0;; ++k) {
        const int open = FindLineStart(script, from, '{');
        const int body = open + 2;
        if (open >= size || body > groupEnd) {
            ContinueAt(e, groupEnd);
            break;
        }
        if (k == n) {
            ContinueAt(e, body);
            break;
        }
        from = open + 1;
    }
    return CommandResult::Continue;
}

CommandResult CommandSleep(TForm1& e, const CommandCall& call) {
    // Integer division turns milliseconds into idle rounds; a value shorter than one round, or
    // zero, is stored as -1, not 0.
    const int32_t rounds = ReadDecimal(call.argument) / static_cast<int32_t>(kIdleRoundMs);
    e.interp.sleepCountdown = rounds == 0 ? -1 : rounds;
    return CommandResult::EndStep;
}

CommandResult CommandWaitVoiceEnd(TForm1& e, const CommandCall&) {
    // Without a sound device no wait is set up.
    if (e.modes.SoundDevicePresent) e.frame.VoiceWait = true;
    return CommandResult::EndStep;
}

CommandResult CommandMark(TForm1& e, const CommandCall& call) {
    const int32_t n = ReadDecimal(call.argument);
    // Numbers outside [0, kHighestMarkNumber] are ignored.
    if (n < 0 || n > kHighestMarkNumber) return CommandResult::Continue;
    if (e.vars.ReadMark(n)) {
        e.interp.alreadyRead = true;
        return CommandResult::Continue;
    }
    // The mark is recorded at once, so passing this line again counts as read.
    e.vars.SetReadMark(n);
    if (e.settings.Seen != 0) {
        // Skipping that only passes text read before stops at new text.
        e.interp.alreadyRead = false;
        StopSkipAtUnreadText(e);
    }
    return CommandResult::Continue;
}

void StopSkipAtUnreadText(TForm1& e) {
    if (e.settings.Seen == 0 || e.interp.alreadyRead || e.modes.SkipState == kSkipOff) return;
    // Fast skip did not load the backgrounds it passed, so they are restored and drawn before
    // skipping stops.
    if (e.modes.SkipState == kSkipFast) {
        // The backgrounds fast skipping passed were not loaded.
        RestorePictures(e);
        UpdateScreen(e, 0);
    }
    e.modes.SkipState = kSkipOff;
    // The quick-skip variable and its buttons are cleared together so the toolbar shows skipping
    // off.
    e.vars.S[sv::kQuickSkip] = 0;
    RedrawQuickButtons(e);
}

CommandResult CommandBackto(TForm1& e, const CommandCall&) {
    e.vars.S[sv::kResumePoint] = e.script.readPosition;
    return CommandResult::Continue;
}

// The forced StopSkipAndAuto that runs before this command is all it does.
CommandResult CommandBreak(TForm1&, const CommandCall&) {
    return CommandResult::EndStep;
}

CommandResult CommandGameclr(TForm1& e, const CommandCall&) {
    SettingsStore& store = e.settingsFile.Open();
    // The + 1 is done unsigned so a count at the int32 maximum wraps instead of overflowing.
    const int32_t count = static_cast<int32_t>(
        static_cast<uint32_t>(store.ReadInteger(kSettingsSection, "Clear", 0)) + 1u);
    store.WriteInteger(kSettingsSection, "Clear", count);
    e.settingsFile.Write(store);
    e.settings.Clear = count;
    e.vars.S[sv::kClearCount] = count;
    // E bit 999 marks a play-through as completed and is pushed into the system data by the sync
    // that follows.
    SetBit(e.vars.E, 999);
    SyncSystemData(e);
    return CommandResult::Continue;
}

CommandResult CommandString(TForm1& e, const CommandCall& call) {
    constexpr size_t kLongestText = 63;
    const std::string_view arg = call.argument;
    size_t digits = 0;
    while (digits < arg.size() && arg[digits] >= '0' && arg[digits] <= '9') ++digits;
    // An argument not beginning with a digit is ignored.
    if (digits == 0) return CommandResult::Continue;
    const int32_t n = ReadDecimal(arg);
    if (n < 0 || n >= kStringSlotCount) return CommandResult::Continue;
    // The text follows the number and one separator.
    const std::string_view text = digits + 1 < arg.size() ? arg.substr(digits + 1) : "";
    const std::string_view kept = text.substr(0, std::min(text.size(), kLongestText));
    e.vars.SetStringSlot(n, kept);
    if (n == 0) {
        // The name is read back from the slot, so the settings get exactly what the slot holds.
        const std::string surname(e.vars.StringSlot(0));
        SettingsStore& store = e.settingsFile.Open();
        store.WriteText(kSettingsSection, "PlayerName", surname);
        e.settingsFile.Write(store);
        e.settings.PlayerName = surname;
        // kCustomSurname is 1 only when the name differs from the default surname literal.
        e.vars.S[sv::kCustomSurname] = surname != Sjis("山田") ? 1 : 0;
    }
    return CommandResult::Continue;
}

CommandResult CommandCalc(TForm1& e, const CommandCall& call) {
    const AssignmentEffects effects = ExecuteAssignment(call.argument, e.vars, e.rng);
    // The toolbar is refreshed only when the assignments wrote S000.
    if (effects.wroteS000) RefreshToolbar(e);
    return CommandResult::Continue;
}

CommandResult CommandGameinit(TForm1& e, const CommandCall&) {
    // Only F, T and V are cleared; S, E and the string slots keep their values.
    e.vars.F.reset();
    e.vars.T.reset();
    e.vars.V.fill(0);
    return CommandResult::Continue;
}

CommandResult CommandNothing(TForm1&, const CommandCall&) {
    return CommandResult::Continue;
}

CommandResult CommandNothingEndStep(TForm1&, const CommandCall&) {
    return CommandResult::EndStep;
}

}  // namespace tavrin

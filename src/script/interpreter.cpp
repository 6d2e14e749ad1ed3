/*
 * Runs the main script one step at a time: ScriptStep fetches lines into LineBuffer, and
 * DispatchLine acts on each line by its first character, as an assignment, a line that does
 * nothing, a block skip, a command or text to type. Commands go through ExecuteCommand, which
 * applies the table's flags before the handler and, for flagged commands, reads and clears the
 * abort request afterwards. A step ends when a command or the typing asks for it, when the script
 * ends, or after kMaxLinesPerStep lines. The read position and needNextLine in e.script carry the
 * place between steps.
 */
#include "script/interpreter.h"

#include <cstdio>
#include <cstring>

#include "core/script/expression.h"
#include "core/text/sjis.h"
#include "graphics/screen.h"
#include "screens/system.h"
#include "screens/toolbar.h"
#include "script/command_handlers.h"
#include "script/flow_commands.h"
#include "shell/engine.h"
#include "text/interface_text.h"
#include "text/text_engine.h"

namespace tavrin {
namespace {

// LineBuffer may be full with no NUL, so strnlen caps the length at the buffer's size; the view
// points into the buffer, whose contents change with the next fetch.
std::string_view CurrentLine(const ScriptState& s) {
    const char* data = s.LineBuffer.data();
    return {data, ::strnlen(data, s.LineBuffer.size())};
}

// The name of a named block start "{:name(condition)": up to the first "(" or the line's end.
std::string_view BlockName(std::string_view line) {
    // Callers check that line[1] is ':' first, so the line has at least two bytes to skip;
    // "{:intro(V001>3)" gives "intro".
    std::string_view name = line.substr(2);
    const size_t paren = name.find('(');
    return paren == std::string_view::npos ? name : name.substr(0, paren);
}

// Commands that open a screen or a choice stop skipping and auto mode first; the player's
// "BreakonSelect" setting decides for the unforced ones.
void BeforeCommand(TForm1& e, int index) {
    // Fast skipping records picture names without loading them: a load puts back its own
    // scene; a choice rebuilds and shows the scene itself, whether or not skipping stops at it.
    if (HasFlag(index, kRebuildsSceneFirst) && e.modes.SkipState == kSkipFast) RestorePictures(e);
    // The two flags are checked separately, and each passes its own forced value to
    // StopSkipAndAuto.
    if (HasFlag(index, kStopsSkipUnforced)) StopSkipAndAuto(e, false);
    if (HasFlag(index, kStopsSkipForced)) StopSkipAndAuto(e, true);
}

// A close asked for while a transition ran waits until the transition is over: ask now.
void AskCloseAfterTransition(TForm1& e) {
    ScriptState& s = e.script;
    const bool wasEnabled = s.enabled;
    // The script is disabled while the modal box is up and then put back to its earlier value, not
    // forced on.
    s.enabled = false;
    Surface& paintBox = e.platform.PaintBox();
    const Surface saved = paintBox;
    const MessageBoxResult answer =
        e.platform.MessageBox(Sjis(Tr(e, "ゲームを終了しますか？")), Sjis(Tr(e, "確認")),
                              MessageBoxKind::OkCancel, MessageBoxIcon::Confirm);
    // Only Ok sets QuitAtStart, which the next play round turns into a close request; Cancel
    // changes nothing.
    if (answer == MessageBoxResult::Ok) e.modes.QuitAtStart = true;
    // The saved copy of the paint box is put back and the window refreshed, so whatever the dialog
    // left on it is replaced.
    paintBox = saved;
    e.platform.Refresh();
    s.enabled = wasEnabled;
}

CommandResult AfterPictureCommand(TForm1& e, CommandResult result) {
    // The request is read and cleared together, so it is acted on once. 1 ends the step, 2 asks
    // about closing and ends the step, and any other value keeps the handler's result.
    const int abort = e.modes.AbortRequest;
    e.modes.AbortRequest = kAbortNone;
    if (abort == 1) return CommandResult::EndStep;
    if (abort == 2) {
        AskCloseAfterTransition(e);
        return CommandResult::EndStep;
    }
    return result;
}

enum class Dispatch { NextLine, EndStep };

// The loop repeats only for DispatchAgain, which dispatches what LineBuffer holds now.
Dispatch DispatchLine(TForm1& e) {
    ScriptState& s = e.script;
    while (true) {
        const std::string_view line = CurrentLine(s);
        const char prefix = line.empty() ? '\0' : line.front();
        switch (prefix) {
            case '!': {
                const AssignmentEffects effects = ExecuteAssignment(line.substr(1), e.vars, e.rng);
                if (effects.wroteS000) RefreshToolbar(e);
                return Dispatch::NextLine;
            }
            case ':':
            case ';':
            // Lines starting with ':', ';' or '}' do nothing when reached in sequence.
            case '}':
                return Dispatch::NextLine;
            case '{':
                // A block reached in sequence is always skipped: a named one to the end
                // FindBlockEnd finds for its name, an unnamed one to the next line starting with
                // '}'.
                s.readPosition = line.size() > 1 && line[1] == ':'
                                     ? FindBlockEnd(s.Main(), s.readPosition, BlockName(line))
                                     : FindLineStart(s.Main(), s.readPosition, '}');
                return Dispatch::NextLine;
            case '*':
            case '@': {
                const auto index = FindCommand(line.substr(1));
                // An unknown command name is passed over without a message.
                if (!index) return Dispatch::NextLine;
                switch (ExecuteCommand(e, *index, line)) {
                    case CommandResult::Continue:
                        return Dispatch::NextLine;
                    case CommandResult::EndStep:
                        return Dispatch::EndStep;
                    case CommandResult::DispatchAgain:
                        continue;
                }
                return Dispatch::NextLine;
            }
            default:
                // Any other first byte, an empty line included, is text. needNextLine is cleared
                // so later iterations and steps go on typing this line until the typing sets it
                // again.
                s.needNextLine = false;
                return TypeCurrentLine(e) == TypingResult::EndStep ? Dispatch::EndStep
                                                                   : Dispatch::NextLine;
        }
    }
}

}  // namespace

void ScriptStep(TForm1& e) {
    ScriptState& s = e.script;
    for (int lines = 0; lines < kMaxLinesPerStep; ++lines) {
        if (s.needNextLine) {
            s.lineStart = s.readPosition;
            s.linePosition = 0;
            // At depth 0 the step just returns, and since needNextLine stays true, every later
            // step returns here as well.
            if (s.AtEnd()) {
                // A called script that simply ends returns to its caller.
                if (e.interp.callStack.depth > 0) ReturnFromCall(e);
                return;
            }
            FetchNextLine(s);
        } else if (TypeCurrentLine(e) == TypingResult::EndStep) {
            return;
        } else {
            continue;
        }
        if (DispatchLine(e) == Dispatch::EndStep) return;
    }
}

CommandResult ExecuteCommand(TForm1& e, int index, std::string_view line) {
    // An index outside the table runs nothing and lets the step go on.
    if (index < 0 || index >= kCommandCount) return CommandResult::Continue;
    BeforeCommand(e, index);
    const auto offset = static_cast<size_t>(RowOf(index).argumentOffset);
    // The arguments start at the row's offset; when the line is no longer than the offset (offset
    // 5 on "@wait"), they are empty.
    const CommandCall call{index, line, offset < line.size() ? line.substr(offset) : ""};
    const CommandResult result = HandlerOf(index)(e, call);
    if (HasFlag(index, kAbortCheck)) return AfterPictureCommand(e, result);
    return result;
}

void ResetWaitState(TForm1& e) {
    ResetTyping(e);
    e.modes.WaitKind = kWaitNone;
    e.frame.WaitCountdown = 0;
    e.modes.ChoiceMode = kChoiceNone;
    e.modes.SaveLoadScreen = kSaveLoadClosed;
}

}  // namespace tavrin

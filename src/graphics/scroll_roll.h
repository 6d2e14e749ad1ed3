#pragma once

// "sroll": the lines of the script "sroll" drawn once into a tall picture that moves up through
// a window on a black screen, one pixel per 30 ms.

#include <string_view>
#include <vector>

#include "core/script/command_call.h"
#include "core/script/script_text.h"

namespace tavrin {

struct TForm1;

inline constexpr int kScrollRollLineHeight = 24;
inline constexpr int kScrollRollWidth = 420;
inline constexpr int kScrollRollWindowHeight = 560;
inline constexpr int kScrollRollLeft = 270;
inline constexpr int kScrollRollTop = 20;
// The roll ends with its last line this far below the window's top.
inline constexpr int kScrollRollEndMargin = 240;

struct ScrollRollState {
    bool stop = false;
};

// The roll's lines: every line up to the first one that is exactly "}", or to the script's end.
std::vector<std::string_view> ScrollRollLines(ScriptBytes script);

void ScrollRoll(TForm1& e);
// The close question: the roll ends at its next frame.
void StopScrollRoll(TForm1& e);
// A click on the roll: it ends only when the script allows it with flag E999.
void ScrollRollClick(TForm1& e);
CommandResult CommandSroll(TForm1& e, const CommandCall& call);

}  // namespace tavrin

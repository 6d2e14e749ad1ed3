#pragma once

#include <cstdint>
#include <string_view>

#include "core/common/rng.h"
#include "core/script/variables.h"

namespace tavrin {

// The script expression language. Values are signed 32-bit and wrap; operators apply strictly
// left to right without precedence; an invalid expression is worth 0 and nothing is reported.
// Texts are Shift-JIS and end at their view's end or at a NUL byte.

// The value of an expression; it ends at the first of = < > ; ! & | ] , (or the text's end).
// "R" draws from rng, so evaluation is not free of side effects.
int32_t EvalExpression(std::string_view text, const Variables& vars, Rng& rng);

// A condition such as "(V001>=3&F010=1)": comparisons joined by & and | with equal rank,
// applied left to right with early exit.
bool EvalCondition(std::string_view text, const Variables& vars, Rng& rng);

// What an assignment list changed that the engine must act on.
struct AssignmentEffects {
    bool wroteS000 = false;  // the tool bar follows S000
    bool wroteG = false;     // G values persist with the system data
};

// Runs an assignment list such as "V001=V001+1;F010=1".
AssignmentEffects ExecuteAssignment(std::string_view text, Variables& vars, Rng& rng);

}  // namespace tavrin

#pragma once

// Reads expressions, conditions and assignment lists the way the evaluator does and says what
// is wrong with one that the evaluator would take for 0 or pass over without a word. For the
// script checker; nothing here evaluates anything.

#include <optional>
#include <string>
#include <string_view>

namespace tavrin {

// The first fault of an expression, which ends at its text's end or at one of = < > ; ! & | ] ,
// Upper-case letters only: callers fold case where the command does.
std::optional<std::string> ExpressionFault(std::string_view text);

// The first fault of a condition: the text inside its brackets, comparisons joined by & and |.
std::optional<std::string> ConditionFault(std::string_view inside);

// The first fault of an assignment list such as "V001=V001+1;F010=1".
std::optional<std::string> AssignmentFault(std::string_view list);

}  // namespace tavrin

/*
 * Checks expression, condition and assignment-list texts token by token and returns the first
 * fault as a message, or nothing when the text is well formed. ConditionFault and AssignmentFault
 * drop blanks, fold case and split the text, then pass each operand expression to ExpressionFault.
 * ExpressionFault walks numbers, operators, "R" draws and variable references, and tracks whether
 * an operand has been read since the last operator. The checks share no state.
 */
#include "core/script/expression_syntax.h"

#include "core/text/sjis.h"

namespace tavrin {
namespace {

// ConditionFault and AssignmentFault also search for these bytes to find where a comparison or
// join sits.
constexpr std::string_view kEndingBytes = "=<>;!&|],";
constexpr std::string_view kOperators = "+-*/%";
// The loop stops once j - i passes this bound, so "R" takes one to six digits here.
constexpr size_t kRandomDigits = 6;  // "R" and at most six digits

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Digits a variable of this letter takes, or 0 when the letter names no variable.
size_t IndexWidth(char kind) {
    switch (kind) {
        case 'V':
        case 'P':
        case 'S':
        case 'E':
        case 'F':
            return 3;
        case 'G':
            return 1;
        case 'T':
            return 4;
        default:
            return 0;
    }
}

std::string Quoted(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

// Precondition: kind names a variable, so width is at least 1. Written "V01" gives "V01": V takes
// 3 digits (V001), and G gives 1 digit (G1).
std::string VariableFault(char kind, std::string_view written) {
    const size_t width = IndexWidth(kind);
    return Quoted(written) + ": " + std::string(1, kind) + " takes " + std::to_string(width) +
           (width == 1 ? " digit" : " digits") + " (" + std::string(1, kind) +
           std::string(width - 1, '0') + "1)";
}

// Blanks the condition and assignment readers drop.
std::string WithoutBlanks(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c != ' ' && c != '\t') out.push_back(c);
    }
    return out;
}

}  // namespace

std::optional<std::string> ExpressionFault(std::string_view text) {
    size_t end = text.find_first_of(kEndingBytes);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view e = text.substr(0, end);
    if (e.empty()) return "an empty expression";
    bool operand = false;  // an operand was read since the last operator
    for (size_t i = 0; i < e.size();) {
        const char c = e[i];
        if (IsDigit(c)) {
            operand = true;
            ++i;
            continue;
        }
        if (kOperators.find(c) != std::string_view::npos) {
            // A leading minus subtracts from 0; operators elsewhere need an operand before them.
            if (!operand && !(i == 0 && (c == '-' || c == '+'))) {
                return Quoted(e) + ": two operators in a row at " + Quoted(e.substr(i, 1));
            }
            operand = false;
            ++i;
            continue;
        }
        if (c == '_') {
            const char next = i + 1 < e.size() ? e[i + 1] : '\0';
            if (next != '&' && next != '|' && next != 'X') {
                return Quoted(e) + ": \"_\" makes an operator only as _&, _| or _X";
            }
            if (!operand) return Quoted(e) + ": two operators in a row";
            operand = false;
            i += 2;
            continue;
        }
        if (c == 'R') {
            // For "R6+1", j stops at the "+" after one digit; for "R" alone or "RV001", j stays at
            // i + 1 and the fault is reported.
            size_t j = i + 1;
            while (j < e.size() && IsDigit(e[j]) && j - i <= kRandomDigits) ++j;
            if (j == i + 1) return Quoted(e) + ": R takes a number (R6 draws 0 to 5)";
            operand = true;
            i = j;
            continue;
        }
        const size_t width = IndexWidth(c);
        // The byte is none of digit, operator, "_", "R" or variable letter. Lower case gets a
        // hint; anything else is quoted, with both bytes of a Shift-JIS double-byte character kept
        // together.
        if (width == 0) {
            const auto b = static_cast<uint8_t>(c);
            if (c >= 'a' && c <= 'z') {
                return Quoted(e) + ": write variables in upper case here (" +
                       std::string(1, static_cast<char>(c - 'a' + 'A')) + ")";
            }
            const size_t n = IsSjisLeadByte(b) && i + 1 < e.size() ? 2 : 1;
            return Quoted(e) + ": " + Quoted(e.substr(i, n)) +
                   " is no number, variable or operator, so the whole expression is 0";
        }
        // Digits are counted greedily and must match the width exactly, so "V01" and "V0012" are
        // both faults.
        size_t digits = 0;
        while (i + 1 + digits < e.size() && IsDigit(e[i + 1 + digits])) ++digits;
        if (digits != width) return VariableFault(c, e.substr(i, 1 + digits));
        operand = true;
        i += 1 + width;
    }
    // Text such as "V001+" stops right after an operator and has no last operand.
    if (!operand) return Quoted(e) + ": ends with an operator";
    return std::nullopt;
}

std::optional<std::string> ConditionFault(std::string_view inside) {
    const std::string c = SjisUpper(WithoutBlanks(inside));
    if (c.empty()) return "an empty condition";
    std::string_view rest = c;
    while (true) {
        if (auto f = ExpressionFault(rest)) return f;
        // Byte 0 cannot be an ending byte here, because ExpressionFault would already have
        // reported an empty expression.
        size_t o = rest.find_first_of(kEndingBytes, 1);
        if (o == std::string_view::npos) return std::nullopt;
        const char op = rest[o];
        if (op == '&' || op == '|') {
            rest.remove_prefix(o + 1);
            if (rest.empty()) return "the condition ends with " + std::string(1, op);
            continue;
        }
        // The bytes left are ;, ] and , and none of them can follow a term.
        if (op != '=' && op != '!' && op != '<' && op != '>') {
            return Quoted(std::string_view(c)) + ": " + Quoted(rest.substr(o, 1)) +
                   " joins no comparison (use & or |)";
        }
        // Step past the comparison byte and an optional "=", so ">=", "<=" and "!=" each take two
        // bytes.
        ++o;
        if (o < rest.size() && rest[o] == '=') ++o;
        rest.remove_prefix(o);
        if (auto f = ExpressionFault(rest)) return f;
        // In "V001>=3&F010=1", the right side "3" ends at "&" and the loop starts again on
        // "F010=1". A second comparison, as in "V001=3=4", fails below.
        const size_t next = rest.find_first_of(kEndingBytes);
        if (next == std::string_view::npos) return std::nullopt;
        const char join = rest[next];
        if (join != '&' && join != '|') {
            return Quoted(std::string_view(c)) + ": " + Quoted(rest.substr(next, 1)) +
                   " after a comparison; join comparisons with & or |";
        }
        rest.remove_prefix(next + 1);
        if (rest.empty()) return "the condition ends with " + std::string(1, join);
    }
}

std::optional<std::string> AssignmentFault(std::string_view list) {
    const std::string all = SjisUpper(WithoutBlanks(list));
    std::string_view rest = all;
    if (rest.empty()) return "no assignment";
    while (!rest.empty()) {
        const size_t semicolon = rest.find(';');
        const std::string_view one = rest.substr(0, semicolon);
        rest =
            semicolon == std::string_view::npos ? std::string_view{} : rest.substr(semicolon + 1);
        // Empty pieces, from ";;" or a trailing ";", are skipped.
        if (one.empty()) continue;
        const char kind = one[0];
        const size_t width = IndexWidth(kind);
        if (width == 0) {
            return Quoted(one) + ": assignments go to V, P, S, G, E, F or T variables";
        }
        size_t digits = 0;
        while (1 + digits < one.size() && IsDigit(one[1 + digits])) ++digits;
        if (digits != width) return VariableFault(kind, one.substr(0, 1 + digits));
        // The name must be followed directly by "=", so both "V001" alone and "V001+1" are
        // refused.
        if (1 + width >= one.size() || one[1 + width] != '=') {
            return Quoted(one) + ": an assignment is NAME=EXPRESSION";
        }
        const std::string_view expression = one.substr(2 + width);
        // No ";" is left after the split, so any other ending byte, as in "V001=V002=3", would cut
        // the expression short.
        if (expression.find_first_of(kEndingBytes) != std::string_view::npos) {
            return Quoted(one) + ": " + Quoted(expression) +
                   " ends early; comparisons belong in conditions";
        }
        if (auto f = ExpressionFault(expression)) return f;
    }
    return std::nullopt;
}

}  // namespace tavrin

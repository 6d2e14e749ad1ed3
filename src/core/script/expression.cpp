#include "core/script/expression.h"

#include <optional>
#include <string>

#include "core/text/sjis.h"

namespace tavrin {
namespace {

enum class Op { Add, Subtract, Multiply, Divide, Remainder, And, Or, Xor };

// Integers wrap in two's complement; the arithmetic is done unsigned so that no overflow is
// undefined. The quotient and remainder of INT_MIN by -1 wrap too (INT_MIN and 0).
int32_t Apply(Op op, int32_t a, int32_t b) {
    const uint32_t ua = static_cast<uint32_t>(a);
    const uint32_t ub = static_cast<uint32_t>(b);
    switch (op) {
        case Op::Add:
            return static_cast<int32_t>(ua + ub);
        case Op::Subtract:
            return static_cast<int32_t>(ua - ub);
        case Op::Multiply:
            return static_cast<int32_t>(ua * ub);
        case Op::Divide:
            if (b == 0) return 0;
            if (b == -1) return static_cast<int32_t>(0u - ua);
            return a / b;
        case Op::Remainder:
            if (b == 0 || b == -1) return 0;
            return a % b;
        case Op::And:
            return static_cast<int32_t>(ua & ub);
        case Op::Or:
            return static_cast<int32_t>(ua | ub);
        case Op::Xor:
            return static_cast<int32_t>(ua ^ ub);
    }
    return 0;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The text up to its first NUL.
std::string_view UpToNul(std::string_view text) {
    const size_t nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
}

// `count` decimal digits at pos, or nothing when any of them is missing or not a digit.
std::optional<int> IndexDigits(std::string_view text, size_t pos, size_t count) {
    if (pos > text.size() || text.size() - pos < count) return std::nullopt;
    int value = 0;
    for (size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (!IsDigit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Digits of a variable reference after its letter.
size_t IndexWidth(char kind) {
    switch (kind) {
        case 'G':
            return 1;
        case 'T':
            return 4;
        default:
            return 3;
    }
}

std::optional<int32_t> VariableValue(char kind, int index, const Variables& v) {
    const size_t i = static_cast<size_t>(index);
    switch (kind) {
        case 'V':
            return v.V[i];
        case 'P':
            return v.P[i];
        case 'S':
            return v.S[i];
        case 'G':
            return v.G[i];
        case 'E':
            return TestBit(v.E, index) ? 1 : 0;
        case 'F':
            return TestBit(v.F, index) ? 1 : 0;
        case 'T':
            return TestBit(v.T, index) ? 1 : 0;
        default:
            return std::nullopt;
    }
}

constexpr std::string_view kEndingBytes = "=<>;!&|],";
// Bytes that end an operand inside a condition.
constexpr std::string_view kConditionOperatorBytes = "!&,<=>|";
// Bytes of an "R" operand: the first byte and the digits after it.
constexpr size_t kRandomOperandBytes = 7;

bool IsConditionOperator(char c) {
    return kConditionOperatorBytes.find(c) != std::string_view::npos;
}

// The first operator byte at or after from, or the text's size.
size_t NextOperator(std::string_view text, size_t from) {
    for (size_t i = from; i < text.size(); ++i) {
        if (IsConditionOperator(text[i])) return i;
    }
    return text.size();
}

constexpr size_t kConditionCopyLimit = 100;

// The condition as it is evaluated: after an opening "(", up to ")", a..z upper-cased, blanks
// dropped, at most kConditionCopyLimit bytes.
std::string NormaliseCondition(std::string_view text) {
    text = UpToNul(text);
    if (!text.empty() && text.front() == '(') text.remove_prefix(1);
    std::string out;
    for (const char c : text) {
        if (c == ')' || out.size() == kConditionCopyLimit) break;
        if (c == ' ') continue;
        out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
    return out;
}

// Upper-cased, without blanks, tabs or full-width spaces; double-byte characters stay whole.
std::string NormaliseAssignment(std::string_view text) {
    const std::string upper = SjisUpper(UpToNul(text));
    constexpr uint8_t kWideSpaceLead = 0x81;
    constexpr uint8_t kWideSpaceTrail = 0x40;
    std::string out;
    for (size_t i = 0; i < upper.size(); ++i) {
        const uint8_t b = static_cast<uint8_t>(upper[i]);
        if (IsSjisLeadByte(b) && i + 1 < upper.size()) {
            const uint8_t trail = static_cast<uint8_t>(upper[i + 1]);
            if (!(b == kWideSpaceLead && trail == kWideSpaceTrail)) {
                out.push_back(upper[i]);
                out.push_back(upper[i + 1]);
            }
            ++i;
        } else if (b != ' ' && b != '\t') {
            out.push_back(upper[i]);
        }
    }
    return out;
}

void StoreValue(char kind, int index, int32_t value, Variables& v, AssignmentEffects& effects) {
    const size_t i = static_cast<size_t>(index);
    switch (kind) {
        case 'V':
            v.V[i] = value;
            break;
        case 'P':
            v.P[i] = value;
            break;
        case 'S':
            v.S[i] = value;
            if (index == 0) effects.wroteS000 = true;
            break;
        case 'G':
            v.G[i] = value;
            effects.wroteG = true;
            break;
        case 'E':
        case 'F':
        case 'T': {
            // Only 0 and 1 mean anything for a bit.
            if (value != 0 && value != 1) break;
            auto& bits = kind == 'E' ? v.E : v.F;
            if (kind == 'T') {
                SetBit(v.T, index, value == 1);
            } else {
                SetBit(bits, index, value == 1);
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace

int32_t EvalExpression(std::string_view text, const Variables& vars, Rng& rng) {
    text = UpToNul(text);
    int32_t a = 0;
    int32_t b = 0;
    Op op = Op::Add;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (IsDigit(c)) {
            b = static_cast<int32_t>(static_cast<uint32_t>(b) * 10u +
                                     static_cast<uint32_t>(c - '0'));
            ++i;
            continue;
        }
        if (kEndingBytes.find(c) != std::string_view::npos) break;
        switch (c) {
            case '+':
            case '-':
            case '*':
            case '/':
            case '%':
                a = Apply(op, a, b);
                b = 0;
                op = c == '+'   ? Op::Add
                     : c == '-' ? Op::Subtract
                     : c == '*' ? Op::Multiply
                     : c == '/' ? Op::Divide
                                : Op::Remainder;
                ++i;
                continue;
            case '_': {
                const char next = i + 1 < text.size() ? text[i + 1] : '\0';
                if (next == '&' || next == '|' || next == 'X') {
                    a = Apply(op, a, b);
                    b = 0;
                    op = next == '&' ? Op::And : next == '|' ? Op::Or : Op::Xor;
                    i += 2;
                } else {
                    ++i;
                }
                continue;
            }
            case 'R': {
                // The byte after "R" must be a digit; the number is at most 7 bytes long.
                size_t end = i + 1;
                int32_t n = 0;
                while (end < text.size() && end - (i + 1) < kRandomOperandBytes &&
                       IsDigit(text[end])) {
                    n = n * 10 + (text[end] - '0');
                    ++end;
                }
                if (end == i + 1) return 0;
                const int32_t drawn = rng.Next();
                // A zero bound must not divide: it gives 0.
                b = n == 0 ? 0 : drawn % n;
                i = end;
                continue;
            }
            default:
                break;
        }
        const size_t width = IndexWidth(c);
        const auto index = IndexDigits(text, i + 1, width);
        const auto value = index ? VariableValue(c, *index, vars) : std::nullopt;
        if (!value) return 0;
        b = *value;
        i += 1 + width;
    }
    return Apply(op, a, b);
}

bool EvalCondition(std::string_view text, const Variables& vars, Rng& rng) {
    const std::string c = NormaliseCondition(text);
    const std::string_view view = c;
    std::optional<bool> result;
    size_t start = 0;
    while (true) {
        const int32_t left = EvalExpression(view.substr(start), vars, rng);
        // The operand's own first byte is never the operator, so a leading sign stays with it.
        const size_t o = NextOperator(view, start + 1);
        size_t p;
        if (o >= view.size() || view[o] == '&' || view[o] == '|' || view[o] == ',') {
            // A term without a comparison keeps the running result; as the first term it
            // yields whether its value is nonzero.
            if (!result) result = left != 0;
            p = o;
        } else {
            const char op = view[o];
            const bool orEqual = o + 1 < view.size() && view[o + 1] == '=';
            const size_t rightStart = o + (orEqual ? 2 : 1);
            const int32_t right = EvalExpression(view.substr(rightStart), vars, rng);
            switch (op) {
                case '=':
                    result = left == right;
                    break;
                case '!':
                    result = left != right;
                    break;
                case '<':
                    result = orEqual ? left <= right : left < right;
                    break;
                default:  // '>'
                    result = orEqual ? left >= right : left > right;
                    break;
            }
            p = NextOperator(view, rightStart);
        }
        if (p >= view.size()) return *result;
        if (view[p] == '&' && !*result) return false;
        if (view[p] == '|' && *result) return true;
        start = p + 1;
    }
}

AssignmentEffects ExecuteAssignment(std::string_view text, Variables& vars, Rng& rng) {
    const std::string normalised = NormaliseAssignment(text);
    std::string_view rest = normalised;
    AssignmentEffects effects;
    while (!rest.empty()) {
        const char kind = rest.front();
        const size_t width = IndexWidth(kind);
        const auto index = IndexDigits(rest, 1, width);
        const size_t exprStart = 1 + width + 1;  // the index, then one "=" byte
        if (index && exprStart <= rest.size()) {
            const int32_t value = EvalExpression(rest.substr(exprStart), vars, rng);
            StoreValue(kind, *index, value, vars, effects);
        }
        const size_t semicolon = rest.find(';');
        if (semicolon == std::string_view::npos) break;
        rest.remove_prefix(semicolon + 1);
    }
    return effects;
}

}  // namespace tavrin

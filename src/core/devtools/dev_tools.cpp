/*
 * Turns the interpreter's variables into the panel's table text, and turns clicks and edits on
 * that table into assignment strings in the interpreter's syntax. VariablePageBase picks a page,
 * VariableTableLines renders it, PickedVariable maps a point to an index of that page, and
 * PickAssignment or EditAssignment builds the text to run. ScriptSelector filters its list only
 * once the mask has stood still for some ticks.
 */
#include "core/devtools/dev_tools.h"

#include <algorithm>
#include <cstdio>

#include "core/text/sjis.h"

namespace tavrin {
namespace {

// Value and EditAssignment reach indexes 0 to 999, which five pages of 200 cover exactly; flags
// allow up to 1023.
constexpr int kFlagCount = 1024;
constexpr int kValueCount = 1000;

const char* ViewTag(VariableView view) {
    switch (view) {
        case VariableView::F:
            return "FLG";
        case VariableView::V:
            return "VAL";
        case VariableView::S:
            return "SYS";
        case VariableView::E:
            return "EVR";
        case VariableView::T:
            return "";
    }
    return "";
}

// Indexes the letters by the enum's value, so they must stay in VariableView's order.
char ViewLetter(VariableView view) {
    constexpr char kLetters[] = "FVSET";
    return kLetters[static_cast<int>(view)];
}

// Any view but F reads the E bits; callers pass only F or E.
bool Flag(VariableView view, int index, const Variables& vars) {
    return view == VariableView::F ? TestBit(vars.F, index) : TestBit(vars.E, index);
}

// Out-of-range indexes give nothing; any view but V reads S.
std::optional<int32_t> Value(VariableView view, int index, const Variables& vars) {
    if (index < 0 || index >= kValueCount) return std::nullopt;
    const auto& values = view == VariableView::V ? vars.V : vars.S;
    return values[static_cast<size_t>(index)];
}

// Letter V, index 7, value -1 gives "V007=-1".
std::string Assignment(char letter, int index, int32_t value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%c%03d=%d", letter, index, static_cast<int>(value));
    return text;
}

}  // namespace

// Out-of-range items are clamped: item 7 gives page 4, base 800.
int VariablePageBase(int item) {
    return std::clamp(item, 0, kVariablePageItems - 1) * kVariablePageSize;
}

std::vector<std::string> VariableTableLines(VariableView view, int base, const Variables& vars) {
    std::vector<std::string> lines;
    lines.push_back(std::string(ViewTag(view)) +
                    "     +0    +1    +2    +3    +4    +5    +6    +7    +8    +9");
    if (view == VariableView::T) return lines;
    for (int r = 0; r < kVariableRows; ++r) {
        // With base 200, row 3 starts at 230 and its line at "230 ".
        const int first = base + kVariableColumns * r;
        char head[16];
        std::snprintf(head, sizeof(head), "%03d ", first);
        std::string line = head;
        for (int c = 0; c < kVariableColumns; ++c) {
            const int index = first + c;
            if (view == VariableView::F || view == VariableView::E) {
                line += Flag(view, index, vars) ? "    ON" : "      ";
            } else {
                char cell[16];
                std::snprintf(cell, sizeof(cell), " %5d",
                              static_cast<int>(Value(view, index, vars).value_or(0)));
                line += cell;
            }
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::optional<int> PickedVariable(int base, int x, int y) {
    if (x < kTableFirstCellX || x > kTablePickRight || y < kTableFirstRowY ||
        y > kTablePickBottom) {
        return std::nullopt;
    }
    // At (100, 60) on base 0 the row is (60-20)/16 = 2 and the column (100-32)/48 = 1, so index
    // 21.
    return base + kVariableColumns * ((y - kTableFirstRowY) / kTableRowPitch) +
           (x - kTableFirstCellX) / kTableCellPitch;
}

std::optional<std::string> PickAssignment(VariableView view, int index, bool leftButton,
                                          const Variables& vars) {
    switch (view) {
        case VariableView::F:
        case VariableView::E:
            if (index < 0 || index >= kFlagCount) return std::nullopt;
            return Assignment(ViewLetter(view), index, Flag(view, index, vars) ? 0 : 1);
        case VariableView::V:
        case VariableView::S: {
            const auto value = Value(view, index, vars);
            if (!value) return std::nullopt;
            // Wraps as the interpreter's arithmetic does.
            const auto next = static_cast<int32_t>(static_cast<uint32_t>(*value) +
                                                   (leftButton ? 1u : 0xFFFFFFFFu));
            // Adding 0xFFFFFFFF modulo 2^32 subtracts one; with the left button 2147483647 becomes
            // -2147483648.
            return Assignment(ViewLetter(view), index, next);
        }
        case VariableView::T:
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> EditAssignment(VariableView view, int index, int32_t value) {
    if ((view != VariableView::V && view != VariableView::S) || index < 0 || index >= kValueCount) {
        return std::nullopt;
    }
    return Assignment(ViewLetter(view), index, value);
}

// Three checked digits keep the index within 0 to 999, inside both arrays and the flag bits; a
// lower-case letter gives nothing. "V042" reads V[42].
std::optional<int32_t> WatchValue(std::string_view name, const Variables& vars) {
    if (name.size() != 4 ||
        !std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const int index = (name[1] - '0') * 100 + (name[2] - '0') * 10 + (name[3] - '0');
    switch (name[0]) {
        case 'E':
            return TestBit(vars.E, index) ? 1 : 0;
        case 'F':
            return TestBit(vars.F, index) ? 1 : 0;
        case 'S':
            return vars.S[static_cast<size_t>(index)];
        case 'V':
            return vars.V[static_cast<size_t>(index)];
        default:
            return std::nullopt;
    }
}

void ScriptSelector::Open(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    all_ = names;
    shown_ = std::move(names);
    // The full list shows at once; a mask already set arms the countdown so it filters seven ticks
    // later.
    ticksSinceChange_ = mask_.empty() ? -1 : 0;
}

void ScriptSelector::SetMask(std::string_view mask) {
    // An unchanged mask keeps the running countdown; clearing the mask arms none.
    if (mask == mask_) return;
    mask_ = std::string(mask);
    if (!mask_.empty()) ticksSinceChange_ = 0;
}

void ScriptSelector::Tick() {
    if (ticksSinceChange_ < 0) return;
    // From 0, the seventh tick reaches 7 and filters; the counter is disarmed first, so later
    // ticks do nothing until the next change.
    if (++ticksSinceChange_ < kSelectorFilterTicks) return;
    ticksSinceChange_ = -1;
    Filter();
}

// The upper-cased mask is matched as a case-sensitive substring; walking all_ keeps the sorted
// order, and an empty mask matches every name.
void ScriptSelector::Filter() {
    const std::string upper = SjisUpper(mask_);
    shown_.clear();
    for (const std::string& name : all_) {
        if (name.find(upper) != std::string::npos) shown_.push_back(name);
    }
}

}  // namespace tavrin

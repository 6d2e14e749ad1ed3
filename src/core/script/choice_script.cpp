/*
 * Reads choice options out of script bytes and lays them out on screen. ReadSelectOptions walks
 * the '{' lines up to the closing '}'. It drops options whose '(' condition fails, replaces '$'
 * with a slot's text, and reports where reading goes on. ReadClickMap finds a ':' label in a map
 * script and reads a count line, then one comma-separated rectangle per line. The remaining
 * functions compute row rectangles, centred label boxes and hit indexes, and split a condition out
 * of an option line.
 */
#include "core/script/choice_script.h"

#include <algorithm>

#include "core/script/arguments.h"
#include "core/text/sjis.h"

namespace tavrin {
namespace {

constexpr int kTextModeLeft = 20;
constexpr int kTextModeRightPad = 48;
constexpr int kTextModeTop = 32;
constexpr int kTextModePitch = 38;
constexpr int kTextModeHeight = 30;
constexpr int kLabelPad = 32;
constexpr int kCoordinateLimit = 100000;  // far beyond any screen; keeps the arithmetic small

// A coordinate of a click map, saturated to a range no screen arithmetic can overflow with.
int ParseCoordinate(std::string_view text) {
    return ReadDecimalClamped(text, -kCoordinateLimit, kCoordinateLimit);
}

}  // namespace

OptionGroup ReadSelectOptions(ScriptBytes script, int position, const ConditionFn& condition,
                              const SlotTextFn& slotText) {
    OptionGroup group;
    const int size = static_cast<int>(script.size());
    auto at = [&](int k) { return script[static_cast<size_t>(k)]; };
    // Clamping keeps every index used below within 0..size.
    int pos = std::clamp(position, 0, size);
    bool closed = false;
    while (static_cast<int>(group.options.size()) < kMaxOptions) {
        const int j = FindLineStart(script, pos, '{');
        const int end = FindLineStart(script, pos, '}');
        if (j >= end) {
            group.continuation = end;
            closed = true;
            break;
        }
        ChoiceOption option;
        bool counted = false;
        // Starts after the '{', so a rejected option lets the search go on past it.
        int next = j + 1;  // where the search for the next option goes on
        int k = j + 1;
        for (;;) {
            // A NUL or the end of the script ends the option text. The jump target is the byte
            // after the NUL, capped at size.
            if (k >= size || at(k) == 0) {
                option.target = std::min(k + 1, size);
                counted = true;
                break;
            }
            const uint8_t b = at(k);
            if (b == '(') {
                // A failed condition drops the whole option, and the search resumes after the '('.
                if (!condition(LineAt(script, k))) {
                    next = k + 1;
                    break;
                }
                while (k < size && at(k) != 0 && at(k) != ')') ++k;
                if (k < size && at(k) == ')') ++k;
                continue;
            }
            if (b == '$') {
                // Example: "$3" takes slot 3's text. A '$' not followed by a digit takes slot 0.
                // Either way the target is two bytes on.
                const uint8_t d = k + 1 < size ? at(k + 1) : 0;
                option.text = slotText(d >= '0' && d <= '9' ? d - '0' : 0);
                if (option.text.size() > kOptionTextSize) option.text.resize(kOptionTextSize);
                option.target = std::min(k + 2, size);
                counted = true;
                break;
            }
            if (static_cast<int>(option.text.size()) >= kOptionTextSize) {
                next = j + 1;  // a text that never ends within 64 bytes is no option
                break;
            }
            option.text.push_back(static_cast<char>(b));
            ++k;
        }
        if (counted) {
            next = option.target;
            group.options.push_back(std::move(option));
        }
        // Forcing at least pos + 1 guarantees the loop advances even if an option gave an earlier
        // target.
        pos = std::max(next, pos + 1);
        if (pos > size) pos = size;
    }
    // Reached only when kMaxOptions options stopped the loop; the '}' is then searched for from
    // where reading stopped.
    if (!closed) group.continuation = FindLineStart(script, pos, '}');
    return group;
}

void PlaceTextModeRows(std::vector<ChoiceOption>& options, int firstRow) {
    int r = firstRow;
    for (ChoiceOption& o : options) {
        const int k = static_cast<int>(o.text.size());
        // Row r has top 38·r + 32 and bottom 30 below it, so row 1 spans 70..100. The width grows
        // by kTextModeCell for each text byte, plus 48.
        o.rect = {kTextModeLeft, kTextModePitch * r + kTextModeTop,
                  kTextModeCell * k + kTextModeRightPad,
                  kTextModePitch * r + kTextModeTop + kTextModeHeight};
        ++r;
    }
}

std::vector<ChoiceOption> ReadClickMap(ScriptBytes mapScript, std::string_view name) {
    std::vector<ChoiceOption> options;
    // An empty name would match every label, so it gives no options.
    if (name.empty()) return options;
    const int size = static_cast<int>(mapScript.size());
    int found = -1;
    for (int p = 0; p < size && found < 0; ++p) {
        if (mapScript[static_cast<size_t>(p)] != ':') continue;
        const std::string_view rest = LineAt(mapScript, p + 1);
        // A prefix match without regard to case: the name "ab" also matches the label ":abc". The
        // first such label wins.
        if (rest.size() >= name.size() && SjisEqualNoCase(rest.substr(0, name.size()), name)) {
            found = p;
        }
    }
    if (found < 0) return options;
    int line = NextLine(mapScript, found);
    // The count line is read with the saturating reader and limited to 0..kMaxOptions.
    const int count = std::clamp(ParseCoordinate(LineAt(mapScript, line)), 0, kMaxOptions);
    line = NextLine(mapScript, line);
    for (int i = 0; i < count && line < size; ++i, line = NextLine(mapScript, line)) {
        const std::vector<std::string_view> parts = SplitCommas(LineAt(mapScript, line));
        ChoiceOption o;
        // SplitCommas always yields at least one field, so parts[0] exists even for an empty line.
        o.text = std::string(parts[0].substr(0, kOptionTextSize));
        // A missing coordinate reads as 0.
        auto number = [&](size_t n) { return n < parts.size() ? ParseCoordinate(parts[n]) : 0; };
        const int x1 = number(1), y1 = number(2), x2 = number(3), y2 = number(4);
        // The corners are normalised, so the rectangle holds whichever order the map gives them
        // in.
        o.rect = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
        options.push_back(std::move(o));
    }
    return options;
}

ChoiceRect LabelBox(const ChoiceRect& area, int textWidth) {
    const int width = textWidth + kLabelPad;
    ChoiceRect box;
    // Centres the label in the area with integer division. A label wider than the area gets a left
    // edge before area.left.
    box.left = area.left + (area.right - area.left - width) / 2;
    box.right = box.left + width;
    box.top = area.top + (area.bottom - area.top - kLabelHeight) / 2;
    box.bottom = box.top + kLabelHeight;
    return box;
}

int BoxOptionAt(int left, int top, int width, int count, int x, int y) {
    // The sum is computed in 64 bits, so a large count cannot overflow it.
    const int64_t bottom = int64_t{top} + int64_t{kOptionPitch} * count;
    // The comparisons are strict, so points on the edges miss. The result is a 1-based row index:
    // y = top + kOptionPitch + 1 gives 2, and 0 means no hit.
    if (left < x && int64_t{x} < int64_t{left} + width && top < y && y < bottom) {
        return (y - top) / kOptionPitch + 1;
    }
    return 0;
}

MapOptionLine SplitOptionLine(std::string_view line) {
    MapOptionLine out;
    // Only the first '(' counts. If there is no ')', the condition runs to the end of the line.
    const size_t open = line.find('(');
    if (open == std::string_view::npos) {
        out.text = std::string(line);
        return out;
    }
    const size_t close = line.find(')', open);
    const size_t end = close == std::string_view::npos ? line.size() : close + 1;
    // The condition keeps its parentheses, and the text joins what lies before and after it:
    // "Go(f1)home" gives "(f1)" and "Gohome".
    out.condition = line.substr(open, end - open);
    out.text = std::string(line.substr(0, open)) + std::string(line.substr(end));
    return out;
}

}  // namespace tavrin

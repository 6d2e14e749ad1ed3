#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/script/script_text.h"

namespace tavrin {

// The script side of choices, pure: option groups, click-map definitions and the geometry of
// the options on screen.

inline constexpr int kMaxOptions = 32;
inline constexpr int kOptionTextSize = 64;
inline constexpr int kOptionPitch = 50;
inline constexpr int kLabelHeight = 24;
// Full-screen text rows: the width of one byte of an option's text.
inline constexpr int kTextModeCell = 14;

// A rectangle as left, top, right, bottom; a point is inside when strictly between the edges.
struct ChoiceRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool StrictlyContains(int x, int y) const {
        return left < x && x < right && top < y && y < bottom;
    }
    bool operator==(const ChoiceRect&) const = default;
};

struct ChoiceOption {
    std::string text;  // Shift-JIS, at most kOptionTextSize bytes
    int target = 0;    // where the option's block begins in the main script
    ChoiceRect rect;   // full-screen text rows and click-map areas
    ChoiceRect label;  // click-map label boxes
    bool enabled = true;
    bool operator==(const ChoiceOption&) const = default;
};

// Reads the option group of a "select" or "sel2" choice from position: "{" lines up to the
// closing "}" line. Options whose "(" condition fails, and texts that run past 64 bytes, are left
// out and take no number; "$d" takes the text of string slot d, and the option's block then
// begins right after that digit.
struct OptionGroup {
    std::vector<ChoiceOption> options;
    int continuation = 0;
};
using ConditionFn = std::function<bool(std::string_view condition)>;
using SlotTextFn = std::function<std::string(int slot)>;
OptionGroup ReadSelectOptions(ScriptBytes script, int position, const ConditionFn& condition,
                              const SlotTextFn& slotText);

// The full-screen text rows of the options: left 20, top 38 r + 32, right 14 k + 48 (k the
// text's bytes), bottom 38 r + 62, r counting on from firstRow.
void PlaceTextModeRows(std::vector<ChoiceOption>& options, int firstRow);

// The definition of click map name in the "map" side script: the line after ":name", a count,
// then "label,x1,y1,x2,y2" lines. Nothing when the map is not defined.
std::vector<ChoiceOption> ReadClickMap(ScriptBytes mapScript, std::string_view name);

// The label box of a click-map area for a label textWidth pixels wide: centred in the area.
ChoiceRect LabelBox(const ChoiceRect& area, int textWidth);

// Window-mode hover: the option row under the pointer, 0 for none.
int BoxOptionAt(int left, int top, int width, int count, int x, int y);

// An option line of a click map's group: its text with any "(condition)" cut out.
struct MapOptionLine {
    std::string text;
    std::string_view condition;  // with its parentheses; empty when there is none
};
MapOptionLine SplitOptionLine(std::string_view line);

}  // namespace tavrin

#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/surface.h"
#include "platform/platform.h"
#include "script/command_table.h"
#include "script/script_text.h"
#include "text/font_rasteriser.h"

namespace tavrin {

struct TForm1;

inline constexpr int kMaxOptions = 32;
inline constexpr int kOptionTextSize = 64;
inline constexpr int kNavigationRecordSize = 4096;
// Option texts longer than this need the wide button picture.
inline constexpr int kNarrowButtonText = 27;
inline constexpr int kOptionPitch = 50;
inline constexpr int kButtonRows = 48;
inline constexpr int kLabelHeight = 24;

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

// The choice on screen.
struct ChoiceState {
    std::vector<ChoiceOption> options;
    int count = 0;  // options that can be picked: a "sel2" last option may be shown only
    int continuation = 0;
    int hover = 0;  // 0 none, -1 right after building
    int boxLeft = 0;
    int boxTop = 0;
    int boxWidth = 0;
    bool dimmedLast = false;  // a "sel2" last option that F100 keeps locked
    std::array<uint8_t, kNavigationRecordSize> record{};
    std::string navigationStart;  // the script auto-navigation began in
    Surface highlight{800, 600};  // the box drawn in hover colours
    Surface button;
    std::unique_ptr<FontRasteriser> labelFont;
};

// Pure parts: script syntax.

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

// The label strip: the picture under a label box shaded into a dark blue plate with soft ends.
void ShadeLabelStrip(Surface& strip);

// Window-mode hover: the option row under the pointer, 0 for none.
int BoxOptionAt(int left, int top, int width, int count, int x, int y);

// Engine operations.

// The commands "select" (sel2 false), "sel2", "clickmap " and "rec". The interpreter has already
// restored the pictures of fast skipping and left skip and auto mode as the player's setting
// asks.
void SelectCommand(TForm1& e, bool sel2);
void ClickmapCommand(TForm1& e, std::string_view name);
void RecCommand(TForm1& e);

// Their CommandTable handlers.
CommandResult CommandSelect(TForm1& e, const CommandCall& call);
CommandResult CommandSel2(TForm1& e, const CommandCall& call);
CommandResult CommandClickmap(TForm1& e, const CommandCall& call);
CommandResult CommandRec(TForm1& e, const CommandCall& call);

// Pointer, keys and clicks while a choice is up.
void ChoiceHover(TForm1& e, int x, int y);
void ClickmapHover(TForm1& e, int x, int y);
void ChoiceDecide(TForm1& e, MouseButton button);
void ChoiceKeyMove(TForm1& e, bool up);

// Takes the choice display off the screen (the picture before the choice returns).
void RemoveChoiceDisplay(TForm1& e);
// A click or auto mode ending WaitKind 3: the choice display goes and the options are cleared.
void FinishChoiceCleanup(TForm1& e);
// Forgets the options.
void ClearChoice(TForm1& e);

}  // namespace tavrin

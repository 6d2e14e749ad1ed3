#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/graphics/surface.h"
#include "core/script/choice_script.h"
#include "core/script/script_text.h"
#include "core/text/font_rasteriser.h"
#include "platform/platform.h"
#include "script/command_table.h"

namespace tavrin {

struct TForm1;

inline constexpr int kNavigationRecordSize = 4096;
// Option texts longer than this need the wide button picture.
inline constexpr int kNarrowButtonText = 27;
inline constexpr int kButtonRows = 48;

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

// The label strip: the picture under a label box shaded into a dark blue plate with soft ends.
void ShadeLabelStrip(Surface& strip);

// The area after (forward) or before `current` (1-based; 0 none) that can be picked, going round
// the map's order; 0 when none can.
int NextClickmapArea(const std::vector<ChoiceOption>& areas, int current, bool forward);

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
// Up and Left highlight the click map's previous area, Down and Right the next, in the map's
// order and round again; Return then picks the highlighted area as a click would.
void ClickmapKey(TForm1& e, Key key);
// Shows area index (1-based; 0 none) as the one under the pointer.
void ClickmapHighlight(TForm1& e, int index);
void ChoiceDecide(TForm1& e, MouseButton button);
// Up and Down move the highlight to the next option; the answer is where the pointer goes (the
// shell moves it), nothing when no option list is up.
std::optional<Point> ChoiceKeyMove(TForm1& e, bool up);

// Takes the choice display off the screen (the picture before the choice returns).
void RemoveChoiceDisplay(TForm1& e);
// A click or auto mode ending WaitKind 3: the choice display goes and the options are cleared.
void FinishChoiceCleanup(TForm1& e);
// Forgets the options.
void ClearChoice(TForm1& e);

}  // namespace tavrin

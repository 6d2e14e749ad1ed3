#pragma once

// The developer tools: a panel beside the game screen with the variable editor, the script
// selector and the watch list, for writers testing a game (tavrin --dev). The logic is here as
// plain functions and state; the window backend only draws it and reports what was done.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/script/variables.h"

namespace tavrin {

// The variable editor's views, in the order of its "View" radio group.
enum class VariableView { F, V, S, E, T };
inline constexpr int kVariableViewCount = 5;
// The "x100" radio group: item k shows the page that starts at k * 200.
inline constexpr int kVariablePageItems = 5;
inline constexpr int kVariablePageSize = 200;
inline constexpr int kVariableRows = 20;
inline constexpr int kVariableColumns = 10;

// The table picture: its size, the row and cell pitches and the picking area.
inline constexpr int kTableWidth = 521;
inline constexpr int kTableHeight = 441;
inline constexpr int kTableFirstRowY = 20;
inline constexpr int kTableRowPitch = 16;
inline constexpr int kTableFirstCellX = 32;
inline constexpr int kTableCellPitch = 48;
inline constexpr int kTablePickRight = 512;
inline constexpr int kTablePickBottom = 340;

int VariablePageBase(int item);

// The table's text: a header line (the view's tag and the column offsets), then one line per
// row: the index of its first entry and ten cells ("    ON" for a set bit, " %5d" for a value).
// The T view has only its header.
std::vector<std::string> VariableTableLines(VariableView view, int base, const Variables& vars);

// The entry under a point of the table picture, or nothing outside the picking area.
std::optional<int> PickedVariable(int base, int x, int y);

// The assignment (in the interpreter's own syntax) that picking an entry makes: a flag of the F
// and E views toggles, a V or S value goes up by one with the left button and down by one with
// any other. Nothing for the T view and for indexes the view does not reach.
std::optional<std::string> PickAssignment(VariableView view, int index, bool leftButton,
                                          const Variables& vars);
// The assignment that stores an edited value at an index of the V or S view.
std::optional<std::string> EditAssignment(VariableView view, int index, int32_t value);

// Watch entries are a letter (E, F, S or V) and three digits; flags read as 0 or 1.
std::optional<int32_t> WatchValue(std::string_view name, const Variables& vars);

struct WatchEntry {
    std::string name;   // upper-cased as typed
    std::string value;  // empty until the first update
};

// The script selector: every script name of the main script archive, sorted, and the names
// shown under the mask. A change of a non-empty mask restarts a countdown of the selector's
// 100 ms timer; on the seventh tick after the last change the shown list is filtered.
inline constexpr int kSelectorFilterTicks = 7;

class ScriptSelector {
  public:
    void Open(std::vector<std::string> names);
    void SetMask(std::string_view mask);
    void Tick();
    const std::string& Mask() const { return mask_; }
    const std::vector<std::string>& Shown() const { return shown_; }
    const std::vector<std::string>& All() const { return all_; }

  private:
    void Filter();

    std::vector<std::string> all_;    // ListBox2
    std::vector<std::string> shown_;  // ListBox1
    std::string mask_;
    int ticksSinceChange_ = -1;  // -1: no filtering pending
};

}  // namespace tavrin

#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/extras/tree_file.h"
#include "core/graphics/surface.h"
#include "platform/platform.h"
#include "core/text/font_rasteriser.h"

namespace tavrin {

struct TForm1;
struct CommandCall;
enum class CommandResult;

inline constexpr int kTreeColumns = kMaxTreeDepth + 1;

// The selection tree (ChoiceMode 6) while it is open, and the trees read at start-up.
struct SelectionTreeState {
    std::vector<Tree> trees;
    // The plate strips of "sys_st": plate, its mask, highlighted plate, its mask, half mask.
    Surface plate, plateMask, highPlate, highMask, halfMask;
    int tree = 0;
    int column = 0;
    std::array<int, kTreeColumns> columnFirst{};
    std::array<std::array<int, kTreeRows>, kTreeColumns> rows{};  // entry, -1 none
    std::string target;
    int lastHovered = -1;
    bool childOpen = false;
    Surface backdrop;  // the frame the tree opened over
    std::unique_ptr<FontRasteriser> font;
};

// The row Up (step -1) or Down (step 1) moves to from `current` in a column whose first rows hold
// entries (-1 marks the rest); from no row, Down starts at the top and Up at the bottom. -1 when
// the column is empty.
int TreeKeyRow(const std::array<int, kTreeRows>& rows, int current, int step);

// Start-up: the plates and the trees.
void LoadTreeFile(TForm1& e);

// The selection tree: the branches reached so far, to jump back into.
void SelectionTreeHover(TForm1& e, int x, int y);
// Keys walk the tree as the pointer does: Up and Down through the current column, Right into the
// branches of the highlighted plate, Left back to its parent; Return then picks as a click would.
void SelectionTreeKey(TForm1& e, Key key);
void SelectionTreeDecide(TForm1& e, MouseButton button);
void CloseSelectionTree(TForm1& e);

CommandResult CommandSeltree(TForm1& e, const CommandCall& call);

}  // namespace tavrin

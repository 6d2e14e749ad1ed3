#include "extras/selection_tree.h"

#include "shell/engine.h"

namespace tavrin {

void SelectionTreeHover(TForm1&, int, int) {}

// "seltree" never opens a tree, so a decision has nothing to pick.
void SelectionTreeDecide(TForm1&, MouseButton) {}

void CloseSelectionTree(TForm1&) {}

}  // namespace tavrin

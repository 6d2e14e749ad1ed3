#pragma once

#include "platform/platform.h"

namespace tavrin {

struct TForm1;

// The selection tree (ChoiceMode 6): the choices taken so far, to jump back into.
void SelectionTreeHover(TForm1& e, int x, int y);
void SelectionTreeDecide(TForm1& e, MouseButton button);
void CloseSelectionTree(TForm1& e);

}  // namespace tavrin

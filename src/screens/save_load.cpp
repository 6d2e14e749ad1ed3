#include "screens/save_load.h"

#include "shell/engine.h"

namespace tavrin {

void OpenSaveLoadScreen(TForm1&, SaveLoadKind) {}

void SaveLoadFrame(TForm1&) {}

void SaveLoadHover(TForm1&, int, int) {}

void SaveLoadClick(TForm1&, int, int, bool) {}

void SaveLoadMouseUp(TForm1&, int, int) {}

void SaveIntoHoveredSlot(TForm1&) {}

}  // namespace tavrin

#include "screens/save_slots.h"

#include <cstdio>

#include "shell/engine.h"

namespace tavrin {

// Slot files are not read: a load finds nothing and leaves the game as it is.
void LoadSlot(TForm1& /*e*/, int slot) {
    std::fprintf(stderr, "tavrin: no save exists in slot %d\n", slot);
}

void AutoSave(TForm1&) {}

void QuickSave(TForm1&) {}

void SyncSystemData(TForm1&) {}

}  // namespace tavrin

#include "screens/save_slots.h"

#include <cstdio>

namespace tavrin {

// Slot files are not read yet: a load finds nothing and leaves the game as it is.
void LoadSlot(TForm1& /*e*/, int slot) {
    std::fprintf(stderr, "tavrin: no save exists in slot %d\n", slot);
}

}  // namespace tavrin

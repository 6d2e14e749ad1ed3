#pragma once

namespace tavrin {

struct TForm1;

// Loads slot n (99 the quick slot) and resumes the game stored there.
void LoadSlot(TForm1& e, int slot);

}  // namespace tavrin

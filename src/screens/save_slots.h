#pragma once

namespace tavrin {

struct TForm1;

// Loads slot n (99 the quick slot) and resumes the game stored there.
void LoadSlot(TForm1& e, int slot);
// The automatic save taken when a choice is shown.
void AutoSave(TForm1& e);
// Saves into the quick slot.
void QuickSave(TForm1& e);
// Merges the data kept across saves (flags, CG and scene bits, G0..G9, play lists) with the
// files that hold them, and writes them back.
void SyncSystemData(TForm1& e);

}  // namespace tavrin

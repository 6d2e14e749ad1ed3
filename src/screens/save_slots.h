#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/graphics/surface.h"
#include "core/saves/save_folder.h"
#include "core/saves/save_format.h"

namespace tavrin {

struct TForm1;

// State the slot files carry that no other subsystem owns, and the recollection play lists
// that the data files keep.
struct SaveState {
    // Carried through saves without other known use: a block cleared at start, a flag and a
    // name of the names block.
    std::array<uint8_t, kReservedBlockSize> reservedBlock{};
    int32_t reservedFlag = 0;
    std::string voiceMarker;
    // The 20-byte name of the names block; a load puts the player's surname there when S080 is 1.
    std::string surnameField;
    RecollectionSlots recollection;
};

// The save directory's slot folder and data files.
SaveFolder SaveFolderOf(const TForm1& e);

// The picture of the screen kept beside each slot, shown by the slot lists.
inline constexpr int kThumbnailWidth = 160;
inline constexpr int kThumbnailHeight = 120;
std::optional<Surface> ReadSlotThumbnail(const SaveFolder& folder, int slot);

// Writes slot n. silent (the automatic save) plays no sound, shows no notice, leaves auto
// advance on and does not synchronise the system data. A save that cannot be written says so
// in a notice (or on stderr when silent) and changes nothing else.
void SaveSlot(TForm1& e, int slot, bool silent);
// Loads slot n (99 the quick slot) and resumes the game stored there. Nothing happens when the
// slot is empty; a damaged slot is refused with a notice and the game goes on untouched.
void LoadSlot(TForm1& e, int slot);
// The automatic save taken when a choice is shown: into slot 61 after the older automatic
// saves moved up one slot.
void AutoSave(TForm1& e);
// Saves into the quick slot.
void QuickSave(TForm1& e);
// Merges the data kept across saves (flags, CG and scene bits, read marks) with save0.dat and
// writes them back, stores G0..G9 in the settings and writes the play lists to kaiso.dat.
void SyncSystemData(TForm1& e);

// The whole story state as a slot file, and back. Apply is the part of a load that puts the
// file's values in place; it clamps every number that indexes engine state.
void CaptureSlot(const TForm1& e, SlotFile& slot);

// "title ": the scene title ($9) that slot headers show.
struct CommandCall;
enum class CommandResult;
CommandResult CommandTitle(TForm1& e, const CommandCall& call);

}  // namespace tavrin

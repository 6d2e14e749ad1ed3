#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/saves/save_format.h"

namespace tavrin {

// Slot numbers and their use.
inline constexpr int kFirstSlot = 1;
inline constexpr int kLastPlayerSlot = 20;    // listed by the load and save screens
inline constexpr int kLastOrganiseSlot = 80;  // the organise grid
inline constexpr int kFirstAutoSaveSlot = 61;
inline constexpr int kLastAutoSaveSlot = 80;
inline constexpr int kLastSlot = 99;  // the quick slot

// "save%02d.dat".
std::string SlotFileName(int slot);
// "save%02d.png".
std::string ThumbnailFileName(int slot);

enum class SlotState {
    Empty,    // no file
    Present,  // a file of the slot file's size
    Damaged,  // a file of another size, one that cannot be read, or a folder in its place
};

struct SlotRead {
    SlotState state = SlotState::Empty;
    std::optional<SlotFile> file;  // set when Present
};

struct SlotProbe {
    SlotState state = SlotState::Empty;
    std::string header;  // the header text when Present
};

// The save directory: the slot files in its "save" folder, "save0.dat" and "kaiso.dat" beside
// that folder. Names are found without regard to case, so saves copied from other systems
// ("SAVE/SAVE01.DAT") are used as they are; new files get the lower-case names. Every write
// replaces its file in one step (see WriteFileAtomic), and the organise operations never
// overwrite or lose a file: a step that fails leaves the slots as they were.
class SaveFolder {
  public:
    explicit SaveFolder(std::filesystem::path root) : root_(std::move(root)) {}
    const std::filesystem::path& Root() const { return root_; }

    // The slot's file when one exists (a folder in its place counts: it is a damaged slot).
    std::optional<std::filesystem::path> FindSlot(int slot) const;
    bool SlotExists(int slot) const { return FindSlot(slot).has_value(); }
    SlotProbe Probe(int slot) const;
    SlotRead ReadSlot(int slot) const;

    // Creates the "save" folder when missing. False, with the old file untouched, on any
    // failure (folder cannot be created, disk full, read-only folder).
    bool WriteSlot(int slot, const SlotFile& file);

    // Makes room in the automatic saves for a new one in the first of them: the first slot of
    // 61..79 without a file is the end of the run (80 when all exist, whose file is deleted) and
    // the older saves move up one slot each, newest last. False when a step fails; slots
    // already moved stay moved, so nothing is lost and the next call fills the gap.
    bool ShiftAutoSaves();

    // The organise screen's operations. Move renames onto an empty slot; swap exchanges two
    // existing files; copy writes a new file for an empty slot and never overwrites.
    bool MoveSlot(int from, int to);
    bool SwapSlots(int a, int b);
    bool CopySlot(int from, int to);
    bool DeleteSlot(int slot);

    // A picture of the screen at save time beside each slot ("save%02d.png"); it is not part
    // of the slot file. The organise operations carry it along with its slot.
    std::optional<Bytes> ReadThumbnail(int slot) const;
    bool WriteThumbnail(int slot, ByteSpan png);
    void DeleteThumbnail(int slot);
    // A thumbnail file larger than this is not one of ours and is not read.
    static constexpr uint64_t kThumbnailFileLimit = uint64_t{1} << 20;

    // Removes what killed writers left: "<name>.tmp<pid>" files of the slot files, the
    // thumbnails, save0.dat and kaiso.dat whose process no longer runs. Nothing else is touched.
    void RemoveStaleTemporaries() const;

    // The system data as the file holds it; nothing when there is no readable file.
    std::optional<SystemData> ReadSystemData() const;
    bool WriteSystemData(const SystemData& data);
    bool WriteRecollectionSlots(const RecollectionSlots& slots);
    // The play lists as kaiso.dat holds them; nothing when there is no file of the right size.
    std::optional<RecollectionSlots> ReadRecollectionSlots() const;

    static constexpr char kSlotFolderName[] = "save";
    static constexpr char kSystemDataName[] = "save0.dat";
    static constexpr char kRecollectionName[] = "kaiso.dat";

  private:
    std::optional<std::filesystem::path> FindSlotFolder() const;
    // Where a new file of the slot goes: its existing file, else the lower-case name.
    std::optional<std::filesystem::path> SlotPathForWriting(int slot, bool createFolder);
    std::filesystem::path RootFile(const char* name) const;
    std::optional<std::filesystem::path> FindThumbnail(int slot) const;
    std::optional<std::filesystem::path> ThumbnailPathForWriting(int slot) const;
    // After a slot's file moved or was copied from one slot to another.
    void CarryThumbnail(int from, int to, bool copy);

    std::filesystem::path root_;
};

}  // namespace tavrin

/*
 * Maps slot numbers onto files found without regard to case in the root's "save" folder, and keeps
 * the system data and recollection files in the root itself. Reads check a file's exact size
 * before parsing, and writes go through WriteFileAtomic. Move, swap and copy use no-replace
 * renames, exchanges and copies on the slot file first. Only after that step succeeds is the
 * slot's thumbnail carried along, and a failed thumbnail step does not change the result. All
 * state is the root path; every lookup searches the disk again.
 */
#include "core/saves/save_folder.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <system_error>

#include "core/resources/file_io.h"
#include "core/text/sjis.h"

namespace tavrin {
namespace fs = std::filesystem;

// Two digits at least: slot 5 gives "save05.dat", slot 99 gives "save99.dat".
std::string SlotFileName(int slot) {
    char name[32];
    std::snprintf(name, sizeof name, "save%02d.dat", slot);
    return name;
}

std::string ThumbnailFileName(int slot) {
    char name[32];
    std::snprintf(name, sizeof name, "save%02d.png", slot);
    return name;
}

namespace {

// Reports on stderr, so a huge damaged file reads as an unloadable slot instead of ending the
// program.
void ReportNoMemory(const fs::path& path) {
    std::fprintf(stderr, "tavrin: %s: not enough memory to read it; not loaded\n", path.c_str());
}

bool ValidSlot(int slot) {
    return slot >= kFirstSlot && slot <= kLastSlot;
}

// Every save and load synchronises the system data, mostly with nothing new: a file that
// already holds the bytes is left as it is, which spares the disk two syncs each time.
bool WriteUnlessSame(const fs::path& path, const Bytes& data) {
    // Only an old file equal to the new bytes skips the write. A missing or unreadable file falls
    // through to the atomic write.
    if (const std::optional<Bytes> old = ReadWholeFile(path, data.size()); old && *old == data)
        return true;
    return WriteFileAtomic(path, data);
}

// The error_code form keeps a failing check from throwing; such a path counts as no folder.
bool IsFolder(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

}  // namespace

// A plain file named "save" counts as no slot folder, so no slot is looked up inside it.
std::optional<fs::path> SaveFolder::FindSlotFolder() const {
    std::optional<fs::path> folder = FindFileNoCase(root_, kSlotFolderName);
    if (folder && !IsFolder(*folder)) return std::nullopt;
    return folder;
}

std::optional<fs::path> SaveFolder::FindSlot(int slot) const {
    if (!ValidSlot(slot)) return std::nullopt;
    const std::optional<fs::path> folder = FindSlotFolder();
    if (!folder) return std::nullopt;
    return FindFileNoCase(*folder, SlotFileName(slot));
}

std::optional<fs::path> SaveFolder::SlotPathForWriting(int slot, bool createFolder) {
    if (!ValidSlot(slot)) return std::nullopt;
    // An existing file is reused with its own name, so "SAVE/SAVE01.DAT" is replaced in place and
    // no second "save01.dat" appears beside it.
    if (const std::optional<fs::path> existing = FindSlot(slot)) return existing;
    std::optional<fs::path> folder = FindSlotFolder();
    if (!folder) {
        if (!createFolder) return std::nullopt;
        const fs::path made = root_ / kSlotFolderName;
        std::error_code ec;
        fs::create_directories(made, ec);
        if (ec || !IsFolder(made)) return std::nullopt;
        // Syncs the root so that the new folder's entry is on disk before files are renamed into
        // it.
        SyncDirectory(root_);
        folder = made;
    }
    return *folder / SlotFileName(slot);
}

fs::path SaveFolder::RootFile(const char* name) const {
    return FindFileNoCase(root_, name).value_or(root_ / name);
}

SlotProbe SaveFolder::Probe(int slot) const {
    SlotProbe probe;
    const std::optional<fs::path> path = FindSlot(slot);
    if (!path) return probe;
    probe.state = SlotState::Damaged;
    // The size is checked before any read, and then only the header bytes are read, not the whole
    // slot.
    if (RegularFileSize(*path) != kSlotFileSize) return probe;
    const std::optional<Bytes> head = ReadFileRange(*path, 0, kSlotHeaderSize);
    if (!head) return probe;
    probe.state = SlotState::Present;
    probe.header = SlotHeaderText(*head);
    return probe;
}

SlotRead SaveFolder::ReadSlot(int slot) const {
    SlotRead read;
    const std::optional<fs::path> path = FindSlot(slot);
    if (!path) return read;
    read.state = SlotState::Damaged;
    // A file of another size is damaged whatever it holds: it is never read, however large.
    try {
        const std::optional<Bytes> bytes = ReadWholeFile(*path, kSlotFileSize);
        if (!bytes || bytes->size() != kSlotFileSize) return read;
        read.file = ParseSlotFile(*bytes);
    } catch (const std::bad_alloc&) {
        ReportNoMemory(*path);
        read.file.reset();
    }
    if (read.file) read.state = SlotState::Present;
    return read;
}

bool SaveFolder::WriteSlot(int slot, const SlotFile& file) {
    const std::optional<fs::path> path = SlotPathForWriting(slot, true);
    // A folder standing in the slot's place is reported as a failed write and is left alone.
    if (!path || IsFolder(*path)) return false;
    return WriteFileAtomic(*path, SerialiseSlotFile(file));
}

// Example: with 61 and 62 present and 63 empty, the end is 63, so 62 moves to 63 and 61 to 62,
// freeing 61. With 61..79 all present, the end is 80: its file is deleted, then 79..61 each move
// up one.
bool SaveFolder::ShiftAutoSaves() {
    int end = kLastAutoSaveSlot;
    for (int k = kFirstAutoSaveSlot; k < kLastAutoSaveSlot; ++k) {
        if (!SlotExists(k)) {
            end = k;
            break;
        }
    }
    if (SlotExists(end) && !DeleteSlot(end)) return false;
    for (int k = end; k > kFirstAutoSaveSlot; --k) {
        // The moves go from the top down, so each target is already empty when MoveSlot, which
        // refuses occupied slots, renames into it.
        if (SlotExists(k - 1) && !MoveSlot(k - 1, k)) return false;
    }
    return true;
}

bool SaveFolder::MoveSlot(int from, int to) {
    const std::optional<fs::path> source = FindSlot(from);
    if (!source || from == to || SlotExists(to)) return false;
    // The folder is not created here, since the source file found in it shows that it exists.
    const std::optional<fs::path> target = SlotPathForWriting(to, false);
    if (!target || !RenameNoReplace(*source, *target)) return false;
    // The thumbnail moves only after the slot file has moved, so a failed rename leaves both where
    // they were.
    CarryThumbnail(from, to, false);
    return true;
}

bool SaveFolder::SwapSlots(int a, int b) {
    const std::optional<fs::path> first = FindSlot(a);
    const std::optional<fs::path> second = FindSlot(b);
    if (!first || !second || a == b) return false;
    if (!ExchangeFiles(*first, *second)) return false;
    const std::optional<fs::path> thumbA = FindThumbnail(a);
    const std::optional<fs::path> thumbB = FindThumbnail(b);
    // With both pictures present they are exchanged; with only one, it moves to the other slot.
    if (thumbA && thumbB) {
        ExchangeFiles(*thumbA, *thumbB);
    } else if (thumbA) {
        CarryThumbnail(a, b, false);
    } else if (thumbB) {
        CarryThumbnail(b, a, false);
    }
    return true;
}

bool SaveFolder::CopySlot(int from, int to) {
    const std::optional<fs::path> source = FindSlot(from);
    if (!source || from == to || SlotExists(to)) return false;
    // Only a slot file is copied as a slot: a file of another size is damaged, whatever it is.
    if (RegularFileSize(*source) != kSlotFileSize) return false;
    const std::optional<fs::path> target = SlotPathForWriting(to, false);
    // The copy is limited to the slot size and never replaces an existing target.
    if (!target || !CopyFileNoReplace(*source, *target, kSlotFileSize)) return false;
    CarryThumbnail(from, to, true);
    return true;
}

bool SaveFolder::DeleteSlot(int slot) {
    const std::optional<fs::path> path = FindSlot(slot);
    if (!path) return false;
    std::error_code ec;
    if (!fs::remove(*path, ec) || ec) return false;
    // Syncs the slot folder so that the removal is on disk before the thumbnail goes.
    SyncDirectory(path->parent_path());
    DeleteThumbnail(slot);
    return true;
}

std::optional<fs::path> SaveFolder::FindThumbnail(int slot) const {
    if (!ValidSlot(slot)) return std::nullopt;
    const std::optional<fs::path> folder = FindSlotFolder();
    if (!folder) return std::nullopt;
    return FindFileNoCase(*folder, ThumbnailFileName(slot));
}

std::optional<fs::path> SaveFolder::ThumbnailPathForWriting(int slot) const {
    // Never creates the slot folder; with no folder there is nowhere to put a thumbnail.
    if (const std::optional<fs::path> existing = FindThumbnail(slot)) return existing;
    const std::optional<fs::path> folder = FindSlotFolder();
    if (!folder || !ValidSlot(slot)) return std::nullopt;
    return *folder / ThumbnailFileName(slot);
}

std::optional<Bytes> SaveFolder::ReadThumbnail(int slot) const {
    const std::optional<fs::path> path = FindThumbnail(slot);
    // A file over kThumbnailFileLimit is not returned.
    return path ? ReadWholeFile(*path, kThumbnailFileLimit) : std::nullopt;
}

bool SaveFolder::WriteThumbnail(int slot, ByteSpan png) {
    const std::optional<fs::path> path = ThumbnailPathForWriting(slot);
    if (path && WriteFileAtomic(*path, png)) return true;
    DeleteThumbnail(slot);  // a stale picture would show another save
    return false;
}

void SaveFolder::DeleteThumbnail(int slot) {
    if (const std::optional<fs::path> path = FindThumbnail(slot)) {
        std::error_code ec;
        fs::remove(*path, ec);
    }
}

void SaveFolder::CarryThumbnail(int from, int to, bool copy) {
    // The target's old picture goes first: a no-replace rename or copy would fail on it, and it
    // would show another save.
    DeleteThumbnail(to);
    const std::optional<fs::path> source = FindThumbnail(from);
    const std::optional<fs::path> target = ThumbnailPathForWriting(to);
    if (!source || !target) return;
    if (copy) {
        CopyFileNoReplace(*source, *target, kThumbnailFileLimit);
    } else {
        RenameNoReplace(*source, *target);
    }
}

// Reads at most kSystemDataSize bytes: a longer file has only its first kSystemDataSize bytes
// read, and a shorter one is read whole and left to ParseSystemData.
std::optional<SystemData> SaveFolder::ReadSystemData() const {
    const std::optional<fs::path> path = FindFileNoCase(root_, kSystemDataName);
    if (!path) return std::nullopt;
    // Bytes past the last block are ignored, so they are not read either.
    const std::optional<uint64_t> size = RegularFileSize(*path);
    if (!size) return std::nullopt;
    try {
        const std::optional<Bytes> bytes =
            ReadFileRange(*path, 0, std::min<uint64_t>(*size, kSystemDataSize));
        if (!bytes) return std::nullopt;
        return ParseSystemData(*bytes);
    } catch (const std::bad_alloc&) {
        ReportNoMemory(*path);
        return std::nullopt;
    }
}

bool SaveFolder::WriteSystemData(const SystemData& data) {
    std::error_code ec;
    // A failure to create the root is not checked here; the write that follows fails instead.
    fs::create_directories(root_, ec);
    // RootFile keeps an existing name in any case and otherwise uses the lower-case name.
    return WriteUnlessSame(RootFile(kSystemDataName), SerialiseSystemData(data));
}

std::optional<RecollectionSlots> SaveFolder::ReadRecollectionSlots() const {
    const std::optional<fs::path> path = FindFileNoCase(root_, kRecollectionName);
    if (!path) return std::nullopt;
    // A file of any other size is ignored rather than parsed.
    if (RegularFileSize(*path) != kRecollectionFileSize) return std::nullopt;
    const std::optional<Bytes> bytes = ReadFileRange(*path, 0, kRecollectionFileSize);
    if (!bytes) return std::nullopt;
    return ParseRecollectionSlots(*bytes);
}

bool SaveFolder::WriteRecollectionSlots(const RecollectionSlots& slots) {
    std::error_code ec;
    fs::create_directories(root_, ec);
    return WriteUnlessSame(RootFile(kRecollectionName), SerialiseRecollectionSlots(slots));
}

namespace {

// "saveNN.dat" and "saveNN.png" of a slot 1..99 (any case), the names of the slot folder.
bool SlotFolderName(std::string_view base) {
    // Ten characters is the length of "saveNN.dat" and "saveNN.png".
    if (base.size() != 10) return false;
    std::string lower(base);
    for (char& c : lower) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    // The number is computed before its digits are checked, but it is used only after they pass.
    const int slot = (lower[4] - '0') * 10 + (lower[5] - '0');
    // "save00.dat" fails ValidSlot, and "save7x.dat" fails the digit check.
    if (lower[4] < '0' || lower[4] > '9' || lower[5] < '0' || lower[5] > '9' || !ValidSlot(slot))
        return false;
    // Comparing with the formatted names rejects any other prefix or extension, so "SAVE07.PNG"
    // matches slot 7 but "load07.dat" does not.
    return lower == SlotFileName(slot) || lower == ThumbnailFileName(slot);
}

}  // namespace

// In the root, only temporaries of the two root data files match; names are compared as Shift-JIS
// without regard to case.
void SaveFolder::RemoveStaleTemporaries() const {
    tavrin::RemoveStaleTemporaries(root_, [](std::string_view base) {
        return SjisEqualNoCase(base, kSystemDataName) || SjisEqualNoCase(base, kRecollectionName);
    });
    // Temporaries in the slot folder are cleaned only when the folder exists, and only those whose
    // names match a slot's file or thumbnail.
    if (const std::optional<fs::path> folder = FindSlotFolder()) {
        tavrin::RemoveStaleTemporaries(*folder, SlotFolderName);
    }
}

}  // namespace tavrin

#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/bytes.h"
#include "core/common/result.h"

namespace tavrin {

// Layout S: 24-byte records with a 16-byte name (script archives).
// Layout M: a name field width W in the header, then (W + 8)-byte records (everything else).
enum class IndexLayout { S, M };

inline constexpr uint32_t kLayoutSNameWidth = 16;
inline constexpr uint32_t kLayoutSRecordSize = 24;

struct IndexRecord {
    std::string name;        // Shift-JIS, upper-cased: what look-ups compare
    std::string storedName;  // Shift-JIS, as the index holds it
    uint32_t offset = 0;
    uint32_t size = 0;
};

struct ParsedIndex {
    uint32_t nameWidth = 0;
    std::vector<IndexRecord> records;  // in index order, damaged records left out
    int droppedRecords = 0;            // records whose name or data lay outside the file
};

// Bytes the index occupies at the start of the file, given the first 8 bytes; nothing when the
// header itself claims more than fileSize holds.
std::optional<uint64_t> IndexByteCount(ByteSpan head, IndexLayout layout, uint64_t fileSize);

// Parses an index from the first bytes of an archive file. Every count, offset and size is
// checked against fileSize: an index that does not fit is an error (the archive is absent);
// a record whose name has no NUL or whose data lie past the end is left out.
Result<ParsedIndex> ParseIndex(ByteSpan head, IndexLayout layout, uint64_t fileSize);

// One archive file as the engine sees it: the index in memory, the data on disk.
struct ArchiveSlot {
    std::string fileName;        // the name the engine knows it by, such as "qz_gra.tvn"
    std::filesystem::path path;  // the file found on disk; empty when absent
    IndexLayout layout = IndexLayout::M;
    uint32_t nameWidth = 0;
    std::vector<std::string> names;        // upper-cased
    std::vector<std::string> storedNames;  // as the index holds them, for listing and unpacking
    std::vector<uint32_t> offsets;
    std::vector<uint32_t> sizes;
    std::string problem;  // why the file found on disk was not used; empty when it was

    int Count() const { return static_cast<int>(names.size()); }
    bool Present() const { return !path.empty(); }
};

// Reads one archive's index into slot; a missing file gives an empty slot, a damaged one an
// empty slot and one line on stderr.
void LoadArchiveIndex(ArchiveSlot& slot, const std::filesystem::path& gameDir);

// The position of name in the slot's list without regard to case, first match; -1 if absent.
int FindEntry(const ArchiveSlot& slot, std::string_view name);

// Reads an entry's bytes from its archive file (opened and closed for this read).
std::optional<Bytes> ReadEntry(const ArchiveSlot& slot, int index);

// Reads the first maxBytes of an entry, or the whole entry when it is shorter, for decoders that
// know their own length: a length they read from damaged data never reaches into the next entry.
std::optional<Bytes> ReadEntryHead(const ArchiveSlot& slot, int index, uint64_t maxBytes);

// Every archive file the engine knows, in the order of its table.
enum class ArchiveId : int {
    Data,
    Data2,
    Gjp,
    Gra,
    Gra2,
    Gra3,
    Wav1,
    Wav2,
    Wav3,
    Wav4,
    Wav5,
    Se0,
    Se1,
    Se2,
    Ogg1,
    Ogg2,
    Ogg3,
    Bgm,
    Anim,
    Anim2,
    Count
};
inline constexpr int kArchiveCount = static_cast<int>(ArchiveId::Count);

struct Archives {
    std::array<ArchiveSlot, kArchiveCount> slots;

    ArchiveSlot& operator[](ArchiveId id) { return slots[static_cast<size_t>(id)]; }
    const ArchiveSlot& operator[](ArchiveId id) const { return slots[static_cast<size_t>(id)]; }
};

// File name and layout of each archive.
std::string_view ArchiveFileName(ArchiveId id);
IndexLayout ArchiveLayout(ArchiveId id);

// The lookup orders: the first slot that holds the name wins.
inline constexpr ArchiveId kScriptOrder[] = {ArchiveId::Data2, ArchiveId::Data};
inline constexpr ArchiveId kPictureOrder[] = {ArchiveId::Gjp, ArchiveId::Gra3, ArchiveId::Gra2,
                                              ArchiveId::Gra};
inline constexpr ArchiveId kSoundOrder[] = {ArchiveId::Wav4, ArchiveId::Wav3, ArchiveId::Wav2,
                                            ArchiveId::Wav1, ArchiveId::Se0,  ArchiveId::Se1,
                                            ArchiveId::Se2};
inline constexpr ArchiveId kMusicOrder[] = {ArchiveId::Bgm};

void LoadScriptIndexes(Archives& archives, const std::filesystem::path& gameDir);
void LoadMediaIndexes(Archives& archives, const std::filesystem::path& gameDir);

struct EntryRef {
    ArchiveId archive;
    int index;
};

std::optional<EntryRef> FindInOrder(const Archives& archives, std::span<const ArchiveId> order,
                                    std::string_view name);

// Writing archives, shared by tvntool and the tests' game builder.
struct ArchiveMember {
    std::string name;  // Shift-JIS
    Bytes data;
};

// Builds a whole archive file: header, index, then the entries in order. Fails when a name does
// not fit the name field (layout S holds 15 bytes, layout M nameWidth - 1) or the file would
// pass 4 GiB.
Result<Bytes> BuildArchive(IndexLayout layout, std::span<const ArchiveMember> members,
                           uint32_t nameWidth = 0);

// The name field width layout M needs for these names: the longest name plus its NUL, rounded
// up to a multiple of 4.
uint32_t DefaultNameWidth(std::span<const ArchiveMember> members);

// Script entries are stored with every byte negated; negating again restores them.
void NegateBytes(std::span<uint8_t> data);

}  // namespace tavrin

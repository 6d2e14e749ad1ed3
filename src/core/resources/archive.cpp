/*
 * Maps each ArchiveId to its file name and index layout, loads archive indexes into slots, reads
 * entries back from disk, and writes archive files in the same format. Loading sizes the index
 * from the first 8 bytes with IndexByteCount and refuses counts the file cannot hold or blocks
 * over 64 MiB. It then reads the whole index in one go and passes it to ParseIndex; the slot ends
 * up with parallel vectors of names, stored names, offsets and sizes. A slot's path is set only
 * after its index parses, so Present() means a usable index. Entry reads open the file again each
 * time, at the offsets and sizes the index gave.
 */
#include "core/resources/archive.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <system_error>

#include "core/resources/file_io.h"
#include "core/text/sjis.h"

namespace tavrin {
namespace fs = std::filesystem;
namespace {

struct ArchiveInfo {
    std::string_view fileName;
    IndexLayout layout;
};

// Indexed by the ArchiveId value, so its order must match that enum's.
constexpr ArchiveInfo kArchiveTable[kArchiveCount] = {
    {"qz_data.tvn", IndexLayout::S}, {"qz_data2.tvn", IndexLayout::S},
    {"qz_gjp.tvn", IndexLayout::M},  {"qz_gra.tvn", IndexLayout::M},
    {"qz_gra2.tvn", IndexLayout::M}, {"qz_gra3.tvn", IndexLayout::M},
    {"qz_wav1.tvn", IndexLayout::M}, {"qz_wav2.tvn", IndexLayout::M},
    {"qz_wav3.tvn", IndexLayout::M}, {"qz_wav4.tvn", IndexLayout::M},
    {"qz_wav5.tvn", IndexLayout::M}, {"qz_se0.tvn", IndexLayout::M},
    {"qz_se1.tvn", IndexLayout::M},  {"qz_se2.tvn", IndexLayout::M},
    {"qz_ogg1.tvn", IndexLayout::M}, {"qz_ogg2.tvn", IndexLayout::M},
    {"qz_ogg3.tvn", IndexLayout::M}, {"qz_bgm.tvn", IndexLayout::M},
    {"qz_anim.tvn", IndexLayout::M}, {"qz_anim2.tvn", IndexLayout::M},
};

// The larger of the two headers: layout M's count and name width.
constexpr size_t kHeaderBytes = 8;
// An index larger than this is damage: a game's largest archive (tens of thousands of voices)
// has an index of a few megabytes, while a damaged count in a large sparse file could ask for
// gigabytes of names.
constexpr uint64_t kMostIndexBytes = uint64_t{64} << 20;

// Layout M records hold the name field plus two 32-bit values, offset and size, so a width of 32
// gives 40-byte records.
uint64_t RecordSize(IndexLayout layout, uint32_t nameWidth) {
    return layout == IndexLayout::S ? kLayoutSRecordSize : uint64_t{nameWidth} + 8;
}

// A layout S header holds only the count; layout M adds the name width.
uint64_t IndexStart(IndexLayout layout) {
    return layout == IndexLayout::S ? 4 : 8;
}

// Leaves fileName and layout alone, since the caller sets them before loading, so a failed load
// still names the archive.
void ClearSlot(ArchiveSlot& slot) {
    slot.path.clear();
    slot.nameWidth = 0;
    slot.names.clear();
    slot.storedNames.clear();
    slot.offsets.clear();
    slot.sizes.clear();
    slot.problem.clear();
}

// Sets name and layout from the table before each load, because LoadArchiveIndex reads both from
// the slot.
void LoadIndexes(Archives& archives, const fs::path& gameDir, std::span<const ArchiveId> ids) {
    for (ArchiveId id : ids) {
        ArchiveSlot& slot = archives[id];
        slot.fileName = std::string(ArchiveFileName(id));
        slot.layout = ArchiveLayout(id);
        LoadArchiveIndex(slot, gameDir);
    }
}

}  // namespace

std::string_view ArchiveFileName(ArchiveId id) {
    return kArchiveTable[static_cast<size_t>(id)].fileName;
}

IndexLayout ArchiveLayout(ArchiveId id) {
    return kArchiveTable[static_cast<size_t>(id)].layout;
}

std::optional<uint64_t> IndexByteCount(ByteSpan head, IndexLayout layout, uint64_t fileSize) {
    const auto count = ReadLe32(head, 0);
    // When ReadLe32 gives no count, or in layout M no width, there is no size to give.
    if (!count) return std::nullopt;
    uint32_t nameWidth = kLayoutSNameWidth;
    if (layout == IndexLayout::M) {
        const auto width = ReadLe32(head, 4);
        if (!width) return std::nullopt;
        nameWidth = *width;
    }
    const uint64_t start = IndexStart(layout);
    const uint64_t record = RecordSize(layout, nameWidth);
    if (start > fileSize) return std::nullopt;
    // Divide rather than multiply: a hostile count times a hostile width overflows 64 bits.
    if (*count > (fileSize - start) / record) return std::nullopt;
    return start + record * *count;
}

Result<ParsedIndex> ParseIndex(ByteSpan head, IndexLayout layout, uint64_t fileSize) {
    const auto total = IndexByteCount(head, layout, fileSize);
    if (!total) return Error{"the index claims more than the file holds"};
    if (head.size() < *total) return Error{"the index is cut short"};
    ParsedIndex index;
    const uint32_t count = LoadLe32(head.data());
    index.nameWidth = layout == IndexLayout::S ? kLayoutSNameWidth : LoadLe32(head.data() + 4);
    const uint64_t record = RecordSize(layout, index.nameWidth);
    const uint64_t start = IndexStart(layout);
    index.records.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* rec = head.data() + start + record * i;
        // A name field with no NUL has no end, and the record is dropped.
        const uint8_t* nameEnd = static_cast<const uint8_t*>(std::memchr(rec, 0, index.nameWidth));
        const uint32_t offset = LoadLe32(rec + index.nameWidth);
        const uint32_t size = LoadLe32(rec + index.nameWidth + 4);
        // Tested by subtraction, as in IndexByteCount, so offset + size cannot overflow. Such
        // records are counted and left out; they do not fail the index.
        if (nameEnd == nullptr || offset > fileSize || size > fileSize - offset) {
            ++index.droppedRecords;
            continue;
        }
        std::string name(reinterpret_cast<const char*>(rec), static_cast<size_t>(nameEnd - rec));
        // Keeps both forms of the name: the upper-cased one for FindEntry and the stored one for
        // listing and unpacking.
        index.records.push_back({SjisUpper(name), name, offset, size});
    }
    return index;
}

void LoadArchiveIndex(ArchiveSlot& slot, const fs::path& gameDir) {
    // Cleared first, so every early return below leaves an empty slot that Present() reports as
    // absent.
    ClearSlot(slot);
    const auto path = FindFileNoCase(gameDir, slot.fileName);
    if (!path) return;
    // Prints one line and keeps the reason in slot.problem; path stays empty, so the archive
    // counts as absent.
    auto report = [&](const std::string& why) {
        std::fprintf(stderr, "tavrin: %s: %s; archive ignored\n", path->c_str(), why.c_str());
        slot.problem = why;
    };
    std::error_code ec;
    const uint64_t fileSize = fs::file_size(*path, ec);
    if (ec) return report("cannot be read (" + ec.message() + ")");
    if (fileSize == 0) return report("the file is empty");
    // A file shorter than 8 bytes reads only what it has, and the header checks work on those
    // bytes.
    const auto head = ReadFileRange(*path, 0, std::min<uint64_t>(kHeaderBytes, fileSize));
    if (!head) return report("cannot be read");
    const auto total = IndexByteCount(*head, slot.layout, fileSize);
    if (!total) return report("the index claims more than the file holds");
    // Checked before the block read, so a damaged count never makes this allocate more than 64
    // MiB.
    if (*total > kMostIndexBytes) {
        return report("the index claims " + std::to_string(*total) +
                      " bytes, more than any archive's");
    }
    // One read for the whole index block.
    const auto block = ReadFileRange(*path, 0, *total);
    if (!block) return report("cannot be read");
    // ParseIndex repeats the count check against the same file size on the block just read.
    auto parsed = ParseIndex(*block, slot.layout, fileSize);
    if (!parsed) return report(parsed.error());
    if (parsed->droppedRecords > 0) {
        std::fprintf(stderr,
                     "tavrin: %s: %d index entries lie outside the file or have no name end; "
                     "those entries ignored\n",
                     path->c_str(), parsed->droppedRecords);
    }
    // The only place path is set, and it runs only after a successful parse.
    slot.path = *path;
    slot.nameWidth = parsed->nameWidth;
    for (auto& rec : parsed->records) {
        slot.names.push_back(std::move(rec.name));
        slot.storedNames.push_back(std::move(rec.storedName));
        slot.offsets.push_back(rec.offset);
        slot.sizes.push_back(rec.size);
    }
}

// A linear scan over the upper-cased names, so among names that differ only in case the first in
// index order wins.
int FindEntry(const ArchiveSlot& slot, std::string_view name) {
    const std::string wanted = SjisUpper(name);
    for (int i = 0; i < slot.Count(); ++i) {
        if (slot.names[static_cast<size_t>(i)] == wanted) return i;
    }
    return -1;
}

std::optional<Bytes> ReadEntry(const ArchiveSlot& slot, int index) {
    // An absent slot or an out-of-range index gives nothing without touching the disk.
    if (!slot.Present() || index < 0 || index >= slot.Count()) return std::nullopt;
    const auto i = static_cast<size_t>(index);
    auto data = ReadFileRange(slot.path, slot.offsets[i], slot.sizes[i]);
    // A failed read is reported with the entry's name converted to UTF-8, and nothing is still
    // returned.
    if (!data) {
        std::fprintf(stderr, "tavrin: %s: entry %s cannot be read\n", slot.path.c_str(),
                     Cp932ToUtf8(slot.names[i]).c_str());
    }
    return data;
}

std::optional<Bytes> ReadEntryHead(const ArchiveSlot& slot, int index, uint64_t maxBytes) {
    if (!slot.Present() || index < 0 || index >= slot.Count()) return std::nullopt;
    const auto i = static_cast<size_t>(index);
    // Never reads past the entry's recorded size, whatever maxBytes asks for.
    return ReadFileRange(slot.path, slot.offsets[i], std::min<uint64_t>(maxBytes, slot.sizes[i]));
}

void LoadScriptIndexes(Archives& archives, const fs::path& gameDir) {
    constexpr ArchiveId kIds[] = {ArchiveId::Data, ArchiveId::Data2};
    LoadIndexes(archives, gameDir, kIds);
}

// Every archive except the two script archives, which LoadScriptIndexes handles.
void LoadMediaIndexes(Archives& archives, const fs::path& gameDir) {
    constexpr ArchiveId kIds[] = {
        ArchiveId::Gra,  ArchiveId::Gra2, ArchiveId::Gra3, ArchiveId::Gjp,  ArchiveId::Wav1,
        ArchiveId::Wav2, ArchiveId::Wav3, ArchiveId::Wav4, ArchiveId::Wav5, ArchiveId::Se0,
        ArchiveId::Se1,  ArchiveId::Se2,  ArchiveId::Ogg1, ArchiveId::Ogg2, ArchiveId::Ogg3,
        ArchiveId::Bgm,  ArchiveId::Anim, ArchiveId::Anim2};
    LoadIndexes(archives, gameDir, kIds);
}

std::optional<EntryRef> FindInOrder(const Archives& archives, std::span<const ArchiveId> order,
                                    std::string_view name) {
    for (ArchiveId id : order) {
        const int index = FindEntry(archives[id], name);
        // The first archive in order that holds the name wins, so earlier archives shadow later
        // ones.
        if (index >= 0) return EntryRef{id, index};
    }
    return std::nullopt;
}

uint32_t DefaultNameWidth(std::span<const ArchiveMember> members) {
    size_t longest = 0;
    for (const auto& m : members) longest = std::max(longest, m.name.size());
    // The longest name plus its NUL, rounded up to a multiple of 4: a 12-byte name gives 16, a
    // 16-byte name gives 20, and no members gives 4.
    return static_cast<uint32_t>((longest + 1 + 3) & ~size_t{3});
}

Result<Bytes> BuildArchive(IndexLayout layout, std::span<const ArchiveMember> members,
                           uint32_t nameWidth) {
    // Layout S has a fixed field width; for layout M a width of 0 asks for DefaultNameWidth.
    if (layout == IndexLayout::S) nameWidth = kLayoutSNameWidth;
    if (nameWidth == 0) nameWidth = DefaultNameWidth(members);
    const uint64_t start = IndexStart(layout);
    const uint64_t record = RecordSize(layout, nameWidth);
    // Data start right after the index: layout M with two members and width 16 gives 8 + 2 * 24 =
    // 56.
    uint64_t dataOffset = start + record * members.size();
    Bytes out;
    AppendLe32(out, static_cast<uint32_t>(members.size()));
    if (layout == IndexLayout::M) AppendLe32(out, nameWidth);
    for (const auto& m : members) {
        // The name needs room for its NUL and must not contain one, or reading it back would cut
        // it short.
        if (m.name.empty() || m.name.size() >= nameWidth ||
            m.name.find('\0') != std::string::npos) {
            return Error{"entry name \"" + Cp932ToUtf8(m.name) + "\" does not fit a " +
                         std::to_string(nameWidth) + "-byte name field"};
        }
        // Checked per member before the casts below, so no offset or size written can be
        // truncated.
        if (dataOffset + m.data.size() > std::numeric_limits<uint32_t>::max()) {
            return Error{"the archive would pass 4 GiB"};
        }
        const size_t at = out.size();
        // resize zero-fills the field, which supplies the NUL and the padding after the name.
        out.resize(at + nameWidth, 0);
        std::memcpy(out.data() + at, m.name.data(), m.name.size());
        AppendLe32(out, static_cast<uint32_t>(dataOffset));
        AppendLe32(out, static_cast<uint32_t>(m.data.size()));
        dataOffset += m.data.size();
    }
    // Data go in member order, matching the offsets the index was given.
    for (const auto& m : members) out.insert(out.end(), m.data.begin(), m.data.end());
    return out;
}

void NegateBytes(std::span<uint8_t> data) {
    // 0 - b wraps modulo 256: 0x01 becomes 0xFF and 0 stays 0, so applying it twice gives back
    // every byte.
    for (uint8_t& b : data) b = static_cast<uint8_t>(0u - b);
}

}  // namespace tavrin

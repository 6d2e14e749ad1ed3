/*
 * Converts the three save files between their raw bytes and plain records, and maps those records
 * to and from the script variables. For a slot file, the writer places every block at its
 * SlotLayout offset in a zero-filled buffer of kSlotFileSize bytes. The reader rejects any other
 * size and then reads the blocks back in the same order, with no further bounds checks. The names
 * block is handled through one table of member pointers, so writing and reading share their
 * offsets. ForEachSystemBlock plays the same role for the system data, and the play lists store
 * their words first and their names after them.
 */
#include "core/saves/save_format.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/text/sjis.h"

namespace tavrin {
namespace {

// Sequential access to one file image. The writer fills a buffer of the file's full size; the
// reader is only ever given an image whose size the caller has checked.
class BlockWriter {
  public:
    // Holds a reference, so the buffer must outlive the writer. Offsets are not checked; every
    // call must name a block that lies wholly inside the buffer.
    explicit BlockWriter(Bytes& out) : out_(out) {}
    void Put(size_t offset, ByteSpan bytes) {
        // The span's length comes from the record's array type, so the layout must leave at least
        // that many bytes before the next block.
        std::copy(bytes.begin(), bytes.end(), out_.begin() + static_cast<ptrdiff_t>(offset));
    }
    template <size_t N>
    void PutWords(size_t offset, const std::array<int32_t, N>& words) {
        for (size_t i = 0; i < N; ++i) {
            // Word i goes little-endian to offset + 4·i. The cast to uint32_t keeps the bit
            // pattern, so a negative value is stored as its two's-complement bytes.
            StoreLe32(out_.data() + offset + 4 * i, static_cast<uint32_t>(words[i]));
        }
    }
    std::span<uint8_t> Field(size_t offset, size_t size) { return {out_.data() + offset, size}; }

  private:
    Bytes& out_;
};

template <size_t N>
void GetBytes(ByteSpan in, size_t offset, std::array<uint8_t, N>& out) {
    // Neither reader checks bounds. Both rely on ParseSlotFile having already required the exact
    // file size.
    std::memcpy(out.data(), in.data() + offset, N);
}

template <size_t N>
void GetWords(ByteSpan in, size_t offset, std::array<int32_t, N>& out) {
    for (size_t i = 0; i < N; ++i) {
        out[i] = static_cast<int32_t>(LoadLe32(in.data() + offset + 4 * i));
    }
}

ByteSpan Sub(ByteSpan in, size_t offset, size_t size) {
    return in.subspan(offset, size);
}

// One text field of the names block: its offset, its size and the NameRecord member it fills, so
// PutNames and GetNames walk the same list.
struct NameField {
    size_t offset;
    size_t size;
    std::string NameRecord::*member;
};

// Ends at Centre (560 + 30 = 590). The rest of the 1024-byte names block stays zero on write and
// is ignored on read.
constexpr NameField kNameFields[] = {
    {NameLayout::CurrentScript, kNameFieldSize, &NameRecord::currentScript},
    {NameLayout::LastLoadedScript, kNameFieldSize, &NameRecord::lastLoadedScript},
    {NameLayout::Background, kNameFieldSize, &NameRecord::background},
    {NameLayout::Left, kNameFieldSize, &NameRecord::left},
    {NameLayout::VoiceMarker, kNameFieldSize, &NameRecord::voiceMarker},
    {NameLayout::Right, kNameFieldSize, &NameRecord::right},
    {NameLayout::RecordedScript, kNameFieldSize, &NameRecord::recordedScript},
    {NameLayout::LoopSound, kNameFieldSize, &NameRecord::loopSound},
    {NameLayout::LastVoice, kNameFieldSize, &NameRecord::lastVoice},
    {NameLayout::SurnameField, kSurnameFieldSize, &NameRecord::surnameField},
    {NameLayout::Centre, kNameFieldSize, &NameRecord::centre},
};

void PutNames(std::span<uint8_t> block, const NameRecord& names) {
    for (int i = 0; i < kSavedCallDepth; ++i) {
        // Call depth i sits at 30·i. Depth 8 ends at byte 270, which is where CurrentScript
        // begins.
        PutFieldText(block.subspan(NameLayout::CallStack + static_cast<size_t>(i) * kNameFieldSize,
                                   kNameFieldSize),
                     names.callStack[static_cast<size_t>(i)]);
    }
    for (const NameField& f : kNameFields) {
        PutFieldText(block.subspan(f.offset, f.size), names.*f.member);
    }
}

// The exact mirror of PutNames. A field with no NUL reads as its first size − 1 bytes.
NameRecord GetNames(ByteSpan block) {
    NameRecord names;
    for (int i = 0; i < kSavedCallDepth; ++i) {
        names.callStack[static_cast<size_t>(i)] = FieldText(block.subspan(
            NameLayout::CallStack + static_cast<size_t>(i) * kNameFieldSize, kNameFieldSize));
    }
    for (const NameField& f : kNameFields) {
        names.*f.member = FieldText(block.subspan(f.offset, f.size));
    }
    return names;
}

// The longest prefix of text within limit bytes that does not end inside a double-byte
// character.
std::string_view CutSjis(std::string_view text, size_t limit) {
    // Limit 5 with "ab" followed by two double-byte characters: i goes 0, 1, 2, 4, then 4 + 2 > 5
    // stops it, leaving 4 bytes. A lead byte with no trail byte at the end of the text is also
    // dropped.
    size_t i = 0;
    while (i < text.size()) {
        const size_t width = IsSjisLeadByte(static_cast<uint8_t>(text[i])) ? 2 : 1;
        if (i + width > limit || i + width > text.size()) break;
        i += width;
    }
    return text.substr(0, i);
}

}  // namespace

std::string FieldText(ByteSpan field) {
    // The last byte is the terminator's room even when another program left it non-zero.
    if (!field.empty()) field = field.first(field.size() - 1);
    // An empty field stays empty, so the result is an empty string.
    const auto nul = std::find(field.begin(), field.end(), uint8_t{0});
    return std::string(field.begin(), nul);
}

void PutFieldText(std::span<uint8_t> field, std::string_view text) {
    // Zeroing first leaves every byte after the text as 0, even where the field held a longer text
    // before.
    std::fill(field.begin(), field.end(), uint8_t{0});
    if (field.empty()) return;
    // Cuts by byte count alone, without checking for double-byte characters, and always leaves at
    // least one NUL.
    const size_t kept = std::min(text.size(), field.size() - 1);
    std::memcpy(field.data(), text.data(), kept);
}

Bytes SerialiseSlotFile(const SlotFile& slot) {
    // The buffer starts as all zeros, so bytes that no block writes (such as the tail of the names
    // block) are saved as 0.
    Bytes out(kSlotFileSize, 0);
    BlockWriter w(out);
    PutFieldText(w.Field(SlotLayout::Header, kSlotHeaderSize), slot.header);
    w.Put(SlotLayout::F, slot.F);
    w.Put(SlotLayout::Reserved, slot.reserved);
    w.PutWords(SlotLayout::V, slot.V);
    w.PutWords(SlotLayout::S, slot.S);
    w.Put(SlotLayout::ReadMarks, slot.readMarks);
    w.Put(SlotLayout::T, slot.T);
    w.PutWords(SlotLayout::Interpreter, slot.interpreter);
    w.Put(SlotLayout::TextLog, slot.textLog);
    w.Put(SlotLayout::LineBuffer, slot.lineBuffer);
    PutNames(w.Field(SlotLayout::Names, kNameRecordSize), slot.names);
    w.Put(SlotLayout::Strings, slot.strings);
    w.Put(SlotLayout::PageChars, slot.pageChars);
    w.Put(SlotLayout::PageColours, slot.pageColours);
    w.Put(SlotLayout::HistoryTexts, slot.historyTexts);
    w.PutWords(SlotLayout::HistoryLayers, slot.historyLayers);
    w.Put(SlotLayout::HistoryScenes, slot.historyScenes);
    w.Put(SlotLayout::HistoryVoices, slot.historyVoices);
    w.PutWords(SlotLayout::HistoryFullScreen, slot.historyFullScreen);
    return out;
}

std::optional<SlotFile> ParseSlotFile(ByteSpan in) {
    // This size check is what keeps every unchecked read below inside the input.
    if (in.size() != kSlotFileSize) return std::nullopt;
    // Builds the record inside the optional and fills it in place through the reference.
    std::optional<SlotFile> result(std::in_place);
    SlotFile& slot = *result;
    slot.header = FieldText(Sub(in, SlotLayout::Header, kSlotHeaderSize));
    GetBytes(in, SlotLayout::F, slot.F);
    GetBytes(in, SlotLayout::Reserved, slot.reserved);
    GetWords(in, SlotLayout::V, slot.V);
    GetWords(in, SlotLayout::S, slot.S);
    GetBytes(in, SlotLayout::ReadMarks, slot.readMarks);
    GetBytes(in, SlotLayout::T, slot.T);
    GetWords(in, SlotLayout::Interpreter, slot.interpreter);
    GetBytes(in, SlotLayout::TextLog, slot.textLog);
    GetBytes(in, SlotLayout::LineBuffer, slot.lineBuffer);
    slot.names = GetNames(Sub(in, SlotLayout::Names, kNameRecordSize));
    GetBytes(in, SlotLayout::Strings, slot.strings);
    GetBytes(in, SlotLayout::PageChars, slot.pageChars);
    GetBytes(in, SlotLayout::PageColours, slot.pageColours);
    GetBytes(in, SlotLayout::HistoryTexts, slot.historyTexts);
    GetWords(in, SlotLayout::HistoryLayers, slot.historyLayers);
    GetBytes(in, SlotLayout::HistoryScenes, slot.historyScenes);
    GetBytes(in, SlotLayout::HistoryVoices, slot.historyVoices);
    GetWords(in, SlotLayout::HistoryFullScreen, slot.historyFullScreen);
    return result;
}

std::string SlotHeaderText(ByteSpan bytes) {
    // Data shorter than 128 bytes are read whole. FieldText still drops the last byte as
    // terminator room.
    return FieldText(bytes.first(std::min<size_t>(bytes.size(), kSlotHeaderSize)));
}

std::string FormatSlotHeader(const SaveTime& t, std::string_view title) {
    char stamp[64];
    // The stamp is 21 bytes for four-digit fields. snprintf truncates into the 64-byte buffer if
    // the values are wider.
    std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d  ", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    std::string header = stamp;
    header += title;
    // Cutting to 127 bytes leaves the NUL byte of the 128-byte header field, so PutFieldText has
    // nothing more to cut.
    return std::string(CutSjis(header, kSlotHeaderSize - 1));
}

SaveTime SaveTimeOf(int64_t seconds) {
    constexpr int64_t kDay = 86400;
    // Division truncates toward zero. For −1 seconds, days is 0 and rest is −1; the correction
    // gives days −1 and rest 86399, which is 23:59:59 of the previous day.
    int64_t days = seconds / kDay;
    int64_t rest = seconds % kDay;
    if (rest < 0) {
        rest += kDay;
        days -= 1;
    }
    // Days to a proleptic Gregorian date, counting eras of 400 years from 0000-03-01.
    const int64_t z = days + 719468;
    // Subtracting 146096 before dividing makes the division round down for negative z.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Removes the leap days within the era (one every 4 years, none every 100, one every 400) so
    // that dividing by 365 gives the year of the era, 0..399.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Counts months from March as 0. Each five months span 153 days, so (5·doy + 2)/153 finds the
    // month.
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    // January and February (mp 10 and 11) belong to the next calendar year of the March-based
    // year.
    const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    SaveTime t;
    t.year = static_cast<int>(year);
    t.month = static_cast<int>(month);
    t.day = static_cast<int>(day);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

int32_t ResumeOffset(int choiceMode, int32_t readPosition, int32_t lineStart,
                     int32_t backtoPosition) {
    // With no choice waiting, reading resumes where it stood. A backto position of 0 counts as
    // unset.
    if (choiceMode == 0) return readPosition;
    return backtoPosition != 0 ? backtoPosition : lineStart;
}

void StoreVariables(const Variables& vars, SlotFile& slot) {
    // PackBits fills all 128 bytes, writing zero for bit positions beyond the bitset's size.
    PackBits(vars.F, slot.F);
    std::copy(vars.V.begin(), vars.V.end(), slot.V.begin());
    // Only the first kSavedSystemVariables S values are saved; RestoreVariables writes back the
    // same first 200.
    std::copy_n(vars.S.begin(), kSavedSystemVariables, slot.S.begin());
    slot.readMarks = vars.readMarks;
    PackBits(vars.T, slot.T);
    std::memcpy(slot.strings.data(), vars.strings.data(), kStringAreaSize);
}

void RestoreVariables(const SlotFile& slot, Variables& vars) {
    UnpackBits(slot.F, vars.F);
    std::copy(slot.V.begin(), slot.V.end(), vars.V.begin());
    std::copy(slot.S.begin(), slot.S.end(), vars.S.begin());
    vars.readMarks = slot.readMarks;
    UnpackBits(slot.T, vars.T);
    std::memcpy(vars.strings.data(), slot.strings.data(), kStringAreaSize);
}

// ---- system data ----

namespace {

// Calls f(offset, block) for each block of the system data in file order.
template <class Data, class F>
void ForEachSystemBlock(Data& d, F f) {
    // E takes 128 bytes and each seen array takes 256, so the blocks follow one another at 0, 128,
    // 384 and 640. Being a template on Data lets the same walk give const blocks when serialising
    // and writable ones when parsing.
    f(size_t{0}, std::span(d.E));
    f(size_t{128}, std::span(d.cgSeen));
    f(size_t{384}, std::span(d.sceneSeen));
    f(size_t{640}, std::span(d.readMarks));
}

}  // namespace

Bytes SerialiseSystemData(const SystemData& data) {
    Bytes out(kSystemDataSize, 0);
    ForEachSystemBlock(data, [&](size_t offset, auto block) {
        std::copy(block.begin(), block.end(), out.begin() + static_cast<ptrdiff_t>(offset));
    });
    return out;
}

SystemData ParseSystemData(ByteSpan bytes) {
    SystemData data;
    ForEachSystemBlock(data, [&](size_t offset, std::span<uint8_t> block) {
        // Example: a 200-byte file fills E whole and the first 72 bytes of cgSeen. sceneSeen and
        // readMarks keep their zeros.
        if (offset >= bytes.size()) return;
        const size_t n = std::min(block.size(), bytes.size() - offset);
        std::memcpy(block.data(), bytes.data() + offset, n);
    });
    return data;
}

void MergeSystemData(SystemData& into, const SystemData& from) {
    for (size_t i = 0; i < into.E.size(); ++i) into.E[i] |= from.E[i];
    // A single loop serves both seen arrays because both are declared kSeenBitsBytes long.
    for (size_t i = 0; i < kSeenBitsBytes; ++i) {
        into.cgSeen[i] |= from.cgSeen[i];
        into.sceneSeen[i] |= from.sceneSeen[i];
    }
    for (size_t i = 0; i < into.readMarks.size(); ++i) into.readMarks[i] |= from.readMarks[i];
}

SystemData SystemDataOf(const Variables& vars) {
    SystemData data;
    // Bytes past each bitset's size are packed as zero, so these arrays lose any such bits that a
    // file held.
    PackBits(vars.E, data.E);
    PackBits(vars.cg, data.cgSeen);
    PackBits(vars.recollection, data.sceneSeen);
    data.readMarks = vars.readMarks;
    return data;
}

void ApplySystemData(const SystemData& data, Variables& vars) {
    UnpackBits(data.E, vars.E);
    UnpackBits(data.cgSeen, vars.cg);
    UnpackBits(data.sceneSeen, vars.recollection);
    vars.readMarks = data.readMarks;
}

// ---- recollection play lists ----

namespace {
// The names follow the 10 × 50 words, so they start at byte 2000. Name i is at 2000 + 64·i, and
// the file is 2640 bytes.
constexpr size_t kRecollectionNamesOffset =
    kRecollectionSlots * kRecollectionSlotEntries * sizeof(int32_t);
}

Bytes SerialiseRecollectionSlots(const RecollectionSlots& slots) {
    Bytes out(kRecollectionFileSize, 0);
    size_t at = 0;
    // Slot-major order: entry e of slot s is at (50·s + e)·4.
    for (const auto& slot : slots.entries) {
        for (const int32_t entry : slot) {
            StoreLe32(out.data() + at, static_cast<uint32_t>(entry));
            at += 4;
        }
    }
    for (size_t i = 0; i < slots.names.size(); ++i) {
        PutFieldText(
            std::span<uint8_t>(out).subspan(kRecollectionNamesOffset + i * kRecollectionNameSize,
                                            kRecollectionNameSize),
            slots.names[i]);
    }
    return out;
}

std::optional<RecollectionSlots> ParseRecollectionSlots(ByteSpan bytes) {
    // The exact size check is what lets the LoadLe32 calls below read without bounds checks.
    if (bytes.size() != kRecollectionFileSize) return std::nullopt;
    RecollectionSlots slots;
    size_t at = 0;
    for (auto& slot : slots.entries) {
        for (int32_t& entry : slot) {
            entry = static_cast<int32_t>(LoadLe32(bytes.data() + at));
            at += 4;
        }
    }
    for (size_t i = 0; i < slots.names.size(); ++i) {
        slots.names[i] = FieldText(bytes.subspan(
            kRecollectionNamesOffset + i * kRecollectionNameSize, kRecollectionNameSize));
    }
    return slots;
}

}  // namespace tavrin

#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/common/bytes.h"
#include "core/script/variables.h"

namespace tavrin {

// The three save files, as pure conversions between their bytes and plain records:
// - a slot file ("save/save%02d.dat"), the whole story state at one moment;
// - the cross-save system data ("save0.dat"), bits that only ever accumulate;
// - the recollection play lists ("kaiso.dat").
// Every number is a 32-bit little-endian integer; texts are Shift-JIS in fixed NUL-terminated
// fields whose bytes after the terminator mean nothing. No file carries a magic number, a
// version or a checksum, so a slot file is recognised by its exact size alone.

// ---- slot files ----

inline constexpr size_t kSlotFileSize = 143378;
inline constexpr int kSlotHeaderSize = 128;
inline constexpr int kInterpreterWords = 64;
inline constexpr int kSavedSystemVariables = 200;  // S000..S199
inline constexpr int kSavedLogBytes = 70000;       // 1000 lines of 70 bytes
inline constexpr int kSavedLineBufferSize = 2048;
inline constexpr int kNameRecordSize = 1024;
inline constexpr int kSavedPageSize = 2000;  // 20 rows of 100 bytes
inline constexpr int kSavedHistoryPages = 20;
inline constexpr int kHistorySceneSize = 128;
inline constexpr int kHistoryVoicesSize = 256;
inline constexpr int kReservedBlockSize = 1024;

// Where each block of a slot file starts; the blocks follow one another without gaps.
struct SlotLayout {
    static constexpr size_t Header = 0;
    static constexpr size_t F = 128;
    static constexpr size_t Reserved = 256;
    static constexpr size_t V = 1280;
    static constexpr size_t S = 5280;
    static constexpr size_t ReadMarks = 6080;
    static constexpr size_t T = 16320;
    static constexpr size_t Interpreter = 17570;
    static constexpr size_t TextLog = 17826;
    static constexpr size_t LineBuffer = 87826;
    static constexpr size_t Names = 89874;
    static constexpr size_t Strings = 90898;
    static constexpr size_t PageChars = 91538;
    static constexpr size_t PageColours = 93538;
    static constexpr size_t HistoryTexts = 95538;
    static constexpr size_t HistoryLayers = 135538;
    static constexpr size_t HistoryScenes = 135618;
    static constexpr size_t HistoryVoices = 138178;
    static constexpr size_t HistoryFullScreen = 143298;
    static constexpr size_t End = 143378;
};

// The words of the interpreter record by meaning; words 33..63 are written as 0.
enum InterpreterWord : int {
    kWordCallDepth = 0,
    kWordFirstReturnOffset = 1,  // 1..9, one per call depth
    kWordMessageWindowState = 10,
    kWordWaitCountdown = 11,
    kWordCharDelay = 12,
    kWordWaitKind = 13,
    kWordScreenMode = 14,
    kWordNoUpdate = 15,
    kWordReservedFlag = 16,
    kWordTextColumn = 17,
    kWordTextRow = 18,
    kWordLargeText = 19,
    kWordTextColour = 20,
    kWordLogCount = 21,
    kWordLogWritePosition = 22,
    kWordEnabled = 23,
    kWordNeedNextLine = 24,
    kWordLineStart = 25,
    kWordResumeOffset = 26,
    kWordScriptSize = 27,
    kWordLinePosition = 28,
    kWordFullScreenText = 29,
    kWordHistoryCount = 30,
    kWordAlwaysZero = 31,
    kWordPageBlank = 32,
};

inline constexpr int kSavedCallDepth = 9;
inline constexpr int kNameFieldSize = 30;
inline constexpr int kSurnameFieldSize = 20;

// The names block: script names, picture names and sound names of the saved moment. Each text
// is at most its field's size less one byte (for the NUL); longer texts are cut when written.
struct NameRecord {
    std::array<std::string, kSavedCallDepth> callStack;  // the caller's script at each depth
    std::string currentScript;
    std::string lastLoadedScript;  // a load reloads this script
    std::string background;        // a name starting with s or S stands for a plain colour
    std::string left;              // also the full-screen character
    std::string voiceMarker;
    std::string right;
    std::string recordedScript;  // named by "rec"
    std::string loopSound;
    std::string lastVoice;
    std::string surnameField;  // 20-byte field
    std::string centre;

    bool operator==(const NameRecord&) const = default;
};

// Offsets of the fields inside the names block.
struct NameLayout {
    static constexpr size_t CallStack = 0;  // 9 fields of 30 bytes
    static constexpr size_t CurrentScript = 270;
    static constexpr size_t LastLoadedScript = 300;
    static constexpr size_t Background = 330;
    static constexpr size_t Left = 360;
    static constexpr size_t VoiceMarker = 390;
    static constexpr size_t Right = 420;
    static constexpr size_t RecordedScript = 450;
    static constexpr size_t LoopSound = 480;
    static constexpr size_t LastVoice = 510;
    static constexpr size_t SurnameField = 540;
    static constexpr size_t Centre = 560;
};

// One slot file, block by block. Byte blocks are kept as the file has them; the owners of the
// state decide what the bytes mean.
struct SlotFile {
    std::string header;  // at most 127 bytes
    std::array<uint8_t, 128> F{};
    std::array<uint8_t, kReservedBlockSize> reserved{};
    std::array<int32_t, 1000> V{};
    std::array<int32_t, kSavedSystemVariables> S{};
    std::array<uint8_t, kReadMarkBytes> readMarks{};
    std::array<uint8_t, 1250> T{};
    std::array<int32_t, kInterpreterWords> interpreter{};
    std::array<uint8_t, kSavedLogBytes> textLog{};
    std::array<uint8_t, kSavedLineBufferSize> lineBuffer{};
    NameRecord names;
    std::array<uint8_t, kStringAreaSize> strings{};
    std::array<uint8_t, kSavedPageSize> pageChars{};
    std::array<uint8_t, kSavedPageSize> pageColours{};
    std::array<uint8_t, kSavedHistoryPages * kSavedPageSize> historyTexts{};
    std::array<int32_t, kSavedHistoryPages> historyLayers{};
    std::array<uint8_t, kSavedHistoryPages * kHistorySceneSize> historyScenes{};
    std::array<uint8_t, kSavedHistoryPages * kHistoryVoicesSize> historyVoices{};
    std::array<int32_t, kSavedHistoryPages> historyFullScreen{};

    bool operator==(const SlotFile&) const = default;
};

// The file's bytes: exactly kSlotFileSize of them.
Bytes SerialiseSlotFile(const SlotFile& slot);

// Reads a slot file. Nothing when the size is not exactly kSlotFileSize: such a file is damaged
// (cut short by a full disk, or not a slot file at all) and must not be half-loaded.
std::optional<SlotFile> ParseSlotFile(ByteSpan bytes);

// The header text that the slot lists show: the text field of the first 128 bytes (fewer when
// the data are shorter).
std::string SlotHeaderText(ByteSpan bytes);

// "YYYY/MM/DD hh:mm:ss  title", cut to 127 bytes without splitting a double-byte character.
struct SaveTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
std::string FormatSlotHeader(const SaveTime& time, std::string_view title);
// The calendar date and time of seconds since 1970-01-01 00:00:00 (already shifted to local
// time by the caller).
SaveTime SaveTimeOf(int64_t seconds);

// Word 26 of the interpreter record: where a load resumes reading. While a choice, click map
// or selection tree waits (choiceMode non-zero) the choice's own line runs again, or the
// "backto" position when one is set.
int32_t ResumeOffset(int choiceMode, int32_t readPosition, int32_t lineStart,
                     int32_t backtoPosition);

// The variables a slot file holds: F, V, S000..S199, the read marks, T and the string slots.
void StoreVariables(const Variables& vars, SlotFile& slot);
// Puts them back; S200 and above, P, G, E and the seen bits are left as they are.
void RestoreVariables(const SlotFile& slot, Variables& vars);

// A text field: the bytes before the first NUL, at most the field's size less one.
std::string FieldText(ByteSpan field);
// Writes text into a field, cut to its size less one and NUL-padded.
void PutFieldText(std::span<uint8_t> field, std::string_view text);

// Bit arrays as files hold them: bit n is bit (n mod 8) of byte n div 8.
template <size_t N>
void PackBits(const std::bitset<N>& bits, std::span<uint8_t> out) {
    for (size_t i = 0; i < out.size(); ++i) {
        unsigned byte = 0;
        for (size_t b = 0; b < 8; ++b) {
            const size_t n = i * 8 + b;
            if (n < N && bits[n]) byte |= 1u << b;
        }
        out[i] = static_cast<uint8_t>(byte);
    }
}
template <size_t N>
void UnpackBits(ByteSpan in, std::bitset<N>& bits) {
    for (size_t n = 0; n < N; ++n) {
        bits[n] = n / 8 < in.size() && (in[n / 8] >> (n % 8) & 1) != 0;
    }
}

// ---- the cross-save system data (save0.dat) ----

inline constexpr size_t kSystemDataSize = 10880;
inline constexpr size_t kSeenBitsBytes = 256;  // 2000 bits used

struct SystemData {
    std::array<uint8_t, 128> E{};
    std::array<uint8_t, kSeenBitsBytes> cgSeen{};     // set when a CG is shown
    std::array<uint8_t, kSeenBitsBytes> sceneSeen{};  // set when a recollection scene loads
    std::array<uint8_t, kReadMarkBytes> readMarks{};

    bool operator==(const SystemData&) const = default;
};

Bytes SerialiseSystemData(const SystemData& data);

// Reads whatever prefix of the blocks the bytes hold; missing bytes read as zero and bytes past
// the last block are ignored, so any file merges without harm.
SystemData ParseSystemData(ByteSpan bytes);

// ORs every bit of from into into: the system data only ever gain bits.
void MergeSystemData(SystemData& into, const SystemData& from);

// The system data the variables hold, and back. Bits the variables have no room for (seen bits
// 2000..2047) read as zero and are not stored, so merge with the file before writing.
SystemData SystemDataOf(const Variables& vars);
void ApplySystemData(const SystemData& data, Variables& vars);

// ---- the recollection play lists (kaiso.dat) ----

inline constexpr int kRecollectionSlots = 10;
inline constexpr int kRecollectionSlotEntries = 50;
inline constexpr int kRecollectionNameSize = 64;
inline constexpr size_t kRecollectionFileSize =
    kRecollectionSlots * kRecollectionSlotEntries * 4 + kRecollectionSlots * kRecollectionNameSize;

// Ten named play lists of scene-list indexes; an entry of 0 ends a list.
struct RecollectionSlots {
    std::array<std::array<int32_t, kRecollectionSlotEntries>, kRecollectionSlots> entries{};
    std::array<std::string, kRecollectionSlots> names;  // at most 63 bytes each

    bool operator==(const RecollectionSlots&) const = default;
};

Bytes SerialiseRecollectionSlots(const RecollectionSlots& slots);
// Nothing unless the bytes are exactly kRecollectionFileSize long.
std::optional<RecollectionSlots> ParseRecollectionSlots(ByteSpan bytes);

}  // namespace tavrin

/*
 * Checks the binary layouts of slot files, system data and recollection slots, and the conversions
 * around them. FilledSlot builds the slot fixture that the layout and round-trip tests serialise,
 * and TextAt reads NUL-ended text out of serialised bytes. Slot tests pin each block to a fixed
 * offset, require the exact slot size to parse, and cut text fields so a NUL always fits. They
 * also cover the header stamp, calendar conversion, the resume offset and how Variables are stored
 * into and restored from a slot. System data tests check the block offsets, lenient parsing of
 * short or long files, and that merging is a bytewise OR.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

#include "core/saves/save_format.h"
#include "core/text/sjis.h"

namespace tavrin::testing {
namespace {

// A slot with a different, recognisable value in every block.
std::unique_ptr<SlotFile> FilledSlot() {
    // Only the first and last element of each block is set, so a block at the wrong offset or of
    // the wrong length moves a marker off the byte the layout test expects.
    auto s = std::make_unique<SlotFile>();
    s->header = "2024/05/06 07:08:09  chapter";
    s->F[0] = 0x81;
    s->F[127] = 0x7E;
    s->reserved[0] = 0xA1;
    s->reserved[1023] = 0xA2;
    s->V[0] = 0x11223344;
    s->V[999] = -2;
    s->S[0] = 3;
    s->S[199] = 0x01020304;
    s->readMarks[0] = 0xB1;
    s->readMarks[10239] = 0xB2;
    s->T[0] = 0xC1;
    s->T[1249] = 0xC2;
    // Every interpreter word is distinct; the layout test expects word 63 (1063) at 17822, the
    // last word before the text log begins at 17826.
    for (int i = 0; i < kInterpreterWords; ++i) s->interpreter[static_cast<size_t>(i)] = 1000 + i;
    s->textLog[0] = 'L';
    s->textLog[69999] = 'l';
    s->lineBuffer[0] = 'B';
    s->lineBuffer[2047] = 'b';
    // Entry i lands at 89874 + 30 * i, so CALLER8 ends the stack just before the current script
    // name at +270.
    for (int i = 0; i < kSavedCallDepth; ++i) {
        s->names.callStack[static_cast<size_t>(i)] = "CALLER" + std::to_string(i);
    }
    s->names.currentScript = "CURRENT";
    s->names.lastLoadedScript = "LASTLOADED";
    s->names.background = "ABG01";
    s->names.left = "BLEFT";
    s->names.voiceMarker = "MARKER";
    s->names.right = "BRIGHT";
    s->names.recordedScript = "RECORDED";
    s->names.loopSound = "SLOOP";
    s->names.lastVoice = "VLAST";
    s->names.surnameField = "SURNAME";
    s->names.centre = "BCENTRE";
    s->strings[0] = 'Y';
    s->strings[639] = 'Z';
    s->pageChars[0] = 'P';
    s->pageChars[1999] = 'p';
    s->pageColours[0] = 7;
    s->pageColours[1999] = 8;
    s->historyTexts[0] = 'H';
    s->historyTexts[39999] = 'h';
    s->historyLayers[0] = 5;
    s->historyLayers[19] = 8;
    s->historyScenes[0] = 'S';
    s->historyScenes[2559] = 's';
    s->historyVoices[0] = 'V';
    s->historyVoices[5119] = 'v';
    s->historyFullScreen[0] = 1;
    s->historyFullScreen[19] = -1;
    return s;
}

// Stops at the first NUL, giving a field's text as a parser would see it rather than the whole
// fixed-width field.
std::string TextAt(const Bytes& b, size_t offset) {
    return std::string(reinterpret_cast<const char*>(b.data() + offset));
}

TEST(SlotFormat, EveryBlockLiesAtItsOffset) {
    const Bytes b = SerialiseSlotFile(*FilledSlot());
    // Asserted rather than expected so the indexing below never runs on a buffer of another size.
    ASSERT_EQ(b.size(), kSlotFileSize);
    struct Byte {
        size_t offset;
        uint8_t value;
    };
    // The offsets trace the layout: F is 128 bytes at 128, reserved 1024 bytes at 256, read marks
    // 10240 bytes at 6080 to 16319, and T 1250 bytes at 16320 to 17569.
    const Byte bytes[] = {
        {128, 0x81},   {255, 0x7E},   {256, 0xA1},   {1279, 0xA2},  {6080, 0xB1},  {16319, 0xB2},
        {16320, 0xC1}, {17569, 0xC2}, {17826, 'L'},  {87825, 'l'},  {87826, 'B'},  {89873, 'b'},
        {90898, 'Y'},  {91537, 'Z'},  {91538, 'P'},  {93537, 'p'},  {93538, 7},    {95537, 8},
        {95538, 'H'},  {135537, 'h'}, {135618, 'S'}, {138177, 's'}, {138178, 'V'}, {143297, 'v'},
    };
    for (const Byte& e : bytes) EXPECT_EQ(b[e.offset], e.value) << "offset " << e.offset;
    struct Word {
        size_t offset;
        int32_t value;
    };
    // V holds 1000 words from 1280, so V[999] sits at 1280 + 4 * 999 = 5276; S follows with 200
    // words from 5280 to 6079.
    const Word words[] = {
        {1280, 0x11223344},     {5276, -2},    {5280, 3},   {6076, 0x01020304}, {17570, 1000},
        {17570 + 4 * 26, 1026}, {17822, 1063}, {135538, 5}, {135614, 8},        {143298, 1},
        {143374, -1},
    };
    for (const Word& e : words) {
        EXPECT_EQ(static_cast<int32_t>(LoadLe32(b.data() + e.offset)), e.value)
            << "offset " << e.offset;
    }
    // The low byte of 0x11223344 comes first.
    EXPECT_EQ(b[1280], 0x44) << "integers are little-endian";
    struct Text {
        size_t offset;
        const char* text;
    };
    // Names are 30-byte fields from 89874, except the surname field, which has only 20 bytes
    // because the centre name follows at +560.
    const Text texts[] = {
        {0, "2024/05/06 07:08:09  chapter"},
        {89874, "CALLER0"},
        {89874 + 8 * 30, "CALLER8"},
        {89874 + 270, "CURRENT"},
        {89874 + 300, "LASTLOADED"},
        {89874 + 330, "ABG01"},
        {89874 + 360, "BLEFT"},
        {89874 + 390, "MARKER"},
        {89874 + 420, "BRIGHT"},
        {89874 + 450, "RECORDED"},
        {89874 + 480, "SLOOP"},
        {89874 + 510, "VLAST"},
        {89874 + 540, "SURNAME"},
        {89874 + 560, "BCENTRE"},
    };
    for (const Text& e : texts) EXPECT_EQ(TextAt(b, e.offset), e.text) << "offset " << e.offset;
    // The unspecified tail of the names block is written as zeros.
    for (size_t i = 89874 + 590; i < 90898; ++i) ASSERT_EQ(b[i], 0) << i;
}

TEST(SlotFormat, ReadsBackWhatItWrites) {
    const auto slot = FilledSlot();
    const Bytes b = SerialiseSlotFile(*slot);
    // Equality covers every block, including the ones the layout test samples only at their ends.
    const std::optional<SlotFile> back = ParseSlotFile(b);
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == *slot);
}

TEST(SlotFormat, AFileOfAnyOtherSizeIsNotASlot) {
    const Bytes b = SerialiseSlotFile(*FilledSlot());
    // 128 is a header alone, and the two sizes either side of kSlotFileSize show that the check is
    // for exact equality.
    for (size_t size : {size_t{0}, size_t{128}, kSlotFileSize - 1, kSlotFileSize + 1}) {
        // Copies what exists and pads with zeros, so the longer case still holds a valid slot
        // image plus one byte.
        Bytes other(b.begin(), b.begin() + static_cast<ptrdiff_t>(std::min(size, b.size())));
        other.resize(size, 0);
        EXPECT_FALSE(ParseSlotFile(other)) << size;
    }
}

TEST(SlotFormat, TextFieldsEndAtTheirNulAndLongTextsAreCut) {
    // A zeroed buffer of the exact size parses, so only the text fields written below affect the
    // result.
    Bytes b(kSlotFileSize, 0);
    // Bytes after a terminator are noise from another program and mean nothing.
    std::memcpy(b.data() + 89874 + 300, "MAIN\0GARBAGE", 12);
    // A field filled to its last byte without a NUL.
    std::memset(b.data() + 89874 + 330, 'A', 30);
    // With no NUL inside the field, the parser keeps one byte less than the field width: 29 of 30
    // for the background and 19 of 20 for the surname.
    std::memset(b.data() + 89874 + 540, 'N', 20);
    // The 27 bytes include the NUL and the junk after it, which the parser must drop.
    std::memcpy(b.data() + 0, "2000/01/01 00:00:00  x\0junk", 27);
    const std::optional<SlotFile> slot = ParseSlotFile(b);
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->names.lastLoadedScript, "MAIN");
    EXPECT_EQ(slot->names.background, std::string(29, 'A'));
    EXPECT_EQ(slot->names.surnameField, std::string(19, 'N'));
    EXPECT_EQ(slot->header, "2000/01/01 00:00:00  x");
    // Written, every field keeps room for its NUL and never spills into the next.
    SlotFile s = *slot;
    // 40 bytes into a 30-byte field are cut to 29, and the recorded script field at +450 stays
    // empty, showing nothing spilled across.
    s.names.right = std::string(40, 'R');
    const Bytes again = SerialiseSlotFile(s);
    EXPECT_EQ(TextAt(again, 89874 + 330), std::string(29, 'A'));
    EXPECT_EQ(TextAt(again, 89874 + 540), std::string(19, 'N'));
    EXPECT_EQ(TextAt(again, 89874 + 420), std::string(29, 'R'));
    EXPECT_EQ(TextAt(again, 89874 + 450), "");
}

TEST(SlotFormat, HeaderHoldsTheTimeAndTheTitleWithinItsField) {
    const SaveTime t{2026, 3, 4, 5, 6, 7};
    EXPECT_EQ(FormatSlotHeader(t, Sjis("第一章")), "2026/03/04 05:06:07  " + Sjis("第一章"));
    EXPECT_EQ(FormatSlotHeader(t, ""), "2026/03/04 05:06:07  ");
    // 21 bytes of stamp; a title of double-byte characters is cut between characters.
    const std::string longTitle = Sjis(
        "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわを"
        "んがぎぐげござじずぜぞだぢ");
    // The stamp takes 21 bytes and the field allows 127, leaving 106; at two bytes per character
    // that is exactly 53 characters.
    const std::string h = FormatSlotHeader(t, longTitle);
    EXPECT_LE(h.size(), 127u);
    EXPECT_EQ(h.size(), 21u + 106u) << "53 whole characters; the 54th would end at byte 128";
    EXPECT_EQ(h.substr(21), longTitle.substr(0, 106));
    // Single-byte text has no character to split, so the header fills the whole 127 bytes.
    EXPECT_EQ(FormatSlotHeader(t, std::string(200, 'a')).size(), 127u);
}

TEST(SlotFormat, SecondsBecomeTheCalendarTime) {
    struct Case {
        int64_t seconds;
        SaveTime expected;
    };
    // These cover one second before the epoch, the leap day of 2000, and the last second of
    // February 2100, a century year with no 29th.
    const Case cases[] = {
        {0, {1970, 1, 1, 0, 0, 0}},
        {-1, {1969, 12, 31, 23, 59, 59}},
        {951782400, {2000, 2, 29, 0, 0, 0}},
        {1700000000, {2023, 11, 14, 22, 13, 20}},
        {4107542399, {2100, 2, 28, 23, 59, 59}},
    };
    for (const Case& c : cases) {
        const SaveTime t = SaveTimeOf(c.seconds);
        // Comparing through the formatted header checks all six fields in one string.
        EXPECT_EQ(FormatSlotHeader(t, ""), FormatSlotHeader(c.expected, "")) << c.seconds;
    }
}

TEST(SlotFormat, ResumeOffsetRepeatsAWaitingChoice) {
    struct Case {
        int choiceMode;
        int32_t readPosition, lineStart, backto, expected;
    };
    const Case cases[] = {
        {0, 500, 480, 0, 500},    // in play: the next line
        {0, 500, 480, 300, 500},  // backto matters only while a choice waits
        {1, 500, 480, 0, 480},    // a choice: its own line again
        {4, 500, 480, 0, 480},    // a click map
        {6, 500, 480, 0, 480},    // the selection tree
        {1, 500, 480, 300, 300},  // the backto position wins
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResumeOffset(c.choiceMode, c.readPosition, c.lineStart, c.backto), c.expected)
            << c.choiceMode << " " << c.backto;
    }
}

TEST(SlotFormat, VariablesTravelWithTheirBitOrderAndTheRestStays) {
    Variables vars;
    // Bit n goes to byte n / 8, bit n % 8: 9 gives byte 1 = 0x02, T bit 9999 gives byte 1249 bit
    // 7, and read mark 80000 gives byte 10000 bit 0.
    SetBit(vars.F, 9);
    SetBit(vars.F, 1023);
    SetBit(vars.T, 9999);
    vars.V[7] = -7;
    vars.S[199] = 199;
    vars.S[200] = 200;  // beyond the saved range
    vars.SetReadMark(80000);
    vars.SetStringSlot(19, "last");
    SlotFile slot;
    StoreVariables(vars, slot);
    EXPECT_EQ(slot.F[1], 0x02) << "bit 9 is bit 1 of byte 1";
    EXPECT_EQ(slot.F[127], 0x80);
    EXPECT_EQ(slot.T[1249], 0x80);
    EXPECT_EQ(slot.readMarks[10000], 0x01);

    // S[200], P, G and E lie outside what a slot saves, so the restore must leave them, while F is
    // overwritten whole and bit 5 disappears.
    Variables other;
    other.S[200] = 42;
    other.P[1] = 11;
    other.G[2] = 22;
    SetBit(other.E, 3);
    SetBit(other.F, 5);  // cleared by the restore
    RestoreVariables(slot, other);
    EXPECT_EQ(other.F, vars.F);
    EXPECT_EQ(other.T, vars.T);
    EXPECT_EQ(other.V, vars.V);
    EXPECT_EQ(other.S[199], 199);
    EXPECT_EQ(other.S[200], 42);
    EXPECT_EQ(other.P[1], 11);
    EXPECT_EQ(other.G[2], 22);
    EXPECT_TRUE(TestBit(other.E, 3));
    EXPECT_TRUE(other.ReadMark(80000));
    EXPECT_EQ(other.StringSlot(19), "last");
}

// E takes bytes 0 to 127, cgSeen 128 to 383, sceneSeen 384 to 639 and read marks 640 to 10879,
// 10880 bytes in all.
TEST(SystemDataFormat, BlocksLieAtTheirOffsetsAndAnyFileMerges) {
    SystemData d;
    d.E[0] = 0x01;
    d.cgSeen[0] = 0x02;
    d.sceneSeen[255] = 0x03;
    d.readMarks[10239] = 0x04;
    const Bytes b = SerialiseSystemData(d);
    ASSERT_EQ(b.size(), kSystemDataSize);
    EXPECT_EQ(b[0], 0x01);
    EXPECT_EQ(b[128], 0x02);
    EXPECT_EQ(b[639], 0x03);
    EXPECT_EQ(b[10879], 0x04);
    EXPECT_TRUE(ParseSystemData(b) == d);

    // A short file gives what it holds; a long one (the 11008 zero bytes some programs create)
    // reads its first 10880.
    const SystemData shortRead = ParseSystemData(ByteSpan(b).first(200));
    EXPECT_EQ(shortRead.E[0], 0x01);
    EXPECT_EQ(shortRead.cgSeen[0], 0x02);
    EXPECT_EQ(shortRead.sceneSeen[255], 0);
    Bytes longer = b;
    longer.resize(11008, 0xFF);
    EXPECT_TRUE(ParseSystemData(longer) == d);
    // An empty file parses to default data instead of failing.
    EXPECT_TRUE(ParseSystemData({}) == SystemData{});
}

TEST(SystemDataFormat, MergeNeverLosesABit) {
    std::mt19937 rng(7);
    auto randomData = [&] {
        SystemData d;
        for (std::span<uint8_t> block :
             {std::span<uint8_t>(d.E), std::span<uint8_t>(d.cgSeen),
              std::span<uint8_t>(d.sceneSeen), std::span<uint8_t>(d.readMarks)}) {
            // ANDing two draws sets each bit with a chance of about one in four, so some bits are
            // set in both inputs and some in neither.
            for (uint8_t& byte : block) byte = static_cast<uint8_t>(rng() & rng());
        }
        return d;
    };
    for (int round = 0; round < 20; ++round) {
        const SystemData a = randomData();
        const SystemData b = randomData();
        SystemData merged = a;
        MergeSystemData(merged, b);
        const Bytes ba = SerialiseSystemData(a), bb = SerialiseSystemData(b),
                    bm = SerialiseSystemData(merged);
        // Comparing the serialised bytes checks every block against the OR of the inputs at once.
        for (size_t i = 0; i < bm.size(); ++i) ASSERT_EQ(bm[i], ba[i] | bb[i]) << i;
    }
}

TEST(SystemDataFormat, VariablesHoldTheBitsAndTheFileKeepsTheRest) {
    Variables vars;
    SetBit(vars.E, 1023);
    SetBit(vars.cg, 1999);
    SetBit(vars.recollection, 8);
    vars.SetReadMark(3);
    // cg bit 1999 is byte 249 bit 7, recollection bit 8 is sceneSeen byte 1 bit 0, and read mark 3
    // is 0x08.
    const SystemData d = SystemDataOf(vars);
    EXPECT_EQ(d.E[127], 0x80);
    EXPECT_EQ(d.cgSeen[249], 0x80);
    EXPECT_EQ(d.sceneSeen[1], 0x01);
    EXPECT_EQ(d.readMarks[0], 0x08);

    // A file with a seen bit the variables have no room for keeps it through the merge.
    SystemData file;
    file.cgSeen[255] = 0x80;  // bit 2047
    SystemData merged = SystemDataOf(vars);
    MergeSystemData(merged, file);
    Variables back;
    ApplySystemData(merged, back);
    EXPECT_TRUE(TestBit(back.cg, 1999));
    EXPECT_TRUE(TestBit(back.recollection, 8));
    EXPECT_TRUE(back.ReadMark(3));
    EXPECT_EQ(merged.cgSeen[255], 0x80);
}

TEST(RecollectionFormat, ListsThenNames) {
    RecollectionSlots r;
    // Entries are 10 lists of 50 words, 2000 bytes in all, so entries[9][49] is at (9 * 50 + 49) *
    // 4 = 1996; ten 64-byte names follow, giving 2640.
    r.entries[0][0] = 12;
    r.entries[9][49] = -1;
    r.names[0] = "first";
    r.names[9] = std::string(80, 'n');
    const Bytes b = SerialiseRecollectionSlots(r);
    ASSERT_EQ(b.size(), 2640u);
    EXPECT_EQ(LoadLe32(b.data()), 12u);
    EXPECT_EQ(LoadLe32(b.data() + 1996), 0xFFFFFFFFu);
    EXPECT_EQ(TextAt(b, 2000), "first");
    EXPECT_EQ(TextAt(b, 2000 + 9 * 64), std::string(63, 'n'));
    const auto back = ParseRecollectionSlots(b);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->entries, r.entries);
    EXPECT_EQ(back->names[9], std::string(63, 'n'));
    // One byte short of 2640 is rejected outright, unlike system data.
    EXPECT_FALSE(ParseRecollectionSlots(ByteSpan(b).first(2639)));
}

}  // namespace
}  // namespace tavrin::testing

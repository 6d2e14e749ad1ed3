#include <gtest/gtest.h>

#include "core/text/sjis.h"
#include "text/text_log.h"
#include "core/text/text_page.h"

namespace tavrin {
namespace {

uint32_t CodeOf(std::string_view bytes) {
    return bytes.size() == 2
               ? (uint32_t{static_cast<uint8_t>(bytes[0])} << 8) | static_cast<uint8_t>(bytes[1])
               : static_cast<uint8_t>(bytes[0]);
}

// Types text the way PutChar moves the cursor and stores, returning where each character went.
std::vector<std::pair<int, int>> Place(TextPage& page, std::string_view utf8,
                                       PlaceRules rules = {}) {
    const std::string text = Sjis(utf8);
    std::vector<std::pair<int, int>> at;
    for (size_t pos = 0; pos < text.size();) {
        const size_t n = TypedCharBytes(std::string_view(text).substr(pos));
        const std::string_view ch = std::string_view(text).substr(pos, n);
        PlaceCursor(page, rules, CodeOf(ch));
        StoreChar(page, ch);
        at.emplace_back(page.row, page.column);
        AdvanceCursor(page, static_cast<int>(n), rules.windowLayer);
        pos += n;
    }
    return at;
}

TEST(TextPage, WindowLayoutRules) {
    struct Case {
        const char* name;
        int startRow;  // 0 after a new page; 1 after a speaker line ended
        const char* text;
        size_t index;
        std::pair<int, int> at;
    } cases[] = {
        {"story text starts indented on row 1", 0, "あいう", 0, {1, 2}},
        {"after a speaker line text is indented", 1, "あいう", 0, {1, 2}},
        {"「 starts at column 0", 1, "「あ」", 0, {1, 0}},
        {"a row holds 24 full-width characters from column 0",
         0,
         "「あいうえおかきくけこさしすせそたちつてとなにぬね",
         23,
         {1, 46}},
        {"and the 25th wraps", 0, "「あいうえおかきくけこさしすせそたちつてとなにぬね", 24, {2, 2}},
        {"the 24th character wraps and is indented",
         0,
         "あいうえおかきくけこさしすせそたちつてとなにぬね",
         23,
         {2, 2}},
        {"。 at column 48 stays",
         0,
         "あいうえおかきくけこさしすせそたちつてとなにぬ。",
         23,
         {1, 48}},
        {"」 at column 48 stays",
         0,
         "あいうえおかきくけこさしすせそたちつてとなにぬ」",
         23,
         {1, 48}},
        {"a wrapped 「 is not indented",
         0,
         "あいうえおかきくけこさしすせそたちつてとなにぬ「",
         23,
         {2, 0}},
    };
    for (const Case& c : cases) {
        TextPage page;
        page.row = c.startRow;
        const auto at = Place(page, c.text);
        ASSERT_GT(at.size(), c.index) << c.name;
        EXPECT_EQ(at[c.index], c.at) << c.name;
    }
}

TEST(TextPage, RowCapacities) {
    // Full screen: no indent, rows start at row 0 column 0; 24 full-width characters per row.
    TextPage page;
    const auto full =
        Place(page, "あいうえおかきくけこさしすせそたちつてとなにぬねの", PlaceRules{false, false});
    EXPECT_EQ(full[0], std::make_pair(0, 0));
    EXPECT_EQ(full[23], std::make_pair(0, 46));
    EXPECT_EQ(full[24], std::make_pair(1, 0));
    // 48 half-width characters fill a row from column 0.
    TextPage half;
    const auto h = Place(half, std::string(49, 'a'), PlaceRules{false, false});
    EXPECT_EQ(h[47], std::make_pair(0, 47));
    EXPECT_EQ(h[48], std::make_pair(1, 0));
    // A speaker line stays on row 0 and is not indented.
    TextPage speaker;
    EXPECT_EQ(Place(speaker, "【名】", PlaceRules{true, true})[0], std::make_pair(0, 0));
    // Large text advances three cells per character.
    TextPage large;
    large.largeText = true;
    const auto l = Place(large, "あい");
    EXPECT_EQ(l[1], std::make_pair(1, 5));
}

TEST(TextPage, GridKeepsBytesColoursAndStaysInBounds) {
    TextPage page;
    page.colourIndex = 2;
    Place(page, "Aあ");
    EXPECT_EQ(page.chars[1][2], 'A');
    EXPECT_EQ(page.chars[1][3], 0x82);  // a half-width character takes one cell
    EXPECT_EQ(page.chars[1][4], 0xA0);
    EXPECT_EQ(page.chars[1][5], 0);
    EXPECT_EQ(page.colours[1][3], 2);
    EXPECT_EQ(page.charactersOnPage, 2);
    // Far below the grid: nothing stored, nothing else overwritten.
    const TextPage before = page;
    page.row = 25;
    Place(page, "い");
    page.row = -3;
    Place(page, "い");
    EXPECT_EQ(page.chars, before.chars);
    EXPECT_EQ(PageRowsForDump(page)[1], "  Aあ");
    EXPECT_EQ(PageRowsForDump(page)[0], "");
}

TEST(TextPage, RedrawListsCharactersWithTheirColours) {
    TextPage page;
    page.colourIndex = 3;
    Place(page, "あA");
    page.chars[2][99] = 0x82;  // a lead byte in the last column has no trail to take
    const auto chars = PageCharacters(page, 4);
    ASSERT_EQ(chars.size(), 3u);
    EXPECT_EQ(chars[0].column, 2);
    EXPECT_EQ(chars[0].bytes, Sjis("あ"));
    EXPECT_EQ(chars[0].colour, 3);
    EXPECT_EQ(chars[1].column, 4);
    EXPECT_EQ(chars[1].bytes, "A");
    EXPECT_EQ(chars[2].bytes, "\x82");
    EXPECT_TRUE(PageCharacters(page, 1).empty());  // only row 0, which is empty
}

TEST(TextLog, LinesShiftAfterAThousandAndStayInTheirSlots) {
    TextLog log;
    for (int i = 0; i < 1005; ++i) {
        log.Append("line " + std::to_string(i));
        NewBacklogLine(log);
    }
    EXPECT_EQ(log.count, 1000);
    EXPECT_EQ(log.Line(0), "line 5");
    EXPECT_EQ(log.Line(999), "line 1004");
    EXPECT_EQ(log.Line(1000), "");
    EXPECT_EQ(log.writePosition, 1000 * kLogLineSize);
    // A line longer than a slot is cut and the next slot stays clean.
    log.Append(std::string(100, 'x'));
    EXPECT_EQ(log.Line(1000), std::string(69, 'x'));
    NewBacklogLine(log);
    EXPECT_EQ(log.Line(999), std::string(69, 'x'));
    EXPECT_EQ(log.Line(1000), "");
    // Characters typed one by one into a full slot: an odd byte left never holds half of a
    // double-byte character.
    log.Append("x");
    for (int i = 0; i < 40; ++i) log.Append(Sjis("あ"));
    const std::string cut = std::string(log.Line(1000));
    EXPECT_EQ(
        cut, "x" + [] {
            std::string s;
            for (int i = 0; i < 34; ++i) s += Sjis("あ");
            return s;
        }());
    // A voice line whose name runs past the slot is cut too, and bytes of a lone lead byte at
    // the end of the text are never written.
    NewBacklogLine(log);
    log.Append(std::string(80, 'v'));
    EXPECT_EQ(log.Line(1000).size(), 69u);
    NewBacklogLine(log);
    log.Append("ab\x82");
    EXPECT_EQ(log.Line(1000), "ab");
}

TEST(PageHistory, RecordsScenesInARingOfTwenty) {
    const SceneNames names{"BG01", "BL", "BR", "BC"};
    struct Case {
        int layout;
        const char* scene;
    } cases[] = {{0, "BG01"},    {1, "BG01,BL"},    {2, "BG01,BR"},    {3, "BG01,BL,BR"},
                 {4, "BG01,BC"}, {5, "BG01,BL,BC"}, {6, "BG01,BC,BR"}, {7, "BG01,BL,BC,BR"},
                 {8, "BG01,BL"}, {9, "BG01"},       {-1, "BG01"}};
    for (const Case& c : cases) EXPECT_EQ(SceneDescription(names, c.layout), c.scene);

    PageHistory history;
    TextPage page;
    std::string voices;
    for (int i = 0; i < 23; ++i) {
        page.chars[1][2] = static_cast<uint8_t>('a' + i);
        AddPageVoice(voices, "V" + std::to_string(i));
        RecordPage(history, page, names, 1, i % 2, voices);
        EXPECT_TRUE(voices.empty());
    }
    EXPECT_EQ(history.pageCounter, 23);
    EXPECT_EQ(history.slots[22 % 20].chars[1][2], 'a' + 22);
    EXPECT_EQ(history.slots[22 % 20].voices, "V22 ");
    EXPECT_EQ(history.slots[3].chars[1][2], 'a' + 3);
    // The voice list keeps to its 255 bytes however many voices a page plays.
    for (int i = 0; i < 100; ++i) AddPageVoice(voices, "VOICE0001");
    EXPECT_EQ(voices.size(), 255u);
}

}  // namespace
}  // namespace tavrin

#include <gtest/gtest.h>

#include "extras/glossary.h"
#include "core/text/sjis.h"

namespace tavrin {
namespace {

// A side script as the loader leaves it: NUL-terminated Shift-JIS lines.
std::vector<uint8_t> ScriptOf(std::initializer_list<const char*> utf8Lines) {
    std::vector<uint8_t> bytes;
    for (const char* line : utf8Lines) {
        const std::string s = Sjis(line);
        bytes.insert(bytes.end(), s.begin(), s.end());
        bytes.push_back(0);
    }
    return bytes;
}

TEST(Glossary, ParsesEntriesByNumber) {
    const auto script = ScriptOf({"", "; the terms", ":5", "魔導書", "古い本。", ":0", "Tavern",
                                  "a place", ":end", ":7", "後", "読まれない"});
    Glossary g;
    ParseGlossary(g, script);
    struct Case {
        int n;
        const char* title;
    } cases[] = {{5, "魔導書"},   {0, "Tavern"},    {7, "魔導書"},
                 {999, "魔導書"}, {1000, "魔導書"}, {-1, "魔導書"}};
    for (const Case& c : cases) {
        const GlossaryEntry* e = GlossaryEntryFor(g, c.n);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->title, Sjis(c.title)) << c.n;
    }
    EXPECT_EQ(GlossaryEntryFor(g, 0)->description, "a place");

    Glossary bad;
    ParseGlossary(bad, ScriptOf({":1", "一", "いち", ":x2", "二", "に", ":3", "三", "さん"}));
    EXPECT_EQ(GlossaryEntryFor(bad, 3)->title, Sjis("一"));        // reading stopped at ":x2"
    ParseGlossary(bad, ScriptOf({":12345", "大", "おお", ":2"}));  // and a last entry cut short
    EXPECT_EQ(GlossaryEntryFor(bad, 2)->title, "");
    EXPECT_EQ(GlossaryEntryFor(Glossary{}, 2), nullptr);
}

TEST(Glossary, HotSpotsAndPopupPieces) {
    Glossary g;
    // A word of 4 full-width characters typed at row 1 column 2 of the window.
    RegisterHotSpot(g, 48, 478, 14 * 8, 5);
    RegisterHotSpot(g, 300, 518, 28, 6);
    struct Case {
        int x, y, hit;
    } cases[] = {{48, 478, 0},  {159, 506, 0}, {160, 478, -1}, {47, 478, -1},
                 {48, 507, -1}, {48, 477, -1}, {300, 518, 1},  {327, 546, 1}};
    for (const Case& c : cases) EXPECT_EQ(FindHotSpot(g, c.x, c.y), c.hit) << c.x << "," << c.y;
    for (int i = 0; i < 12; ++i) RegisterHotSpot(g, 0, 0, 10, i);
    EXPECT_EQ(g.hotSpotCount, kMaxHotSpots);
    ForgetHotSpots(g);
    EXPECT_EQ(FindHotSpot(g, 48, 478), -1);

    const std::string desc =
        Sjis("あいうえおかきくけこさしすせそたちつてとなにぬねの");  // 25 characters, 50 bytes
    const auto pieces = DescriptionPieces(desc);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0], Sjis("あいうえおかきくけこ"));
    EXPECT_EQ(pieces[2], Sjis("なにぬねの"));
    EXPECT_EQ(DescriptionPieces(std::string(500, 'a')).size(), 10u);
}

TEST(Glossary, ThePopupStaysWhollyOnTheScreen) {
    const struct {
        int x, y;
        PopupOrigin at;
    } cases[] = {
        {100, 400, {120, 220}},  // above and to the right of the word
        {100, 170, {120, 0}},    // a word near the top: pushed down to the edge, above it
        {100, 20, {120, 68}},    // a word on the top row: below it, never over it
        {100, 159, {120, 207}}, {700, 300, {560, 120}},  // near the right edge: pulled left
        {790, 5, {560, 53}},    {-2000000000, 2000000000, {0, 440}},
    };
    for (const auto& c : cases) {
        const PopupOrigin at = GlossaryPopupOrigin(c.x, c.y, 240, 160);
        EXPECT_EQ(at.x, c.at.x) << c.x << "," << c.y;
        EXPECT_EQ(at.y, c.at.y) << c.x << "," << c.y;
    }
}

TEST(Glossary, DateAndSpeakerTags) {
    EXPECT_EQ(DateText(1224), "12/24");
    EXPECT_EQ(DateText(305), "3/5");
    Glossary g;
    g.SpeakerTagList =
        ParseSpeakerTags(ScriptOf({"【アヤ】", "", "【ミオ】", "【三】", "【四】", "【五】",
                                   "【六】", "【七】", "【八】", "【九番目は無視】"}));
    ASSERT_EQ(g.SpeakerTagList.size(), 9u);
    EXPECT_EQ(g.SpeakerTagList.back(), Sjis("【？？？】"));
    struct Case {
        int drama;
        const char* speaker;
        bool hidden;
    } cases[] = {{1, "【アヤ】", true},  {1, "【？？？】", true},        {1, "【八】", true},
                 {0, "【アヤ】", false}, {1, "【九番目は無視】", false}, {1, "【アヤ", false},
                 {1, "", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(IsHiddenSpeaker(g, c.drama, Sjis(c.speaker)), c.hidden) << c.speaker;
    }
}

}  // namespace
}  // namespace tavrin

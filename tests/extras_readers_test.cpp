// The readers of the extras' side scripts: the viewer's layout "view", the recollection list
// "sys_flashbak" and the selection tree "seltree", and the play lists' editing.
#include <gtest/gtest.h>

#include "core/extras/scene_list.h"
#include "core/extras/tree_file.h"
#include "core/extras/view_layout.h"
#include "core/text/sjis.h"

namespace tavrin {
namespace {

std::vector<uint8_t> ScriptOf(std::initializer_list<const char*> utf8Lines) {
    std::vector<uint8_t> bytes;
    for (const char* line : utf8Lines) {
        const std::string s = Sjis(line);
        bytes.insert(bytes.end(), s.begin(), s.end());
        bytes.push_back(0);
    }
    return bytes;
}

const auto kView = ScriptOf({
    ":view_0",
    "{",
    "m0:700,0,800,30",
    "M1:700,30,800,60",
    "M7:0,0,10,10",  // no such page button
    "type:2",        // only M keys count here
    "}",
    ":VIEW_1",
    "{",
    "gra:g_base,g_hover,g_sheet",
    "plate:g_lock",
    "set:2",
    "thm_size:160,120",
    "next:600,550,700,600",
    "prev:500,550,600,600",
    "exit:700,550,800,600",
    "p0:0,550,40,600",
    "p1:40,550",  // missing fields read as 0
    "1:10,20",
    "30:630,420",
    "31:0,0",  // no slot 31
    "0:5,5",
    "}",
    "{",
    "1:ev01,ev01b,,ev01c",
    "2:ev02",
    "31:lost1,lost2",
    "}",
    "{",
    "gra:h_base,h_hover,h_sheet",
    "1:ev03",
    "}",
    ":VIEW_2",
    "{",
    "type:1",
    "set:1",
    "}",
    "{",
    "1:12,scene_a:middle",
    "2:2000,scene_b",
    "3:x,scene_c",
    "}",
    ":VIEW_3",
    "{",
    "type:3",
    "set:1",
    "}",
    "}",
});

TEST(ViewLayout, ReadsHeaderSetsAndSlots) {
    const auto buttons = ReadViewPageButtons(kView);
    EXPECT_EQ(buttons[0], (ViewRect{700, 0, 800, 30}));
    EXPECT_EQ(buttons[1], (ViewRect{700, 30, 800, 60}));
    EXPECT_EQ(buttons[2], ViewRect{});

    const auto page = ReadViewPage(kView, "view_1");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->type, kViewGallery);
    EXPECT_EQ(page->plate, "G_LOCK");
    EXPECT_EQ(page->thumbWidth, 160);
    EXPECT_EQ(page->next, (ViewRect{600, 550, 700, 600}));
    EXPECT_EQ(page->setButtons[1], (ViewRect{40, 550, 0, 0}));
    EXPECT_EQ(page->SlotRect(30), (ViewRect{630, 420, 790, 540}));
    EXPECT_EQ(page->SlotRect(1), (ViewRect{10, 20, 170, 140}));
    ASSERT_EQ(page->sets.size(), 2u);
    // Set 0 takes the header's pictures, set 1 its own.
    EXPECT_EQ(page->sets[0].gra[0], "G_BASE");
    EXPECT_EQ(page->sets[1].gra[2], "H_SHEET");
    const ViewSlot& one = page->sets[0].slots[1];
    ASSERT_EQ(one.cgs.size(), 3u);
    EXPECT_EQ(one.cgs[2], (ViewCg{"EV01C", 2}));
    EXPECT_EQ(page->sets[0].slots[2].cgs[0], (ViewCg{"EV02", 3}));
    // Names of a line without a slot still take their places.
    EXPECT_EQ(page->sets[1].slots[1].cgs[0], (ViewCg{"EV03", 6}));
    EXPECT_EQ(page->sets[0].slots[3].state, kSlotAbsent);

    EXPECT_EQ(ReadCgList(kView), (std::vector<std::string>{"EV01", "EV01B", "EV01C", "EV02",
                                                           "LOST1", "LOST2", "EV03"}));
    EXPECT_FALSE(ReadViewPage(kView, "VIEW_9"));
    // Numbers past any screen are held where a slot's corner cannot overflow.
    const auto far = ReadViewPage(
        ScriptOf({":V", "THM_SIZE:99999999999,5", "1:2147483647,-9999999999", "}"}), "V");
    EXPECT_EQ(far->SlotRect(1).right, (1 << 20) * 2);
    EXPECT_EQ(far->SlotRect(1).top, -(1 << 20));
    EXPECT_TRUE(ReadCgList(ScriptOf({":VIEW_2", "}"})).empty());
}

TEST(ViewLayout, SlotStatesFollowSeenBitsAndFlags) {
    auto gallery = *ReadViewPage(kView, "VIEW_1");
    std::bitset<kViewCgBits> cg;
    std::bitset<kViewFlagBits> flags;
    cg[1] = true;  // one of slot 1's three
    ApplyViewFlags(gallery, cg, flags);
    EXPECT_EQ(gallery.sets[0].slots[1].state, kSlotPlain);
    EXPECT_EQ(gallery.sets[0].slots[2].state, kSlotLocked);
    cg[0] = cg[2] = cg[3] = true;
    ApplyViewFlags(gallery, cg, flags);
    EXPECT_EQ(gallery.sets[0].slots[1].state, kSlotThumbnail);
    EXPECT_EQ(gallery.sets[0].slots[2].state, kSlotThumbnail);
    EXPECT_EQ(gallery.listedCgs, 5);
    EXPECT_EQ(gallery.seenCgs, 4);

    auto replay = *ReadViewPage(kView, "VIEW_2");
    EXPECT_EQ(replay.type, kViewReplay);
    flags[12] = true;
    ApplyViewFlags(replay, cg, flags);
    EXPECT_EQ(replay.sets[0].slots[1].state, kSlotThumbnail);
    EXPECT_EQ(replay.sets[0].slots[1].text, "SCENE_A:MIDDLE");
    EXPECT_EQ(replay.sets[0].slots[2].state, kSlotLocked);  // a flag past the flags stays shut
    EXPECT_EQ(replay.sets[0].slots[3].state, kSlotLocked);

    const auto player = *ReadViewPage(kView, "VIEW_3");
    for (int n = 1; n <= kViewSlots; ++n) EXPECT_EQ(player.sets[0].slots[n].state, kSlotPlain);
}

TEST(ViewLayout, HitTestOrder) {
    auto page = *ReadViewPage(kView, "VIEW_1");
    std::bitset<kViewCgBits> cg;
    cg[3] = true;  // slot 2 only
    ApplyViewFlags(page, cg, {});
    page.slotPos[2] = {600, 440};  // over the top of the next button
    const auto pages = ReadViewPageButtons(kView);
    struct Case {
        int x, y, item;
    } cases[] = {
        {20, 30, kViewItemNone},  // slot 1 is locked
        {650, 545, 2},            // the slot before the button under it
        {650, 570, kViewItemNext},
        {550, 560, kViewItemPrev},
        {750, 560, kViewItemExit},
        {10, 560, kViewItemSetButton},
        {750, 10, kViewItemPageButton},
        {750, 40, kViewItemPageButton + 1},
        {800, 600, kViewItemNone},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ViewItemAt(page, 0, pages, c.x, c.y), c.item) << c.x << "," << c.y;
    }
}

TEST(SceneList, ReadsEntriesInFileOrder) {
    const SceneList list =
        ReadSceneList(ScriptOf({":morning", "*最初の朝", "目覚め,ch1_a", "", "朝食,ch1_b,extra",
                                "no script", ":END", "after,ch9"}));
    ASSERT_EQ(list.Size(), 6);
    EXPECT_EQ(list.titles[0], ":MORNING");
    EXPECT_EQ(list.titles[1], Sjis("*最初の朝"));
    EXPECT_EQ(list.titles[2], Sjis("目覚め"));
    EXPECT_EQ(list.scripts[2], "CH1_A");
    EXPECT_EQ(list.scripts[3], "CH1_B");
    EXPECT_EQ(list.scripts[4], "");
    EXPECT_EQ(list.titles[5], ":END");
    EXPECT_TRUE(list.IsHeading(1));
    EXPECT_TRUE(list.IsScene(3));
    EXPECT_FALSE(list.IsScene(0));
    EXPECT_FALSE(list.IsScene(99));
}

TEST(SceneList, SeenBitsAndLayout) {
    const SceneList list = ReadSceneList(ScriptOf({
        ":MORNING",  // 0
        "*group",    // 1
        "a,s_a",     // 2
        "b,s_b",     // 3
        ":NIGHT1",   // 4
        "c,s_c",     // 5: the heading above is in another section
        "*late",     // 6
        "d,s_d",     // 7
        "e,s_e",     // 8
    }));
    EXPECT_EQ(SceneSeenBits(list, "S_B"), (std::vector<int>{3, 1}));
    EXPECT_EQ(SceneSeenBits(list, "S_C"), (std::vector<int>{5}));
    EXPECT_TRUE(SceneSeenBits(list, "S_X").empty());

    std::bitset<kSceneListMax> seen;
    for (int b : {3, 5, 8}) seen[static_cast<size_t>(b)] = true;
    // An unseen heading leaves its row empty; its seen scenes still show.
    const SceneCells night = LayOutSection(list, SectionLabel(3, 0), seen);
    EXPECT_TRUE(night.headings.empty());
    EXPECT_EQ(night.cells[0], 5);
    EXPECT_EQ(night.cells[5], 8);  // c at 0, the heading's row 1..3, d at 4, e at 5
    seen[6] = true;
    const SceneCells lit = LayOutSection(list, ":NIGHT1", seen);
    ASSERT_EQ(lit.headings.size(), 1u);
    EXPECT_EQ(lit.headings[0], (std::array<int, 2>{6, 3}));  // moved to the next row
    EXPECT_EQ(lit.cells[7], 8);
    const SceneCells morning = LayOutSection(list, SectionLabel(0, 7), seen);
    EXPECT_EQ(morning.cells[4], 3);  // the walk stops at the next section
    EXPECT_EQ(LayOutSection(list, ":EVENT1", seen).cells, SceneCells{}.cells);
    EXPECT_EQ(SectionLabel(4, 2), ":EVENT3");
}

TEST(SceneList, PlayListEditing) {
    PlayList list{};
    for (int i = 1; i <= 30; ++i) AppendToPlayList(list, i);
    EXPECT_EQ(PlayListLength(list), kPlayListShown);  // a full slot takes no more
    EXPECT_FALSE(AppendToPlayList(list, 5));
    EXPECT_EQ(RemoveFromPlayList(list, 1), 1);
    EXPECT_EQ(list[0], 2);
    // Removing the last entry moves the selection to the one above.
    EXPECT_EQ(RemoveFromPlayList(list, 26), 25);
    EXPECT_EQ(PlayListLength(list), 25);
    EXPECT_EQ(RemoveFromPlayList(list, 60), 60);  // outside the list: nothing moves
    EXPECT_EQ(PlayListLength(list), 25);

    const SceneList scenes = ReadSceneList(ScriptOf({":M", "a,x", "*h", "b,y"}));
    PlayList damaged{3, -7, 2, 1, 400, 1};
    CleanPlayList(damaged, scenes);
    EXPECT_EQ(damaged, (PlayList{3, 1, 1}));
}

TEST(TreeFile, ReadsTreesDepthsAndFlags) {
    const auto trees = ReadTreeFile(
        ScriptOf({"第一章,1", " 朝,2,ch1_a", " 夜,3", "  月,4,ch1_m",
                  "                    deep,5,d", "", "end", "二,x,s", "ALLEND", "三,1"}));
    ASSERT_EQ(trees.size(), 2u);
    ASSERT_EQ(trees[0].size(), 5u);
    EXPECT_EQ(trees[0][1], (TreeEntry{1, Sjis("朝"), 2, "ch1_a"}));
    EXPECT_EQ(trees[0][2].script, "");
    EXPECT_EQ(trees[0][4].depth, kMaxTreeDepth);
    EXPECT_EQ(trees[1][0].flag, -1);

    std::bitset<kTreeFlagBits> t;
    EXPECT_TRUE(TreeColumnEntries(trees[0], 0, 0, t).empty());
    t[1] = t[2] = t[4] = true;
    EXPECT_EQ(TreeColumnEntries(trees[0], 0, 0, t), (std::vector<int>{0}));
    EXPECT_EQ(TreeColumnEntries(trees[0], 1, 1, t), (std::vector<int>{1}));  // 夜 is shut
    EXPECT_EQ(TreeColumnEntries(trees[0], 3, 2, t), (std::vector<int>{3}));
    EXPECT_EQ(TreeColumnEntries(trees[0], 99, 0, t), std::vector<int>{});
}

}  // namespace
}  // namespace tavrin

// The extras' screens on small games: the viewer's gallery, replay, music room and player, the
// recollection screen with its play lists, and the selection tree.
#include <gtest/gtest.h>

#include <array>

#include "extras/recollection.h"
#include "extras/selection_tree.h"
#include "extras/viewer.h"
#include "platform/headless/input_script.h"
#include "screens/save_slots.h"
#include "screens/system.h"
#include "core/script/system_vars.h"
#include "shell/input.h"
#include "test_game.h"
#include "core/text/sjis.h"

namespace tavrin {
namespace {

using testing::TestGame;

Surface Solid(int w, int h, uint8_t grey) {
    Surface s(w, h);
    s.Fill(grey, grey, grey);
    return s;
}

std::array<int, 3> At(const Surface& s, int x, int y) {
    const uint8_t* p = s.Row(y) + 3 * x;
    return {p[0], p[1], p[2]};
}

std::array<int, 3> Grey(int v) {
    return {v, v, v};
}

constexpr int kBase = 10, kHover = 200, kSheet = 90, kPlate = 150, kOtherBase = 50;

constexpr char kView[] = R"(:VIEW_0
{
M1:700,0,800,30
M2:700,30,800,60
}
:VIEW_1
{
GRA:V_BASE,V_HOVER,V_SHEET
PLATE:V_LOCK
SET:2
THM_SIZE:160,120
NEXT:600,550,700,600
PREV:500,550,600,600
EXIT:0,550,100,600
1:20,20
2:200,20
3:380,20
}
{
1:ACG1,ACG1B,ACG1C
2:ACG2
3:ACG3
}
{
GRA:W_BASE,V_HOVER,V_SHEET
1:ACG4
}
:VIEW_2
{
TYPE:1
GRA:V_BASE,V_HOVER,V_SHEET
PLATE:V_LOCK
SET:1
THM_SIZE:160,120
EXIT:0,550,100,600
1:20,20
2:200,20
}
{
1:5,scene:part
2:6,scene
}
:VIEW_3
{
TYPE:2
GRA:V_BASE,V_HOVER,V_SHEET
SET:1
THM_SIZE:160,120
EXIT:0,550,100,600
1:20,20
2:200,20
}
{
1:x
2:x
}
:VIEW_4
{
TYPE:3
GRA:V_BASE,V_HOVER,V_SHEET
SET:1
THM_SIZE:160,120
NEXT:600,550,700,600
PREV:500,550,600,600
EXIT:0,550,100,600
1:20,20
}
{
}
)";

class Screens : public ::testing::Test {
  protected:
    TForm1& Start(std::string_view main) {
        game_.Script("main", main)
            .Script("main2", "title\n")
            .Script("view", kView)
            .Script("scene", "!V003=1\n:part\n!V004=1\n*end\n")
            .Picture("V_BASE", Solid(800, 600, kBase))
            .Picture("W_BASE", Solid(800, 600, kOtherBase))
            .Picture("V_HOVER", Solid(800, 600, kHover))
            .Picture("V_SHEET", Solid(800, 600, kSheet))
            .Picture("V_LOCK", Solid(160, 120, kPlate));
        for (int i = 1; i <= 4; ++i) {
            game_.Picture("ACG" + std::to_string(i), Solid(800, 600, static_cast<uint8_t>(i)));
        }
        game_.Picture("ACG1B", Solid(800, 600, 11)).Picture("ACG1C", Solid(800, 600, 12));
        return game_.Start();
    }
    TForm1& E() { return game_.Engine(); }
    const Surface& PB() { return E().platform.PaintBox(); }
    void RunUntilScreen(int mode) {
        for (int i = 0; i < 200 && E().modes.ScreenMode != mode; ++i) game_.IdleRounds(1);
        ASSERT_EQ(E().modes.ScreenMode, mode);
    }
    void Click(int x, int y, MouseButton b = MouseButton::Left) {
        PBMouseMove(E(), x, y);
        PBMouseDown(E(), b, x, y);
        PBMouseUp(E(), b, x, y);
    }
    bool Visible(const char* item) {
        for (const auto& c : E().toolbar.popupItems) {
            if (c.name == item) return c.visible;
        }
        return false;
    }

    TestGame game_;
};

TEST_F(Screens, GalleryShowsSlotsByWhatWasSeenAndPagesThroughSets) {
    Start("*gra Acg1\n*gra Acg3\n*viewer VIEW_1\n!V001=1\n");
    EXPECT_EQ(E().viewer.CgList.size(), 6u);
    E().vars.cg[2] = true;  // ACG1C
    RunUntilScreen(kScreenViewer);
    EXPECT_TRUE(E().vars.cg[0]);  // shown by "gra"
    EXPECT_TRUE(E().vars.cg[4]);
    EXPECT_EQ(E().vars.S[sv::kSaveLoadAvailability], 2);
    EXPECT_EQ(At(PB(), 30, 30), Grey(kBase));    // some of slot 1's pictures seen
    EXPECT_EQ(At(PB(), 210, 30), Grey(kPlate));  // none of slot 2's
    EXPECT_EQ(At(PB(), 390, 30), Grey(kSheet));  // all of slot 3's

    // A locked slot takes no pointer; a shown one lights up and fades back to the page.
    PBMouseMove(E(), 210, 30);
    EXPECT_EQ(At(PB(), 210, 30), Grey(kPlate));
    PBMouseMove(E(), 390, 30);
    EXPECT_EQ(At(PB(), 390, 30), Grey(kHover));
    PBMouseMove(E(), 300, 300);
    game_.IdleRounds(1);
    const int half = At(PB(), 390, 30)[0];
    EXPECT_GT(half, kSheet);
    EXPECT_LT(half, kHover);
    game_.IdleRounds(20);
    EXPECT_EQ(At(PB(), 390, 30), Grey(kSheet));

    // Full size: the seen pictures of the slot in turn, the unseen one passed over.
    Click(30, 30);
    EXPECT_EQ(At(PB(), 400, 300), Grey(1));
    Click(400, 300);
    EXPECT_EQ(At(PB(), 400, 300), Grey(12));
    Click(400, 300);
    EXPECT_EQ(At(PB(), 400, 300), Grey(1));
    Click(400, 300, MouseButton::Right);
    EXPECT_EQ(At(PB(), 390, 30), Grey(kSheet));

    // Next and previous wrap around the two sets.
    Click(650, 560);
    EXPECT_EQ(At(PB(), 400, 300), Grey(kOtherBase));
    EXPECT_EQ(At(PB(), 30, 30), Grey(kPlate));
    Click(650, 560);
    EXPECT_EQ(At(PB(), 400, 300), Grey(kBase));
    Click(550, 560);
    EXPECT_EQ(At(PB(), 400, 300), Grey(kOtherBase));

    Click(50, 560);
    EXPECT_EQ(E().modes.ScreenMode, kScreenPlay);
    EXPECT_EQ(E().vars.S[sv::kSaveLoadAvailability], 1);
    game_.IdleRounds(3);
    EXPECT_EQ(E().vars.V[1], 1);  // the script went on after "viewer"
}

TEST_F(Screens, CgfullAndMissingPages) {
    Start("*viewer VIEW_9\n!V001=1\n*cgfull\n!V002=1\n");
    game_.IdleRounds(5);
    EXPECT_EQ(E().modes.ScreenMode, kScreenPlay);  // no such page: nothing opened
    EXPECT_EQ(E().vars.V[2], 1);
    EXPECT_EQ(E().vars.cg.count(), 6u);
}

TEST_F(Screens, ReplayRunsTheSceneFromItsLabelAndComesBackToThePage) {
    Start("!E005=1\n*viewer VIEW_2\n!V002=7\n");
    RunUntilScreen(kScreenViewer);
    const int resume = E().script.readPosition;
    Click(210, 30);  // flag 6 is clear: locked
    EXPECT_EQ(E().modes.ScreenMode, kScreenViewer);
    Click(30, 30);
    EXPECT_EQ(E().modes.ScreenMode, kScreenPlay);
    EXPECT_TRUE(E().interp.ReplayFlag);
    EXPECT_EQ(E().script.currentName, "SCENE");
    EXPECT_TRUE(Visible("N2"));
    RunUntilScreen(kScreenViewer);
    EXPECT_EQ(E().vars.V[3], 0);  // started at the label
    EXPECT_EQ(E().vars.V[4], 1);
    EXPECT_FALSE(E().interp.ReplayFlag);
    EXPECT_FALSE(Visible("N2"));
    EXPECT_EQ(E().script.currentName, "main");
    EXPECT_EQ(E().script.readPosition, resume);
    EXPECT_EQ(At(PB(), 30, 30), Grey(kSheet));
    Click(50, 560);
    game_.IdleRounds(3);
    EXPECT_EQ(E().vars.V[2], 7);
}

TEST_F(Screens, MusicRoomAndPlayer) {
    Start("*viewer VIEW_3\n*viewer VIEW_4\n!V001=1\n");
    RunUntilScreen(kScreenViewer);
    Click(210, 30);
    EXPECT_EQ(E().vars.S[sv::kMusicRequested], 2);
    EXPECT_EQ(At(PB(), 210, 30), Grey(kSheet));
    Click(50, 560);
    EXPECT_EQ(E().vars.S[sv::kMusicRequested], 0);
    EXPECT_EQ(E().vars.S[sv::kSaveLoadAvailability], 1);

    RunUntilScreen(kScreenViewer);
    EXPECT_EQ(E().viewer.page->type, kViewMusicPlayer);
    Click(30, 30);
    EXPECT_EQ(E().vars.S[sv::kMusicRequested], 1);
    Click(550, 560);  // previous stops
    EXPECT_EQ(E().vars.S[sv::kMusicRequested], 0);
    Click(650, 560);  // next plays the last track again
    EXPECT_EQ(E().vars.S[sv::kMusicRequested], 1);
    Click(50, 560);
    EXPECT_EQ(E().modes.ScreenMode, kScreenPlay);
    EXPECT_EQ(E().vars.S[sv::kSaveLoadAvailability], 2);  // the player leaves saving locked
}

TEST_F(Screens, PageButtonsOpenOtherPages) {
    Start("*viewer VIEW_1\n");
    RunUntilScreen(kScreenViewer);
    Click(750, 40);
    ASSERT_TRUE(E().viewer.page);
    EXPECT_EQ(E().viewer.page->type, kViewReplay);
}

constexpr char kFlashback[] = ":MORNING\n*group\nfirst,s_a\nsecond,s_b\nthird,s_c\n:END\n";

class Recollection : public Screens {
  protected:
    TForm1& StartRecollection() {
        game_.Script("sys_flashbak", kFlashback)
            .Script("s_a", "a\n")
            .Script("s_b", "b\n")
            .Script("k_s_a", "!V010=1\n*end\n")
            .Script("k_s_b", "!V011=1\n*end\n")
            .Picture("ss_kaiso", Solid(800, 600, 30))
            .Picture("ss_btn", Solid(400, 300, 60))
            .Picture("ss_tab", Solid(200, 600, 90));
        TForm1& e = Start("*kaisou\n!V020=1\n");
        LoadScript(e, "s_a", ScriptTarget::Aux);
        LoadScript(e, "s_b", ScriptTarget::Aux);
        return e;
    }
    const PlayList& Slot0() { return E().saves.recollection.entries[0]; }
};

TEST_F(Recollection, SeenScenesFillAPlayListThatPlaysInOrder) {
    StartRecollection();
    EXPECT_TRUE(E().vars.recollection[1]);  // the group heading with its scene
    EXPECT_TRUE(E().vars.recollection[2]);
    EXPECT_FALSE(E().vars.recollection[4]);
    RunUntilScreen(kScreenRecollection);
    EXPECT_EQ(E().recollection.cells.cells[3], 2);
    EXPECT_EQ(E().recollection.cells.cells[5], 0);  // not seen
    Click(210, 95);                                 // "second"
    Click(440, 556);                                // add
    Click(50, 95);                                  // "first"
    Click(440, 556);
    Click(50, 95);
    Click(440, 556);
    EXPECT_EQ((std::array<int, 4>{Slot0()[0], Slot0()[1], Slot0()[2], Slot0()[3]}),
              (std::array<int, 4>{3, 2, 2, 0}));
    Click(600, 180);  // the third entry
    Click(570, 530);  // remove it: the selection moves up
    EXPECT_EQ(Slot0()[2], 0);
    EXPECT_EQ(E().recollection.selectedEntry, 2);

    const int resume = E().script.readPosition;
    Click(700, 530);  // play
    EXPECT_EQ(E().modes.ScreenMode, kScreenPlay);
    EXPECT_EQ(E().script.currentName, "K_S_B");
    EXPECT_TRUE(Visible("N1"));
    EXPECT_TRUE(Visible("N2"));
    for (int i = 0; i < 20 && E().script.currentName != "K_S_A"; ++i) game_.IdleRounds(1);
    EXPECT_EQ(E().vars.V[11], 1);
    EXPECT_EQ(E().script.currentName, "K_S_A");
    EXPECT_FALSE(Visible("N1"));
    RunUntilScreen(kScreenRecollection);
    EXPECT_EQ(E().vars.V[10], 1);
    EXPECT_EQ(E().script.currentName, "main");
    EXPECT_EQ(E().script.readPosition, resume);
    EXPECT_FALSE(Visible("N2"));

    // The menu's end of the replay stops the whole list; its skip goes on with the next scene.
    Click(700, 530);
    ToolbarClick(E(), "N1");
    EXPECT_EQ(E().script.currentName, "K_S_A");
    ToolbarClick(E(), "N2");
    EXPECT_EQ(E().modes.ScreenMode, kScreenRecollection);
    EXPECT_EQ(E().script.currentName, "main");
    EXPECT_FALSE(E().interp.ReplayFlag);

    Click(600, 10);  // leave
    game_.IdleRounds(3);
    EXPECT_EQ(E().vars.V[20], 1);
}

// The right button over a scene selects it and pops up its menu at the cell: "登録" adds it to
// the slot, "確認" plays it alone, and anything else the player does closes the menu, which
// then does nothing.
TEST_F(Recollection, RightClickMenuAddsOrPlaysTheScene) {
    StartRecollection();
    RunUntilScreen(kScreenRecollection);
    auto answers = [&](const char* script) {
        auto events = ParseInputScript(script);
        ASSERT_TRUE(events.ok());
        game_.Input(std::move(*events));
    };
    answers("@0 menu 登録\n@0 menu 確認\n");
    const auto& menus = game_.Platform().ContextMenus();

    Click(210, 95, MouseButton::Right);  // "second": added
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].at, (Point{204, 90}));
    EXPECT_EQ(menus[0].items, (std::vector<std::string>{Sjis("登録"), Sjis("確認")}));
    EXPECT_EQ(menus[0].picked, 0);
    EXPECT_EQ(Slot0()[0], 3);
    EXPECT_FALSE(E().modes.ModalBusy);

    Click(50, 95, MouseButton::Right);  // "first": played alone, the slot left as it was
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[1].picked, 1);
    EXPECT_EQ(E().modes.ScreenMode, kScreenPlay);
    EXPECT_EQ(E().script.currentName, "K_S_A");
    EXPECT_FALSE(Visible("N1"));
    EXPECT_TRUE(Visible("N2"));
    EXPECT_EQ(Slot0()[1], 0);

    // Back on the screen: the pointer moving off closes the menu with nothing done, though the
    // scene stays selected; a right click off the scenes pops up nothing.
    RunUntilScreen(kScreenRecollection);
    answers("@0 move 300 300\n");
    Click(50, 95, MouseButton::Right);
    ASSERT_EQ(menus.size(), 3u);
    EXPECT_EQ(menus[2].picked, -1);
    EXPECT_EQ(E().recollection.selectedCell, 4);
    EXPECT_EQ((std::array<int, 2>{Slot0()[0], Slot0()[1]}), (std::array<int, 2>{3, 0}));
    EXPECT_EQ(E().modes.ScreenMode, kScreenRecollection);
    Click(300, 400, MouseButton::Right);
    EXPECT_EQ(menus.size(), 3u);
}

TEST_F(Recollection, SlotNamesFromTheDialogAndPlayListsKeptAcrossRuns) {
    StartRecollection();
    RunUntilScreen(kScreenRecollection);
    EXPECT_EQ(E().saves.recollection.names[0], "Record Slot 1");
    auto events = ParseInputScript(
        "@0 dialog TForm6 Edit1=朝の部 ok\n"
        "@0 dialog TForm6 Edit1=ああああああああああいいいいいいいいいい ok\n"
        "@0 dialog TForm6 Edit1=消える cancel\n");
    ASSERT_TRUE(events.ok());
    game_.Input(std::move(*events));
    Click(730, 80);
    EXPECT_EQ(E().saves.recollection.names[0], Sjis("朝の部"));
    Click(730, 80);  // cut to 36 bytes
    EXPECT_EQ(E().saves.recollection.names[0], Sjis("ああああああああああいいいいいいいい"));
    Click(730, 80);
    EXPECT_EQ(E().saves.recollection.names[0], Sjis("ああああああああああいいいいいいいい"));

    Click(640, 110);  // slot 7
    EXPECT_EQ(E().recollection.slot, 7);
    Click(50, 95);
    Click(440, 556);
    SyncSystemData(E());
    E().saves.recollection = {};
    LoadSceneList(E());
    EXPECT_EQ(E().saves.recollection.entries[7][0], 2);
    EXPECT_EQ(E().saves.recollection.names[0], Sjis("ああああああああああいいいいいいいい"));

    // A damaged file keeps only the entries that are scenes of the list.
    RecollectionSlots damaged;
    damaged.entries[0] = {1, 3, 77, -4, 2};
    ASSERT_TRUE(SaveFolderOf(E()).WriteRecollectionSlots(damaged));
    LoadSceneList(E());
    EXPECT_EQ((std::array<int, 3>{Slot0()[0], Slot0()[1], Slot0()[2]}),
              (std::array<int, 3>{3, 2, 0}));
}

// A music room lights the slot of the track playing, and only that one: the track played
// before goes dark again once the pointer has left it.
TEST_F(Screens, MusicRoomLightsOnlyTheTrackPlaying) {
    Start("*viewer VIEW_3\n!V001=1\n");
    RunUntilScreen(kScreenViewer);
    EXPECT_EQ(At(PB(), 30, 30), Grey(kBase));
    Click(30, 30);
    EXPECT_EQ(At(PB(), 30, 30), Grey(kSheet));
    Click(210, 30);
    EXPECT_EQ(At(PB(), 210, 30), Grey(kSheet));
    PBMouseMove(E(), 400, 400);
    game_.IdleRounds(40);  // the fades of the slots the pointer passed run out
    EXPECT_EQ(At(PB(), 30, 30), Grey(kBase));
    EXPECT_EQ(At(PB(), 210, 30), Grey(kSheet));
    EXPECT_EQ(E().viewer.playing, 2);
}

// "sys_st": plate 100, its mask opaque, highlighted plate 220, its mask opaque.
Surface PlateSheet() {
    Surface s(136, 120);
    for (int y = 0; y < 120; ++y) {
        const int v = y < 30 ? 100 : y < 60 ? 255 : y < 90 ? 220 : 255;
        for (int x = 0; x < 136; ++x) {
            uint8_t* p = s.Row(y) + 3 * x;
            p[0] = p[1] = p[2] = static_cast<uint8_t>(v);
        }
    }
    return s;
}

class Tree : public Screens {
  protected:
    TForm1& StartTree(std::string_view main) {
        game_
            .Script("seltree",
                    "one,1\n morning,2,t_morning\n night,3\n  moon,4,t_moon:lbl\n"
                    "two,9\nEND\nhidden,8,x\n")
            .Script("t_moon", "!V040=1\n:lbl\n!V031=1\n*end\n")
            .Picture("sys_st", PlateSheet());
        TForm1& e = Start(main);
        for (int f : {1, 2, 3, 4}) e.vars.T[static_cast<size_t>(f)] = true;
        return e;
    }
    void RunUntilTree() {
        for (int i = 0; i < 50 && E().modes.ChoiceMode != kChoiceTree; ++i) game_.IdleRounds(1);
        ASSERT_EQ(E().modes.ChoiceMode, kChoiceTree);
    }
    // A pixel of a plate away from its label.
    std::array<int, 3> Plate(int column, int row) {
        return At(PB(), 20 + 136 * column + 130, 20 + 30 * row + 25);
    }
};

TEST_F(Tree, CascadesOnHoverAndCallsTheLeafPicked) {
    StartTree("*gra Acg1\n*seltree 0\n!V030=1\n");
    RunUntilTree();
    EXPECT_EQ(E().tree.trees.size(), 2u);
    EXPECT_EQ(Plate(0, 0), Grey(100));
    EXPECT_EQ(Plate(0, 1), Grey(1));  // "two" is shut: the scene shows

    PBMouseMove(E(), 60, 30);  // "one" opens its children
    EXPECT_EQ(Plate(1, 0), Grey(100));
    EXPECT_EQ(Plate(1, 1), Grey(100));
    PBMouseMove(E(), 200, 55);  // into the child column: "night" opens "moon", dims "morning"
    EXPECT_EQ(E().tree.column, 1);
    EXPECT_EQ(Plate(1, 1), Grey(100));
    EXPECT_EQ(Plate(1, 0), Grey((100 * 127) / 256 + (1 * 128) / 256));
    EXPECT_EQ(Plate(2, 0), Grey(100));
    PBMouseMove(E(), 330, 25);  // "moon" is a leaf: highlighted
    EXPECT_EQ(E().tree.column, 2);
    EXPECT_EQ(Plate(2, 0), Grey(220));
    EXPECT_EQ(E().tree.target, "t_moon:lbl");

    Click(330, 25);
    EXPECT_EQ(E().modes.ChoiceMode, kChoiceNone);
    EXPECT_EQ(E().interp.callStack.depth, 1);
    EXPECT_EQ(Plate(2, 0), Grey(1));  // the tree is gone
    EXPECT_EQ(Plate(0, 0), Grey(1));
    game_.IdleRounds(5);
    EXPECT_EQ(E().vars.V[40], 0);  // from the label on
    EXPECT_EQ(E().vars.V[31], 1);
    EXPECT_EQ(E().vars.V[30], 1);  // and back after "seltree"
}

TEST_F(Tree, MovingLeftErasesTheColumnsOnTheRight) {
    StartTree("*gra Acg1\n*seltree 0\n!V030=1\n");
    RunUntilTree();
    PBMouseMove(E(), 60, 30);
    PBMouseMove(E(), 200, 55);
    PBMouseMove(E(), 330, 25);
    PBMouseMove(E(), 200, 25);  // back into column 1, which keeps its open child
    EXPECT_EQ(E().tree.column, 1);
    EXPECT_EQ(Plate(2, 0), Grey(220));
    PBMouseMove(E(), 200, 26);  // a leaf there closes the child column
    EXPECT_EQ(Plate(2, 0), Grey(1));
    EXPECT_EQ(Plate(1, 0), Grey(220));
    EXPECT_EQ(E().tree.target, "t_morning");
    // An inner entry picked only closes the tree.
    Click(200, 55);
    EXPECT_EQ(E().modes.ChoiceMode, kChoiceNone);
    EXPECT_EQ(E().interp.callStack.depth, 0);
}

TEST_F(Tree, KeysWalkTheBranchesAndReturnCallsTheLeaf) {
    StartTree("*gra Acg1\n*seltree 0\n!V030=1\n");
    RunUntilTree();
    auto press = [&](Key key, char c = 0) {
        FormKeyDown(E(), key);
        if (c != 0) FormKeyPress(E(), c);
        FormKeyUp(E(), key);
    };
    press(Key::Down);  // "one", whose children open
    EXPECT_EQ(Plate(1, 0), Grey(100));
    EXPECT_EQ(Plate(1, 1), Grey(100));
    press(Key::Right);  // "morning": a leaf, highlighted
    EXPECT_EQ(E().tree.column, 1);
    EXPECT_EQ(Plate(1, 0), Grey(220));
    EXPECT_EQ(E().tree.target, "t_morning");
    press(Key::Down);  // "night" opens "moon" and dims "morning"
    EXPECT_EQ(Plate(2, 0), Grey(100));
    press(Key::Down);  // the last row stays
    EXPECT_EQ(E().tree.target, "");
    press(Key::Right);  // "moon"
    EXPECT_EQ(E().tree.column, 2);
    EXPECT_EQ(Plate(2, 0), Grey(220));
    press(Key::Left);  // back to "night", "moon" still shown
    EXPECT_EQ(E().tree.column, 1);
    EXPECT_EQ(Plate(2, 0), Grey(100));
    press(Key::Right);
    EXPECT_EQ(E().tree.target, "t_moon:lbl");
    press(Key::Return, kCharReturn);
    EXPECT_EQ(E().modes.ChoiceMode, kChoiceNone);
    EXPECT_EQ(E().interp.callStack.depth, 1);
    game_.IdleRounds(5);
    EXPECT_EQ(E().vars.V[31], 1);
}

TEST(TreeKeys, UpAndDownStayInsideTheColumnsRows) {
    std::array<int, kTreeRows> rows;
    rows.fill(-1);
    EXPECT_EQ(TreeKeyRow(rows, -1, 1), -1);  // an empty column
    rows[0] = 4;
    rows[1] = 7;
    rows[2] = 9;
    const struct {
        int current, step, row;
    } cases[] = {{-1, 1, 0}, {-1, -1, 2}, {0, 1, 1}, {2, 1, 2}, {0, -1, 0}, {2, -1, 1}, {5, 1, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(TreeKeyRow(rows, c.current, c.step), c.row) << c.current << " " << c.step;
    }
}

// The story a leaf jumps into begins on a page of its own: the prompt typed above the tree
// goes with the window, and hiding and showing the window does not bring it back.
TEST_F(Tree, AJumpIntoTheStoryLeavesThePromptBehind) {
    game_.Script("t_morning", "朝の話。\n\\\n");
    StartTree("*gra Acg1\n行きたい場面を選んでください。\n*seltree 0\n!V030=1\n");
    RunUntilTree();
    PBMouseMove(E(), 60, 30);
    PBMouseMove(E(), 200, 25);
    ASSERT_EQ(E().tree.target, "t_morning");
    Click(200, 25);
    for (int i = 0; i < 200 && E().modes.WaitKind == kWaitNone; ++i) game_.IdleRounds(1);
    ASSERT_EQ(E().modes.WaitKind, kWaitNewPage);
    const TextPage& page = E().text.page;
    EXPECT_EQ(page.row, 2);  // the story's line alone, on the row under the speaker's
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(page.chars[1].data()) + 2, 8),
              Sjis("朝の話。"));
    const Surface shown = PB();
    Click(400, 300, MouseButton::Right);
    Click(400, 300);
    EXPECT_EQ(E().modes.ScreenMode, kScreenPlay);
    EXPECT_TRUE(PB() == shown);
    EXPECT_TRUE(PB() == E().surfaces.FrameSurface);
    // Above the window the scene shows, without the tree or the prompt's window.
    EXPECT_EQ(At(PB(), 300, 300), Grey(1));
}

TEST_F(Tree, ATreeWithNothingVisibleClosesOnTheNextClick) {
    StartTree("*gra Acg1\n*seltree 1\n!V030=1\n");
    RunUntilTree();
    EXPECT_EQ(Plate(0, 0), Grey(1));
    Click(60, 30);
    EXPECT_EQ(E().modes.ChoiceMode, kChoiceNone);
    game_.IdleRounds(3);
    EXPECT_EQ(E().vars.V[30], 1);
}

}  // namespace
}  // namespace tavrin

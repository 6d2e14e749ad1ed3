/*
 * Tests the in-game system layer through PlayGame: fading notices, the yes/no confirm box, the
 * toolbar and its keyboard focus, the auto button and track bar, and popup menu items. Pixel
 * checks use flat grey surfaces whose expected values are computed in the test. Behaviour checks
 * start the game and call the screen functions directly, or feed clicks, moves and key presses
 * through the fixture. Results are then read from engine variables and from the platform's toolbar
 * model, menus, dialogs and paint box.
 */
#include <gtest/gtest.h>

#include <tuple>
#include <utility>
#include <vector>

#include "core/common/ticks.h"
#include "core/text/sjis.h"
#include "play_fixture.h"
#include "screens/save_slots.h"
#include "screens/settings_dialog.h"
#include "screens/system.h"
#include "screens/toolbar.h"

namespace tavrin::testing {
namespace {

// Gives a picture whose three channels are all v, so one expected value fits every byte.
Surface Flat(int width, int height, uint8_t v) {
    Surface s(width, height);
    s.Fill(v, v, v);
    return s;
}

// Each row is scaled by factor/256. The factor runs from 255 at the edges down to 63 for rows
// 16..71. Row 16 gives (200 * 63) >> 8 = 49 and row 1 gives (200 * 243) >> 8 = 189. The first byte
// and the last pixel's third byte are both checked, so the whole width must be darkened.
TEST(ConfirmStrip, DarkensTowardsTheMiddle) {
    struct Row {
        int y;
        unsigned factor;
    };
    const Row rows[] = {{0, 255}, {1, 243}, {15, 75},  {16, 63}, {50, 63},
                        {71, 63}, {72, 75}, {86, 243}, {87, 255}};
    Surface strip = Flat(800, kConfirmHeight, 200);
    DarkenConfirmStrip(strip);
    for (const Row& r : rows) {
        const uint8_t expected = static_cast<uint8_t>((200 * r.factor) >> 8);
        EXPECT_EQ(strip.Row(r.y)[0], expected) << "row " << r.y;
        EXPECT_EQ(strip.Row(r.y)[3 * 799 + 2], expected) << "row " << r.y;
    }
}

// Each byte moves towards 128, 64, 0 by level/256. Row 8, at level 160, gives byte 0 = (160 * 128
// + 96 * 100) >> 8 = 117. Row 0, at level 0, stays 100.
TEST(NoticeBanner, TintsTowardsDarkBlue) {
    struct Row {
        int y;
        unsigned level;
    };
    const Row rows[] = {{0, 0}, {3, 60}, {7, 140}, {8, 160}, {43, 160}, {44, 140}, {51, 0}};
    Surface banner = Flat(800, kNoticeHeight, 100);
    TintNoticeBanner(banner);
    for (const Row& r : rows) {
        const uint8_t* p = banner.Row(r.y) + 3 * 400;
        EXPECT_EQ(p[0], (r.level * 128 + (256 - r.level) * 100) >> 8) << "row " << r.y;
        EXPECT_EQ(p[1], (r.level * 64 + (256 - r.level) * 100) >> 8) << "row " << r.y;
        EXPECT_EQ(p[2], ((256 - r.level) * 100) >> 8) << "row " << r.y;
    }
}

// ShowNotice returns only after at least its 500 ticks have passed. It must restore the paint box
// exactly and leave the toolbar unlocked and enabled.
TEST(ShowNotice, FadesOnScreenAndGivesTheStripBackByteForByte) {
    PlayGame g;
    TForm1& e = g.Start("text\n");
    const Surface before = e.platform.PaintBox();
    const uint32_t t0 = g.P().TickCount();
    ShowNotice(e, Sjis("セーブしました"), 500);
    EXPECT_GE(TicksBetween(t0, g.P().TickCount()), 500);
    EXPECT_TRUE(e.platform.PaintBox() == before);
    EXPECT_FALSE(e.system.ToolbarLock);
    EXPECT_TRUE(g.P().Toolbar().enabled);
}

struct AnswerCase {
    const char* name;
    Point pointer;
    MouseButton button;
    bool returnsToTitle;
};

class ConfirmAnswer : public ::testing::TestWithParam<AnswerCase> {};

// The yes area contains (320, 200) and (301, 223) but not (320, 193) or (370, 200). A right click,
// or a left click on no or outside yes, answers no. Either way the pending action clears and the
// toolbar is enabled again, and only yes loads MAIN2.
TEST_P(ConfirmAnswer, OnlyALeftOrMiddleClickOnYesRunsTheAction) {
    const AnswerCase& c = GetParam();
    PlayGame g;
    TForm1& e = g.Start("text\n");
    const Surface before = e.platform.PaintBox();
    AskConfirm(e, Sjis("タイトルへ戻りますか？"), kActionReturnToTitle);
    EXPECT_EQ(e.modes.PendingAction, kActionReturnToTitle);
    EXPECT_FALSE(g.P().Toolbar().enabled);
    EXPECT_FALSE(e.platform.PaintBox() == before);
    g.Click(c.pointer.x, c.pointer.y, c.button);
    EXPECT_EQ(e.modes.PendingAction, 0);
    EXPECT_TRUE(g.P().Toolbar().enabled);
    EXPECT_EQ(e.script.lastLoadedName == "MAIN2", c.returnsToTitle);
    if (c.returnsToTitle) {
        // The return to the title closes the message window: the scene shows without it.
        EXPECT_TRUE(e.surfaces.FrameSurface == e.surfaces.SceneSurface);
        EXPECT_EQ(e.modes.MessageWindowState, 0);
    } else {
        // On no, both the frame surface and the screen go back to the picture from before the box.
        EXPECT_TRUE(e.surfaces.FrameSurface == before);
        EXPECT_TRUE(e.platform.PaintBox() == before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, ConfirmAnswer,
    ::testing::Values(AnswerCase{"left_on_yes", {320, 200}, MouseButton::Left, true},
                      AnswerCase{"middle_on_yes", {301, 223}, MouseButton::Middle, true},
                      AnswerCase{"right_on_yes", {320, 200}, MouseButton::Right, false},
                      AnswerCase{"left_on_no", {400, 200}, MouseButton::Left, false},
                      AnswerCase{"left_above_yes", {320, 193}, MouseButton::Left, false},
                      AnswerCase{"left_right_of_yes", {370, 200}, MouseButton::Left, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The unhovered box is compared with the stored "confirm_box" picture. Hovering yes changes the
// screen; moving away must restore it exactly.
TEST(AskConfirm, HoverSwapsTheAnswerColoursAndMatchesTheGoldenPicture) {
    PlayGame g;
    TForm1& e = g.Start("text\n");
    AskConfirm(e, Sjis("タイトルへ戻りますか？"), kActionReturnToTitle);
    const Surface noHighlighted = e.platform.PaintBox();
    ExpectScreenMatchesGolden(noHighlighted, "confirm_box");
    g.Move(320, 200);
    EXPECT_TRUE(e.system.yesHighlighted);
    EXPECT_FALSE(e.platform.PaintBox() == noHighlighted);
    g.Move(500, 500);
    EXPECT_FALSE(e.system.yesHighlighted);
    EXPECT_TRUE(e.platform.PaintBox() == noHighlighted);
}

// Left moves the highlight to yes and Right takes it back. Return answers whichever is
// highlighted, so alone it answers no, and Escape answers no even with yes highlighted.
TEST(AskConfirm, KeysHighlightAndAnswerWithoutTheMouse) {
    struct Case {
        const char* what;
        std::vector<std::pair<Key, char>> keys;
        bool returnsToTitle;
    };
    const Case cases[] = {
        {"Left then Return answers yes", {{Key::Left, 0}, {Key::Return, kCharReturn}}, true},
        {"Return alone answers no", {{Key::Return, kCharReturn}}, false},
        {"Right takes the highlight back",
         {{Key::Left, 0}, {Key::Right, 0}, {Key::Return, kCharReturn}},
         false},
        {"Escape answers no even on yes", {{Key::Left, 0}, {Key::Escape, kCharEscape}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayGame g;
        TForm1& e = g.Start("一行目\n\\\n二行目\n");
        g.IdleRounds(40);
        const int row = e.text.page.row;
        // The page must already wait for a click, so the later checks can show that the key went
        // to the box and not to the page.
        ASSERT_NE(e.modes.WaitKind, kWaitNone);
        AskConfirm(e, Sjis("タイトルへ戻りますか？"), kActionReturnToTitle);
        const Surface noHighlighted = e.platform.PaintBox();
        for (const auto& [key, ch] : c.keys) {
            if (key == Key::Left) {
                g.Press(key, ch);
                EXPECT_TRUE(e.system.yesHighlighted);
                EXPECT_FALSE(e.platform.PaintBox() == noHighlighted);
                continue;
            }
            g.Press(key, ch);
        }
        EXPECT_EQ(e.modes.PendingAction, 0);
        EXPECT_EQ(e.script.lastLoadedName == "MAIN2", c.returnsToTitle);
        if (!c.returnsToTitle) {
            // The key answered the box only: the page still waits for its click.
            EXPECT_EQ(e.text.page.row, row);
            EXPECT_NE(e.modes.WaitKind, kWaitNone);
        }
    }
}

// A second ask while a box is up is ignored, keeping the first pending action. A click away from
// yes answers no and must restore the picture from before the first box.
TEST(AskConfirm, ASecondAskWhileABoxIsUpKeepsThePictureUnderTheFirst) {
    PlayGame g;
    TForm1& e = g.Start("text\n");
    const Surface before = e.platform.PaintBox();
    AskConfirm(e, Sjis("タイトルへ戻りますか？"), kActionReturnToTitle);
    AskConfirm(e, Sjis("ロードしますか？"), kActionQuickLoad);
    EXPECT_EQ(e.modes.PendingAction, kActionReturnToTitle);
    g.Click(500, 500);
    EXPECT_TRUE(e.platform.PaintBox() == before);
}

// The quick slot holds V[1] = 5 while the live value is 9. Yes must load the slot back, so V[1]
// reads 5.
TEST(AskConfirm, QuickLoadAnsweredYesAsksForTheQuickSlot) {
    PlayGame g;
    TForm1& e = g.Start("text\n");
    e.vars.V[1] = 5;
    SaveSlot(e, kQuickSlot, true);
    e.vars.V[1] = 9;
    AskConfirm(e, Sjis("クイックロードしますか？"), kActionQuickLoad);
    g.Click(320, 200);
    EXPECT_EQ(e.vars.V[1], 5);
    EXPECT_EQ(e.modes.PendingAction, 0);
}

struct EnableCase {
    int s0;
    int saveLoadScreen;
    bool save, load, organise, settings;
};

class ToolbarEnabling : public ::testing::TestWithParam<EnableCase> {};

// From the cases: S[0] of 0 enables all four buttons, and 1 disables only save. Values 2 and 3
// leave only settings enabled, and SaveLoadScreen 1 disables all four. SpeedButton1 stays enabled
// in every case, while a held ToolbarLock disables the toolbar and every button.
TEST_P(ToolbarEnabling, FollowsS000AndTheSaveLoadScreen) {
    const EnableCase& c = GetParam();
    PlayGame g;
    TForm1& e = g.Start("text\n");
    e.vars.S[0] = c.s0;
    e.modes.SaveLoadScreen = static_cast<SaveLoadScreenValue>(c.saveLoadScreen);
    RefreshToolbar(e);
    ToolbarModel shown = g.P().Toolbar();
    EXPECT_EQ(FindToolbarControl(shown, "SpeedButton3")->enabled, c.save);
    EXPECT_EQ(FindToolbarControl(shown, "SpeedButton4")->enabled, c.load);
    EXPECT_EQ(FindToolbarControl(shown, "SpeedButton5")->enabled, c.organise);
    EXPECT_EQ(FindToolbarControl(shown, "SpeedButton2")->enabled, c.settings);
    EXPECT_TRUE(FindToolbarControl(shown, "SpeedButton1")->enabled);
    EXPECT_TRUE(shown.enabled);

    HeldFlag::Scope lock(e.system.ToolbarLock);
    RefreshToolbar(e);
    shown = g.P().Toolbar();
    EXPECT_FALSE(shown.enabled);
    for (const char* name : {"SpeedButton1", "SpeedButton2", "SpeedButton3", "SpeedButton4",
                             "SpeedButton5", "SpeedButton7"}) {
        EXPECT_FALSE(FindToolbarControl(shown, name)->enabled) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Values, ToolbarEnabling,
                         ::testing::Values(EnableCase{0, 0, true, true, true, true},
                                           EnableCase{1, 0, false, true, true, true},
                                           EnableCase{2, 0, false, false, false, true},
                                           EnableCase{3, 0, false, false, false, true},
                                           EnableCase{0, 1, false, false, false, false}));

// 7 is not among the handled values, so the buttons keep what the earlier refresh with S[0] = 1
// gave them.
TEST(ToolbarEnabling, OtherS000ValuesLeaveTheSaveButtonsAsTheyWere) {
    PlayGame g;
    TForm1& e = g.Start("text\n");
    e.vars.S[0] = 1;
    RefreshToolbar(e);
    e.vars.S[0] = 7;
    RefreshToolbar(e);
    ToolbarModel shown = g.P().Toolbar();
    EXPECT_FALSE(FindToolbarControl(shown, "SpeedButton3")->enabled);
    EXPECT_TRUE(FindToolbarControl(shown, "SpeedButton4")->enabled);
}

// With the toolbar locked, the auto button's command is dropped and S[26] stays 0.
TEST(ToolbarEnabling, ADisabledButtonIgnoresItsCommand) {
    PlayGame g;
    TForm1& e = g.Start("text\n");
    HeldFlag::Scope lock(e.system.ToolbarLock);
    RefreshToolbar(e);
    ToolbarClick(e, "SpeedButton7");
    EXPECT_EQ(e.vars.S[26], 0);
}

struct AutoCase {
    int storedWait;
    int startsAt;
};

class AutoButton : public ::testing::TestWithParam<AutoCase> {};

// The first click starts S[26] at the stored wait when that wait is 1, 7 or 10, and at 3 for 0, 11
// or -2. It also sets S[61] to 1 and highlights the button. The second click zeroes S[26] and
// S[61] and stores the running wait back in S[27].
TEST_P(AutoButton, StartsAtTheStoredWaitOrThreeAndStopsRememberingIt) {
    PlayGame g;
    TForm1& e = g.Start("text\n");
    e.vars.S[27] = GetParam().storedWait;
    ToolbarClick(e, "SpeedButton7");
    EXPECT_EQ(e.vars.S[26], GetParam().startsAt);
    EXPECT_EQ(e.vars.S[61], 1);
    ToolbarModel shown = g.P().Toolbar();
    EXPECT_TRUE(FindToolbarControl(shown, "SpeedButton7")->highlighted);
    ToolbarClick(e, "SpeedButton7");
    EXPECT_EQ(e.vars.S[26], 0);
    EXPECT_EQ(e.vars.S[27], GetParam().startsAt);
    EXPECT_EQ(e.vars.S[61], 0);
    shown = g.P().Toolbar();
    EXPECT_FALSE(FindToolbarControl(shown, "SpeedButton7")->highlighted);
}

INSTANTIATE_TEST_SUITE_P(Waits, AutoButton,
                         ::testing::Values(AutoCase{0, 3}, AutoCase{11, 3}, AutoCase{-2, 3},
                                           AutoCase{7, 7}, AutoCase{1, 1}, AutoCase{10, 10}));

// With BreakonSelect off, StopSkipAndAuto(e, false) leaves the auto wait at 4 and turns kSkipAll
// into skip state 2. The menu button clears both regardless.
TEST(StopSkipAndAuto, TheMenuButtonStopsSkipAndAutoEvenWithBreakOnSelectOff) {
    PlayGame g;
    g.game.Setting("BreakonSelect", "0");
    TForm1& e = g.Start("text\n");
    e.vars.S[26] = 4;
    e.modes.SkipState = kSkipAll;
    StopSkipAndAuto(e, false);
    EXPECT_EQ(e.vars.S[26], 4);
    EXPECT_EQ(e.modes.SkipState, 2);
    ToolbarClick(e, "SpeedButton1");
    EXPECT_EQ(e.vars.S[26], 0);
    EXPECT_EQ(e.modes.SkipState, 0);
}

// A second click while ModalBusy is held must not open another menu, so the count stays at one.
TEST(PopupMenu, TheMenuButtonOpensTheMenuUnderItselfOnlyWhenTheGameIsFree) {
    PlayGame g;
    TForm1& e = g.Start("text\n");
    ToolbarClick(e, "SpeedButton1");
    EXPECT_EQ(g.P().PopupMenus(), std::vector<Point>{kPopupMenuAt});
    EXPECT_EQ(kPopupMenuAt, (Point{4, 21}));
    HeldFlag::Scope busy(e.modes.ModalBusy);
    ToolbarClick(e, "SpeedButton1");
    EXPECT_EQ(g.P().PopupMenus().size(), 1u);
}

// F10 focuses the menu button, Left wraps round to the auto button, and Right steps in screen
// order. That order skips save, disabled here, and the hidden organise button, so the path runs 1,
// 4, 2. Up leaves the focus where it is, a second F10 clears it, and Escape also clears it.
TEST(Toolbar, KeysReachEveryButtonThatCanBePressed) {
    PlayGame g;
    TForm1& e = g.Start("一行目\n\\\n二行目\n");
    g.IdleRounds(40);
    ASSERT_NE(e.modes.WaitKind, kWaitNone);
    auto focused = [&] {
        std::string name;
        for (const ToolbarControl& c : g.P().Toolbar().controls) {
            if (c.focused) name += c.name;
        }
        return name;
    };
    e.vars.S[0] = 1;  // no saving: the save button is passed over
    RefreshToolbar(e);
    const struct {
        Key key;
        char c;
        const char* focus;
    } steps[] = {
        {Key::F10, 0, "SpeedButton1"},
        {Key::Left, 0, "SpeedButton7"},
        {Key::Right, 0, "SpeedButton1"},
        {Key::Right, 0, "SpeedButton4"},
        {Key::Right, 0, "SpeedButton2"},
        {Key::Up, 0, "SpeedButton2"},
        {Key::F10, 0, ""},
        {Key::F10, 0, "SpeedButton1"},
        {Key::Escape, kCharEscape, ""},
    };
    for (const auto& s : steps) {
        g.Press(s.key, s.c);
        EXPECT_EQ(focused(), s.focus);
    }
    // None of these keys reached the game: the page still waits, the history stayed shut.
    EXPECT_NE(e.modes.WaitKind, kWaitNone);
    EXPECT_EQ(e.modes.ScreenMode, kScreenPlay);
    EXPECT_TRUE(e.text.hiddenWindowCopy.Empty());

    // Return presses: the menu button drops its menu, the settings button opens the dialog.
    g.Press(Key::F10, 0);
    g.Press(Key::Return, kCharReturn);
    EXPECT_EQ(g.P().PopupMenus().size(), 1u);
    EXPECT_EQ(focused(), "");
    for (Key k : {Key::F10, Key::Right, Key::Right}) g.Press(k, 0);
    g.Press(Key::Return, kCharReturn);
    EXPECT_EQ(g.P().Dialogs(), std::vector<std::string>{"TForm3"});
    EXPECT_NE(e.modes.WaitKind, kWaitNone);
}

// In full screen the toolbar row is hidden. It shows while a button holds the keyboard focus, even
// with the pointer away, and hides again once Escape drops the focus.
TEST(Toolbar, KeysShowTheRowInFullScreenWhileAButtonHasTheFocus) {
    PlayGame g;
    TForm1& e = g.Start("text\n");
    e.settings.SMode = 1;
    EnterFullScreen(e);
    EXPECT_FALSE(g.P().Toolbar().visible);
    g.Press(Key::F10, 0);
    EXPECT_TRUE(g.P().Toolbar().visible);
    g.Move(600, 400);  // the pointer away from the corner keeps the focused row
    EXPECT_TRUE(g.P().Toolbar().visible);
    g.Press(Key::Escape, kCharEscape);
    EXPECT_FALSE(g.P().Toolbar().visible);
}

// The expected order, x positions and widths are those of DefaultToolbar. Organise, the track bar
// and SpeedButton6 start hidden, and the track bar runs from 1 to 10 starting at 3.
TEST(Toolbar, ControlsSitWhereTheMainWindowPlacesThem) {
    const struct {
        const char* name;
        int x;
        int width;
        bool visible;
    } expected[] = {
        {"SpeedButton1", 0, 49, true},   {"SpeedButton4", 64, 49, true},
        {"SpeedButton3", 128, 49, true}, {"SpeedButton5", 192, 73, false},
        {"SpeedButton2", 280, 49, true}, {"SpeedButton7", 360, 57, true},
        {"TrackBar1", 424, 89, false},   {"SpeedButton6", 584, 89, false},
    };
    ToolbarModel m = DefaultToolbar(InterfaceCatalog());
    ASSERT_EQ(m.controls.size(), std::size(expected));
    for (size_t i = 0; i < m.controls.size(); ++i) {
        const ToolbarControl& c = m.controls[i];
        EXPECT_EQ(c.name, expected[i].name);
        EXPECT_EQ(c.x, expected[i].x) << c.name;
        EXPECT_EQ(c.width, expected[i].width) << c.name;
        EXPECT_EQ(c.visible, expected[i].visible) << c.name;
    }
    const ToolbarControl* track = FindToolbarControl(m, "TrackBar1");
    EXPECT_EQ(track->kind, ToolbarControl::Kind::TrackBar);
    EXPECT_EQ(std::tuple(track->minimum, track->maximum, track->position), std::tuple(1, 10, 3));
}

// A move on the hidden track bar is ignored. Once visible, the wait becomes 11 minus the position:
// 8 gives 3 and 1 gives 10. Out-of-range positions are clamped first, so 0 acts as 1 and 99 as 10,
// leaving the shown position at 10. When locked, the change is dropped and S[27] stays 1.
TEST(Toolbar, TheTrackBarSetsTheAutoWaitFromTheInputScript) {
    PlayGame g;
    TForm1& e = g.Start("text\n");
    e.vars.S[26] = 0;
    e.vars.S[27] = 5;
    auto track = [&](uint32_t at, int position) {
        InputEvent ev;
        ev.time = at;
        ev.kind = InputEvent::Kind::ToolbarTrack;
        ev.name = "TrackBar1";
        ev.position = position;
        return ev;
    };
    const uint32_t now = g.P().TickCount();
    // Hidden, as the game keeps it: the move does nothing.
    g.game.Input({track(now + 10, 8)});
    g.game.RunUntil(now + 100);
    EXPECT_EQ(e.vars.S[27], 5);

    FindToolbarControl(e.toolbar, "TrackBar1")->visible = true;
    const struct {
        int position;
        int wait;
    } cases[] = {{8, 3}, {1, 10}, {10, 1}, {0, 10}, {99, 1}};
    for (const auto& c : cases) {
        const uint32_t at = g.P().TickCount();
        g.game.Input({track(at + 10, c.position)});
        g.game.RunUntil(at + 100);
        EXPECT_EQ(e.vars.S[26], c.wait) << c.position;
        EXPECT_EQ(e.vars.S[27], c.wait) << c.position;
    }
    ToolbarModel shown = g.P().Toolbar();
    EXPECT_EQ(FindToolbarControl(shown, "TrackBar1")->position, 10);

    HeldFlag::Scope lock(e.system.ToolbarLock);
    RefreshToolbar(e);
    ToolbarTrackChange(e, "TrackBar1", 5);
    EXPECT_EQ(e.vars.S[27], 1);
}

// The menu item asks first; yes loads main2 and clears the wait. Afterwards S[151] reads 1 and
// S[152] takes the 5 stored in S[153].
TEST(PopupMenu, ReturnToTitleAsksAndOnYesLoadsMain2) {
    PlayGame g;
    TForm1& e = g.Start("text\n");
    e.modes.WaitKind = kWaitNewPage;
    e.vars.S[151] = 2;
    e.vars.S[153] = 5;
    ToolbarClick(e, "N6");
    EXPECT_EQ(e.modes.PendingAction, kActionReturnToTitle);
    g.Click(320, 200);
    EXPECT_EQ(e.script.lastLoadedName, "MAIN2");
    EXPECT_EQ(e.script.currentName, "main2");
    EXPECT_EQ(e.modes.WaitKind, 0);
    EXPECT_EQ(e.vars.S[151], 1);
    EXPECT_EQ(e.vars.S[152], 5);
}

// Neither a hidden item nor an unknown name starts an action or closes the window.
TEST(PopupMenu, HiddenItemsDoNothing) {
    PlayGame g;
    TForm1& e = g.Start("text\n");
    ToolbarClick(e, "N2");
    ToolbarClick(e, "Nothing");
    EXPECT_EQ(e.modes.PendingAction, 0);
    EXPECT_FALSE(g.P().Closed());
}

}  // namespace
}  // namespace tavrin::testing

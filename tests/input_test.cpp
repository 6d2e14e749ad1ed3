/*
 * Drives a PlayGame started on a one-line text script. Each test sends clicks, key presses,
 * pointer moves or direct FormKeyDown and FormKeyUp calls, then checks the resulting Modes, script
 * variables and toolbar state. Each test sets up the mode it needs by writing fields of the
 * running form directly before sending input.
 */
#include <gtest/gtest.h>

#include "play_fixture.h"
#include "screens/toolbar.h"
#include "shell/input.h"

namespace tavrin::testing {
namespace {

// The first click only clears the countdown and leaves WaitKind at the kWaitNewPage value set
// above, which the test checks as 1. The second click ends the page wait.
TEST(Input, AClickDuringASleepPauseOnlyEndsThePause) {
    PlayGame g;
    TForm1& e = g.Start("text\n");
    e.interp.sleepCountdown = 20;
    e.modes.WaitKind = kWaitNewPage;
    g.Click(100, 100);
    EXPECT_EQ(e.interp.sleepCountdown, 0);
    EXPECT_EQ(e.modes.WaitKind, 1);
    g.Click(100, 100);
    EXPECT_EQ(e.modes.WaitKind, 0);
}

TEST(Input, ALeftClickEndsAPageWaitAndStartsTheDebounce) {
    PlayGame g;
    TForm1& e = g.Start("text\n");
    e.modes.WaitKind = kWaitNewPage;
    g.Click(100, 100);
    EXPECT_EQ(e.modes.WaitKind, 0);
    // The debounce count drops by one for each idle round, so after four rounds it reads
    // kClickDebounceRounds - 4.
    EXPECT_EQ(e.frame.clickDebounce, kClickDebounceRounds);
    g.IdleRounds(4);
    EXPECT_EQ(e.frame.clickDebounce, kClickDebounceRounds - 4);
}

// When byKey is false, the window is restored by a left click and key and c are unused. Otherwise
// key and c are passed to Press.
struct RestoreCase {
    const char* name;
    bool byKey;
    Key key;
    char c;
};

class HideWindow : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(HideWindow, RightClickHidesAndLeftClickOrSpaceShowsAgain) {
    const RestoreCase& c = GetParam();
    PlayGame g;
    TForm1& e = g.Start("text\n");
    e.modes.MessageWindowState = kWindowOpen;
    e.modes.WaitKind = kWaitNewPage;
    // In the Space case the window is hidden with Space as well; in the other cases it is hidden
    // with a right click.
    if (c.byKey && c.key == Key::Space) {
        g.Press(Key::Space, kCharSpace);
    } else {
        g.Click(200, 200, MouseButton::Right);
    }
    // The test expects ScreenMode 1 while the window is hidden and 0 once it is shown again.
    EXPECT_EQ(e.modes.ScreenMode, 1);
    if (c.byKey) {
        g.Press(c.key, c.c);
    } else {
        g.Click(200, 200);
    }
    EXPECT_EQ(e.modes.ScreenMode, 0);
    // The click that shows the window does not also end the page wait.
    EXPECT_EQ(e.modes.WaitKind, 1);
}

// The lambda names each instance after the case's name field, such as HideWindow/space.
INSTANTIATE_TEST_SUITE_P(Ways, HideWindow,
                         ::testing::Values(RestoreCase{"left_click", false, Key::Other, 0},
                                           RestoreCase{"space", true, Key::Space, kCharSpace},
                                           RestoreCase{"enter", true, Key::Return, kCharReturn}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Input, EscapeHidesTheWindowLikeARightClick) {
    PlayGame g;
    TForm1& e = g.Start("text\n");
    g.Press(Key::Escape, kCharEscape);
    EXPECT_EQ(e.modes.ScreenMode, 1);
}

struct SkipCase {
    const char* skipMode;
    int skipState;
};

class ShiftSkip : public ::testing::TestWithParam<SkipCase> {};

TEST_P(ShiftSkip, HoldingShiftSkipsAndReleasingItStops) {
    PlayGame g;
    // The setting is stored before Start so that the started game reads it.
    g.game.Setting("SkipMode", GetParam().skipMode);
    TForm1& e = g.Start("text\n");
    FormKeyDown(e, Key::Shift);
    // SkipMode "0" and "2" both give skip state 1, while "1" gives 2. Releasing Shift returns to 0
    // in every case.
    EXPECT_EQ(e.modes.SkipState, GetParam().skipState);
    EXPECT_EQ(e.vars.S[60], 1);
    FormKeyUp(e, Key::Shift);
    EXPECT_EQ(e.modes.SkipState, 0);
    EXPECT_EQ(e.vars.S[60], 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, ShiftSkip,
                         ::testing::Values(SkipCase{"0", 1}, SkipCase{"1", 2}, SkipCase{"2", 1}));

TEST(Input, ShiftIsIgnoredWhileAChoiceOrAnotherScreenIsUp) {
    PlayGame g;
    TForm1& e = g.Start("text\n");
    // The unary plus turns each captureless lambda into a plain function pointer, so the braced
    // list has a single element type.
    for (auto set : {+[](Modes& m) { m.ChoiceMode = kChoiceClickmap; },
                     +[](Modes& m) { m.ScreenMode = kScreenViewer; },
                     +[](Modes& m) { m.SaveLoadScreen = kSaveLoadShown; }}) {
        // Modes is reset for each round so that only the one mode under test is set.
        e.modes = Modes{};
        set(e.modes);
        FormKeyDown(e, Key::Shift);
        EXPECT_EQ(e.modes.SkipState, 0);
    }
}

TEST(Input, AClickWhileSkippingStopsSkippingAndNothingElse) {
    PlayGame g;
    TForm1& e = g.Start("text\n");
    e.modes.WaitKind = kWaitNewPage;
    e.modes.SkipState = kSkipAll;
    // S[60] is set as well, so the test can see the click clear it together with SkipState.
    e.vars.S[60] = 1;
    g.Click(100, 100);
    EXPECT_EQ(e.modes.SkipState, 0);
    EXPECT_EQ(e.vars.S[60], 0);
    EXPECT_EQ(e.modes.WaitKind, 1);
}

TEST(Input, ControlTogglesAutoModeLikeTheToolbarButton) {
    PlayGame g;
    TForm1& e = g.Start("text\n");
    FormKeyDown(e, Key::Control);
    EXPECT_EQ(e.vars.S[26], 5);  // the start-up wait
    EXPECT_TRUE(FindToolbarControl(e.toolbar, "SpeedButton7")->highlighted);
    // The release between the two presses lets the second press toggle auto mode off again.
    FormKeyUp(e, Key::Control);
    FormKeyDown(e, Key::Control);
    EXPECT_EQ(e.vars.S[26], 0);
}

TEST(Input, TheDelayGaugeSetsTheAutoWaitWhileAutoModeRuns) {
    struct Case {
        int y;
        int level;
    };
    // The y values probe the gauge at x 775: 468 and 478 give level 1, the next pixel down gives
    // 2, and 577 gives 10.
    const Case cases[] = {{468, 1}, {478, 1}, {479, 2}, {577, 10}};
    PlayGame g;
    TForm1& e = g.Start("text\n");
    e.text.WindowKind = kMessageWindowLayer;
    for (const Case& c : cases) {
        // Auto mode is restarted before each click, so every row starts from the same value and
        // shows the gauge setting it.
        e.vars.S[26] = 3;
        g.Click(775, c.y);
        // The click sets both S[26] and S[27] to the level.
        EXPECT_EQ(e.vars.S[26], c.level) << c.y;
        EXPECT_EQ(e.vars.S[27], c.level) << c.y;
    }
    // Elsewhere a click leaves auto mode.
    g.Click(300, 300);
    EXPECT_EQ(e.vars.S[26], 0);
}

TEST(Input, BackspaceClosesAnOpenBacklog) {
    PlayGame g;
    TForm1& e = g.Start("text\n");
    e.modes.BacklogOpen = true;
    g.Press(Key::BackSpace, kCharBackSpace);
    EXPECT_FALSE(e.modes.BacklogOpen);
}

TEST(Input, FullScreenShowsTheToolbarOnlyNearTheTopLeftCorner) {
    struct Case {
        int x, y;
        bool shown;
    };
    // The corners probe the edges of the region: x 399 and y 29 still show the toolbar, while x
    // 400 or y 30 hide it.
    const Case cases[] = {{10, 10, true}, {399, 29, true}, {400, 10, false}, {10, 30, false}};
    PlayGame g;
    TForm1& e = g.Start("text\n");
    e.input.fullScreen = true;
    for (const Case& c : cases) {
        g.Move(c.x, c.y);
        EXPECT_EQ(g.P().Toolbar().visible, c.shown) << c.x << "," << c.y;
    }
}

TEST(Input, AClickDuringAnEffectOnlyAsksItToStop) {
    PlayGame g;
    TForm1& e = g.Start("text\n");
    e.modes.EffectRunning = true;
    // ModalBusy stays held, as during a running effect, until the test ends.
    HeldFlag::Scope busy(e.modes.ModalBusy);
    e.modes.WaitKind = kWaitNewPage;
    g.Click(100, 100);
    // The click only raises AbortRequest; the page wait is left untouched.
    EXPECT_EQ(e.modes.AbortRequest, 1);
    EXPECT_EQ(e.modes.WaitKind, 1);
}

}  // namespace
}  // namespace tavrin::testing

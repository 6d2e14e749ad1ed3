/*
 * Drives whole choice scenes through PlayGame: a script is started, mouse moves, keys and idle
 * rounds are fed in, and the tests read ChoiceMode, the choice state, variables and painted
 * surfaces. ChoiceMode reads 1 for the window's box, 2 for full-screen text rows, 4 for a click
 * map and 0 once a pick is made; a pick blinks its row, then the chosen block runs and the script
 * goes on after the '}'. Picks are recorded and replayed through S[151] to S[153] and
 * choice.record.
 */
#include <gtest/gtest.h>

#include "core/common/ticks.h"
#include "core/text/sjis.h"
#include "play_fixture.h"
#include "script/choices.h"
#include "shell/state_dump.h"

namespace tavrin::testing {
namespace {

TEST(ClickMapLabels, StripIsShadedWithSoftEnds) {
    Surface strip(40, 24);
    strip.Fill(100, 60, 20);
    ShadeLabelStrip(strip);
    struct Px {
        int x;
        uint8_t b, g, r;
    };
    // Column 0 keeps the fill and columns 16 to 23 take the full shade, blue halved plus 128 and
    // the others halved (100/2+128 = 178, 60/2 = 30, 20/2 = 10); the columns between change in
    // steps.
    const Px px[] = {{0, 100, 60, 20},  {1, 104, 58, 19},  {15, 173, 31, 10}, {16, 178, 30, 10},
                     {23, 178, 30, 10}, {24, 170, 30, 10}, {25, 165, 31, 10}, {39, 96, 58, 19}};
    for (const Px& p : px) {
        const uint8_t* q = strip.Row(5) + 3 * p.x;
        EXPECT_EQ(q[0], p.b) << p.x;
        EXPECT_EQ(q[1], p.g) << p.x;
        EXPECT_EQ(q[2], p.r) << p.x;
    }
}

// The "*select\n" line is 8 bytes, so kTwoWay + 8 is the same group without it, as the sel2 tests
// use.
constexpr char kTwoWay[] =
    "*select\n"
    "{東へ行く\n"
    "!V001=1\n"
    "{西へ行く\n"
    "!V001=2\n"
    "}\n"
    "after\n";

TEST(Select, BuildsTheBoxOverTheSceneAndWaits) {
    PlayGame g;
    TForm1& e = g.Start(kTwoWay);
    EXPECT_EQ(e.modes.ChoiceMode, 1);
    EXPECT_FALSE(e.modes.ModalBusy);
    // boxLeft 200 is (800 - kNarrowButton) / 2, the centring the next test checks for both widths.
    EXPECT_EQ(e.choice.boxTop, 140);
    EXPECT_EQ(e.choice.boxWidth, kNarrowButton);
    EXPECT_EQ(e.choice.boxLeft, 200);
    EXPECT_EQ(e.choice.hover, 0);
    const auto dump = BuildStateDump(e);
    EXPECT_EQ(dump["choice"]["options"], (nlohmann::json{"東へ行く", "西へ行く"}));
    EXPECT_EQ(dump["choice"]["hover"], 0);
    // The picture under the box is kept for when the choice is gone.
    EXPECT_TRUE(e.surfaces.PrevFrameSurface == testpics::DrawnBackground(800, 600));
    // The script waits for the player.
    g.game.RunUntil(2000);
    EXPECT_EQ(e.modes.ChoiceMode, 1);
}

TEST(Select, TextsLongerThan27BytesSwitchTheWholeBoxToTheWideButton) {
    struct Case {
        size_t length;
        int width;
    };
    // 27 bytes still fit the narrow button; one more widens the whole box, which stays centred.
    for (const Case c : {Case{27, kNarrowButton}, Case{28, kWideButton}}) {
        PlayGame g;
        TForm1& e = g.Start("*select\n{a\n{" + std::string(c.length, 'x') + "\n}\n");
        EXPECT_EQ(e.choice.boxWidth, c.width) << c.length;
        EXPECT_EQ(e.choice.boxLeft, (800 - c.width) / 2);
    }
}

TEST(Select, PickingBlinksTheRowThenRunsItsBlockAndGoesOnAfterTheGroup) {
    PlayGame g;
    TForm1& e = g.Start(kTwoWay);
    const uint32_t t0 = g.P().TickCount();
    // The box's top is 140 and rows are 50 high, so y 200 lands in the second row, "西へ行く".
    g.Click(300, 200);
    EXPECT_EQ(TicksBetween(t0, g.P().TickCount()), 400);  // four blinks, 100 ms apart
    EXPECT_EQ(e.modes.ChoiceMode, 0);
    EXPECT_TRUE(e.platform.PaintBox() == testpics::DrawnBackground(800, 600));
    EXPECT_TRUE(e.choice.options.empty());
    // The 300 ticks let the chosen block set V[1] to 2, skip the other block and run "after" to
    // the script's end.
    g.game.RunUntil(g.P().TickCount() + 300);
    EXPECT_EQ(e.vars.V[1], 2);
    EXPECT_TRUE(e.script.AtEnd());
}

TEST(Select, ASecondClickWithinTenIdleRoundsPicksNothing) {
    PlayGame g;
    TForm1& e = g.Start(kTwoWay);
    g.Click(700, 500);  // beside the box: picks nothing, but counts as a click
    // Nine idle rounds after a click are too few for the next one to pick; ten are needed, as the
    // last click shows.
    g.IdleRounds(9);
    g.Click(300, 150);
    EXPECT_EQ(e.modes.ChoiceMode, 1);
    // That click started the count again.
    g.IdleRounds(9);
    g.Click(300, 150);
    EXPECT_EQ(e.modes.ChoiceMode, 1);
    g.IdleRounds(10);
    g.Click(300, 150);
    EXPECT_EQ(e.modes.ChoiceMode, 0);
    g.game.RunUntil(g.P().TickCount() + 300);
    // y 150 is in the first row, so V[1] is 1.
    EXPECT_EQ(e.vars.V[1], 1);
}

TEST(Sel2, TheLastOptionIsLockedUntilF100IsSet) {
    for (const bool f100 : {false, true}) {
        PlayGame g;
        // The sel2 line sets S[54] to 1; without F[100] the last option is left out of the count
        // and its row hovers nothing.
        TForm1& e = g.Start(std::string("*sel2\n") + (kTwoWay + 8),
                            [&](TForm1& e) { e.vars.F[100] = f100; });
        EXPECT_EQ(e.vars.S[54], 1);
        EXPECT_EQ(e.choice.count, f100 ? 2 : 1);
        g.Move(300, 200);
        EXPECT_EQ(e.choice.hover, f100 ? 2 : 0);
        g.Click(300, 200);
        EXPECT_EQ(e.modes.ChoiceMode, f100 ? 0 : 1) << f100;
    }
}

TEST(Select, OptionsWhoseConditionFailsTakeNoNumber) {
    PlayGame g;
    // V[5] is 1, so the first option's condition fails and takes no row; y 200, row 2, picks "西"
    // and V[1] becomes 2.
    TForm1& e =
        g.Start("!V005=1\n*select\n{(V005=2)隠れた道\n!V001=9\n{東\n!V001=1\n{西\n!V001=2\n}\n");
    ASSERT_EQ(e.choice.options.size(), 2u);
    EXPECT_EQ(e.choice.options[0].text, Sjis("東"));
    g.Click(300, 200);
    g.game.RunUntil(g.P().TickCount() + 300);
    EXPECT_EQ(e.vars.V[1], 2);
}

TEST(Select, HoverAndTheKeyboardMoveThePointerOverTheOptions) {
    PlayGame g;
    TForm1& e = g.Start(kTwoWay);
    struct Step {
        Key key;
        int hover;
    };
    // From no option, Down goes to the last one.
    const Step steps[] = {{Key::Down, 2}, {Key::Down, 2}, {Key::Up, 1},  {Key::Up, 1},
                          {Key::Down, 2}, {Key::Up, 1},   {Key::Down, 2}};
    // Down stops at the last row and Up at the first, with no wrapping; each move puts the cursor
    // 7 pixels inside the box's right edge and 31 below its row's top, y 221 for row 2.
    for (const Step& s : steps) {
        g.Press(s.key, 0);
        EXPECT_EQ(e.choice.hover, s.hover);
        EXPECT_EQ(g.P().CursorPosition(),
                  (Point{200 + kNarrowButton - 7, 140 + 31 + 50 * (s.hover - 1)}));
    }
    g.Press(Key::Return, kCharReturn);
    EXPECT_EQ(e.modes.ChoiceMode, 0);
    g.game.RunUntil(g.P().TickCount() + 300);
    EXPECT_EQ(e.vars.V[1], 2);
}

TEST(Select, AHoveredOptionMatchesTheGoldenPicture) {
    PlayGame g;
    TForm1& e = g.Start(kTwoWay);
    // y 160 is 20 pixels into the first row.
    g.Move(300, 160);
    EXPECT_EQ(e.choice.hover, 1);
    ExpectScreenMatchesGolden(e.platform.PaintBox(), "choice_box_hovered");
    g.Move(10, 10);
    // Leaving the box repaints the frame without the highlight.
    EXPECT_TRUE(e.platform.PaintBox() == e.surfaces.FrameSurface);
}

TEST(Select, BreakOnSelectStopsAutoModeWhenAChoiceComes) {
    for (const char* breakOn : {"0", "1"}) {
        PlayGame g;
        g.game.Setting("BreakonSelect", breakOn);
        // S[26] is set to 4 before the start; BreakonSelect "1" zeroes it when the box appears,
        // "0" leaves it.
        TForm1& e = g.Start(kTwoWay, [](TForm1& e) { e.vars.S[26] = 4; });
        EXPECT_EQ(e.modes.ChoiceMode, 1);
        EXPECT_EQ(e.vars.S[26], breakOn[0] == '1' ? 0 : 4) << breakOn;
    }
}

TEST(AutoNavigation, RecordsPicksAndReplaysThemWithoutInput) {
    PlayGame g;
    // After the *rec line V[5] reads 0 instead of the 9 set before the start, and S[151] reads 1;
    // each pick goes into choice.record and is counted in S[152].
    TForm1& e = g.Start(std::string("*rec\n") + kTwoWay, [](TForm1& e) { e.vars.V[5] = 9; });
    EXPECT_EQ(e.vars.V[5], 0);
    EXPECT_EQ(e.vars.S[151], 1);
    g.Click(300, 200);
    EXPECT_EQ(e.vars.S[152], 1);
    EXPECT_EQ(e.choice.record[0], 2);
    g.game.RunUntil(g.P().TickCount() + 300);
    ASSERT_EQ(e.vars.V[1], 2);

    // Replay the record from the start: the choice picks itself in one idle round.
    e.vars.S[151] = 2;
    // Rewinding readPosition with needNextLine set makes the script read again from its first
    // line.
    e.script.readPosition = 0;
    e.script.needNextLine = true;
    int32_t longestRound = 0;
    // Runs while V[1] is unset or replay is still on; ChoiceMode must stay 0 every round, so the
    // box never waits for the player.
    while (e.vars.V[1] == 0 || e.vars.S[151] == 2) {
        const uint32_t t0 = g.P().TickCount();
        ApplicationIdle(e);
        longestRound = std::max(longestRound, TicksBetween(t0, g.P().TickCount()));
        ASSERT_LT(g.P().TickCount(), 10000u);
        ASSERT_EQ(e.modes.ChoiceMode, 0);
    }
    // The replayed pick blinks fourteen times, 100 ms apart, inside one idle round.
    EXPECT_GE(longestRound, 1400);  // fourteen blinks
    g.game.RunUntil(g.P().TickCount() + 300);
    EXPECT_EQ(e.vars.V[1], 2);
    // The record ran out: recording goes on after it, and the replayed pick is not recorded
    // twice.
    EXPECT_EQ(e.vars.S[151], 1);
    EXPECT_EQ(e.vars.S[152], 1);
    // S[153] has moved past the one recorded pick.
    EXPECT_EQ(e.vars.S[153], 1);
    EXPECT_EQ(e.choice.record[1], 0);
}

// A choice on the full-screen text layer is recorded, and replayed, like one in the window's
// box: the window's choice after it replays its own pick, not the full-screen one's.
TEST(AutoNavigation, ReplaysFullScreenAndWindowChoicesInTheirOrder) {
    const char* story =
        "*rec\n*select\n{一\n!V001=1\n{二\n!V001=2\n}\n!S150=0\n"
        "*select\n{三\n!V002=1\n{四\n!V002=2\n{五\n!V002=3\n}\n!V003=1\n";
    PlayGame g;
    // S[150] set to 1 puts the first choice on the full-screen text layer; the story's "!S150=0"
    // sends the second to the window's box.
    TForm1& e = g.Start(story, [](TForm1& e) { e.vars.S[150] = 1; });
    ASSERT_EQ(e.modes.ChoiceMode, kChoiceFullScreen);
    g.Click(30, 80);  // "二", the second row
    ASSERT_EQ(e.modes.ChoiceMode, kChoiceNone);
    while (e.modes.ChoiceMode != kChoiceWindow) {
        ApplicationIdle(e);
        ASSERT_LT(g.P().TickCount(), 5000u);
    }
    g.IdleRounds(12);                                       // past the click debounce
    g.Click(400, e.choice.boxTop + 2 * kOptionPitch + 25);  // "五"
    while (e.vars.V[3] == 0) {
        ApplicationIdle(e);
        ASSERT_LT(g.P().TickCount(), 10000u);
    }
    ASSERT_EQ(e.vars.V[1], 2);
    ASSERT_EQ(e.vars.V[2], 3);
    // Both picks, full-screen and window, are counted in the one record.
    EXPECT_EQ(e.vars.S[152], 2);

    // Replayed from the start, both choices pick themselves.
    e.vars.V[1] = e.vars.V[2] = e.vars.V[3] = 0;
    e.vars.S[151] = 2;
    // Set again because the first run's script cleared it.
    e.vars.S[150] = 1;
    e.script.readPosition = 0;
    e.script.needNextLine = true;
    while (e.vars.V[3] == 0) {
        ApplicationIdle(e);
        ASSERT_LT(g.P().TickCount(), 30000u);
        // Neither choice may show: both pick themselves, in order, from the record.
        ASSERT_EQ(e.modes.ChoiceMode, kChoiceNone);
    }
    EXPECT_EQ(e.vars.V[1], 2);
    EXPECT_EQ(e.vars.V[2], 3);
    EXPECT_EQ(e.vars.S[153], 2);
    EXPECT_EQ(e.vars.S[151], 1);  // the record ran out with the last of them
}

TEST(AutoNavigation, AnImpossibleRecordedPickLeavesTheChoiceToThePlayer) {
    PlayGame g;
    TForm1& e = g.Start(kTwoWay, [](TForm1& e) {
        e.vars.S[151] = 2;
        e.vars.S[152] = 1;
        // With two options a recorded pick of 7 cannot be made, so replay stops, S[151] drops to 1
        // and the box waits.
        e.choice.record[0] = 7;
    });
    EXPECT_EQ(e.modes.ChoiceMode, 1);
    EXPECT_EQ(e.vars.S[151], 1);
}

TEST(Select, FullScreenTextModeShowsRowsAtTheTextCursor) {
    PlayGame g;
    TForm1& e = g.Start(std::string("*sel2\n") + (kTwoWay + 8), [](TForm1& e) {
        e.vars.S[150] = 1;
        e.text.page.row = 2;
    });
    EXPECT_EQ(e.modes.ChoiceMode, 2);
    ASSERT_EQ(e.choice.options.size(), 2u);
    // At text row 2 the first row spans y 108 to 138, and its width is 14 per byte of the 8-byte
    // Shift-JIS text plus 28.
    EXPECT_EQ(e.choice.options[0].rect, (ChoiceRect{20, 108, 20 + 14 * 8 + 28, 138}));
    g.Move(30, 160);
    // y 160 is in the second row, 146 to 176, the locked one, which full-screen rows still hover.
    EXPECT_EQ(e.choice.hover, 2);
    // The locked last option of a "sel2" choice can be pointed at but not picked.
    g.Click(30, 160);
    EXPECT_EQ(e.modes.ChoiceMode, 2);
    // Ten rounds clear the click debounce before the next click.
    g.IdleRounds(10);
    g.Click(30, 120);
    EXPECT_EQ(e.modes.ChoiceMode, 0);
    g.game.RunUntil(g.P().TickCount() + 300);
    EXPECT_EQ(e.vars.V[1], 1);
}

TEST(Select, AnOptionFromAStringSlotStartsWithAnEmptyLine) {
    PlayGame g;
    TForm1& e = g.Start("*select\n{$4\n!V001=4\n{other\n}\n",
                        [](TForm1& e) { e.vars.SetStringSlot(4, Sjis("名前の道")); });
    EXPECT_EQ(e.choice.options[0].text, Sjis("名前の道"));
    g.Click(300, 150);
    // A string-slot option's block starts at its own line's terminator, so the line read first is
    // empty.
    EXPECT_EQ(LineAt(e.script.Main(), e.script.readPosition), "");
    g.game.RunUntil(g.P().TickCount() + 300);
    EXPECT_EQ(e.vars.V[1], 4);
}

TEST(Select, AGroupWithoutOptionsWaits) {
    PlayGame g;
    TForm1& e = g.Start("*select\n}\n");
    // A group with no options never ends: keys and clicks find nothing to pick.
    EXPECT_EQ(e.modes.ChoiceMode, 1);
    g.Press(Key::Down, 0);
    g.Click(400, 190);
    EXPECT_EQ(e.modes.ChoiceMode, 1);
}

class ClickMap : public ::testing::Test {
  protected:
    void SetUp() override {
        // Four areas: door (100,100)-(200,300), spot (300,100)-(400,200), 本棚 (500,100)-(700,400)
        // and last (0,500)-(100,590).
        g.game.Script("map",
                      ":room\n4\n*door,100,100,200,300\n@spot,300,100,400,200\n本棚,500,100,700,"
                      "400\nlast,0,500,100,590\n");
        // Empty option texts keep the map's labels, "本を読む" replaces 本棚's, and V[2] is 0, so
        // "(V002=1)" fails and the last area is disabled.
        e = &g.Start(
            "*clickmap room\n{\n!V001=1\n{\n!V001=2\n{(V002=0)本を読む\n!V001=3\n{(V002=1)\n}\n",
            [](TForm1& e) {
                e.surfaces.PartsSheet.Resize(800, 600);
                // Byte 2 of each pixel is 255 wherever the parts sheet is shown, which the hover
                // checks read.
                e.surfaces.PartsSheet.Fill(0, 0, 255);
            });
    }
    PlayGame g;
    TForm1* e = nullptr;
};

TEST_F(ClickMap, ReadsTheMapAndTheGroupLabelsReplacingMapLabels) {
    EXPECT_EQ(e->modes.ChoiceMode, 4);
    ASSERT_EQ(e->choice.options.size(), 4u);
    EXPECT_EQ(e->choice.options[0].text, "*door");
    EXPECT_EQ(e->choice.options[2].text, Sjis("本を読む"));
    // An area whose condition fails cannot be picked.
    EXPECT_FALSE(e->choice.options[3].enabled);
    g.Move(50, 550);
    // (50,550) is inside the disabled last area, so nothing is hovered.
    EXPECT_EQ(e->choice.hover, 0);
}

TEST_F(ClickMap, HoverShowsPartsPicturesAndLabelsAndPutsTheSceneBack) {
    const Surface& frame = e->surfaces.FrameSurface;
    Surface& pb = e->platform.PaintBox();
    g.Move(150, 200);
    EXPECT_EQ(e->choice.hover, 1);
    // Hovering *door copies the parts sheet over the door's area only: row 150 turns red, row 99
    // just above keeps the frame.
    EXPECT_EQ(pb.Row(150)[3 * 150 + 2], 255);
    EXPECT_EQ(pb.Row(99)[3 * 150 + 2], frame.Row(99)[3 * 150 + 2]);
    g.Move(350, 150);  // an invisible hot spot
    EXPECT_EQ(e->choice.hover, 2);
    // Hovering @spot draws nothing.
    EXPECT_TRUE(pb == frame);
    g.Move(600, 250);
    EXPECT_EQ(e->choice.hover, 3);
    const ChoiceRect label = e->choice.options[2].label;
    const uint8_t* under = frame.Row(label.top + 1) + 3 * (label.left + 20);
    const uint8_t* shown = pb.Row(label.top + 1) + 3 * (label.left + 20);
    // The label over 本棚 is shaded from the frame under it: blue halved plus 128, green and red
    // halved.
    EXPECT_EQ(shown[0], under[0] / 2 + 128);
    EXPECT_EQ(shown[1], under[1] / 2);
    EXPECT_EQ(shown[2], under[2] / 2);
    g.Move(10, 10);
    EXPECT_EQ(e->choice.hover, 0);
    EXPECT_TRUE(pb == frame);
}

TEST_F(ClickMap, EitherButtonPicksTheAreaUnderThePointer) {
    // (450,450) lies in no area, so this right click picks nothing.
    g.Click(450, 450, MouseButton::Right);
    EXPECT_EQ(e->modes.ChoiceMode, 4);
    g.Click(600, 250, MouseButton::Right);
    EXPECT_EQ(e->modes.ChoiceMode, 0);
    g.game.RunUntil(g.P().TickCount() + 300);
    // The third area's block sets V[1] to 3.
    EXPECT_EQ(e->vars.V[1], 3);
}

TEST_F(ClickMap, KeysHighlightTheAreasInOrderAndReturnPicksTheHighlightedOne) {
    const Surface& frame = e->surfaces.FrameSurface;
    const Surface& pb = e->platform.PaintBox();
    g.Press(Key::Down, 0);
    EXPECT_EQ(e->choice.hover, 1);
    EXPECT_EQ(pb.Row(150)[3 * 150 + 2], 255);  // the door's parts picture
    // Right steps forward like Down.
    g.Press(Key::Right, 0);
    EXPECT_EQ(e->choice.hover, 2);
    EXPECT_TRUE(pb == frame);
    g.Press(Key::Down, 0);
    EXPECT_EQ(e->choice.hover, 3);
    const ChoiceRect label = e->choice.options[2].label;
    EXPECT_FALSE(pb.Row(label.top + 1)[3 * (label.left + 20)] ==
                 frame.Row(label.top + 1)[3 * (label.left + 20)]);
    g.Press(Key::Down, 0);  // the fourth area cannot be picked: round to the first
    EXPECT_EQ(e->choice.hover, 1);
    // Up from the first area goes round to the third, then Left back to the second.
    g.Press(Key::Up, 0);
    g.Press(Key::Left, 0);
    EXPECT_EQ(e->choice.hover, 2);
    g.Press(Key::Return, kCharReturn);
    EXPECT_EQ(e->modes.ChoiceMode, 0);
    g.game.RunUntil(g.P().TickCount() + 300);
    EXPECT_EQ(e->vars.V[1], 2);
}

TEST(ClickMapKeys, StepThroughTheAreasThatCanBePickedAndGoRound) {
    auto areas = [](std::vector<bool> enabled) {
        std::vector<ChoiceOption> out(enabled.size());
        for (size_t i = 0; i < enabled.size(); ++i) out[i].enabled = enabled[i];
        return out;
    };
    const struct {
        std::vector<bool> enabled;
        int current;
        bool forward;
        int next;
    } cases[] = {
        {{true, true, true}, 0, true, 1},   // from none: the first
        {{true, true, true}, 0, false, 3},  // or the last
        {{true, true, true}, 3, true, 1},   // round
        {{true, true, true}, 1, false, 3},
        {{true, false, true}, 1, true, 3},   // past an area that cannot be picked
        {{false, true, false}, 2, true, 2},  // the only one stays
        {{false, false}, 0, true, 0},        // none to pick
        {{}, 0, true, 0},
        {{true, true}, 7, true, 1},  // a stale highlight counts as none
    };
    for (const auto& c : cases) {
        // Areas are numbered from 1 with 0 for none; disabled ones are skipped, stepping goes
        // round past either end, and a number beyond the list counts as none.
        EXPECT_EQ(NextClickmapArea(areas(c.enabled), c.current, c.forward), c.next)
            << c.enabled.size() << " " << c.current << " " << c.forward;
    }
}

TEST(ClickMapMissing, AnUndefinedMapGoesOnAfterTheGroup) {
    PlayGame g;
    g.game.Script("map", ":other\n1\nx,1,1,9,9\n");
    ::testing::internal::CaptureStderr();
    // Whatever the run writes to standard error is captured and dropped.
    TForm1& e = g.Start("*clickmap room\n{\n!V001=1\n}\n!V002=1\n");
    ::testing::internal::GetCapturedStderr();
    // With no "room" in the map script the group is skipped: its block never sets V[1], and the
    // line after the '}' sets V[2].
    EXPECT_EQ(e.modes.ChoiceMode, 0);
    EXPECT_EQ(e.vars.V[1], 0);
    EXPECT_EQ(e.vars.V[2], 1);
}

}  // namespace
}  // namespace tavrin::testing

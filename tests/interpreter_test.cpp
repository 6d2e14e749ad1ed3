/*
 * Runs small inline scripts through a TestGame and checks interpreter results: variables, the call
 * stack, the current script name, the state dump, settings and platform effects. RunMain runs a
 * game up to a given tick and returns the form. StartStepping stops after the first idle round, so
 * a test can call ScriptStep and check what one step did. Each case builds a fresh TestGame, so no
 * state is shared between cases.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/text/sjis.h"
#include "graphics/screen.h"
#include "script/interpreter.h"
#include "shell/state_dump.h"
#include "test_game.h"
#include "test_pictures.h"

namespace tavrin {
namespace {

using testing::TestGame;

// Runs a one-script game until its script has ended (the interpreter idles at the end).
TForm1& RunMain(TestGame& game, std::string_view script, uint32_t until = 3000) {
    // The script is registered before Start, and the game then runs until the given tick, with
    // 3000 as the default.
    game.Script("main", script);
    TForm1& e = game.Start();
    game.RunUntil(until);
    return e;
}

// Starts the game and stops after the first idle round has loaded "main", so that a test can
// run single steps.
TForm1& StartStepping(TestGame& game) {
    TForm1& e = game.Start();
    game.IdleRounds(1);
    return e;
}

TEST(Interpreter, CallReturnsToItsCallerAndRestoresTheCallersName) {
    TestGame game;
    // "a" simply ends; "b" ends with "end". Had the return from "a" left the name "a" behind,
    // "b" would return into "a".
    game.Script("a", "!V001=1\n");
    game.Script("b", "!V002=1\n*end\n!V009=1\n");
    TForm1& e = RunMain(game, "*call a\n*call b\n!V003=1\n");
    EXPECT_EQ(e.vars.V[1], 1);
    EXPECT_EQ(e.vars.V[2], 1);
    EXPECT_EQ(e.vars.V[3], 1);
    EXPECT_EQ(e.vars.V[9], 0);
    EXPECT_EQ(e.script.currentName, "main");
    EXPECT_EQ(e.interp.callStack.depth, 0);
}

TEST(Interpreter, StateDumpShowsTheCallStack) {
    TestGame game;
    // "*sleep 0" holds the script inside "inner", so the dump is taken with two calls still
    // outstanding.
    game.Script("inner", "!V001=1\n*sleep 0\n");
    game.Script("outer", "*call inner\n");
    TForm1& e = RunMain(game, ":top\n*call outer\n");
    const auto dump = BuildStateDump(e);
    EXPECT_EQ(dump["script"]["current"], "inner");
    EXPECT_EQ(dump["script"]["call_depth"], 2);
    // The call stack lists the callers from the outermost in: main, then outer.
    EXPECT_EQ(dump["script"]["call_stack"], (nlohmann::ordered_json{"main", "outer"}));
}

// The dump lists a character only while it is on the screen (its name slot outlives it for the
// saves and the scene's rebuild).
TEST(StateDump, ListsOnlyThePicturesOnTheScreen) {
    struct Case {
        const char* script;
        std::vector<std::string> pictures;
    };
    const Case cases[] = {
        {"*gra Aroom\n*gra Bleft L\n*gra Bright R\n*gra Bmid C\n",
         {"Aroom", "Bleft", "Bright", "Bmid"}},
        {"*gra Aroom\n*gra Bleft L\n*gra Bright R\n*clrb R\n", {"Aroom", "Bleft", "", ""}},
        {"*gra Aroom\n*gra Bleft L\n*gra Bright R\n*clrb\n", {"Aroom", "", "", ""}},
        // A new background takes every character away.
        {"*gra Aroom\n*gra Bleft L\n*gra Bmid C\n*gra Ahall\n", {"Ahall", "", "", ""}},
        // The full-screen character is kept in the left slot; the others are not shown with it.
        {"*gra Aroom\n*gra Bright R\n*gra Bmid\n", {"Aroom", "Bmid", "", ""}},
        // A character whose picture is missing shows nothing.
        {"*gra Aroom\n*gra Bnone L\n", {"Aroom", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        TestGame game;
        // Every background and every character picture is registered in every case, so the only
        // difference between rows is the script.
        for (const char* name : {"Aroom", "Ahall"}) {
            game.Picture(name, testpics::Solid(800, 600, 9, 9, 9));
        }
        for (const char* name : {"Bleft", "Bright", "Bmid"}) {
            game.Picture(name, testpics::Solid(200, 600, 1, 2, 3));
            // Each character also gets a picture named with M in place of the leading B. Bnone has
            // neither picture.
            game.Picture(std::string("M") + (name + 1), testpics::Solid(200, 600, 255, 255, 255));
        }
        TForm1& e = RunMain(game, c.script);
        EXPECT_EQ(BuildStateDump(e)["pictures"], nlohmann::ordered_json(c.pictures));
    }
}

TEST(Interpreter, CallsWithLabelsSlotNamesAndMissingScripts) {
    TestGame game;
    game.Script("sub", "!V001=1\n:there\n!V002=V002+1\n");
    game.Script("named", "!V003=1\n");
    // A missing script changes nothing, the call stack and the current name included.
    TForm1& e = RunMain(game,
                        "*string 4 named\n"
                        "*call nothere\n"
                        "*call sub:there\n"
                        "*call $4\n"
                        "!V004=1\n");
    // "*call sub:there" starts at the label, so !V001=1 is skipped and V002 is incremented once.
    // The missing script changes nothing, and "$4" calls the name stored in slot 4.
    EXPECT_EQ(e.vars.V[1], 0);
    EXPECT_EQ(e.vars.V[2], 1);
    EXPECT_EQ(e.vars.V[3], 1);
    EXPECT_EQ(e.vars.V[4], 1);
    EXPECT_EQ(e.script.currentName, "main");
}

TEST(Interpreter, ATenthNestedCallIsRefused) {
    TestGame game;
    game.Script("r", "!V001=V001+1\n*call r\n!V002=V002+1\n");
    TForm1& e = RunMain(game, "*call r\n!V003=1\n");
    // Each level adds one to V001 before calling again. The refused call simply goes on, so each
    // level also adds one to V002 on the way back.
    EXPECT_EQ(e.vars.V[1], kCallStackSize);
    EXPECT_EQ(e.vars.V[2], kCallStackSize);  // every level returned and went on
    EXPECT_EQ(e.vars.V[3], 1);
    EXPECT_EQ(e.interp.callStack.depth, 0);
}

TEST(Interpreter, ChainEmptiesTheCallStack) {
    TestGame game;
    game.Script("a", "*chain c:there\n!V009=1\n");
    game.Script("c", "!V001=1\n:there\n!V002=1\n*end\n!V003=1\n");
    TForm1& e = RunMain(game, "*call a\n!V009=1\n");
    // The chain enters "c" at its label, so V001 stays 0. Because the chain drops the return into
    // "a" and "main", the rest of both never runs and V009 stays 0.
    EXPECT_EQ(e.vars.V[1], 0);
    EXPECT_EQ(e.vars.V[2], 1);
    EXPECT_EQ(e.vars.V[3], 1);  // "end" at depth 0 does nothing
    EXPECT_EQ(e.vars.V[9], 0);
    EXPECT_EQ(e.script.currentName, "c");
    EXPECT_EQ(e.interp.callStack.depth, 0);
}

TEST(Interpreter, ChainToAMissingScriptGoesOn) {
    TestGame game;
    game.Script("a", "*chain nothere\n!V001=1\n");
    TForm1& e = RunMain(game, "*call a\n!V002=1\n");
    // The chain to a missing script falls through to the next line of "a", and the normal return
    // to main then sets V002.
    EXPECT_EQ(e.vars.V[1], 1);
    EXPECT_EQ(e.vars.V[2], 1);
    EXPECT_EQ(e.script.currentName, "main");
}

TEST(Interpreter, CjmpEntersTheNumberedAlternative) {
    const std::string group =
        "*cjmp V001\n"
        "{\n!V002=10\n"
        "{\n!V002=11\n"
        "{\n!V002=12\n"
        "}\n"
        "!V003=1\n";
    const struct {
        int32_t value;
        int32_t entered;
    } cases[] = {{0, 10}, {1, 11}, {2, 12}, {3, 0}, {99, 0}, {-1, 0}};
    for (const auto& c : cases) {
        TestGame game;
        // "-1" is 0 - 1: the language has no sign of its own.
        TForm1& e = RunMain(game, "!V001=" + std::to_string(c.value) + "\n" + group, 1000);
        EXPECT_EQ(e.vars.V[2], c.entered) << c.value;
        EXPECT_EQ(e.vars.V[3], 1) << c.value;
    }
    // Without an argument the number is G1.
    TestGame game;
    TForm1& e = game.Script("main", "*cjmp\n{\n!V002=10\n{\n!V002=11\n}\n").Start();
    // G1 is set after Start but before the game runs, so the first "*cjmp" reads the value 1 and
    // enters the second alternative.
    e.vars.G[1] = 1;
    game.RunUntil(1000);
    EXPECT_EQ(e.vars.V[2], 11);
}

TEST(Interpreter, SwitchTakesTheFirstTrueCaseOrTheDefault) {
    const std::string unnamed =
        "*switch\n"
        "{(V001=1)\n!V002=1\n"
        "{(V001=2)\n!V002=2\n"
        "{\n!V002=9\n"
        "}\n!V003=1\n";
    const std::string noDefault =
        "*switch\n"
        "{(V001=1)\n!V002=1\n"
        "}\n!V003=1\n";
    const std::string named =
        "*switch sw\n"
        "{:sw(V001=1)\n!V002=1\n"
        "{:sw(V001=2)\n!V002=2\n"
        "{:sw\n!V002=9\n"
        "}:sw\n!V003=1\n";
    const std::string namedNoDefault =
        "*switch sw\n"
        "{:sw(V001=1)\n!V002=1\n"
        "}:sw\n!V003=1\n";
    const struct {
        const std::string* script;
        int32_t v1;
        int32_t expected;
    } cases[] = {
        {&unnamed, 1, 1},   {&unnamed, 2, 2},   {&unnamed, 3, 9},
        {&noDefault, 1, 1}, {&noDefault, 5, 0}, {&named, 1, 1},
        {&named, 2, 2},     {&named, 3, 9},     {&namedNoDefault, 3, 0},
    };
    for (const auto& c : cases) {
        TestGame game;
        TForm1& e = RunMain(game, "!V001=" + std::to_string(c.v1) + "\n" + *c.script, 1000);
        EXPECT_EQ(e.vars.V[2], c.expected) << *c.script << " with V001=" << c.v1;
        EXPECT_EQ(e.vars.V[3], 1) << *c.script << " with V001=" << c.v1;
    }
}

TEST(Interpreter, BlocksReachedInSequenceAreSkipped) {
    TestGame game;
    // Reached in sequence rather than through a command, both the plain block and the named
    // conditional block are skipped whole, including the nested pair inside the named block up to
    // "}:blk".
    TForm1& e = RunMain(game,
                        "{option text\n!V001=1\n}\n"
                        "{:blk(V009=0)\n!V002=1\n{\n}\n}:blk\n"
                        "!V003=1\n");
    EXPECT_EQ(e.vars.V[1], 0);
    EXPECT_EQ(e.vars.V[2], 0);
    EXPECT_EQ(e.vars.V[3], 1);
}

TEST(Interpreter, IfRunsItsFollowerOrJumps) {
    const std::string script =
        "*if (V001=1) !V002=5\n"
        "*if (V001=1) @CALC V003=6\n"
        "*if (v001 = 1)   skip\n"
        "!V004=1\n"
        ":skip\n"
        "*if (V001=1 skip2\n"  // no ")": nothing
        "!V005=1\n"
        ":skip2\n";
    const struct {
        int32_t v1;
        int32_t v2, v3, v4, v5;
    } cases[] = {{1, 5, 6, 0, 1}, {0, 0, 0, 1, 1}};
    for (const auto& c : cases) {
        TestGame game;
        TForm1& e = RunMain(game, "!V001=" + std::to_string(c.v1) + "\n" + script, 1000);
        EXPECT_EQ(e.vars.V[2], c.v2) << c.v1;
        EXPECT_EQ(e.vars.V[3], c.v3) << c.v1;
        EXPECT_EQ(e.vars.V[4], c.v4) << c.v1;
        EXPECT_EQ(e.vars.V[5], c.v5) << c.v1;
    }
}

TEST(Interpreter, CommandsAreFoundWhateverTheirCaseAndPrefix) {
    TestGame game;
    // "@GO" is found despite its prefix and case, the unknown "*xyzzy" is passed over, the
    // indented line counts as text and does not set V003, and "*return" outside any call goes on
    // to the next line.
    TForm1& e = RunMain(game,
                        "@GO there\n!V001=1\n:there\n"
                        "*Calc V002=2\n"
                        "*xyzzy\n"
                        " *calc V003=3\n"  // a blank first: a text line
                        "*return anything\n!V004=4\n");
    EXPECT_EQ(e.vars.V[1], 0);
    EXPECT_EQ(e.vars.V[2], 2);
    EXPECT_EQ(e.vars.V[3], 0);
    EXPECT_EQ(e.vars.V[4], 4);
}

TEST(Interpreter, StepsEndWhereTheCommandsSay) {
    const struct {
        const char* first;
        bool endsStep;
    } cases[] = {{"*chgprm", true},  {"*return x", false}, {"*calc V009=1", false},
                 {"*backto", false}, {"*break", true},     {"*select", true}};
    for (const auto& c : cases) {
        TestGame game;
        game.Script("main", std::string(c.first) + "\n!V001=1\n");
        TForm1& e = StartStepping(game);
        ScriptStep(e);
        EXPECT_EQ(e.vars.V[1], c.endsStep ? 0 : 1) << c.first;
    }
}

TEST(Interpreter, AScriptThatLoopsWithoutWaitingStillEndsItsStep) {
    TestGame game;
    // The label loop never waits, yet each ScriptStep returns, and V001 grows with each step.
    game.Script("main", ":a\n!V001=V001+1\n*go a\n");
    TForm1& e = StartStepping(game);
    ScriptStep(e);
    EXPECT_GT(e.vars.V[1], 0);
    const int32_t afterOne = e.vars.V[1];
    ScriptStep(e);
    EXPECT_GT(e.vars.V[1], afterOne);
}

TEST(Interpreter, SleepCountsIdleRoundsOrWaitsForAClick) {
    TestGame game;
    game.Script("main", "*sleep 90\n!V001=1\n*sleep 29\n!V002=1\n");
    TForm1& e = game.Start();
    game.IdleRounds(2);  // loads "main", then runs "sleep 90"
    // "*sleep 90" leaves a countdown of 3. Three more idle rounds are not enough to reach V001,
    // and the fourth is.
    EXPECT_EQ(e.interp.sleepCountdown, 3);
    game.IdleRounds(3);
    EXPECT_EQ(e.vars.V[1], 0);
    game.IdleRounds(1);
    EXPECT_EQ(e.vars.V[1], 1);
    // "*sleep 29" leaves the countdown at -1, which does not count down: 200 idle rounds pass
    // without reaching V002.
    EXPECT_EQ(e.interp.sleepCountdown, -1);
    game.IdleRounds(200);
    EXPECT_EQ(e.vars.V[2], 0);
    e.interp.sleepCountdown = 0;  // what a click does
    game.IdleRounds(1);
    EXPECT_EQ(e.vars.V[2], 1);
}

TEST(Interpreter, MarkStopsSkippingAtUnreadTextWhenSeenIsOn) {
    for (const char* seen : {"1", "0"}) {
        TestGame game;
        game.Setting("Seen", seen);
        game.Script("main", "*mark 5\n*sleep 0\n*mark 6\n*sleep 0\n");
        TForm1& e = StartStepping(game);
        // Mark 5 is already read, so passing it leaves alreadyRead true and the skip state at 2.
        e.vars.SetReadMark(5);
        e.modes.SkipState = kSkipAll;
        e.vars.S[60] = 1;
        ScriptStep(e);
        EXPECT_TRUE(e.interp.alreadyRead);
        EXPECT_EQ(e.modes.SkipState, 2);
        // Mark 6 is unread. It is recorded in both cases, but only with Seen on does it stop
        // skipping, clear S[60] and clear alreadyRead.
        ScriptStep(e);
        EXPECT_TRUE(e.vars.ReadMark(6));
        const bool on = seen[0] == '1';
        EXPECT_EQ(e.modes.SkipState, on ? 0 : 2) << "Seen=" << seen;
        EXPECT_EQ(e.vars.S[60], on ? 0 : 1) << "Seen=" << seen;
        EXPECT_EQ(e.interp.alreadyRead, !on) << "Seen=" << seen;
    }
}

TEST(Interpreter, GameclrCountsPlayThroughsInTheSettings) {
    // With no stored setting the count starts at 1; a stored "4" becomes 5. The new count is both
    // put in S[100] and written back to the settings.
    for (const char* stored : {"", "4"}) {
        TestGame game;
        if (*stored) game.Setting("Clear", stored);
        TForm1& e = RunMain(game, "*gameclr\n", 500);
        const int32_t expected = *stored ? 5 : 1;
        EXPECT_EQ(e.vars.S[100], expected);
        EXPECT_TRUE(e.vars.E[999]);
        EXPECT_EQ(game.StoredSettings().ReadInteger(kSettingsSection, "Clear", 0), expected);
    }
}

TEST(Interpreter, StringSetsSlotsAndThePlayersSurname) {
    TestGame game;
    TForm1& e = RunMain(game,
                        "*string 3 abc\n"
                        "*string 12 twelve\n"
                        "*string 25 nothing\n"
                        "*string 19 0123456789012345678901234567890123456789\n"
                        "*string 0 佐藤\n");
    EXPECT_EQ(e.vars.StringSlot(3), "abc");
    EXPECT_EQ(e.vars.StringSlot(12), "twelve");
    // The 40-character text is cut to its first 31 characters.
    EXPECT_EQ(e.vars.StringSlot(19), "0123456789012345678901234567890");  // cut at the end
    // Slot 0 holds the name in Shift JIS. Setting it also sets S[6] to 1 and stores the name in
    // the PlayerName setting.
    EXPECT_EQ(e.vars.StringSlot(0), Sjis("佐藤"));
    EXPECT_EQ(e.vars.S[6], 1);
    EXPECT_EQ(game.StoredSettings().ReadText(kSettingsSection, "PlayerName", ""), Sjis("佐藤"));
}

TEST(Interpreter, GameinitClearsFlagsAndVButKeepsTheRest) {
    TestGame game;
    // Assignments separated by semicolons all run from the one line. The test expects gameinit to
    // clear V, F and T while P, E and S keep their values.
    TForm1& e = RunMain(game, "!V001=1;P001=2;F001=1;T0001=1;E001=1;S300=3\n*gameinit\n");
    EXPECT_EQ(e.vars.V[1], 0);
    EXPECT_FALSE(e.vars.F[1]);
    EXPECT_FALSE(e.vars.T[1]);
    EXPECT_EQ(e.vars.P[1], 2);
    EXPECT_TRUE(e.vars.E[1]);
    EXPECT_EQ(e.vars.S[300], 3);
}

TEST(Interpreter, BacktoRecordsTheResumePointAndLoadingClearsIt) {
    TestGame game;
    game.Script("other", "*sleep 0\n");
    game.Script("main", "*backto\n*sleep 0\n*chain other\n");
    TForm1& e = StartStepping(game);
    ScriptStep(e);
    EXPECT_EQ(e.vars.S[10], 8);  // the line after "*backto"
    // Ending the sleep lets "*chain other" run, and loading "other" sets S[10] back to 0.
    e.interp.sleepCountdown = 0;
    ScriptStep(e);
    EXPECT_EQ(e.vars.S[10], 0);
}

TEST(Interpreter, EndAndExitHandBackAReplay) {
    TestGame game;
    game.Script("main", "*end\n*exit\n*end\n");
    TForm1& e = StartStepping(game);
    ScriptStep(e);  // not replaying: nothing
    EXPECT_FALSE(e.interp.ReplayFlag);
    // With ReplayFlag set, both "*exit" and the following "*end" clear it.
    for (int i = 0; i < 2; ++i) {
        e.interp.ReplayFlag = true;
        ScriptStep(e);
        EXPECT_FALSE(e.interp.ReplayFlag) << i;
    }
}

TEST(Interpreter, ACloseAskedDuringATransitionIsAskedAgainAfterIt) {
    for (const auto answer : {MessageBoxResult::Ok, MessageBoxResult::Cancel}) {
        TestGame game;
        InputEvent reply;
        reply.kind = InputEvent::Kind::Answer;
        reply.answer = answer;
        // "*gra B01,L,5" starts transition 5. The close request and its reply are queued for the
        // same tick, 100 after the current one, so both arrive while the transition runs.
        game.Script("main", "*gra B01,L,5\n!V001=1\n");
        TForm1& e = StartStepping(game);
        // The close request arrives while transition 5 runs.
        InputEvent close;
        close.kind = InputEvent::Kind::Close;
        close.time = e.platform.TickCount() + 100;
        reply.time = close.time;
        game.Platform().SetInput({close, reply});
        ScriptStep(e);
        EXPECT_EQ(e.vars.V[1], 0);  // the step ended
        EXPECT_EQ(e.modes.AbortRequest, 0);
        ASSERT_FALSE(game.Platform().MessageBoxes().empty());
        EXPECT_EQ(game.Platform().MessageBoxes().back().caption, Sjis("確認"));
        // The quit is only remembered in QuitAtStart for when the transition is over, and the
        // script stays enabled whichever answer is given.
        EXPECT_EQ(e.modes.QuitAtStart, answer == MessageBoxResult::Ok);
        EXPECT_TRUE(e.script.enabled);
    }
}

TEST(Interpreter, ExitgameClosesThroughTheCloseQuery) {
    for (const auto answer : {MessageBoxResult::Ok, MessageBoxResult::Cancel}) {
        TestGame game;
        InputEvent reply;
        reply.kind = InputEvent::Kind::Answer;
        reply.answer = answer;
        game.Input({reply});
        // The reply is queued before the run so that it answers the close query raised by
        // "*exitgame". The window closes only on Ok, and QuitAtStart is never set.
        TForm1& e = RunMain(game, "*exitgame\n", 500);
        EXPECT_EQ(game.Platform().Closed(), answer == MessageBoxResult::Ok);
        EXPECT_EQ(e.modes.QuitAtStart, false);
    }
}

TEST(Interpreter, CommandsThatNeedThePlayerStopSkippingAsTheSettingSays) {
    // With "BreakonSelect" off only the forced stops end skipping.
    const struct {
        const char* command;
        bool stops;
    } cases[] = {{"*save", false}, {"*subtitle", false}, {"*break", true}, {"*roll x", true}};
    for (const auto& c : cases) {
        TestGame game;
        game.Setting("BreakonSelect", "0");
        game.Script("main", std::string(c.command) + "\n");
        TForm1& e = StartStepping(game);
        e.modes.SkipState = kSkipAll;
        ScriptStep(e);
        EXPECT_EQ(e.modes.SkipState == kSkipOff, c.stops) << c.command;
    }
}

TEST(Interpreter, FastSkipRebuildsTheSceneBeforeAChoiceIsShown) {
    TestGame game;
    game.Picture("A01", testpics::Solid(800, 600, 200, 0, 0))
        .Picture("A02", testpics::Solid(800, 600, 0, 0, 200))
        .Script("main", "*gra A01\n*gra A02\n*select\n1.one\n2.two\n*end\n");
    TForm1& e = StartStepping(game);
    e.modes.MessageWindowState = kWindowOpen;  // a page of text was read before the choice
    e.modes.SkipState = kSkipFast;
    // Up to three steps are run until the choice appears, covering the two picture commands and
    // the select.
    for (int i = 0; i < 3 && e.modes.ChoiceMode == kChoiceNone; ++i) ScriptStep(e);
    ASSERT_EQ(e.modes.ChoiceMode, kChoiceWindow);
    EXPECT_EQ(e.surfaces.PictureNameSlots[kSlotBackground], "A02");
    // The choice is drawn over the picture the names say, not over the one before the skip.
    EXPECT_TRUE(e.surfaces.BgSurface == testpics::Solid(800, 600, 0, 0, 200));
    // The scene and the previous frame must both hold the pixel the test expects from A02, not
    // from A01.
    EXPECT_EQ(e.surfaces.SceneSurface.Row(0)[2], 200);
    EXPECT_EQ(e.surfaces.PrevFrameSurface.Row(0)[2], 200);  // what the choice is drawn over
}

TEST(Interpreter, ShakeAndJoltPutTheWindowBack) {
    for (const char* command : {"*shake 0", "*shake 1,9,10", "*shake 2,30", "*special 1"}) {
        TestGame game;
        game.Script("main", std::string(command) + "\n!V001=1\n");
        TForm1& e = StartStepping(game);
        const Point origin{100, 50};
        // The window starts at a known position, so the test can see that each shake or jolt puts
        // it back there.
        game.Platform().MoveWindow(origin);
        const uint32_t before = game.Platform().TickCount();
        ScriptStep(e);
        EXPECT_EQ(game.Platform().WindowPosition(), origin) << command;
        // The tick count must move forward, so each command takes time on the platform clock, and
        // the step ends after it.
        EXPECT_GT(game.Platform().TickCount(), before) << command;
        EXPECT_EQ(e.vars.V[1], 0) << command;  // the step ended
    }
}

TEST(Interpreter, FlashLeavesThePaintBoxAsItWas) {
    TestGame game;
    game.Script("main", "*special 0\n");
    TForm1& e = StartStepping(game);
    Surface& pb = game.Platform().PaintBox();
    // The paint box is filled with a known colour, and the flash must leave it byte for byte the
    // same.
    pb.Fill(10, 20, 30);
    const Surface before = pb;
    ScriptStep(e);
    EXPECT_TRUE(pb == before);
    // The expected clock value is 30 + 7 * 40 = 310 ticks.
    EXPECT_EQ(game.Platform().TickCount(), 30u + 7 * 40);
}

}  // namespace
}  // namespace tavrin

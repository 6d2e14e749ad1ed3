/*
 * Checks how the engine starts up, closes and paces its frames, all driven through TestGame. Each
 * test registers scripts, entries or settings, then calls Start, which writes them to disk and
 * runs FormCreate. RunUntil then advances the fake platform clock by dispatching scripted input
 * events or by running idle rounds. The checks read engine state and the platform's record of
 * message boxes, closing and tick count.
 */
#include <gtest/gtest.h>

#include "core/common/ticks.h"
#include "core/text/sjis.h"
#include "shell/frame_loop.h"
#include "test_game.h"

namespace tavrin::testing {
namespace {

// No Setting call is made, so TestGame::Write creates no settings.ini and every checked value is
// the engine's own default.
TEST(Startup, PlaysMainWithDefaultSettingsWhenNothingIsStored) {
    TestGame game;
    game.Script("main", ":start\ntext\n");
    TForm1& e = game.Start();
    game.RunUntil(100);
    EXPECT_TRUE(game.Platform().MessageBoxes().empty());
    EXPECT_EQ(e.script.lastLoadedName, "MAIN");
    EXPECT_TRUE(e.script.enabled);
    EXPECT_EQ(e.vars.StringSlot(0), Sjis("山田"));
    EXPECT_EQ(e.vars.StringSlot(1), Sjis("太郎"));
    EXPECT_EQ(e.vars.S[0], 3);
    EXPECT_EQ(e.vars.S[27], 5);
    EXPECT_EQ(e.settings.FONTSIZE, 21);
    EXPECT_EQ(e.settings.Vol3, -1200);
    EXPECT_EQ(e.settings.SMode, 0);
}

// Only a Gra entry is registered, so no script archive is written. The engine must give up on its
// own: closed, with one error box and exit status 1.
TEST(Startup, MissingScriptArchiveShowsOneErrorAndClosesWithoutAsking) {
    TestGame game;
    game.Entry(ArchiveId::Gra, "A01", {1, 2, 3});
    game.Start();
    game.RunUntil(1000);
    EXPECT_TRUE(game.Platform().Closed());
    // A tick count under the 1000 passed to RunUntil shows the platform closed early rather than
    // RunUntil running out of time.
    EXPECT_LT(game.Platform().TickCount(), 1000u);
    ASSERT_EQ(game.Platform().MessageBoxes().size(), 1u);
    const std::string& text = game.Platform().MessageBoxes()[0].text;
    // Only the first line of the message is compared; the test ignores whatever follows the first
    // newline.
    EXPECT_EQ(text.substr(0, text.find('\n')), Sjis("ゲームデータを読み込めません。"));
    EXPECT_EQ(game.Platform().MessageBoxes()[0].caption, "Error!");
    EXPECT_EQ(game.Engine().exitStatus, 1);
}

TEST(Startup, SetupNotRunShowsWarning) {
    TestGame game;
    // The stored GameDir value is echoed back in the warning text, which the check at the end of
    // the test looks for.
    game.Script("main", "text\n").Setting("GameDir", "NULL");
    game.Start();
    game.RunUntil(1000);
    EXPECT_TRUE(game.Platform().Closed());
    ASSERT_EQ(game.Platform().MessageBoxes().size(), 1u);
    const std::string& text = game.Platform().MessageBoxes()[0].text;
    EXPECT_EQ(text.substr(0, text.find('\n')), Sjis("先にセットアップを実行してください。"));
    EXPECT_NE(text.find("GameDir=NULL"), std::string::npos);
    EXPECT_EQ(game.Platform().MessageBoxes()[0].caption, "Warning");
}

// Worked numbers from the expectations: fontsize 0 becomes 8 and Vol1 5000 becomes 0, while GV03
// -7 is kept in G[3]. The lowercase "fontsize" key is still read, since FONTSIZE ends at 8 rather
// than its default 21.
TEST(Startup, StoredValuesAreReadAndOutOfRangeOnesClamped) {
    TestGame game;
    game.Script("main", "text\n")
        .Setting("fontsize", "0")
        .Setting("Vol1", "5000")
        .Setting("PlayerName", "佐藤")
        .Setting("GV03", "-7")
        .Setting("Clear", "2");
    TForm1& e = game.Start();
    EXPECT_EQ(e.settings.FONTSIZE, 8);
    EXPECT_EQ(e.settings.Vol1, 0);
    EXPECT_EQ(e.vars.StringSlot(0), Sjis("佐藤"));
    EXPECT_EQ(e.vars.G[3], -7);
    EXPECT_EQ(e.vars.S[100], 2);
}

// name labels the instantiated test through the lambda passed to INSTANTIATE_TEST_SUITE_P.
struct CloseCase {
    const char* name;
    MessageBoxResult answer;
    bool closes;
};

class CloseQuery : public ::testing::TestWithParam<CloseCase> {};

// The answer is queued ahead of the close event with the same time. The close query's single box
// then takes that answer, and the window closes only on Ok.
TEST_P(CloseQuery, AsksBeforeClosing) {
    TestGame game;
    game.Script("main", "text\n");
    game.Start();
    game.RunUntil(100);
    InputEvent answer;
    answer.time = 100;
    answer.kind = InputEvent::Kind::Answer;
    answer.answer = GetParam().answer;
    InputEvent close;
    close.time = 100;
    close.kind = InputEvent::Kind::Close;
    game.Platform().SetInput({answer, close});
    game.RunUntil(300);
    EXPECT_EQ(game.Platform().Closed(), GetParam().closes);
    ASSERT_EQ(game.Platform().MessageBoxes().size(), 1u);
    EXPECT_EQ(game.Platform().MessageBoxes()[0].text, Sjis("ゲームを終了しますか？"));
    EXPECT_TRUE(game.Engine().script.enabled);
}

INSTANTIATE_TEST_SUITE_P(Answers, CloseQuery,
                         ::testing::Values(CloseCase{"ok", MessageBoxResult::Ok, true},
                                           CloseCase{"cancel", MessageBoxResult::Cancel, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The sink is called directly, without platform events. With an effect running and ModalBusy held
// for this scope, the close is refused with no box, and AbortRequest records 2.
TEST(Startup, CloseDuringAnEffectIsRefusedAndRemembered) {
    TestGame game;
    game.Script("main", "text\n");
    TForm1& e = game.Start();
    game.RunUntil(100);
    e.modes.EffectRunning = true;
    HeldFlag::Scope busy(e.modes.ModalBusy);
    EngineEventSink sink(e);
    EXPECT_FALSE(sink.CloseQuery());
    EXPECT_EQ(e.modes.AbortRequest, 2);
    EXPECT_TRUE(game.Platform().MessageBoxes().empty());
}

// One ApplicationIdle call on the fake platform moves its clock by exactly 30 ticks, measured
// through TicksBetween.
TEST(FrameLoop, AnIdleRoundLastsThirtyMilliseconds) {
    TestGame game;
    game.Script("main", "text\n");
    TForm1& e = game.Start();
    const uint32_t t0 = game.Platform().TickCount();
    ApplicationIdle(e);
    EXPECT_EQ(TicksBetween(t0, game.Platform().TickCount()), 30);
}

// SetUntil(1000) makes the platform close itself near tick 1000, even though RunUntil allows 5000.
// The event at 995 must still run, and no event may remain afterwards.
TEST(Headless, EventsScriptedBeforeTheEndAreDeliveredEvenWhenARoundCrossesIt) {
    TestGame game;
    game.Script("main", "text\n");
    game.Start();
    InputEvent late;
    late.time = 995;  // the idle round that starts near 990 ends past 1000
    late.kind = InputEvent::Kind::Screenshot;
    late.name = (game.ConfigDir() / "late.png").string();
    std::filesystem::create_directories(game.ConfigDir());
    game.Platform().SetInput({late});
    game.Platform().SetUntil(1000);
    game.RunUntil(5000);
    EXPECT_TRUE(game.Platform().Closed());
    EXPECT_GE(game.Platform().TickCount(), 1000u);
    EXPECT_LT(game.Platform().TickCount(), 1100u);
    EXPECT_TRUE(std::filesystem::exists(game.ConfigDir() / "late.png"));
    EXPECT_FALSE(game.Platform().DispatchOneEvent());
}

}  // namespace
}  // namespace tavrin::testing

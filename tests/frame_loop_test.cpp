/*
 * Drives the frame loop through TestGame's simulated clock: IdleRounds advances time by whole idle
 * rounds and RunUntil up to a given millisecond. Meanwhile the tests poke the engine's frame,
 * modes and vars fields and watch how waits, pauses, auto mode, skipping and the backlog respond.
 * The pure helpers AutoWaitTicks and AutoCountdownTick are checked on their own first. WaitingGame
 * builds a game that is already waiting, and FillPage, PageTurned and StartLongVoice set up or
 * read the state each scenario needs.
 */
#include <gtest/gtest.h>

#include "shell/frame_loop.h"
#include "sound/channels.h"
#include "test_game.h"

namespace tavrin {
namespace {

using testing::TestGame;

TEST(FrameLoop, AutoWaitGrowsWithThePageAndTheLevel) {
    const struct {
        int32_t characters, level, ticks;
    } cases[] = {
        {100, 10, 58},  // 100 / 4 + 30 + 3
        {0, 1, 6},     {13, 1, 7},
        {0, 14, 33},  // a level past 10 counts as 10 (and never divides by zero)
        {28, 0, 5},   // auto mode off: 28 / 14 + 3
        {30, -4, 5},  // below 0 counts as 0
    };
    for (const auto& c : cases) {
        // The expected ticks fit characters / (14 - level) + 3 * level + 3, with the level held to
        // 0..10; for 13 characters at level 1 that is 1 + 3 + 3 = 7.
        EXPECT_EQ(AutoWaitTicks(c.characters, c.level), c.ticks) << c.characters << "/" << c.level;
    }
}

TEST(FrameLoop, AutoCountdownNeverRunsOutWhileTheVoicePlays) {
    const struct {
        int32_t countdown;
        bool voice;
        int32_t next;
    } cases[] = {{5, false, 4}, {1, false, 0}, {1, true, 1},
                 {0, true, 1},  {0, false, 0}, {3, true, 2}};
    for (const auto& c : cases) {
        // Without voice the countdown drops by one and stops at 0. While the voice plays it never
        // goes below 1, so 0 rises to 1 and 3 falls to 2.
        EXPECT_EQ(AutoCountdownTick(c.countdown, c.voice), c.next) << c.countdown << c.voice;
    }
}

// A game whose script waits for a click at once, so that the frame loop alone is watched.
struct WaitingGame {
    // Loads the script as main, adds a long voice named V_LONG to the Wav1 archive, starts the
    // game and runs one idle round so the script reaches its wait.
    WaitingGame(std::string_view script = "*sleep 0\n!V001=1\n") {
        game.Script("main", script).Entry(ArchiveId::Wav1, "V_LONG", testing::TestVoice(5000));
        e = &game.Start();
        game.IdleRounds(1);
    }
    TestGame game;
    TForm1* e = nullptr;
};

TEST(FrameLoop, IdleRoundsLast30MsAndTheTimerTicksEvery55) {
    WaitingGame w;
    const uint32_t t0 = w.game.Platform().TickCount();
    // The clock starts at zero, so after the constructor's single round it reads one round length.
    EXPECT_EQ(t0, kIdleRoundMs);
    w.game.IdleRounds(3);
    EXPECT_EQ(w.game.Platform().TickCount(), t0 + 3 * kIdleRoundMs);
    w.game.RunUntil(600);  // the timer catches up on the ticks the idle rounds passed
    // 600 ms holds ten whole 55 ms timer ticks (550 ms), so the count reaches 10.
    EXPECT_EQ(w.e->frame.timerTicks, 10u);
}

TEST(FrameLoop, AutoModePacesRoundsByItsLevel) {
    WaitingGame w("a\nb\nc\n");
    // A nonzero S[26] puts auto mode on at that level, which changes the length of a round that
    // steps.
    w.e->vars.S[26] = 2;
    const uint32_t t0 = w.game.Platform().TickCount();
    w.game.IdleRounds(1);  // a step ran: 15 + 5 * 2 ms
    EXPECT_EQ(w.game.Platform().TickCount(), t0 + 25);
    w.e->modes.WaitKind = kWaitNewPage;  // no step: the ordinary round
    w.game.IdleRounds(1);
    EXPECT_EQ(w.game.Platform().TickCount(), t0 + 25 + kIdleRoundMs);
}

TEST(FrameLoop, APauseHoldsTheScriptForItsTimerTicks) {
    WaitingGame w("!V001=1\n");
    // Start-up only loaded the script; a "%20" pause holds it for 20 ticks.
    w.e->frame.WaitCountdown = 20;
    // One millisecond short of 20 timer periods, only 19 ticks have passed, leaving the countdown
    // at 1 and V001 unset.
    w.game.RunUntil(20 * kTimerPeriodMs - 1);
    EXPECT_EQ(w.e->vars.V[1], 0);
    EXPECT_EQ(w.e->frame.WaitCountdown, 1);
    // Two more idle rounds after the twentieth tick let the script run.
    w.game.RunUntil(20 * kTimerPeriodMs + kIdleRoundMs * 2);
    EXPECT_EQ(w.e->vars.V[1], 1);
}

TEST(FrameLoop, NothingAdvancesWhileTheBacklogIsOpen) {
    WaitingGame w("!V001=1\n");
    w.e->modes.BacklogOpen = true;
    w.e->frame.WaitCountdown = 3;
    w.e->modes.WaitKind = kWaitNewPage;
    w.e->vars.S[26] = 1;
    w.e->frame.AutoCountdown = 2;
    // Over 2000 ms of timer ticks no countdown moves, the page wait stays and the script never
    // runs.
    w.game.RunUntil(2000);
    EXPECT_EQ(w.e->vars.V[1], 0);
    EXPECT_EQ(w.e->frame.WaitCountdown, 3);
    EXPECT_EQ(w.e->frame.AutoCountdown, 2);
    // kWaitNewPage reads back as 1, unchanged.
    EXPECT_EQ(w.e->modes.WaitKind, 1);
}

// NewPage empties the page: a page with characters on it shows whether a wait ended with one.
void FillPage(TForm1& e) {
    e.text.page.charactersOnPage = 7;
}
bool PageTurned(const TForm1& e) {
    return e.text.page.charactersOnPage == 0;
}

void StartLongVoice(WaitingGame& w) {
    // PlayByName must return 0, and the voice must be playing before the scenario goes on.
    ASSERT_EQ(PlayByName(*w.e, "V_LONG"), 0);
    ASSERT_TRUE(VoicePlaying(*w.e));
}

TEST(FrameLoop, AutoModeEndsAPageWaitWhenItsCountdownRunsOut) {
    for (const bool voice : {false, true}) {
        WaitingGame w;
        if (voice) StartLongVoice(w);
        FillPage(*w.e);
        w.e->modes.MessageWindowState = kWindowOpen;
        w.e->modes.WaitKind = kWaitNewPage;
        w.e->vars.S[26] = 1;
        // AutoWaitTicks(0, 1) is 6 ticks, so the wait still holds at 5 periods and has run out by
        // 7 unless the voice holds the countdown at 1.
        w.e->frame.AutoCountdown = AutoWaitTicks(0, 1);
        const uint32_t start = w.game.Platform().TickCount();
        w.game.RunUntil(start + 5 * kTimerPeriodMs + 1);
        EXPECT_EQ(w.e->modes.WaitKind, 1);
        w.game.RunUntil(start + 7 * kTimerPeriodMs);
        // While the voice plays the wait goes on.
        EXPECT_EQ(w.e->modes.WaitKind, voice ? 1 : 0);
        EXPECT_EQ(PageTurned(*w.e), !voice);
    }
}

TEST(FrameLoop, ASpeakersPageEndsWhenTheirVoiceStops) {
    WaitingGame w;
    StartLongVoice(w);
    w.e->modes.WaitKind = kWaitSamePage;
    w.e->frame.HiddenText = kTextHiddenVoiceStarted;
    w.e->frame.VoiceWait = true;
    // The voice holds the same-page wait: after 1000 ms it is still kWaitSamePage (2) with
    // VoiceWait set.
    w.game.RunUntil(1000);
    EXPECT_EQ(w.e->modes.WaitKind, 2);
    EXPECT_TRUE(w.e->frame.VoiceWait);
    StopVoice(*w.e);
    // Within 100 ms of the voice stopping, the wait ends and VoiceWait clears.
    w.game.RunUntil(1100);
    EXPECT_EQ(w.e->modes.WaitKind, 0);
    EXPECT_FALSE(w.e->frame.VoiceWait);
}

TEST(FrameLoop, SkippingPassesEveryPageStop) {
    const struct {
        WaitKindValue waitKind;
        bool newPage;
    } cases[] = {{kWaitNewPage, true},
                 {kWaitSamePage, false},
                 {kWaitNewPageKeepVoice, true},
                 {kWaitNewPageNoMark, true}};
    for (const auto& c : cases) {
        WaitingGame w("!V001=1\n");
        FillPage(*w.e);
        w.e->modes.SkipState = kSkipUnreadStops;
        w.e->modes.WaitKind = c.waitKind;
        // One idle round under skip must clear every wait kind; only kWaitSamePage leaves the page
        // as it was.
        w.game.IdleRounds(1);
        EXPECT_EQ(w.e->modes.WaitKind, 0) << c.waitKind;
        EXPECT_EQ(PageTurned(*w.e), c.newPage) << c.waitKind;
        EXPECT_EQ(w.e->vars.V[1], 1) << c.waitKind;  // and the script ran in the same round
    }
}

TEST(FrameLoop, TheClickDebounceCountsDownPerIdleRound) {
    WaitingGame w;
    w.e->frame.clickDebounce = 10;
    w.game.IdleRounds(4);
    EXPECT_EQ(w.e->frame.clickDebounce, 6);
    w.game.IdleRounds(10);
    // Each idle round takes one off the debounce, and it stops at 0: ten more rounds from 6 leave
    // 0, not -4.
    EXPECT_EQ(w.e->frame.clickDebounce, 0);
}

}  // namespace
}  // namespace tavrin

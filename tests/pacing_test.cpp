// The one way to wait: tick counts subtracted as signed, periods counted from a clock that steps
// back, and every wait of the engine meeting each scripted event at its own virtual time.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <utility>

#include "core/resources/animation_entry.h"
#include "core/resources/jpeg_io.h"
#include "core/text/sjis.h"
#include "extras/ending_roll.h"
#include "graphics/animation.h"
#include "graphics/screen.h"
#include "graphics/scroll_roll.h"
#include "graphics/transitions.h"
#include "screens/save_slots.h"
#include "screens/system.h"
#include "shell/frame_loop.h"
#include "shell/pacing.h"
#include "test_game.h"
#include "test_pictures.h"

namespace tavrin::testing {
namespace {

TEST(TicksBetween, IsSignedAcrossAStepBackAndTheWrap) {
    struct Case {
        uint32_t from, to;
        int32_t want;
    } cases[] = {
        {100, 150, 50},
        {13012, 13011, -1},          // SDL's tick count read behind an earlier reading
        {0xFFFFFFF0u, 0x10u, 0x20},  // across the wrap
        {0x10u, 0xFFFFFFF0u, -0x20},
        {7, 7, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(TicksBetween(c.from, c.to), c.want) << c.from;
}

TEST(PeriodsToWait, CountsWholePeriodsAndStaysSmallEnoughToStepALevel) {
    constexpr int32_t kMost = std::numeric_limits<int32_t>::max();
    struct Case {
        int32_t elapsed;
        int period;
        int want;
    } cases[] = {
        {0, 40, 1},
        {39, 40, 1},  // within the period: wait for its end
        {40, 40, 2},
        {95, 40, 3},  // late: the periods passed are dropped
        {-1, 40, 1},
        {std::numeric_limits<int32_t>::min(), 40, 1},
        {kMost, 1, kMostPeriods},
        {kMost, 10, kMostPeriods},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PeriodsToWait(c.elapsed, c.period), c.want) << c.elapsed << "/" << c.period;
    }
    // The largest level step of any sequence times the most periods stays inside int.
    static_assert(int64_t{32} * kMostPeriods + 1024 < std::numeric_limits<int>::max());
}

TEST(FrameClock, AClockReadBehindTheMarkWaitsOnePeriodFromWhereItReads) {
    HeadlessPlatform p;
    p.Sleep(1000);
    FrameClock clock(p);
    p.StepClockBack(1);
    EXPECT_EQ(clock.WaitPeriod(10), 1);
    EXPECT_EQ(p.TickCount(), 1009u);
    EXPECT_EQ(clock.WaitPeriod(10), 1);
    EXPECT_EQ(p.TickCount(), 1019u);
    // A stall of a day reports the most periods and waits only for the next boundary.
    p.Sleep(24 * 3600 * 1000);
    EXPECT_EQ(clock.WaitPeriod(10), kMostPeriods);
    EXPECT_EQ(p.TickCount() % 10, 9u);
}

InputEvent StateAt(uint32_t time) {
    InputEvent ev;
    ev.time = time;
    ev.kind = InputEvent::Kind::State;
    ev.name = "state.json";
    return ev;
}

TEST(HeadlessClock, SleepUntilInputWakesAtEachScriptedEvent) {
    HeadlessPlatform p;
    std::vector<uint32_t> written;
    p.SetStateWriter([&](const std::string&) {
        written.push_back(p.TickCount());
        return true;
    });
    p.SetInput({StateAt(0), StateAt(30), StateAt(30), StateAt(75)});
    // The event due now but not yet handled does not hold the clock.
    p.SleepUntilInput(100);
    EXPECT_EQ(p.TickCount(), 30u);
    p.PumpMessages();
    p.SleepUntilInput(20);
    EXPECT_EQ(p.TickCount(), 50u);
    WaitUntilTick(p, 200);
    EXPECT_EQ(written, (std::vector<uint32_t>{30, 30, 30, 75}));
    EXPECT_EQ(p.TickCount(), 200u);
    p.SleepUntilInput(100);  // nothing left: the whole time
    EXPECT_EQ(p.TickCount(), 300u);
}

// A solid frame of level 20 + 20 i per animation frame i, 32 pixels square.
Bytes AnimationOfFrames(int count, uint32_t period) {
    AnimationSource s;
    s.period = period;
    s.width = 32;
    s.height = 32;
    for (int i = 0; i < count; ++i) {
        Surface f(32, 32);
        const auto level = static_cast<uint8_t>(20 + 20 * i);
        f.Fill(level, level, level);
        s.frames.push_back({0, 0, 0, *EncodeJpeg(f, 95)});
    }
    return *BuildAnimationEntry(s);
}

int AnimationFrameShown(const Surface& screen) {
    return (screen.Row(70)[3 * 110] - 10) / 20;
}

CommandCall WithArgument(std::string_view argument) {
    CommandCall call;
    call.argument = argument;
    return call;
}

std::string RollLines(int count) {
    std::string lines;
    for (int i = 0; i < count; ++i) lines += "スタッフ " + std::to_string(i) + "\n";
    return lines + "}\n";
}

// A game with whatever each wait needs: pictures (one taller than the screen), an animation, a
// scroll roll and an ending roll; the times of every refresh and of every state event.
struct WaitGame {
    TestGame game;
    std::vector<uint32_t> refreshes;
    struct Written {
        uint32_t time;
        size_t refreshesBefore;
        int animationFrame;
    };
    std::vector<Written> written;

    TForm1& Start() {
        game.Script("main", "")
            .Script("sroll", RollLines(20))
            .Script("endroll1", "*RESET\n*WAIT 5\n*GRA Aend,0\n")
            .Picture("Aend", testpics::DrawnBackground(800, 600))
            .Picture("Atall", testpics::DrawnBackground(800, 700))
            .Entry(ArchiveId::Anim2, "LAMP", AnimationOfFrames(4, 100));
        TForm1& e = game.Start();
        e.surfaces.PrevFrameSurface = testpics::DrawnBackground(800, 600);
        e.surfaces.FrameSurface = testpics::NoisyPhoto(800, 600);
        CopySurface(e.surfaces.PrevFrameSurface, e.platform.PaintBox());
        HeadlessPlatform& p = game.Platform();
        p.SetRefreshObserver([this, &p] { refreshes.push_back(p.TickCount()); });
        p.SetStateWriter([this, &p](const std::string&) {
            written.push_back({p.TickCount(), refreshes.size(), AnimationFrameShown(p.PaintBox())});
            return true;
        });
        return e;
    }
};

// Each wait with an event scripted partway through it, at a moment no frame is drawn: the
// event fires at its own time, while the screen shows the last frame drawn before it.
TEST(Waits, EveryWaitMeetsAScriptedEventAtItsTime) {
    struct Case {
        const char* name;
        uint32_t after;  // ms after the sequence starts
        std::function<void(TForm1&)> run;
    } cases[] = {
        {"animation", 150, [](TForm1& e) { PlayAnimation(e, "LAMP,100,60,0"); }},
        {"notice hold", 600, [](TForm1& e) { ShowNotice(e, Sjis("セーブしました"), 500); }},
        {"cross-fade", 55, [](TForm1& e) { RunTransition(e, 9); }},
        {"mosaic", 45, [](TForm1& e) { RunTransition(e, 20); }},
        {"row halves", 25, [](TForm1& e) { RunTransition(e, 14); }},
        {"picture scroll", 35, [](TForm1& e) { CommandScroll(e, WithArgument("Atall,2,20,0")); }},
        {"direct", 15, [](TForm1& e) { CommandDirect(e, WithArgument("Aend,100,0,0")); }},
        {"scroll roll", 45, [](TForm1& e) { CommandSroll(e, {}); }},
        {"ending roll", 150, [](TForm1& e) { PlayEndingRoll(e, "endroll1"); }},
        {"idle round", 15, [](TForm1& e) { ApplicationIdle(e); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WaitGame g;
        TForm1& e = g.Start();
        const uint32_t due = e.platform.TickCount() + c.after;
        g.game.Platform().SetInput({StateAt(due)});
        c.run(e);
        ASSERT_EQ(g.written.size(), 1u);
        EXPECT_EQ(g.written[0].time, due);
        const auto drawnBefore = static_cast<size_t>(std::count_if(
            g.refreshes.begin(), g.refreshes.end(), [&](uint32_t t) { return t < due; }));
        EXPECT_EQ(g.written[0].refreshesBefore, drawnBefore);
    }
}

// Player input handled while an idle round pads ends the round there, so the step it made due
// (the rest of a page, the next page, a new screen) is not held back by the padding; a pointer
// move or a state dump leaves the round its full length.
TEST(Waits, PlayerInputEndsTheIdleRoundItFallsInto) {
    using K = InputEvent::Kind;
    struct Case {
        const char* name;
        K kind;
        uint32_t roundTook;
    } cases[] = {
        {"click", K::Click, 10},
        {"key", K::Key, 10},
        {"tool bar track", K::ToolbarTrack, 10},
        {"pointer move", K::Move, kIdleRoundMs},
        {"state dump", K::State, kIdleRoundMs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WaitGame g;
        TForm1& e = g.Start();
        HeadlessPlatform& p = g.game.Platform();
        const uint32_t t0 = p.TickCount();
        InputEvent ev;
        ev.time = t0 + 10;
        ev.kind = c.kind;
        ev.x = 400;
        ev.y = 300;
        ev.name = c.kind == K::State ? "state.json" : "TrackBar1";
        p.SetInput({ev});
        ApplicationIdle(e);
        EXPECT_EQ(TicksBetween(t0, p.TickCount()), static_cast<int32_t>(c.roundTook));
    }
}

// The example of the fault: frame 1 is on screen from 100 to 200 ms, and a screenshot at 150 ms
// shows it, not frame 2.
TEST(Waits, AScreenshotDuringAnAnimationFrameShowsThatFrame) {
    WaitGame g;
    TForm1& e = g.Start();
    const uint32_t t0 = e.platform.TickCount();
    g.game.Platform().SetInput({StateAt(t0 + 150)});
    PlayAnimation(e, "LAMP,100,60,0");
    ASSERT_EQ(g.written.size(), 1u);
    EXPECT_EQ(g.written[0].animationFrame, 1);
}

// SDL's tick count comes back a millisecond behind an earlier reading after a sleep. Fed such a
// step right after the first frame, each period-paced sequence still shows its frames over its
// usual length: it neither jumps to its end nor stalls.
TEST(Waits, AClockSteppingBackByOneNeitherSnapsNorFreezesAnEffect) {
    struct Case {
        const char* name;
        std::function<void(TForm1&)> run;
    } cases[] = {
        {"quick cross-fade", [](TForm1& e) { RunTransition(e, 6); }},
        {"cross-fade", [](TForm1& e) { RunTransition(e, 9); }},
        {"notice", [](TForm1& e) { ShowNotice(e, Sjis("セーブしました"), 500); }},
        {"animation", [](TForm1& e) { PlayAnimation(e, "LAMP,100,60,0"); }},
        {"picture scroll", [](TForm1& e) { CommandScroll(e, WithArgument("Atall,2,20,0")); }},
        {"scroll roll", [](TForm1& e) { CommandSroll(e, {}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        struct Run {
            size_t frames;
            int32_t took;
            Surface last;
        };
        auto run = [&](bool stepBack) {
            WaitGame g;
            TForm1& e = g.Start();
            HeadlessPlatform& p = g.game.Platform();
            p.SetRefreshObserver([&] {
                g.refreshes.push_back(p.TickCount());
                if (stepBack && g.refreshes.size() == 1) p.StepClockBack(1);
            });
            const uint32_t t0 = p.TickCount();
            c.run(e);
            return Run{g.refreshes.size(), TicksBetween(t0, p.TickCount()), p.PaintBox()};
        };
        const Run plain = run(false);
        const Run stepped = run(true);
        ASSERT_GT(plain.frames, 4u);
        EXPECT_GE(stepped.frames + 1, plain.frames);
        EXPECT_LE(stepped.frames, plain.frames + 1);
        EXPECT_LE(stepped.took, plain.took + 2);
        EXPECT_GE(stepped.took + 2, plain.took);
        EXPECT_TRUE(stepped.last == plain.last);
    }
}

// A machine that stalls for most of the clock's half range right after an effect's first frame
// (a suspend, a debugger): each period-paced effect ends on its last frame at its next period,
// its level stepped by the most periods one wait reports without running past int.
TEST(Waits, AStallOfWeeksEndsAnEffectOnItsLastFrame) {
    struct Case {
        const char* name;
        std::function<void(TForm1&)> run;
    } cases[] = {
        {"quick cross-fade", [](TForm1& e) { RunTransition(e, 6); }},
        {"cross-fade", [](TForm1& e) { RunTransition(e, 9); }},
        {"notice", [](TForm1& e) { ShowNotice(e, Sjis("セーブしました"), 500); }},
    };
    constexpr uint32_t kStallMs = 0x7FFF0000u;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = [&](bool stall) {
            WaitGame g;
            TForm1& e = g.Start();
            HeadlessPlatform& p = g.game.Platform();
            p.SetRefreshObserver([&] {
                g.refreshes.push_back(p.TickCount());
                if (stall && g.refreshes.size() == 1) p.Sleep(kStallMs);
            });
            c.run(e);
            return std::make_pair(g.refreshes.size(), p.PaintBox());
        };
        const auto plain = run(false);
        const auto stalled = run(true);
        EXPECT_LT(stalled.first, plain.first);
        EXPECT_TRUE(stalled.second == plain.second);
    }
}

// Saved from the tool bar's save screen: while "セーブしました" holds, the pointer still moves and
// a state dump asked for then is written then.
TEST(Waits, TheSavedNoticeHandlesInputWhileItHolds) {
    TestGame game;
    game.Script("main", "!S000=0\nテキスト\n\\\n").Script("main2", "タイトル\n");
    TForm1& e = game.Start();
    HeadlessPlatform& p = game.Platform();
    while (e.modes.WaitKind == kWaitNone && p.TickCount() < 3000) game.RunUntil(p.TickCount() + 30);
    ASSERT_NE(e.modes.WaitKind, kWaitNone);

    struct Written {
        uint32_t time;
        Point pointer;
        bool noticeUp;
    };
    std::vector<Written> written;
    p.SetStateWriter([&](const std::string&) {
        written.push_back({p.TickCount(), e.input.lastPointer, e.system.ToolbarLock});
        return true;
    });
    // The click saves into the empty first row at t + 600; the notice fades in for 320 ms and
    // holds for 500.
    const uint32_t t = p.TickCount();
    auto at = [&](uint32_t ms) { return "@" + std::to_string(t + ms) + " "; };
    const auto events = ParseInputScript(at(10) + "toolbar SpeedButton3\n" +  //
                                         at(400) + "move 100 135\n" +         //
                                         at(600) + "click 100 135\n" +        //
                                         at(1100) + "move 300 310\n" +        //
                                         at(1120) + "state mid-hold.json\n");
    ASSERT_TRUE(events);
    game.Input(*events);
    game.RunUntil(t + 2000);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].time, t + 1120);
    EXPECT_EQ(written[0].pointer.x, 300);
    EXPECT_EQ(written[0].pointer.y, 310);
    EXPECT_TRUE(written[0].noticeUp);
    EXPECT_EQ(SaveFolderOf(e).Probe(1).state, SlotState::Present);
    EXPECT_FALSE(e.modes.ModalBusy);
    EXPECT_FALSE(e.system.ToolbarLock);
}

}  // namespace
}  // namespace tavrin::testing

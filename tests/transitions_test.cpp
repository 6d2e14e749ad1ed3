// Transitions and effects on the headless backend: pacing on the virtual clock, clicks, and the
// frames they show.
#include <gtest/gtest.h>

#include "core/common/ticks.h"
#include "core/resources/file_io.h"
#include "core/resources/png_io.h"
#include "graphics/effects.h"
#include "graphics/screen.h"
#include "graphics/transitions.h"
#include "test_game.h"
#include "test_pictures.h"

namespace tavrin::testing {
namespace {

// A command call as the interpreter makes it for a line whose argument is argument.
CommandCall WithArgument(std::string_view argument) {
    CommandCall call;
    call.argument = argument;
    return call;
}

uint64_t Hash(const Surface& s) {
    uint64_t h = 1469598103934665603ull;
    for (int y = 0; y < s.Height(); ++y)
        for (size_t i = 0; i < static_cast<size_t>(s.Width()) * 3; ++i)
            h = (h ^ s.Row(y)[i]) * 1099511628211ull;
    return h;
}

InputEvent At(uint32_t time, InputEvent::Kind kind, std::string name = {}) {
    InputEvent ev;
    ev.time = time;
    ev.kind = kind;
    ev.name = std::move(name);
    return ev;
}

class Transitions : public ::testing::Test {
  protected:
    void SetUp() override {
        game_.Script("effect",
                     ":FLASH\nF,30,Fg00,40,F,30\nN,20,20\n\nS,10,5,-5,0,3\n:OTHER\nF,99\n");
        e_ = &game_.Start();
        E().surfaces.PrevFrameSurface = testpics::DrawnBackground(800, 600);
        E().surfaces.FrameSurface = testpics::NoisyPhoto(800, 600);
        CopySurface(E().surfaces.PrevFrameSurface, E().platform.PaintBox());
        E().rng.SetState(12345);
    }
    TForm1& E() { return *e_; }
    // Runs transition n and answers how long it took on the virtual clock.
    int32_t Timed(int n) {
        const uint32_t start = E().platform.TickCount();
        RunTransition(E(), n);
        return TicksBetween(start, E().platform.TickCount());
    }

    TestGame game_;
    TForm1* e_ = nullptr;
};

TEST_F(Transitions, EveryEffectEndsOnTheNewFrame) {
    for (int n = -1; n <= 24; ++n) {
        CopySurface(testpics::DrawnBackground(800, 600), E().surfaces.PrevFrameSurface);
        CopySurface(E().surfaces.PrevFrameSurface, E().platform.PaintBox());
        RunTransition(E(), n);
        EXPECT_EQ(E().platform.PaintBox(), E().surfaces.FrameSurface) << "effect " << n;
        EXPECT_FALSE(E().modes.ModalBusy);
        EXPECT_FALSE(E().modes.EffectRunning);
    }
    // Above 24 nothing is drawn: the next repaint shows the frame.
    E().platform.PaintBox().Fill(1, 2, 3);
    RunTransition(E(), 25);
    EXPECT_EQ(E().platform.PaintBox().Row(0)[0], 1);
}

TEST_F(Transitions, PacingOnTheVirtualClock) {
    struct Case {
        int n;
        int32_t ms;
    } cases[] = {
        {0, 0},        {-1, 0},      {1, 16 * 15},  // 16 steps of 15 ms
        {2, 16 * 20},  {3, 70 * 20},  // runs to step 69 though the last visible block is done at 64
        {7, 60 * 15},  {8, 80 * 10}, {10, 57 * 30}, {14, 50 * 20}, {15, 0},  // as fast as it can
        {16, 47 * 30},  // waits on odd steps only
        {17, 64 * 50},  // S016 = 0: 16 levels of four passes
    };
    E().vars.S[16] = 0;
    for (const auto& c : cases) EXPECT_EQ(Timed(c.n), c.ms) << "effect " << c.n;

    E().vars.S[16] = 2;
    EXPECT_EQ(Timed(17), 8 * 50);

    // Cuts whatever the number while skipping or with GMode set.
    E().modes.SkipState = kSkipUnreadStops;
    EXPECT_EQ(Timed(9), 0);
    E().modes.SkipState = kSkipOff;
    E().settings.GMode = 1;
    EXPECT_EQ(Timed(12), 0);
}

TEST_F(Transitions, PeriodPacedEffectsDropFramesButKeepTheirLength) {
    // Each refresh costs 25 ms on a slow machine: the cross-fade still ends near its 22-step
    // length instead of taking longer.
    const int32_t plain = Timed(9);
    EXPECT_EQ(plain, 22 * 40);
    FrameClock clock(E().platform);
    const uint32_t start = E().platform.TickCount();
    E().platform.Sleep(95);
    EXPECT_EQ(clock.WaitPeriod(40), 3);  // 95 ms passed: periods 1-2 dropped, wait to 120
    EXPECT_EQ(TicksBetween(start, E().platform.TickCount()), 120);
    EXPECT_EQ(clock.WaitPeriod(0), 1);  // no division by zero
}

TEST_F(Transitions, ClicksCutEffectsShort) {
    struct Case {
        int n;
        int s019;
    } cases[] = {{10, 1}, {1, 1}, {5, 1}, {21, 0}, {9, 0}, {17, 0}, {24, 0}};
    for (const auto& c : cases) {
        const uint32_t now = E().platform.TickCount();
        game_.Platform().SetInput({At(now + 100, InputEvent::Kind::Click)});
        const int32_t took = Timed(c.n);
        EXPECT_LE(took, 160) << "effect " << c.n;
        EXPECT_EQ(E().vars.S[19], c.s019) << "effect " << c.n;
        EXPECT_EQ(E().platform.PaintBox(), E().surfaces.FrameSurface) << "effect " << c.n;
    }
}

TEST_F(Transitions, MidTransitionFrames) {
    // Pinned pictures of a few effects half-way; a change here changes what players see.
    struct Case {
        int n;
        uint32_t at;
        uint64_t hash;
    } cases[] = {
        {1, 120, 0x6b2ce24078916dd9ull},  {5, 600, 0xa3e5a8b90fbdba8dull},
        {12, 400, 0x3a84af9443906a76ull}, {17, 1600, 0xb899d1ab8a92caf2ull},
        {20, 800, 0x1071e8e768632203ull}, {22, 600, 0x927f99bd0d5f7718ull},
        {24, 600, 0x31bf8f5e350a0077ull},
    };
    TempDir dir;
    for (auto& c : cases) {
        CopySurface(E().surfaces.PrevFrameSurface, E().platform.PaintBox());
        E().rng.SetState(777);
        const auto shot = dir.Path() / ("mid" + std::to_string(c.n) + ".png");
        game_.Platform().SetInput(
            {At(E().platform.TickCount() + c.at, InputEvent::Kind::Screenshot, shot.string())});
        RunTransition(E(), c.n);
        const auto png = ReadWholeFile(shot);
        ASSERT_TRUE(png) << "effect " << c.n;
        const auto picture = DecodePng(*png);
        EXPECT_NE(*picture, E().surfaces.FrameSurface) << "effect " << c.n;
        EXPECT_NE(*picture, E().surfaces.PrevFrameSurface) << "effect " << c.n;
        EXPECT_EQ(Hash(*picture), c.hash) << "effect " << c.n;
    }
}

TEST_F(Transitions, NamedEffectSequences) {
    const auto steps = ParseEffectSequence(E().script.Aux(), "flash");
    EXPECT_TRUE(steps.empty());  // nothing loaded yet
    const Point home = E().platform.WindowPosition();
    const uint32_t start = E().platform.TickCount();
    CommandEffect(E(), WithArgument("flash"));
    // F: 30 + 40 + 30, N: 20 + 20, S: two jolts of 10.
    EXPECT_EQ(TicksBetween(start, E().platform.TickCount()), 160);
    EXPECT_EQ(E().platform.PaintBox(), E().surfaces.FrameSurface);
    EXPECT_EQ(E().platform.WindowPosition(), home);

    const auto parsed = ParseEffectSequence(E().script.Aux(), "Flash");
    ASSERT_EQ(parsed.size(), 7u);
    EXPECT_EQ(parsed[1].kind, EffectStep::Kind::Fill);
    EXPECT_EQ(parsed[1].red, 255);
    EXPECT_EQ(parsed[3].kind, EffectStep::Kind::Negative);
    EXPECT_EQ(parsed[4].kind, EffectStep::Kind::Show);
    EXPECT_EQ(parsed[6].dy, 3);

    const uint32_t before = E().platform.TickCount();
    CommandEffect(E(), WithArgument("nosuch"));
    EXPECT_EQ(E().platform.TickCount(), before);
}

TEST_F(Transitions, IrisAndSpecialEffects) {
    CommandIris(E(), CommandCall{});
    EXPECT_EQ(E().platform.PaintBox(), Surface(800, 600));
    EXPECT_EQ(E().surfaces.FrameSurface, Surface(800, 600));

    // special 2: rows above 100 and from 500 down darkened to half; the middle as it was.
    E().surfaces.FrameSurface.Fill(200, 200, 200);
    EXPECT_TRUE(SpecialPictureEffect(E(), "2 100,500,8"));
    EXPECT_EQ(E().platform.PaintBox().Row(99)[0], 100);
    EXPECT_EQ(E().platform.PaintBox().Row(100)[0], 200);
    EXPECT_EQ(E().platform.PaintBox().Row(500)[0], 100);
    EXPECT_EQ(E().surfaces.FrameSurface.Row(0)[0], 200);

    // special 3: the scene turns sepia and fades in from what the screen showed.
    E().surfaces.SceneSurface.Fill(255, 255, 255);
    const uint32_t start = E().platform.TickCount();
    EXPECT_TRUE(SpecialPictureEffect(E(), "3"));
    EXPECT_EQ(TicksBetween(start, E().platform.TickCount()),
              520);  // (256 - 48) / 8 periods of 20 ms
    const uint8_t* p = E().platform.PaintBox().Row(300);
    EXPECT_EQ(p[0], 63);
    EXPECT_EQ(p[1], 191);
    EXPECT_EQ(p[2], 255);
    EXPECT_FALSE(SpecialPictureEffect(E(), "9"));
}

}  // namespace
}  // namespace tavrin::testing

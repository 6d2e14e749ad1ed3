// Animation entries, the doubled enlargement and the animation command on the virtual clock.
#include <gtest/gtest.h>

#include <random>

#include "core/common/ticks.h"
#include "core/graphics/pixel_ops.h"
#include "core/graphics/pixel_ops_kernels.h"
#include "core/resources/animation_entry.h"
#include "core/resources/jpeg_io.h"
#include "core/sound/wady_encoder.h"
#include "graphics/animation.h"
#include "sound/channels.h"
#include "test_game.h"

namespace tavrin::testing {
namespace {

// Builds a source frame from its kind, its JPEG bytes and an optional position.
AnimationSource::Frame Frame(int16_t kind, Bytes jpeg, int16_t x = 0, int16_t y = 0) {
    return {kind, x, y, std::move(jpeg)};
}

// A tiny stand-in for JPEG data: the reader never looks inside it.
Bytes Blob(size_t n, uint8_t fill) {
    return Bytes(n, fill);
}

// The offsets that are read back point at each frame's own bytes (fill 2 for frame 1) and at the
// sound (fill 9). Splitting and rebuilding gives the same bytes again.
TEST(AnimationEntry, BuildThenParseKeepsEveryField) {
    AnimationSource s;
    s.period = 50;
    s.width = 32;
    s.height = 24;
    s.frames = {Frame(0, Blob(10, 1)), Frame(1, Blob(7, 2), -3, 5), Frame(2, Blob(1, 3))};
    s.sound = Blob(20, 9);
    const auto bytes = BuildAnimationEntry(s);
    ASSERT_TRUE(bytes);
    const auto a = ParseAnimationEntry(*bytes, bytes->size());
    ASSERT_TRUE(a) << a.error();
    EXPECT_EQ(a->period, 50u);
    EXPECT_EQ(a->width, 32u);
    EXPECT_EQ(a->height, 24u);
    ASSERT_EQ(a->frames.size(), 3u);
    EXPECT_EQ(a->frames[1].kind, 1);
    EXPECT_EQ(a->frames[1].x, -3);
    EXPECT_EQ(a->frames[1].y, 5);
    EXPECT_EQ(a->frames[1].length, 7u);
    EXPECT_EQ((*bytes)[a->frames[1].offset], 2);
    EXPECT_EQ(a->soundLength, 20u);
    EXPECT_EQ((*bytes)[a->soundOffset], 9);

    const auto split = SplitAnimationEntry(*bytes);
    ASSERT_TRUE(split);
    EXPECT_EQ(*BuildAnimationEntry(*split), *bytes);
}

TEST(AnimationEntry, EveryCountAndOffsetIsCheckedAgainstTheEntrySize) {
    AnimationSource s;
    s.period = 40;
    s.frames = {Frame(0, Blob(10, 1)), Frame(0, Blob(10, 2))};
    s.sound = Blob(8, 3);
    const Bytes good = *BuildAnimationEntry(s);
    // The header plus the tables of two frames. The last four bytes of these tables are the last
    // frame's length.
    const size_t tables = kAnimationHeaderSize + 2 * kAnimationTableBytesPerFrame;

    // A frame count whose tables cannot fit refuses the entry.
    Bytes tooMany = good;
    // The first four bytes hold the frame count, little-endian. A count of 1000 needs tables far
    // longer than the entry, and 0xFFFFFFFF checks that the size sum does not wrap.
    StoreLe32(tooMany.data(), 1000);
    EXPECT_FALSE(ParseAnimationEntry(tooMany, tooMany.size()));
    StoreLe32(tooMany.data(), 0xFFFFFFFF);
    EXPECT_FALSE(ParseAnimationEntry(tooMany, tooMany.size()));
    EXPECT_FALSE(ParseAnimationEntry(ByteSpan(good).first(10), 10));

    // A frame whose data run past the end is kept but absent; so is an empty one.
    Bytes outside = good;
    // The per-frame tables put six bytes for each frame first, then the offsets. So header + 12 is
    // the first frame's offset, and zero there keeps that frame readable.
    StoreLe32(outside.data() + tables - 4, 0xFFFFFFF0);           // the last frame's length
    StoreLe32(outside.data() + kAnimationHeaderSize + 6 * 2, 0);  // the first frame's offset ok
    const auto a = ParseAnimationEntry(outside, outside.size());
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->frames[0].present);
    EXPECT_FALSE(a->frames[1].present);

    // A sound track outside the entry counts as none.
    Bytes badSound = good;
    // The field at byte 20 is rewritten so that the eight-byte sound would run four bytes past the
    // end.
    StoreLe32(badSound.data() + 20, static_cast<uint32_t>(good.size() - 4));
    EXPECT_EQ(ParseAnimationEntry(badSound, badSound.size())->soundLength, 0u);

    // Read through a shorter entry size, the same bytes lose what lies beyond it.
    const auto cut = ParseAnimationEntry(good, good.size() - 8);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->soundLength, 0u);
    EXPECT_TRUE(cut->frames[1].present);
}

// Besides the name, the argument holds two positions and the stop expression.
TEST(AnimationArguments, ValuesFollowTheirCommas) {
    struct Case {
        const char* argument;
        const char* name;
        int x, y;
        const char* stop;
    } cases[] = {
        {"LANTERN,100,80,1", "LANTERN", 100, 80, "1"},
        {"LANTERN,-5, 7,V001==2", "LANTERN", -5, 7, "V001==2"},
        {"LANTERN,12", "LANTERN", 12, 12, "12"},  // missing commas read the same text again
        {"LANTERN", "LANTERN", 0, 0, "LANTERN"},
    };
    for (const auto& c : cases) {
        const AnimationArguments a = ParseAnimationArguments(c.argument);
        EXPECT_EQ(a.name, c.name) << c.argument;
        EXPECT_EQ(a.x, c.x) << c.argument;
        EXPECT_EQ(a.y, c.y) << c.argument;
        EXPECT_EQ(a.stopExpression, c.stop) << c.argument;
    }
}

// Worked case: 130 ms late with a 50 ms period drops two whole periods (100 ms) and sleeps the
// remaining 20 ms to the next due time. Exactly one period late drops nothing and does not sleep.
TEST(AnimationPacing, DropsWholePeriodsAndSleepsToTheNextFrame) {
    struct Case {
        int64_t late;
        uint32_t period;
        uint32_t sleep, dropped;
    } cases[] = {
        {0, 50, 50, 0},    // on time: wait a period
        {30, 50, 20, 0},   // a slow frame within its period
        {50, 50, 0, 0},    // exactly one period late: no sleep, the next frame is due now
        {51, 50, 49, 1},   // just past: one frame dropped
        {130, 50, 20, 2},  // 130 ms: two frames dropped, 20 ms to the next
        {100, 50, 50, 2},  // whole periods late: the next frame is one period away
        {-10, 50, 60, 0},  // early
        {5, 0, 1, 5},      // a zero period paces as 1 ms
    };
    for (const auto& c : cases) {
        const AnimationPace p = PaceAnimation(c.late, c.period);
        EXPECT_EQ(p.sleepMs, c.sleep) << c.late << " " << c.period;
        EXPECT_EQ(p.dropped, c.dropped) << c.late << " " << c.period;
    }
}

// Periods of 33 and 15 are paced as exact thirtieths and sixty-sixths of a second, so they do not
// drift. Frame 300 at 33 ms falls due at 9999 ms, not 9900. Other periods stay plain multiples: 3
// × 40 = 120.
TEST(AnimationPacing, DoubledFormKeepsThirtyAndSixtySixFramesASecond) {
    EXPECT_EQ(DoubledFrameDue(3, 33), 99u);
    EXPECT_EQ(DoubledFrameDue(30, 33), 999u);
    EXPECT_EQ(DoubledFrameDue(300, 33), 9999u);
    EXPECT_EQ(DoubledFrameDue(3, 15), 199u);
    EXPECT_EQ(DoubledFrameDue(3, 40), 120u);
}

// Going back from the catch-up frame, dropped full frames are redrawn newest first. The walk stops
// at a partial frame, steps over catch-up frames, ends at frame 0, and draws nothing when nothing
// was dropped.
TEST(AnimationPacing, CatchUpRedrawsTheDroppedFullFramesBackToAPartialOne) {
    using K = AnimationFrameKind;
    auto frames = [](std::initializer_list<K> kinds) {
        std::vector<AnimationFrame> f;
        for (K k : kinds) f.push_back({static_cast<int16_t>(k), 0, 0, 0, 1, true});
        return f;
    };
    struct Case {
        std::vector<AnimationFrame> frames;
        size_t i;
        uint32_t dropped;
        std::vector<size_t> drawn;
    } cases[] = {
        {frames({K::Full, K::Full, K::Full, K::CatchUp}), 3, 2, {2, 1}},
        {frames({K::Full, K::Partial, K::Full, K::CatchUp}), 3, 3, {2}},
        {frames({K::Full, K::CatchUp, K::Full, K::CatchUp}), 3, 3, {2, 0}},
        {frames({K::Full, K::Full, K::CatchUp}), 2, 9, {1, 0}},  // never before frame 0
        {frames({K::Full, K::Full, K::CatchUp}), 2, 0, {}},
    };
    // out is reused across the cases, so CatchUpFrames must replace its contents rather than
    // append; the empty last case depends on it.
    std::vector<size_t> out;
    for (const auto& c : cases) {
        CatchUpFrames(c.frames, c.i, c.dropped, out);
        EXPECT_EQ(out, c.drawn) << c.i << " " << c.dropped;
    }
}

// Every byte of the surface is random, all three channels of each pixel.
Surface RandomSurface(int w, int h, std::mt19937& rng) {
    Surface s(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 3 * w; ++x) s.Row(y)[x] = static_cast<uint8_t>(rng());
    return s;
}

// Each kernel build (scalar, SSE2, and AVX2 where present) is compared with the reference. The odd
// and one-pixel sizes exercise the edges of any vector loop. The target starts random, so pixels a
// build should leave alone are checked too.
TEST(EnlargeDoubled, EveryBuildMatchesTheReferenceByteForByte) {
    std::vector<const kernels::KernelSet*> builds{&kernels::ScalarKernels(),
                                                  &kernels::Sse2Kernels()};
    if (kernels::Avx2Kernels()) builds.push_back(kernels::Avx2Kernels());
    const kernels::KernelSet& before = kernels::ActiveKernels();
    std::mt19937 rng(7);
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{
             {1, 1}, {2, 2}, {3, 5}, {7, 2}, {11, 9}, {33, 17}, {400, 300}}) {
        const Surface small = RandomSurface(w, h, rng);
        const Surface start = RandomSurface(2 * w, 2 * h, rng);
        for (bool smooth : {false, true}) {
            Surface want = start;
            EnlargeDoubledReference(small, want, smooth);
            for (const auto* k : builds) {
                kernels::UseKernels(*k);
                Surface got = start;
                EnlargeDoubled(small, got, smooth);
                EXPECT_TRUE(got == want) << k->name << " " << w << "x" << h << " " << smooth;
            }
        }
    }
    // The active kernels are restored, which still happens after an EXPECT failure because EXPECT
    // does not return early.
    kernels::UseKernels(before);
}

// Only the first channel is checked. Small is 200 everywhere except pixel (1,0), which is 101.
TEST(EnlargeDoubled, SmoothedLeavesTheLastTwoRowsAndColumns) {
    Surface small(2, 2);
    small.Fill(200, 100, 51);
    small.Row(0)[3] = 101;  // pixel (1, 0) blue
    Surface large(4, 4);
    EnlargeDoubled(small, large, true);
    auto px = [&](int x, int y) { return large.Row(y)[3 * x]; };
    EXPECT_EQ(px(0, 0), 200);
    // The pixel is the rounded-down mean of 200 and 101, which is 150.
    EXPECT_EQ(px(1, 0), 100 + 50);  // between (0,0) and (1,0)
    // The smoothed pixels between rows read the target's own row 2 as their neighbour. The target
    // starts black, so the result is (200 + 0) / 2 = 100.
    EXPECT_EQ(px(0, 1), 100);       // between row 0 and the untouched black row 2
    for (int i = 0; i < 4; ++i) {
        for (int k : {2, 3}) {
            EXPECT_EQ(px(k, i), 0) << k << "," << i;
            EXPECT_EQ(px(i, k), 0) << i << "," << k;
        }
    }
    Surface nearest(4, 4);
    EnlargeDoubled(small, nearest, false);
    // Nearest enlargement repeats each small pixel in a 2×2 block: large (3,3) comes from small
    // (1,1), and large (3,1) from small (1,0).
    EXPECT_EQ(nearest.Row(3)[9], 200);
    EXPECT_EQ(nearest.Row(1)[3 * 3], 101);
}

// Animations in play: frames of one colour each, so the colour at a point tells which frame
// was shown.
constexpr int kAnimX = 100;
// The top-left corner where the tests place the animation on the screen.
constexpr int kAnimY = 60;
constexpr int kFrameSide = 32;

// Frame levels are 20, 40, 60 and so on, 20 apart, which leaves room for JPEG error.
uint8_t Level(int frame) {
    return static_cast<uint8_t>(20 + 20 * frame);
}

// Quality 95 keeps the decoded level within a few units of level, well inside the ±10 that FrameAt
// tolerates.
Bytes SolidJpeg(int w, int h, uint8_t level) {
    Surface s(w, h);
    s.Fill(level, level, level);
    return *EncodeJpeg(s, 95);
}

// The frame whose colour is nearest to the pixel.
int FrameAt(const Surface& screen, int x, int y) {
    // A level of 80 ± 10 reads as frame 3. A black pixel gives −10 / 20, which truncates to 0, the
    // same as frame 0.
    const int v = screen.Row(y)[3 * x];
    return (v - 10) / 20;
}

// Partial frames are 8×8 and placed at (8,8), and full and catch-up frames cover the whole
// picture. The sample point at (10,10) inside the frame therefore lies within both kinds.
Bytes Entry(std::initializer_list<AnimationFrameKind> kinds, uint32_t period, Bytes sound = {}) {
    AnimationSource s;
    s.period = period;
    s.width = kFrameSide;
    s.height = kFrameSide;
    int i = 0;
    for (AnimationFrameKind k : kinds) {
        if (k == AnimationFrameKind::Partial)
            s.frames.push_back(Frame(1, SolidJpeg(8, 8, Level(i)), 8, 8));
        else
            s.frames.push_back(
                Frame(static_cast<int16_t>(k), SolidJpeg(kFrameSide, kFrameSide, Level(i))));
        ++i;
    }
    s.sound = std::move(sound);
    return *BuildAnimationEntry(s);
}

// One refresh of the paint box: the virtual clock's tick and the frame whose colour was seen at
// the sample point.
struct Shown {
    uint32_t time;
    int frame;
    bool operator==(const Shown&) const = default;
};

// Lets gtest print a Shown when a comparison fails.
void PrintTo(const Shown& s, std::ostream* os) {
    *os << "(" << s.time << ", " << s.frame << ")";
}

class AnimationPlay : public ::testing::Test {
  protected:
    // Stores the entry as LAMP, starts the game and blacks the paint box. Each refresh is then
    // recorded. The first time a frame listed in slowFrames is seen, the observer sleeps its
    // milliseconds on the virtual clock once, as a slow frame would.
    TForm1& Start(Bytes entry, std::map<int, uint32_t> slowFrames = {}) {
        game_.Script("main", "").Entry(ArchiveId::Anim2, "LAMP", std::move(entry));
        TForm1& e = game_.Start();
        e.platform.PaintBox().Fill(0, 0, 0);
        slow_ = std::move(slowFrames);
        game_.Platform().SetRefreshObserver([this, &e] {
            const int f = FrameAt(e.platform.PaintBox(), kAnimX + 10, kAnimY + 10);
            shown_.push_back({e.platform.TickCount(), f});
            if (auto it = slow_.find(f); it != slow_.end()) {
                e.platform.Sleep(it->second);
                slow_.erase(it);
            }
        });
        return e;
    }

    TestGame game_;
    std::vector<Shown> shown_;
    std::map<int, uint32_t> slow_;
};

using K = AnimationFrameKind;

// Frames 0 to 3 come 50 ms apart. Frame 3 is refreshed once more a period later, at 200 ms, before
// the loop ends. The lower-case name finds LAMP.
TEST_F(AnimationPlay, FramesComeAtTheirPeriodAndTheLastStaysInTheFrame) {
    TForm1& e = Start(Entry({K::Full, K::Full, K::Partial, K::Full}, 50));
    const uint32_t t0 = e.platform.TickCount();
    PlayAnimation(e, "lamp," + std::to_string(kAnimX) + "," + std::to_string(kAnimY) + ",1");
    std::vector<Shown> want{{0, 0}, {50, 1}, {100, 2}, {150, 3}, {200, 3}};
    for (auto& s : want) s.time += t0;
    EXPECT_EQ(shown_, want);
    // The last frame stays in the frame surface at the animation's place, and the pixel just above
    // that place stays black.
    EXPECT_EQ(FrameAt(e.surfaces.FrameSurface, kAnimX + 1, kAnimY + 1), 3);
    EXPECT_EQ(e.surfaces.FrameSurface.Row(kAnimY - 1)[3 * kAnimX], 0);
    EXPECT_FALSE(e.modes.ModalBusy);
    EXPECT_FALSE(e.modes.EffectRunning);
    EXPECT_FALSE(e.system.ToolbarLock);
    // With no click, S[40] stays 0.
    EXPECT_EQ(e.vars.S[40], 0);
}

TEST_F(AnimationPlay, SlowFramesDropFramesSkipPartialsAndCatchUp) {
    // Frame 1 takes 80 ms: frame 2 is dropped and the partial frame 3 skipped. Frame 5 takes
    // 130 ms: frames 6 and 7 are dropped and the catch-up frame 8 redraws 7, then 6.
    TForm1& e = Start(Entry({K::Full, K::Full, K::Full, K::Partial, K::Full, K::Full, K::Full,
                             K::Full, K::CatchUp, K::Partial, K::Full},
                            50),
                      {{1, 80}, {5, 130}});
    const uint32_t t0 = e.platform.TickCount();
    PlayAnimation(e, "LAMP,100,60,0");
    // Frame 1 shows at 50 ms and frame 4 at 200 ms. Frame 5 at 250 ms sleeps 130 ms, so at 400 ms
    // the catch-up frame redraws 7 and then 6, both at the same tick. Frames 9 and 10 follow on
    // time, and 10 is refreshed again at 550 ms.
    std::vector<Shown> want{{0, 0},   {50, 1},  {200, 4},  {250, 5}, {400, 7},
                            {400, 6}, {450, 9}, {500, 10}, {550, 10}};
    for (auto& s : want) s.time += t0;
    EXPECT_EQ(shown_, want);
}

TEST_F(AnimationPlay, AClickStopsItOnlyWhenTheStopExpressionAllows) {
    for (const char* stop : {"0", "V001+1"}) {
        TestGame game;
        // This entry is stored in the Anim archive, while the fixture uses Anim2.
        game.Script("main", "")
            .Entry(ArchiveId::Anim, "LAMP",
                   Entry({K::Full, K::Full, K::Full, K::Full, K::Full, K::Full}, 100));
        TForm1& e = game.Start();
        const uint32_t t0 = e.platform.TickCount();
        InputEvent click;
        // 150 ms falls while frame 1 is shown, between 100 and 200 ms.
        click.time = t0 + 150;
        click.kind = InputEvent::Kind::Click;
        click.x = 10;
        click.y = 10;
        game.Platform().SetInput({click});
        PlayAnimation(e, std::string("LAMP,100,60,") + stop);
        // "0" keeps the animation running through the click, while "V001+1" lets the click stop
        // it.
        const bool stops = stop[0] != '0';
        // The click is handled at its time, while frame 1 shows, and ends the loop when that
        // frame's period ends.
        EXPECT_EQ(TicksBetween(t0, e.platform.TickCount()), stops ? 200 : 600) << stop;
        // S[40] becomes 1 only when the click stops the animation.
        EXPECT_EQ(e.vars.S[40], stops ? 1 : 0) << stop;
        // The last frame is drawn into the frame either way.
        EXPECT_EQ(FrameAt(e.surfaces.FrameSurface, kAnimX + 1, kAnimY + 1), 5) << stop;
        EXPECT_FALSE(e.modes.ModalBusy);
    }
}

TEST_F(AnimationPlay, TheDoubledFormShowsTheEnlargedFrameAndLeavesTheFrameWhite) {
    // AnimQuality 1 together with the *animq command selects the doubled form.
    game_.Setting("AnimQuality", "1");
    TForm1& e = Start(Entry({K::Full, K::Partial}, 40));
    std::vector<Surface> shots;
    // This observer replaces the fixture's one and keeps a whole copy of the paint box at each
    // refresh.
    game_.Platform().SetRefreshObserver([&] { shots.push_back(e.platform.PaintBox()); });
    CommandAnim(e, {0, "*animq LAMP,100,60,0", ""});
    ASSERT_EQ(shots.size(), 2u);  // the last frame is decoded but not drawn

    // Builds what the second refresh should show: frame 0, with the partial 8×8 frame pasted at
    // (8,8), enlarged by the smoothed reference.
    JpegDecoder decoder;
    Surface small(kFrameSide, kFrameSide), frame;
    ASSERT_TRUE(decoder.Decode(SolidJpeg(kFrameSide, kFrameSide, Level(0)), frame));
    CopyRect(frame, 0, 0, kFrameSide, kFrameSide, small, 0, 0);
    ASSERT_TRUE(decoder.Decode(SolidJpeg(8, 8, Level(1)), frame));
    CopyRect(frame, 0, 0, 8, 8, small, 8, 8);
    Surface large(2 * kFrameSide, 2 * kFrameSide);
    EnlargeDoubledReference(small, large, true);
    Surface shown(2 * kFrameSide, 2 * kFrameSide);
    CopyRect(shots[1], kAnimX, kAnimY, 2 * kFrameSide, 2 * kFrameSide, shown, 0, 0);
    EXPECT_TRUE(shown == large);
    // Inside the animation's place, the frame surface is left white: all three channels are 255.
    const uint8_t* white = e.surfaces.FrameSurface.Row(kAnimY + 5) + 3 * (kAnimX + 5);
    EXPECT_EQ(white[0] & white[1] & white[2], 255);
}

TEST_F(AnimationPlay, ASoundTrackPlaysOnItsChannelWhileTheFramesRun) {
    // One second of a constant tone outlasts the three 100 ms frames.
    const std::vector<int16_t> tone(22050, 1000);  // one second, mono
    const Bytes wady = *EncodeStepEntry(tone, PcmFormat{1, 22050});
    TForm1& e = Start(Entry({K::Full, K::Full, K::Full}, 100, wady));
    SoundStart(e);
    std::vector<bool> playing;
    game_.Platform().SetRefreshObserver(
        [&] { playing.push_back(e.platform.Audio().IsPlaying(kAnimationChannel)); });
    PlayAnimation(e, "LAMP,0,0,0");
    // The channel is playing at all four refreshes: one per frame plus the closing one.
    EXPECT_EQ(playing, std::vector<bool>(4, true));
    // Once the animation returns, its channel holds no buffer, and the music source stays None.
    EXPECT_FALSE(e.platform.Audio().HasBuffer(kAnimationChannel));
    EXPECT_EQ(e.sound.music.source, MusicSource::None);
}

TEST_F(AnimationPlay, UnknownNamesAndDamagedEntriesDoNothing) {
    Bytes damaged = Entry({K::Full, K::Full}, 50);
    // A frame count of 100000 makes the entry unreadable.
    StoreLe32(damaged.data(), 100000);
    TForm1& e = Start(damaged);
    const uint32_t t0 = e.platform.TickCount();
    PlayAnimation(e, "NOSUCH,0,0,1");
    PlayAnimation(e, "LAMP,0,0,1");
    // Neither call refreshes anything or lets time pass, and neither leaves the modal flag set.
    EXPECT_TRUE(shown_.empty());
    EXPECT_EQ(e.platform.TickCount(), t0);
    EXPECT_FALSE(e.modes.ModalBusy);
}

TEST_F(AnimationPlay, PositionsAtTheEndsOfTheRangeDrawNothingAndWrapNothing) {
    TForm1& e = Start(Entry({K::Full, K::Partial, K::Full}, 50));
    const Surface before = e.platform.PaintBox();
    // At positions at the ends of the int32 range, the animation lands wholly off screen and the
    // paint box is unchanged.
    for (const char* place : {"2147483647,2147483647", "-2147483648,-2147483648"}) {
        PlayAnimation(e, std::string("LAMP,") + place + ",0");
        EXPECT_TRUE(e.platform.PaintBox() == before) << place;
    }
    struct Case {
        int32_t position, offset, sum;
    };
    for (const Case& c :
         {Case{2147483647, 8, 2147483647}, Case{-2147483647 - 1, -8, -2147483647 - 1},
          Case{100, -8, 92}, Case{2147483600, 40, 2147483640}}) {
        // OffsetPosition saturates at the ends of the range: INT32_MAX + 8 stays INT32_MAX and
        // INT32_MIN − 8 stays INT32_MIN. Sums in range are plain: 2147483600 + 40 = 2147483640.
        EXPECT_EQ(OffsetPosition(c.position, c.offset), c.sum) << c.position << " " << c.offset;
    }
}

TEST(AnimationEntry, FramesThatShowOnePictureShareItWhenSplit) {
    // 50,000 frames pointing at one picture: an entry of a few hundred kilobytes that copied
    // per frame would ask for gigabytes.
    constexpr size_t kFrames = 50000;
    AnimationSource s;
    s.period = 40;
    s.frames.push_back(Frame(0, Blob(300000, 7)));
    // Each of these frames has no bytes of its own, and its last field names frame 0 as the frame
    // whose data it shares.
    for (size_t i = 1; i < kFrames; ++i) s.frames.push_back({0, 0, 0, {}, 0});
    const auto bytes = BuildAnimationEntry(s);
    ASSERT_TRUE(bytes);
    // The entry stores the picture once, plus the tables for each frame.
    EXPECT_LT(bytes->size(), 300000 + kFrames * kAnimationTableBytesPerFrame + 100);
    const auto split = SplitAnimationEntry(*bytes);
    ASSERT_TRUE(split) << split.error();
    ASSERT_EQ(split->frames.size(), kFrames);
    EXPECT_EQ(split->frames[0].jpeg, Blob(300000, 7));
    size_t copied = 0;
    for (const auto& f : split->frames) copied += f.jpeg.size();
    // After splitting, only frame 0 carries the 300000 bytes, and rebuilding gives the same entry.
    EXPECT_EQ(copied, 300000u);
    EXPECT_EQ(split->frames[kFrames - 1].sameDataAs, 0);
    EXPECT_EQ(*BuildAnimationEntry(*split), *bytes);

    // Frames whose data overlap without being the same are refused before they cost more
    // than twice the entry.
    Bytes overlapping = *bytes;
    const size_t offsets = kAnimationHeaderSize + 6 * kFrames;
    for (size_t i = 0; i < kFrames; ++i) {
        // Each pass reads frame 0's offset, which the pass with i = 0 rewrites unchanged. Every
        // frame then starts 0 to 999 bytes before frame 0's data, so the frames overlap but are
        // not the same.
        const uint32_t at =
            LoadLe32(overlapping.data() + offsets) - static_cast<uint32_t>(i % 1000);
        StoreLe32(overlapping.data() + offsets + 4 * i, at);
    }
    EXPECT_FALSE(SplitAnimationEntry(overlapping));
}

}  // namespace
}  // namespace tavrin::testing

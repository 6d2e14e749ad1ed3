#include <gtest/gtest.h>

#include "core/text/sjis.h"
#include "text/title_effects.h"

namespace tavrin {
namespace {

struct Clock : TextServices {
    uint32_t now = 0;
    uint32_t Now() override { return now; }
    void WaitUntil(uint32_t ms) override { now = std::max(now, ms); }
};

struct Effects {
    Surface paint{800, 600};
    Modes modes;
    Clock clock;
    FontRasteriser font;
    EffectContext c{paint, modes, clock, font};
};

// The bounding box of pixels matching a test, as x0, y0, x1, y1 (inclusive); x0 = -1 if none.
template <class F>
std::array<int, 4> Box(const Surface& s, F match) {
    std::array<int, 4> b{-1, -1, -1, -1};
    for (int y = 0; y < s.Height(); ++y) {
        for (int x = 0; x < s.Width(); ++x) {
            if (!match(s.Row(y) + 3 * x)) continue;
            if (b[0] < 0 || x < b[0]) b[0] = x;
            if (b[1] < 0) b[1] = y;
            b[2] = std::max(b[2], x);
            b[3] = y;
        }
    }
    return b;
}

TEST(TitleEffects, SubtitleFadesInCentredTexts) {
    struct Height {
        size_t bytes;
        int height;
    } heights[] = {{0, 72}, {15, 72}, {16, 48}, {23, 48}, {24, 32}, {200, 32}};
    for (const Height& h : heights) EXPECT_EQ(SubtitleHeight(h.bytes), h.height) << h.bytes;

    Effects fx;
    fx.paint.Fill(90, 90, 90);
    fx.modes.MessageWindowState = kWindowOpen;
    SubtitleCommand(fx.c, Sjis("第一章,はじまり"));
    // 300 ms ahead, 64 frames of 20 ms per text, then 1.5 s.
    EXPECT_EQ(fx.clock.now, 300u + 2 * 64 * 20 + 1500);
    EXPECT_FALSE(fx.modes.ModalBusy);
    EXPECT_EQ(fx.modes.MessageWindowState, 0);
    const auto white = Box(fx.paint, [](const uint8_t* p) { return p[0] == 255; });
    ASSERT_GE(white[0], 0);
    EXPECT_GE(white[1], 120);
    EXPECT_LT(white[3], 260 + 72);
    // The first text is centred in 640 pixels: its ink sits around x = 320.
    const auto first = Box(fx.paint, [](const uint8_t* p) { return p[0] == 255; });
    EXPECT_LT(first[0], 320);
}

TEST(TitleEffects, CompletionCountsTheListedEvents) {
    Variables v;
    EXPECT_EQ(CompletionPercent(v), 0);
    for (int i = 1; i <= 38; ++i) v.E[i] = true;
    for (int i = 601; i <= 607; ++i) v.E[i] = true;
    v.E[0] = v.E[39] = v.E[100] = v.E[608] = true;  // outside the ranges
    EXPECT_EQ(CompletionPercent(v), 45 * 100 / 228);
    Effects fx;
    ShowCompletion(fx.c, v);
    const auto ink = Box(fx.paint, [](const uint8_t* p) { return p[0] != 0; });
    ASSERT_GE(ink[0], 0);
    EXPECT_LE(ink[2], 570);
    EXPECT_GT(ink[2], 540);
    EXPECT_GE(ink[1], 12);
}

TEST(TitleEffects, CreditsRollUpTheRightSide) {
    std::string script = std::string("20\0Staff,1\0*\0", 13) + Sjis("監督") + '\0' + "Music" +
                         '\0' + "*end" + '\0' + "after";
    const CreditsRoll roll = ParseCreditsRoll(script);
    EXPECT_EQ(roll.periodMs, 20u);
    ASSERT_EQ(roll.lines.size(), 2u);
    EXPECT_EQ(roll.lines[1], "Music");
    EXPECT_TRUE(ParseCreditsRoll("").lines.empty());

    Effects fx;
    Surface background(800, 600);
    background.Fill(10, 20, 30);
    RunCreditsRoll(fx.c, roll, background);
    EXPECT_EQ(fx.clock.now, (2 * 32 + 600) / 2 * 20u);
    EXPECT_EQ(fx.paint.Row(300)[3 * 100], 10);  // the left side shows the background
    // At the end every line has rolled out of the top: the strip is black.
    const auto ink = Box(fx.paint, [](const uint8_t* p) { return p[0] != 0 && p[0] != 10; });
    EXPECT_EQ(ink[0], -1);
    // Stopped early when the program is closing.
    Effects quitting;
    quitting.modes.QuitAtStart = true;
    RunCreditsRoll(quitting.c, roll, background);
    EXPECT_EQ(quitting.clock.now, 20u);
}

}  // namespace
}  // namespace tavrin

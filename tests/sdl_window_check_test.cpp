// The window check: a presented game screen against the engine's, pixel for pixel.
#include "platform/sdl/window_check.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavrin {
namespace {

Surface Grey(int w, int h, uint8_t v) {
    Surface s(w, h);
    s.Fill(v, v, v);
    return s;
}

TEST(WindowCheck, FindsEveryDifferingPixelOutsideTheInterface) {
    const Surface engine = Grey(40, 30, 90);
    EXPECT_FALSE(CompareShownScreen(engine, engine));

    Surface shown = engine;
    shown.Row(5)[3 * 7 + 2] = 0;  // one byte of one pixel
    shown.Row(20)[3 * 30] = 0;
    const auto m = CompareShownScreen(engine, shown);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->pixels, 2);
    EXPECT_EQ(m->box, (ScreenRect{7, 5, 24, 16}));

    // A dialog over the second pixel: only the first counts.
    const std::vector<ScreenRect> dialog{{25, 15, 10, 10}};
    const auto under = CompareShownScreen(engine, shown, dialog);
    ASSERT_TRUE(under);
    EXPECT_EQ(under->pixels, 1);
    EXPECT_EQ(under->box, (ScreenRect{7, 5, 1, 1}));
    const std::vector<ScreenRect> both{{0, 0, 10, 10}, {25, 15, 10, 10}};
    EXPECT_FALSE(CompareShownScreen(engine, shown, both));

    // A window that showed a smaller picture differs where it has none.
    const auto cropped = CompareShownScreen(engine, Grey(40, 28, 90));
    ASSERT_TRUE(cropped);
    EXPECT_EQ(cropped->pixels, 80);
    EXPECT_EQ(cropped->box, (ScreenRect{0, 28, 40, 2}));
}

TEST(WindowCheck, NamesTheFirstPresentThatDiffersAndCountsTheRest) {
    const Surface engine = Grey(8, 8, 10);
    Surface wrong = engine;
    wrong.Row(3)[0] = 99;
    WindowCheck check;
    check.AfterPresent(engine, engine, {}, 100);
    check.Unchecked();
    check.AfterPresent(engine, wrong, {}, 155);
    check.AfterPresent(engine, wrong, {}, 210);
    EXPECT_EQ(check.Presents(), 4u);
    EXPECT_EQ(check.Checked(), 3u);
    EXPECT_EQ(check.Failures(), 2u);
    ASSERT_TRUE(check.First());
    EXPECT_EQ(check.First()->present, 3u);
    EXPECT_EQ(check.First()->tick, 155u);
    EXPECT_EQ(WindowCheck::Describe(*check.First()),
              "present 3 at 155 ms shows 1 pixels unlike the engine's screen in (0,3)-(1,4)");
}

}  // namespace
}  // namespace tavrin

#include "core/graphics/surface.h"

#include <gtest/gtest.h>

#include <utility>

namespace tavrin {
namespace {

bool AllZero(const Surface& s) {
    for (int y = 0; y < s.Height(); ++y) {
        for (size_t i = 0; i < static_cast<size_t>(s.Width()) * 3; ++i) {
            if (s.Row(y)[i] != 0) return false;
        }
    }
    return true;
}

TEST(Surface, ResizingGivesBlackPixelsWhetherTheSizeChangesOrNot) {
    struct Case {
        int width, height;
    };
    // The same size again (memory kept), larger, smaller with a padded stride, and nothing.
    for (const Case c : {Case{64, 48}, Case{64, 48}, Case{801, 600}, Case{5, 3}, Case{0, 7}}) {
        Surface s(64, 48);
        s.Fill(1, 2, 3);
        s.Resize(c.width, c.height);
        EXPECT_EQ(s.Width(), c.width == 0 ? 0 : c.width);
        EXPECT_EQ(s.Stride() % 4, 0u);
        EXPECT_TRUE(AllZero(s)) << c.width << "x" << c.height;
    }
}

TEST(Surface, CopiesAreDeepAndMovesLeaveAnEmptyPicture) {
    Surface a(7, 5);
    a.Fill(10, 20, 30);
    Surface b = a;
    EXPECT_EQ(a, b);
    b.Row(4)[20] = 99;  // the last pixel's red
    EXPECT_NE(a, b) << "a copy shares no pixels";
    EXPECT_EQ(a.Row(4)[20], 30);

    Surface c(3, 3);
    c = a;  // a different size is taken over whole
    EXPECT_EQ(c, a);
    const Surface& same = c;
    c = same;
    EXPECT_EQ(c, a) << "assigning a picture to itself keeps it";

    Surface d = std::move(c);
    EXPECT_EQ(d, a);
    EXPECT_TRUE(c.Empty());
    EXPECT_EQ(c, Surface{});
    c = d;  // a moved-from picture takes pixels again
    EXPECT_EQ(c, a);

    EXPECT_NE(Surface(2, 1), Surface(1, 2)) << "same bytes, other shape";
}

}  // namespace
}  // namespace tavrin

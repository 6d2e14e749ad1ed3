// Changed-area bookkeeping and the 32-bit conversion the window uploads through.
#include "core/graphics/surface_regions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/graphics/pixel_ops_xrgb.h"

namespace tavrin {
namespace {

// Each case starts an empty 800x600 region. Rectangles are x, y, width, height: {-5, -6, 20, 20}
// clipped at the top-left corner leaves {0, 0, 15, 14}. Two rectangles 800x300 and 800x160 cover
// 368000 of the 480000 pixels and become the whole picture. The nine 8x8 cells, though separated
// by 12-pixel gaps, collapse into one 168x8 bound, while two rectangles apart stay separate.
TEST(DirtyRegion, ClipsMergesAndFallsBackToTheWholePicture) {
    using R = ScreenRect;
    const R whole{0, 0, 800, 600};
    const struct {
        const char* what;
        std::vector<R> added;
        std::vector<R> expected;
    } cases[] = {
        {"nothing", {}, {}},
        {"an empty rectangle adds nothing", {{10, 10, 0, 5}, {10, 10, 5, -1}}, {}},
        {"one rectangle", {{10, 20, 30, 40}}, {{10, 20, 30, 40}}},
        {"clipped at every edge",
         {{-5, -6, 20, 20}, {790, 590, 50, 50}},
         {{0, 0, 15, 14}, {790, 590, 10, 10}}},
        {"outside the picture", {{800, 0, 10, 10}, {0, -10, 10, 10}}, {}},
        {"apart stays apart",
         {{0, 0, 10, 10}, {100, 100, 10, 10}},
         {{0, 0, 10, 10}, {100, 100, 10, 10}}},
        {"overlapping becomes the bounds", {{0, 0, 10, 10}, {5, 5, 10, 10}}, {{0, 0, 15, 15}}},
        {"touching edges merge", {{0, 0, 10, 10}, {10, 0, 10, 10}}, {{0, 0, 20, 10}}},
        {"a merge that reaches a third",
         {{0, 0, 10, 10}, {30, 0, 10, 10}, {5, 0, 30, 5}},
         {{0, 0, 40, 10}}},
        {"inside an earlier one", {{0, 0, 100, 100}, {10, 10, 5, 5}}, {{0, 0, 100, 100}}},
        {"far corners stay small",
         {{0, 0, 10, 10}, {790, 590, 10, 10}},
         {{0, 0, 10, 10}, {790, 590, 10, 10}}},
        {"most of the picture: everything", {{0, 0, 800, 300}, {0, 310, 800, 160}}, {whole}},
        {"nine scattered glyph cells: their bounds",
         {{0, 0, 8, 8},
          {20, 0, 8, 8},
          {40, 0, 8, 8},
          {60, 0, 8, 8},
          {80, 0, 8, 8},
          {100, 0, 8, 8},
          {120, 0, 8, 8},
          {140, 0, 8, 8},
          {160, 0, 8, 8}},
         {{0, 0, 168, 8}}},
        {"after everything, more adds nothing", {{-10, -10, 900, 700}, {5, 5, 5, 5}}, {whole}},
    };
    for (const auto& c : cases) {
        DirtyRegion region(800, 600);
        for (const R& r : c.added) region.Add(r);
        // c.what names the failing case, since all cases share one test.
        EXPECT_EQ(region.Rects(), c.expected) << c.what;
        EXPECT_EQ(region.Empty(), c.expected.empty()) << c.what;
    }
}

// Pixels are three bytes wide, so Row(y)[3 * x] is one byte of pixel x. The box covers x 6..13 and
// y 4..11, giving {6, 4, 8, 8}. Byte 3 * 50 + 2 lies in pixel 50 of row 30, giving {50, 30, 1, 1}.
TEST(DirtyRegion, ChangedAreasAreFoundRowByRow) {
    Surface before(64, 48);
    before.Fill(10, 20, 30);
    Surface now = before;
    // Two separate changes: a glyph-sized box, and one byte (the red of a pixel) further down.
    for (int y = 4; y < 12; ++y) {
        for (int x = 6; x < 14; ++x) now.Row(y)[3 * x] = 99;
    }
    now.Row(30)[3 * 50 + 2] = 0;

    DirtyRegion region(64, 48);
    AddChangedAreas(region, now, before, {0, 0, 64, 48});
    EXPECT_EQ(region.Rects(), (std::vector<ScreenRect>{{6, 4, 8, 8}, {50, 30, 1, 1}}));

    // Only the area asked about is compared.
    DirtyRegion inside(64, 48);
    // The limit {40, 20, 24, 28} spans x 40..63 and y 20..47, so the box at x 6..13 is never
    // compared.
    AddChangedAreas(inside, now, before, {40, 20, 24, 28});
    EXPECT_EQ(inside.Rects(), (std::vector<ScreenRect>{{50, 30, 1, 1}}));

    // Once copied, nothing differs.
    CopyArea(now, before, region.Rects()[0]);
    CopyArea(now, before, region.Rects()[1]);
    EXPECT_EQ(before, now);
    DirtyRegion none(64, 48);
    AddChangedAreas(none, now, before, {0, 0, 64, 48});
    EXPECT_TRUE(none.Empty());
}

// The vector and scalar conversions must agree byte for byte. The outputs start filled with
// different bytes (0x55 and 0xAA), so any byte one version skips shows as a mismatch.
TEST(ConvertBgrToXrgb, VectorBuildMatchesThePlainLoopAtEveryLength) {
    // Lengths around the sixteen-pixel groups, and a source that ends where its last pixel
    // does, so that a read past the row shows up under the address sanitizer.
    for (size_t pixels : {0u, 1u, 5u, 15u, 16u, 17u, 31u, 32u, 33u, 800u}) {
        std::vector<uint8_t> bgr(pixels * 3);
        // Multiplying by 37 and truncating gives neighbouring bytes different values, so a swapped
        // channel cannot pass unnoticed.
        for (size_t i = 0; i < bgr.size(); ++i) bgr[i] = static_cast<uint8_t>(i * 37 + 11);
        std::vector<uint8_t> expected(pixels * 4, 0x55);
        std::vector<uint8_t> got(pixels * 4, 0xAA);
        ConvertBgrToXrgbScalar(bgr.data(), pixels, expected.data());
        ConvertBgrToXrgb(bgr.data(), pixels, got.data());
        EXPECT_EQ(got, expected) << pixels;
        if (pixels > 0) {
            // Each output pixel keeps source byte 0 at offset 0 and source byte 2 at offset 2,
            // then adds 0xFF at offset 3.
            EXPECT_EQ(expected[4 * (pixels - 1) + 0], bgr[3 * (pixels - 1) + 0]);
            EXPECT_EQ(expected[4 * (pixels - 1) + 2], bgr[3 * (pixels - 1) + 2]);
            EXPECT_EQ(expected[4 * (pixels - 1) + 3], 0xFF);
        }
    }
}

}  // namespace
}  // namespace tavrin

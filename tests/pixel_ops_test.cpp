/*
 * Checks the pixel routines against exact expected values and against their reference versions.
 * Each vectorised kernel build the processor supports is tested, and random inputs come from an
 * Rng with a fixed seed. KernelChoice installs one kernel set for a scope and restores the
 * previous set when the scope ends, so the other tests see the same active kernels as before.
 * Inputs include odd widths, odd buffer offsets, grey masks and all-0 or all-255 masks, which
 * reach both the exact-select paths and the general blend paths.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "core/common/rng.h"
#include "core/graphics/pixel_ops.h"
#include "core/graphics/pixel_ops_kernels.h"
#include "test_pictures.h"

namespace tavrin {
namespace {

// A surface of one colour, with the channels given in blue, green, red order.
Surface Solid(int w, int h, uint8_t b, uint8_t g, uint8_t r) {
    Surface s(w, h);
    s.Fill(b, g, r);
    return s;
}

// In extremes mode about half the bytes are exactly 0 or 255. Other values come from r >> 3, so
// they do not follow the r % 4 choice made just before.
std::vector<uint8_t> RandomBytes(Rng& rng, size_t n, bool extremes) {
    std::vector<uint8_t> v(n);
    for (auto& b : v) {
        const int r = rng.Next();
        // Masks hit 0 and 255 often: those are the exact-select cases.
        b = extremes && r % 4 == 0   ? 0
            : extremes && r % 4 == 1 ? 255
                                     : static_cast<uint8_t>(r >> 3);
    }
    return v;
}

TEST(PixelOps, MaskBlendArithmetic) {
    // One pixel, plus a fourth byte that shows whether the blend writes past the row.
    uint8_t dest[4] = {200, 200, 200, 77};
    const uint8_t image[3] = {100, 100, 100};
    const uint8_t half[3] = {128, 0, 255};  // only the first byte counts
    MaskBlend(dest, image, 1, half, dest);
    EXPECT_EQ(dest[0], 149);  // 200 * 127 / 256 + 100 * 128 / 256 = 99 + 50
    EXPECT_EQ(dest[2], 149);
    EXPECT_EQ(dest[3], 77);  // the byte after the row is not touched

    uint8_t d2[3] = {200, 10, 255};
    const uint8_t s2[3] = {100, 250, 1};
    const uint8_t zero[3] = {0, 255, 255};
    const uint8_t full[3] = {255, 0, 0};
    uint8_t out[3];
    // The masks' second and third bytes differ from their first, yet mask 0 returns the
    // destination exactly and mask 255 returns the image exactly. Only the first mask byte of each
    // pixel takes part.
    MaskBlend(d2, s2, 1, zero, out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 3), std::vector<uint8_t>(d2, d2 + 3));
    MaskBlend(d2, s2, 1, full, out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 3), std::vector<uint8_t>(s2, s2 + 3));
}

// Every kernel build this processor runs, the baseline included, chosen for one scope.
std::vector<const kernels::KernelSet*> KernelBuilds() {
    // The SSE2 set is always tested. The AVX2 set is added only when Avx2Kernels returns non-null.
    std::vector<const kernels::KernelSet*> builds{&kernels::Sse2Kernels()};
    if (kernels::Avx2Kernels()) builds.push_back(kernels::Avx2Kernels());
    return builds;
}

// Holds a reference to the kernel set that was active before, so both sets must outlive the
// choice. Choices made in nested scopes are undone in reverse order.
class KernelChoice {
  public:
    explicit KernelChoice(const kernels::KernelSet& set) : before_(kernels::ActiveKernels()) {
        kernels::UseKernels(set);
    }
    ~KernelChoice() { kernels::UseKernels(before_); }

  private:
    const kernels::KernelSet& before_;
};

// A mask as games draw them: runs of transparent, opaque and soft pixels, grey or not.
std::vector<uint8_t> RunMask(Rng& rng, size_t n, bool grey) {
    std::vector<uint8_t> m(n);
    size_t i = 0;
    while (i < n) {
        const int kind = rng.Next() % 3;
        // Runs are whole pixels of 3 to 180 bytes. The last run is cut short at n.
        const size_t run = 3 * static_cast<size_t>(1 + rng.Next() % 60);
        for (size_t j = i; j < std::min(n, i + run); ++j)
            m[j] = kind == 0 ? 0 : kind == 1 ? 255 : static_cast<uint8_t>(rng.Next() >> 3);
        if (grey)
            for (size_t j = i; j + 2 < std::min(n, i + run); j += 3) m[j + 1] = m[j + 2] = m[j];
        i += run;
    }
    return m;
}

// The vectorised routines against their references, over random rows of odd widths, at odd
// offsets into their buffers, in every kernel build.
TEST(PixelOps, FastRoutinesMatchTheirReferences) {
    for (const kernels::KernelSet* build : KernelBuilds()) {
        SCOPED_TRACE(build->name);
        const KernelChoice choice(*build);
        // Reseeded for every build, so every kernel build sees the same rows.
        Rng rng;
        rng.Seed(1234);
        for (int round = 0; round < 90; ++round) {
            // Rows of 1 to 300 pixels, starting 0 to 12 bytes into the buffer. The extra 32 bytes
            // keep wide loads past the row end inside the buffer.
            const int pixels = 1 + rng.Next() % 300;
            const size_t off = static_cast<size_t>(rng.Next() % 13);
            const size_t n = static_cast<size_t>(pixels) * 3 + 32;
            const auto d = RandomBytes(rng, n, false);
            const auto s = RandomBytes(rng, n, false);
            // Round 0 of each three uses grey random masks, round 1 uses random masks with 0 and
            // 255 mixed in, and round 2 uses run masks, grey only on even rounds.
            auto m = round % 3 == 2 ? RunMask(rng, n, round % 2 == 0) : RandomBytes(rng, n, true);
            if (round % 3 == 0)  // grey masks, as the games ship them
                for (size_t i = 0; i + 2 < n; i += 3) m[i + 1] = m[i + 2] = m[i];
            // Both outputs are prefilled with 0xAA, so a stray write outside the row makes them
            // differ.
            std::vector<uint8_t> fast(n, 0xAA), ref(n, 0xAA);
            MaskBlend(d.data() + off, s.data() + off, pixels, m.data() + off, fast.data() + off);
            MaskBlendReference(d.data() + off, s.data() + off, pixels, m.data() + off,
                               ref.data() + off);
            ASSERT_EQ(fast, ref) << "MaskBlend, " << pixels << " pixels, round " << round;
            // In place, as the character layers are drawn.
            fast.assign(d.begin(), d.end());
            MaskBlend(fast.data() + off, s.data() + off, pixels, m.data() + off, fast.data() + off);
            std::copy(d.begin(), d.begin() + off, ref.begin());
            std::copy(d.begin() + off + 3 * pixels, d.end(), ref.begin() + off + 3 * pixels);
            ASSERT_EQ(fast, ref) << "MaskBlend in place, " << pixels << " pixels";

            // BlendRows works in 8-byte groups. For example, 10 pixels are 30 bytes, giving 3
            // groups that cover 24 bytes.
            const int groups = pixels * 3 / 8;
            // Weights 0 to 256. WeightedBlendsEndExactly shows that 0 gives the old row and 256
            // the new row.
            const BlendWeight w{rng.Next() % 257};
            std::fill(fast.begin(), fast.end(), 0xAA);
            std::fill(ref.begin(), ref.end(), 0xAA);
            BlendRows(d.data() + off, s.data() + off, groups, w, fast.data() + off);
            BlendRowsReference(d.data() + off, s.data() + off, groups, w, ref.data() + off);
            ASSERT_EQ(fast, ref) << "BlendRows, weight " << w.weight;
        }

        // Surface routines on pictures of odd widths and an odd height (the turn's middle row).
        using SurfaceOp =
            std::function<void(const Surface&, const Surface&, const Surface&, Surface&)>;
        struct Pair {
            const char* what;
            SurfaceOp fast;
            SurfaceOp reference;
        };
        // One level, from 1 to 255, is shared by every pair in this build. FilterDarken receives
        // it as 0 to 39 and Mosaic as a cell size of 1 to 41.
        const int level = 1 + rng.Next() % 255;
        // Adapts an in-place filter to the four-surface shape by copying the first surface into
        // the output and filtering that.
        const auto inPlace = [](void (*filter)(Surface&)) {
            return [filter](const Surface& a, const Surface&, const Surface&, Surface& o) {
                o = a;
                filter(o);
            };
        };
        const Pair pairs[] = {
            {"MaskFrames",
             [](const Surface& a, const Surface& b, const Surface& m, Surface& o) {
                 MaskFramesInto(a, b, m, o);
             },
             [](const Surface& a, const Surface& b, const Surface& m, Surface& o) {
                 MaskFramesReference(a, b, m, o);
             }},
            {"BlendFrames",
             [&](const Surface& a, const Surface& b, const Surface&, Surface& o) {
                 BlendFramesInto(a, b, level, o);
             },
             [&](const Surface& a, const Surface& b, const Surface&, Surface& o) {
                 BlendFramesReference(a, b, level, o);
             }},
            {"AddSaturate",
             [](const Surface& a, const Surface& b, const Surface&, Surface& o) {
                 AddSaturate(a, b, o);
             },
             [](const Surface& a, const Surface& b, const Surface&, Surface& o) {
                 AddSaturateReference(a, b, o);
             }},
            {"Darken",
             [&](const Surface& a, const Surface&, const Surface&, Surface& o) {
                 Darken(a, o, level);
             },
             [&](const Surface& a, const Surface&, const Surface&, Surface& o) {
                 DarkenReference(a, o, level);
             }},
            {"FilterDarken",
             [&](const Surface& a, const Surface&, const Surface&, Surface& o) {
                 o = a;
                 FilterDarken(o, level % 40);
             },
             [&](const Surface& a, const Surface&, const Surface&, Surface& o) {
                 o = a;
                 FilterDarkenReference(o, level % 40);
             }},
            {"FilterSepia", inPlace(FilterSepia), inPlace(FilterSepiaReference)},
            {"FilterGrey", inPlace(FilterGrey), inPlace(FilterGreyReference)},
            {"FilterTurn", inPlace(FilterTurn), inPlace(FilterTurnReference)},
            {"Mosaic",
             [&](const Surface& a, const Surface&, const Surface&, Surface& o) {
                 Mosaic(a, 1 + level % 41, o);
             },
             [&](const Surface& a, const Surface&, const Surface&, Surface& o) {
                 MosaicReference(a, 1 + level % 41, o);
             }},
        };
        // Every channel sum 0..765 once: the division by 3 must be exact for all of them.
        Surface sums(766, 2);
        // Column x fills its channels up to 255 in turn, so they sum to x. For example, x = 600
        // gives 255, 255, 90. Row 1 starts on the next channel, so a different channel comes
        // first.
        for (int x = 0; x < 766; ++x)
            for (int y = 0; y < 2; ++y) {
                uint8_t* px = sums.Row(y) + 3 * x;
                px[y] = static_cast<uint8_t>(std::min(255, x));
                px[(y + 1) % 3] = static_cast<uint8_t>(std::clamp(x - 255, 0, 255));
                px[(y + 2) % 3] = static_cast<uint8_t>(std::clamp(x - 510, 0, 255));
            }
        using Filter = void (*)(Surface&);
        for (const auto& [filter, reference] :
             {std::pair<Filter, Filter>{FilterSepia, FilterSepiaReference},
              std::pair<Filter, Filter>{FilterGrey, FilterGreyReference}}) {
            Surface fast = sums, ref = sums;
            filter(fast);
            reference(ref);
            EXPECT_EQ(fast, ref);
        }

        // Widths from 1 to 801, one pixel wider than the screen, and an odd height of 9. Seeds 11,
        // 12 and 13 give three different pictures.
        for (const int width : {1, 7, 10, 33, 43, 101, 801}) {
            const Surface a = testpics::RandomPicture(width, 9, 11);
            const Surface b = testpics::RandomPicture(width, 9, 12);
            const Surface m = testpics::RandomPicture(width, 9, 13);
            for (const auto& p : pairs) {
                Surface fast(width, 9), ref(width, 9);
                p.fast(a, b, m, fast);
                p.reference(a, b, m, ref);
                EXPECT_EQ(fast, ref) << p.what << " at width " << width;
            }
        }
    }
}

TEST(PixelOps, WeightedBlendsEndExactly) {
    const Surface oldPic = testpics::RandomPicture(40, 3, 1);
    const Surface newPic = testpics::RandomPicture(40, 3, 2);
    Surface out(40, 3);
    // 15 groups of 8 bytes are 120 bytes, which is exactly one 40-pixel row.
    for (int y = 0; y < 3; ++y) BlendRows(oldPic.Row(y), newPic.Row(y), 15, {256}, out.Row(y));
    EXPECT_EQ(out, newPic);
    for (int y = 0; y < 3; ++y) BlendRows(oldPic.Row(y), newPic.Row(y), 15, {0}, out.Row(y));
    EXPECT_EQ(out, oldPic);
    BlendFramesInto(newPic, oldPic, 256, out);
    EXPECT_EQ(out, newPic);

    Surface half(1, 1);
    // Each channel becomes value × 128 / 256, truncated: 255 to 127, 7 to 3, 1 to 0.
    Darken(Solid(1, 1, 255, 7, 1), half, 128);
    EXPECT_EQ(half, Solid(1, 1, 127, 3, 0));
    Darken(newPic, out, 256);
    EXPECT_EQ(out, newPic);
}

TEST(PixelOps, SceneFilters) {
    Surface white = Solid(2, 1, 255, 255, 255);
    FilterSepia(white);
    EXPECT_EQ(white, Solid(2, 1, 63, 191, 255));

    Surface grey = Solid(1, 1, 10, 20, 31);
    // (10 + 20 + 31) / 3 = 61 / 3, truncated to 20.
    FilterGrey(grey);
    EXPECT_EQ(grey, Solid(1, 1, 20, 20, 20));

    Surface dark = Solid(1, 1, 160, 16, 255);
    // Level 8 halves each channel: 160 to 80, 16 to 8, 255 to 127.
    FilterDarken(dark, 8);
    EXPECT_EQ(dark, Solid(1, 1, 80, 8, 127));
    // 80 × 40 / 16 = 200 and 8 × 40 / 16 = 20, while 127 × 40 / 16 = 317 is held at 255.
    FilterDarken(dark, 40);  // above 16 brightens, held at 255
    EXPECT_EQ(dark, Solid(1, 1, 200, 20, 255));

    for (const int h : {600, 5}) {
        const Surface pic = testpics::RandomPicture(801, h, 3);
        Surface turned = pic;
        FilterTurn(turned);
        // The first pixel after turning is the last pixel of the last row, a half turn. Turning
        // twice restores the picture, including at the odd height 5.
        EXPECT_EQ(0, std::memcmp(turned.Row(0), pic.Row(h - 1) + 3 * 800, 3));
        FilterTurn(turned);
        EXPECT_EQ(turned, pic);
    }
}

TEST(PixelOps, DrawMaskedSplitsAndClips) {
    // 101 pixels: 96 through the mask blend, the last 5 with subtract-and-add.
    const Surface image = Solid(101, 1, 100, 100, 100);
    const Surface mask = Solid(101, 1, 128, 128, 128);
    Surface dest = Solid(101, 1, 200, 200, 200);
    DrawMasked(dest, image, 0, 0, mask);
    // The same 149 as the single-pixel MaskBlend case.
    EXPECT_EQ(dest.Row(0)[3 * 95], 149);
    EXPECT_EQ(dest.Row(0)[3 * 96], 172);  // (200 - 128) + 100

    // A black image through mask 0 leaves the destination alone either way.
    const Surface scene = testpics::RandomPicture(101, 2, 5);
    Surface same = scene;
    DrawMasked(same, Solid(101, 2, 0, 0, 0), 0, 0, Solid(101, 2, 0, 0, 0));
    EXPECT_EQ(same, scene);

    // At x = -50 the image's column 50 lands on the left edge.
    Surface stripes(100, 1);
    for (int x = 0; x < 100; ++x) stripes.Row(0)[3 * x] = static_cast<uint8_t>(x);
    Surface target(30, 1);
    // The target is 30 pixels wide, so it shows the stripe columns 50 to 79.
    DrawMasked(target, stripes, 0, -50, Solid(100, 1, 255, 255, 255));
    EXPECT_EQ(target.Row(0)[0], 50);
    EXPECT_EQ(target.Row(0)[3 * 29], 79);

    // Far outside, or taller and wider than the screen: clipped, nothing out of bounds.
    Surface screen(800, 600);
    const Surface big = Solid(900, 700, 9, 9, 9);
    DrawMasked(screen, big, -40, -50, big);
    DrawMasked(screen, big, 2000000000, -2000000000, big);
    // (800 − 900) / 2 = −50 centres the 900-pixel-wide picture. The bottom-right screen pixel is
    // still written.
    DrawFullMasked(screen, big, (800 - 900) / 2, Solid(900, 700, 255, 255, 255));
    EXPECT_EQ(screen.Row(599)[3 * 799], 9);
}

TEST(PixelOps, SpritesMustFitWhole) {
    // A 10 × 10 sprite when the sprite is split side by side, and 20 × 5 when it is stacked.
    Surface sprite(20, 10);  // image left, mask right
    sprite.Fill(255, 255, 255);
    Surface dest(100, 50);
    // 91 + 10 = 101 exceeds the 100-pixel width, so nothing is drawn and false is returned.
    EXPECT_FALSE(DrawSideMasked(dest, 91, sprite, 0));  // one pixel past the right edge
    EXPECT_EQ(dest, Surface(100, 50));
    // x = 90 and y = 40 place the sprite's last pixel exactly at (99, 49).
    EXPECT_TRUE(DrawSideMasked(dest, 90, sprite, 40));
    EXPECT_EQ(dest.Row(49)[3 * 99], 255);
    // 46 + 5 = 51 rows exceeds the height of 50. At 45 the sprite fits, and 80 + 20 reaches the
    // right edge exactly.
    EXPECT_FALSE(DrawStackedMasked(dest, 0, sprite, 46));
    EXPECT_TRUE(DrawStackedMasked(dest, 80, sprite, 45));
}

}  // namespace
}  // namespace tavrin

/*
 * Checks the glyph pipeline built on the rasteriser. CellFromCoverage turns a GlyphBitmap's
 * coverage into a fixed GlyphCell placed by the ascent, and ShadowFromCell derives the shadow mask
 * from that cell. GlyphState ties together the font settings, text colour, a GlyphCache and a
 * gaiji picture. ReconfigureFont comes before PrepareChar, which fills glyphMask and shadowMask
 * for one Shift-JIS character. DrawChar or DrawTextLine then paint those masks onto a Surface, and
 * RenderGlyph is tested for what happens once the cache is full.
 */
#include <gtest/gtest.h>

#include "text/glyphs.h"
#include "core/text/sjis.h"

namespace tavrin {
namespace {

// Mincho at 21 points, where the last field picks smoothed or aliased drawing.
FontSettings Settings(bool smoothed = true) {
    return FontSettings{Sjis("ＭＳ 明朝"), 21, false, smoothed};
}

bool AnyInk(const GlyphCell& c) {
    for (uint8_t v : c.v) {
        if (v) return true;
    }
    return false;
}

TEST(Glyphs, CoverageFormulaAndPlacement) {
    // A 3x2 black box whose origin puts its top row 4 rows under the ascent line.
    GlyphBitmap g;
    g.blackBoxX = 3;
    g.blackBoxY = 2;
    g.originX = 5;
    g.originY = 6;
    // Row 0 holds 0, 1, 54 and one padding byte; row 1 holds 55, 64, 30 and one padding byte.
    g.coverage = {0, 1, 54, 0, 55, 64, 30, 0};  // pitch 4
    const GlyphCell cell = CellFromCoverage(g, 10);
    // top = ascent - OriginY = 4, so rows 6 and 7 of the cell (2 rows of margin).
    struct Case {
        int row, column, value;
    } cases[] = {{6, 5, 0},   {6, 6, 93},  {6, 7, 252}, {7, 5, 255},
                 {7, 6, 255}, {7, 7, 180}, {5, 6, 0},   {8, 6, 0}};
    // The test expects 0 to stay 0, 1 to become 93, 30 to become 180, 54 to become 252, and 55 or
    // more to reach 255. Column 5 is OriginX, where the box's first column lands.
    for (const Case& c : cases) {
        EXPECT_EQ(cell.At(c.row, c.column), c.value) << c.row << "," << c.column;
    }
    int inked = 0;
    for (uint8_t v : cell.v) inked += v != 0;
    // Five nonzero source bytes give five inked cell pixels, and the padding adds none.
    EXPECT_EQ(inked, 5);
}

TEST(Glyphs, CoverageBeyondTheCellIsCutOff) {
    GlyphBitmap g;
    g.blackBoxX = 8;
    g.blackBoxY = 40;
    g.originX = 28;
    g.originY = 2;
    g.coverage.assign(g.Size(), 64);
    // With ascent 2 and OriginY 2 the top is 0, and the two rows of margin put it on row 2.
    const GlyphCell cell = CellFromCoverage(g, 2);  // top row lands on cell row 2
    EXPECT_EQ(cell.At(2, 28), 255);
    // The box spans columns 28 to 35 and rows 2 to 41, but only columns up to 31 and rows up to 34
    // survive, which is the cell's far corner.
    EXPECT_EQ(cell.At(34, 31), 255);
    EXPECT_EQ(cell.At(1, 28), 0);
    EXPECT_EQ(cell.At(34, 27), 0);
    // Origins far outside the cell (bad rasteriser output) drop everything instead of wrapping.
    g.originX = -100;
    EXPECT_FALSE(AnyInk(CellFromCoverage(g, 2)));
    g.originX = 0;
    g.originY = 1000;
    EXPECT_FALSE(AnyInk(CellFromCoverage(g, 2)));
}

TEST(Glyphs, ShadowIsTheNeighbourAverageOneRowDown) {
    GlyphCell cell;
    cell.At(10, 10) = 255;
    cell.At(0, 0) = 255;  // corners are nobody's direct neighbour in the shadow's range
    cell.At(34, 31) = 255;
    // Shadow pixel (R, C) averages the four direct neighbours of source pixel (R - 1, C), so the
    // lit pixel at (10, 10) feeds four shadow pixels of 255 / 4 = 63, rounded down.
    const ShadowCell s = ShadowFromCell(cell);
    ShadowCell expected;
    expected.At(10, 10) = 63;  // from the pixel below the source row (r = 9)
    expected.At(12, 10) = 63;  // from the pixel above (r = 11)
    expected.At(11, 9) = 63;
    expected.At(11, 11) = 63;
    EXPECT_EQ(s, expected);
}

TEST(Glyphs, ColourIndexesRepeatEveryNineAndRefillOnlyOnChange) {
    GlyphState g;
    struct Case {
        int index;
        TextColour colour;
    } cases[] = {{0, {255, 255, 255}},     {2, {255, 0, 0}},     {9, {255, 255, 255}},
                 {12, {0, 255, 255}},      {8, {255, 160, 160}}, {-1, {255, 160, 160}},
                 {2147483647, {0, 128, 0}}};  // 2147483647 mod 9 = 1
    for (const Case& c : cases) {
        // Indexes wrap modulo 9 into the non-negative range: -1 takes index 8's colour and 12
        // takes index 3's.
        SetTextColour(g, c.index);
        EXPECT_EQ(g.textColour, c.colour) << c.index;
    }
    const int fills = g.colourFills;
    // Index 10 wraps to 1, the same colour 2147483647 just chose, so no refill is counted.
    SetTextColour(g, 10);  // green again
    EXPECT_EQ(g.colourFills, fills);
    SetTextColour(g, 0);
    EXPECT_EQ(g.colourFills, fills + 1);
}

TEST(Glyphs, SpacesDrawNothing) {
    GlyphState g;
    ReconfigureFont(g, Settings());
    for (const char* ch : {" ", "　"}) {
        for (bool smoothed : {true, false}) {
            // Both drawing modes are tried for the half-width and full-width space.
            g.settings.smoothed = smoothed;
            Surface s(64, 64);
            s.Fill(40, 50, 60);
            const Surface before = s;
            PrepareChar(g, Sjis(ch));
            DrawChar(g, s, 10, 10);
            // The surface must be byte-for-byte unchanged, so no shadow is drawn either.
            EXPECT_EQ(s, before) << ch << smoothed;
        }
    }
}

TEST(Glyphs, DrawTextLineStepsTwelvePixelsPerByte) {
    GlyphState g;
    ReconfigureFont(g, Settings());
    struct Case {
        const char* text;
        std::vector<std::pair<const char*, int>> placed;
    } cases[] = {{"AB", {{"A", 112}, {"B", 124}}}, {"あい", {{"あ", 112}, {"い", 136}}}};
    for (const Case& c : cases) {
        Surface line(300, 80);
        // Starting at x 100, the first character lands at 112 and each byte advances 12, so the
        // two-byte あ moves い on by 24.
        DrawTextLine(g, Sjis(c.text), 100, 0, line, 20);
        Surface byHand(300, 80);
        for (auto [ch, x] : c.placed) {
            PrepareChar(g, Sjis(ch));
            DrawChar(g, byHand, x, 20);
        }
        EXPECT_EQ(line, byHand) << c.text;
        EXPECT_NE(line, Surface(300, 80));
    }
}

TEST(Glyphs, SmoothedCharacterHasColourAndADarkerShadowToTheLowerRight) {
    GlyphState g;
    ReconfigureFont(g, Settings());
    Surface s(64, 64);
    s.Fill(128, 128, 128);
    SetTextColour(g, 2);  // red
    PrepareChar(g, Sjis("一"));
    DrawChar(g, s, 10, 10);
    int red = 0, dark = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const uint8_t* p = s.Row(y) + 3 * x;
            // Colour index 2 is red, and here it shows as 255 in byte 2 of the pixel with bytes 0
            // and 1 at 0.
            if (p[2] == 255 && p[1] == 0 && p[0] == 0) ++red;
            if (p[2] < 128 && p[1] < 128) {
                ++dark;
                // Dark pixels can come only from the shadow, which must sit right of and below the
                // glyph drawn at (10, 10).
                EXPECT_GE(x, 11);
                EXPECT_GE(y, 11);
            }
        }
    }
    EXPECT_GT(red, 10);
    EXPECT_GT(dark, 10);
}

TEST(Glyphs, PictureGlyphsComeFromTheGaijiPictureInBothModes) {
    for (bool smoothed : {true, false}) {
        GlyphState g;
        // The picture holds two 24 by 24 cells side by side, and only the first gets a square,
        // drawn in byte 0 from 4 to 19.
        g.gaiji.Resize(48, 24);
        for (int y = 4; y < 20; ++y) {
            for (int x = 4; x < 20; ++x) g.gaiji.Row(y)[3 * x] = 255;  // ◆ cell: a square
        }
        ReconfigureFont(g, Settings(smoothed));
        SetTextColour(g, 3);
        Surface s(64, 64);
        PrepareChar(g, Sjis("◆"));
        EXPECT_TRUE(g.pictureGlyph);
        DrawChar(g, s, 0, 0);
        const uint8_t* inside = s.Row(10) + 3 * 10;  // square at 6..21 after the 2-pixel inset
        // Colour 3 puts bytes 0 and 1 at 255 and byte 2 at 0, so the square's pixels take the text
        // colour rather than the picture's.
        EXPECT_EQ(inside[0], 255);
        EXPECT_EQ(inside[1], 255);
        EXPECT_EQ(inside[2], 0);
        // Pixel (5, 5) lies outside the inset square and keeps byte 1 at 0.
        EXPECT_EQ(s.Row(5)[3 * 5 + 1], 0);
        Surface hollow(64, 64);
        PrepareChar(g, Sjis("◇"));
        DrawChar(g, hollow, 0, 0);  // its cell in the picture is empty
        EXPECT_EQ(hollow, Surface(64, 64));
    }
}

TEST(Glyphs, CacheKeepsWorkingWhenFull) {
    GlyphCache cache;
    GlyphCell cell;
    for (uint32_t code = 0; code < kGlyphCacheSize; ++code) {
        cell.v[0] = static_cast<uint8_t>(code);
        // Each entry stores the low byte of its code in v[0], so a later Find can tell entries
        // apart.
        ASSERT_TRUE(cache.Append(code, cell));
    }
    // A full cache refuses new entries rather than evicting old ones, and the refused code is not
    // found.
    EXPECT_FALSE(cache.Append(5000, cell));
    EXPECT_EQ(cache.Find(5000), nullptr);
    ASSERT_NE(cache.Find(999), nullptr);
    EXPECT_EQ(cache.Find(999)->v[0], 999 & 0xFF);

    // The engine's cache filled past its size by real kanji still draws new characters.
    GlyphState g;
    ReconfigureFont(g, Settings());
    // Consecutive codes from 0x889F fill the engine's cache with real kanji. Undrawable codes add
    // no entry, so the loop runs until Count reaches the size.
    for (uint32_t code = 0x889F; g.cache.Count() < kGlyphCacheSize; ++code) RenderGlyph(g, code);
    const uint32_t late = 0x9FA0;
    ASSERT_EQ(g.cache.Find(late), nullptr);
    RenderGlyph(g, late);
    const GlyphCell full = g.glyphMask;
    EXPECT_TRUE(AnyInk(full));
    GlyphState fresh;
    ReconfigureFont(fresh, Settings());
    RenderGlyph(fresh, late);
    // The mask drawn with a full cache must match one drawn fresh, and the new code must stay
    // uncached.
    EXPECT_EQ(full, fresh.glyphMask);
    EXPECT_EQ(g.cache.Find(late), nullptr);
}

TEST(Glyphs, UndrawableCodesLeaveBlankMasksAndNoCacheEntry) {
    GlyphState g;
    ReconfigureFont(g, Settings());
    PrepareChar(g, Sjis("あ"));
    ASSERT_TRUE(AnyInk(g.glyphMask));
    for (std::string bad :
         {std::string("\x85\x40"), std::string("\x0A\x41"), std::string("\x80")}) {
        const int before = g.cache.Count();
        // Bad input must blank both masks rather than leave the previous character's ink, and must
        // not grow the cache.
        PrepareChar(g, bad);
        EXPECT_FALSE(AnyInk(g.glyphMask));
        EXPECT_FALSE(AnyInk(g.shadowMask));
        EXPECT_EQ(g.cache.Count(), before);
    }
}

}  // namespace
}  // namespace tavrin

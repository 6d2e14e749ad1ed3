/*
 * Exercises the font rasteriser from name lookup to drawn pixels. MatchFont maps Windows Japanese
 * face names onto IPA families. SetFont comes before Ascent, Glyph, MeasureText and DrawText, and
 * Glyph returns coverage bitmaps whose shape and levels are checked here. The tests pass Shift-JIS
 * text built by Sjis and character codes packed by Code, and they also check how NextSjisChar
 * splits Shift-JIS bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/text/font_rasteriser.h"
#include "core/text/sjis.h"

namespace tavrin {
namespace {

// Packs the Shift-JIS form of one character into a code: a two-byte character becomes lead << 8 |
// trail, so bytes 0x82 0xA0 give 0x82A0, and anything else gives its first byte.
uint32_t Code(const char* utf8) {
    const std::string s = Sjis(utf8);
    return s.size() == 2 ? (uint32_t{static_cast<uint8_t>(s[0])} << 8) | static_cast<uint8_t>(s[1])
                         : static_cast<uint8_t>(s[0]);
}

FontRequest Mincho(int points, bool bold = false) {
    return FontRequest{Sjis("ＭＳ 明朝"), points, false, bold};
}

TEST(FontRasteriser, WindowsJapaneseNamesFindJapaneseFaces) {
    struct Case {
        const char* name;
        const char* family;
    } cases[] = {
        {"ＭＳ 明朝", "IPAMincho"},
        {"ＭＳ ゴシック", "IPAGothic"},
        {"ＭＳ Ｐ明朝", "IPAPMincho"},
        {"ＭＳ Ｐゴシック", "IPAPGothic"},
        {"MS Mincho", "IPAMincho"},
        {"MS Gothic", "IPAGothic"},
        {"", "IPAMincho"},
        {"NoSuchFaceAnywhere", "IPAMincho"},
        {"DejaVu Sans", "IPAGothic"},  // installed, but without kana: not acceptable
    };
    // Empty and unknown names fall back to IPAMincho, and DejaVu Sans is passed over for
    // IPAGothic, so a match must exist for every case.
    for (const Case& c : cases) {
        const auto match = MatchFont(Sjis(c.name));
        ASSERT_TRUE(match) << c.name;
        EXPECT_EQ(match->family, c.family) << c.name;
    }
}

TEST(FontRasteriser, GlyphCoverageHasTheOutlineFormatsShape) {
    FontRasteriser font;
    font.SetFont(Mincho(21));
    const int ascent = font.Ascent();
    EXPECT_GT(ascent, 18);
    EXPECT_LT(ascent, 32);
    // Covers hiragana, kanji, circled and Roman numerals, Latin, half-width katakana and
    // punctuation, so both one-byte and two-byte codes are rasterised.
    for (const char* ch : {"あ", "漢", "①", "ⅰ", "A", "ｱ", "。"}) {
        GlyphBitmap g;
        ASSERT_TRUE(font.Glyph(Code(ch), g)) << ch;
        ASSERT_GT(g.Size(), 0u) << ch;
        EXPECT_EQ(g.coverage.size(), g.Size());
        // Rows are padded to a multiple of four bytes, which the padding loop below relies on.
        EXPECT_EQ(g.Pitch() % 4, 0);
        EXPECT_LE(g.originY, ascent) << ch;
        EXPECT_GE(g.originX, 0) << ch;
        EXPECT_LE(g.originX + g.blackBoxX, 32) << ch;
        EXPECT_LT(g.Size(), 1120u) << ch;  // the glyph cell's limit at the default size
        const uint8_t peak = *std::max_element(g.coverage.begin(), g.coverage.end());
        EXPECT_GE(peak, 55) << ch;  // the level from which a cell pixel is fully covered
        // The test holds coverage levels to at most 64, not 255.
        EXPECT_LE(peak, 64) << ch;
        // Padding bytes past BlackBoxX stay empty.
        for (int r = 0; r < g.blackBoxY; ++r) {
            for (int c = g.blackBoxX; c < g.Pitch(); ++c) {
                EXPECT_EQ(g.coverage[static_cast<size_t>(r * g.Pitch() + c)], 0);
            }
        }
    }
}

TEST(FontRasteriser, SpacesAreEmptyAndUndrawableCodesFail) {
    FontRasteriser font;
    font.SetFont(Mincho(21));
    GlyphBitmap g;
    // Half-width and full-width spaces succeed but give an empty bitmap.
    EXPECT_TRUE(font.Glyph(0x20, g));
    EXPECT_EQ(g.Size(), 0u);
    EXPECT_TRUE(font.Glyph(Code("　"), g));
    EXPECT_EQ(g.Size(), 0u);
    // Each of these codes must fail, including one above 16 bits, and leave the reused g empty
    // rather than holding the previous glyph.
    for (uint32_t bad : {0x8540u, 0x81FFu, 0x0A41u, 0x80u, 0xA0u, 0xFD40u, 0x10000u}) {
        EXPECT_FALSE(font.Glyph(bad, g)) << std::hex << bad;
        EXPECT_EQ(g.Size(), 0u);
    }
}

TEST(FontRasteriser, BoldCoversMoreThanRegular) {
    auto ink = [](bool bold) {
        FontRasteriser font;
        font.SetFont(Mincho(21, bold));
        GlyphBitmap g;
        EXPECT_TRUE(font.Glyph(Code("永"), g));
        unsigned sum = 0;
        for (uint8_t v : g.coverage) sum += v;
        return sum;
    };
    // Bold must add more than 10% ink to the same kanji, where ink is the sum of every coverage
    // byte.
    EXPECT_GT(ink(true), ink(false) * 11 / 10);
}

TEST(FontRasteriser, MeasuresAndDrawsWithinTheMeasuredBox) {
    FontRasteriser font;
    font.SetFont(Mincho(21));  // 28 pixels to the em, fixed pitch
    struct Case {
        const char* text;
        int width;
    } cases[] = {{"", 0}, {"あい", 56}, {"AB", 28}, {"日本語のテキスト", 224}, {"ｱｲ", 28}};
    for (const Case& c : cases) {
        const std::string sjis = Sjis(c.text);
        // At 28 pixels to the em a full-width character takes 28 and a half-width one 14, so "AB"
        // and "ｱｲ" give 28 and eight full-width characters give 224.
        EXPECT_EQ(font.MeasureText(sjis), c.width) << c.text;
        Surface s(300, 60);
        EXPECT_EQ(font.DrawText(s, 10, 5, sjis, {255, 255, 255}), c.width);
        for (int y = 0; y < s.Height(); ++y) {
            for (int x = 0; x < s.Width(); ++x) {
                // Only the first byte of each pixel is examined, and any lit pixel must lie inside
                // the box from (10, 5) spanning the returned width and the font height.
                if (s.Row(y)[3 * x] == 0) continue;
                EXPECT_TRUE(x >= 10 && x < 10 + c.width && y >= 5 && y < 5 + font.Height())
                    << c.text << " lit at " << x << "," << y;
            }
        }
    }
}

TEST(FontRasteriser, AliasedTextHasOnlyTwoLevelsAndBackgroundFillsTheCell) {
    FontRasteriser font;
    // A 30-point Gothic face must be 29 to 31 pixels tall.
    font.SetFont(FontRequest{Sjis("ＭＳ ゴシック"), 30, true, false});
    EXPECT_LE(font.Height(), 31);
    EXPECT_GE(font.Height(), 29);
    Surface s(200, 40);
    s.Fill(10, 20, 30);
    const TextColour black{0, 0, 0};
    // With a background colour given, every pixel of the cell is either background or ink, so the
    // byte at offset 2 of each pixel holds only 0 or 200.
    const int width =
        font.DrawText(s, 0, 0, Sjis("文字"), {200, 100, 50}, TextQuality::Aliased, &black);
    std::set<int> reds;
    for (int y = 0; y < font.Height(); ++y) {
        for (int x = 0; x < width; ++x) reds.insert(s.Row(y)[3 * x + 2]);
    }
    EXPECT_EQ(reds, (std::set<int>{0, 200}));
    EXPECT_EQ(s.Row(0)[3 * width + 2], 30);  // outside the cell nothing changed
}

TEST(FontRasteriser, TextOutsideTheSurfaceIsClipped) {
    FontRasteriser font;
    font.SetFont(Mincho(21));
    Surface s(40, 20);
    const std::string text = Sjis("あいうえお");
    // The positions are partly off, far off, or near the int limit; with x at 2000000000, x plus
    // the text width would not fit in an int.
    for (auto [x, y] : {std::pair{-30, -10}, {30, 10}, {-1000, 0}, {0, 1000}, {2000000000, 5}}) {
        font.DrawText(s, x, y, text, {255, 255, 255});
    }
    Surface untouched(40, 20);
    // Text placed wholly below the surface must leave it equal to a blank one.
    font.DrawText(untouched, 0, 1000, text, {255, 255, 255});
    EXPECT_EQ(untouched, Surface(40, 20));
}

TEST(FontRasteriser, SplitsShiftJisLikeTheLeadByteTest) {
    struct Case {
        std::string text;
        size_t pos;
        uint32_t code;
        size_t bytes;
    } cases[] = {
        {"\x82\xA0", 0, 0x82A0, 2},
        {"A\x82", 1, 0x82, 1},
        {"\x82", 0, 0x82, 1},
        {"\xB1", 0, 0xB1, 1},
        {"\xE0\x40", 0, 0xE040, 2},
        {"", 0, 0, 0},
        {std::string("\x82\0", 2), 0, 0x82, 1},
    };
    for (const Case& c : cases) {
        // A lead byte followed by a trail gives a two-byte code. A lead byte at the end or before
        // a NUL comes back alone as a one-byte code, 0xB1 is one byte, and empty input gives code
        // 0 and 0 bytes.
        const SjisChar ch = NextSjisChar(c.text, c.pos);
        EXPECT_EQ(ch.code, c.code);
        EXPECT_EQ(ch.bytes, c.bytes);
    }
}

}  // namespace
}  // namespace tavrin

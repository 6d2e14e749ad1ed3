/*
 * Turns Shift-JIS characters into 35 by 32 coverage cells and draws them with a shadow, all state
 * kept in GlyphState. ReconfigureFont sets the message font and fills the cache. PrepareChar then
 * readies one character and DrawChar draws whatever the last PrepareChar left. Smoothed characters
 * and the two picture glyphs are blended from a cached cell and its shadow; otherwise the bytes go
 * to the rasteriser as aliased text.
 */
#include "text/glyphs.h"

#include <algorithm>

#include "core/graphics/pixel_ops.h"
#include "shell/engine.h"
#include "core/text/sjis.h"

namespace tavrin {
namespace {

constexpr int kCellMargin = 2;  // rows above the ascent and the picture glyphs' inset
constexpr int kPictureGlyphSize = 24;
constexpr int kMinTouchedCoverage = 90;
constexpr int kPlainShadowOffset = 2;
constexpr int kTextLineStep = 12;
constexpr TextColour kShadowColour{0, 0, 0};

// The pre-rendered set: hiragana, katakana, full-width digits, then common punctuation and 日.
constexpr std::array<std::pair<uint32_t, uint32_t>, 3> kPreRenderedRanges{
    {{0x829F, 0x82F1}, {0x8340, 0x8396}, {0x824F, 0x8258}}};
constexpr std::array<uint32_t, 14> kPreRenderedCodes{0x8140, 0x8175, 0x8176, 0x8169, 0x816A,
                                                     0x8163, 0x8142, 0x8141, 0x8145, 0x8149,
                                                     0x8148, 0x93FA, 0x8177, 0x8178};

bool IsPictureGlyph(uint32_t code) {
    return code == kPictureGlyphFilled || code == kPictureGlyphHollow;
}

// Points, not pixels. RenderGlyph reapplies this before each character, so the rasteriser measures
// at the message size whatever font it was last given.
void ApplyMessageFontSize(GlyphState& g, int points) {
    g.MessageFont.size = points;
    g.MessageFont.sizeInPixels = false;
    g.rasteriser.SetFont(g.MessageFont);
}

}  // namespace

const std::array<TextColour, kTextColourCount> TextColourTable{{
    {255, 255, 255},  // white: story text
    {0, 128, 0},      // green
    {255, 0, 0},      // red
    {0, 255, 255},    // cyan: glossary words
    {255, 255, 0},    // yellow: page history
    {0, 0, 255},      // blue
    {128, 0, 128},    // purple
    {192, 192, 192},  // silver
    {255, 160, 160},  // pink
}};

GlyphCell CellFromCoverage(const GlyphBitmap& glyph, int ascent) {
    GlyphCell cell;
    const int pitch = glyph.Pitch();
    // A bitmap whose coverage is shorter than its stated size yields a blank cell instead of a
    // read past its end.
    if (glyph.coverage.size() < glyph.Size()) return cell;
    const int top = ascent - glyph.originY;
    for (int r = 0; r < glyph.blackBoxY; ++r) {
        const int row = r + top + kCellMargin;
        if (row < 0 || row >= kCellRows) continue;
        for (int c = 0; c < glyph.blackBoxX; ++c) {
            const int column = glyph.originX + c;
            if (column < 0 || column >= kCellColumns) continue;
            const int v = glyph.coverage[static_cast<size_t>(r * pitch + c)];
            // Level 20 gives 3 * 20 + 90 = 150.
            cell.At(row, column) =
                v == 0 ? 0 : static_cast<uint8_t>(std::min(255, 3 * v + kMinTouchedCoverage));
        }
    }
    return cell;
}

ShadowCell ShadowFromCell(const GlyphCell& cell) {
    ShadowCell shadow;
    // Only interior pixels are averaged. Writing at r + 1 reaches at most row 34; the border
    // columns and the top two shadow rows stay 0. Neighbours 255, 255, 0, 0 give 510 >> 2 = 127.
    for (int r = 1; r <= kCellRows - 2; ++r) {
        for (int c = 1; c <= kCellColumns - 2; ++c) {
            const int sum =
                cell.At(r - 1, c) + cell.At(r, c - 1) + cell.At(r, c + 1) + cell.At(r + 1, c);
            shadow.At(r + 1, c) = static_cast<uint8_t>(sum >> 2);
        }
    }
    return shadow;
}

GlyphCell PictureGlyphCell(const Surface& gaiji, int index) {
    GlyphCell cell;
    for (int r = 0; r < kPictureGlyphSize; ++r) {
        if (r >= gaiji.Height()) break;
        for (int c = 0; c < kPictureGlyphSize; ++c) {
            const int x = kPictureGlyphSize * index + c;
            if (x >= gaiji.Width()) break;
            // The first byte of each three-byte pixel serves as coverage; index 1 reads columns 24
            // to 47, and what lies beyond the gaiji stays blank.
            cell.At(r + kCellMargin, c + kCellMargin) = gaiji.Row(r)[3 * x];
        }
    }
    return cell;
}

void BlendCell(Surface& target, int x, int y, const GlyphCell& coverage, TextColour colour) {
    for (int r = 0; r < kCellRows; ++r) {
        // Positions are widened to 64 bits so a cell placed near the int limit cannot overflow
        // before the clip test.
        const int64_t py = int64_t{y} + r;
        if (py < 0 || py >= target.Height()) continue;
        uint8_t* row = target.Row(static_cast<int>(py));
        for (int c = 0; c < kCellColumns; ++c) {
            const int64_t px = int64_t{x} + c;
            if (px < 0 || px >= target.Width()) continue;
            BlendCoverage(row + 3 * px, colour.blue, colour.green, colour.red, coverage.At(r, c));
        }
    }
}

const GlyphCell* GlyphCache::Find(uint32_t code) const {
    for (size_t i = 0; i < codes_.size(); ++i) {
        if (codes_[i] == code) return &cells_[i];
    }
    return nullptr;
}

bool GlyphCache::Append(uint32_t code, const GlyphCell& cell) {
    // cells_ is allocated once, so Clear only empties codes_ and later appends overwrite the old
    // cells. A full cache refuses further codes.
    if (codes_.size() >= cells_.size()) return false;
    cells_[codes_.size()] = cell;
    codes_.push_back(code);
    return true;
}

void ReconfigureFont(GlyphState& g, const FontSettings& settings) {
    g.settings = settings;
    g.MessageFont.face = settings.name;
    g.MessageFont.bold = settings.bold;
    ApplyMessageFontSize(g, settings.size);
    g.fontAscent = g.rasteriser.Ascent();
    // The picture glyphs take the first slots, so they are always found cached and never
    // rasterised. The pre-rendering leaves the masks holding its last character.
    g.cache.Clear();
    g.cache.Append(kPictureGlyphFilled, PictureGlyphCell(g.gaiji, 0));
    g.cache.Append(kPictureGlyphHollow, PictureGlyphCell(g.gaiji, 1));
    for (auto [first, last] : kPreRenderedRanges) {
        for (uint32_t code = first; code <= last; ++code) RenderGlyph(g, code);
    }
    for (uint32_t code : kPreRenderedCodes) RenderGlyph(g, code);
}

void RenderGlyph(GlyphState& g, uint32_t code) {
    // The masks are cleared first. A character the rasteriser fails on, or whose bitmap is empty
    // or at least 1120 bytes, then draws nothing and is not cached, so it is tried again each
    // time.
    g.glyphMask = GlyphCell{};
    g.shadowMask = ShadowCell{};
    ApplyMessageFontSize(g, g.settings.size);
    const GlyphCell* cached = g.cache.Find(code);
    GlyphCell rendered;
    if (cached == nullptr) {
        g.fontAscent = g.rasteriser.Ascent();
        GlyphBitmap glyph;
        if (!g.rasteriser.Glyph(code, glyph)) return;
        if (glyph.Size() == 0 || glyph.Size() >= kCellBytes) return;
        rendered = CellFromCoverage(glyph, g.fontAscent);
        // When the cache is full Append fails, but the local cell still supplies this character's
        // masks.
        g.cache.Append(code, rendered);
        cached = &rendered;
    }
    g.glyphMask = *cached;
    g.shadowMask = ShadowFromCell(*cached);
}

size_t PrepareChar(GlyphState& g, std::string_view chars) {
    const SjisChar ch = NextSjisChar(chars, 0);
    g.pictureGlyph = IsPictureGlyph(ch.code);
    if (g.settings.smoothed || g.pictureGlyph) {
        RenderGlyph(g, ch.code);
    } else {
        g.plainString.assign(chars.substr(0, ch.bytes));
    }
    return ch.bytes;
}

void DrawChar(GlyphState& g, Surface& target, int x, int y) {
    if (g.settings.smoothed || g.pictureGlyph) {
        // The shadow cell already sits one row lower, so at x + 1 it falls one pixel right and one
        // down. Plain text gets a 2 by 2 pixel offset instead.
        BlendCell(target, x + 1, y, g.shadowMask, kShadowColour);
        BlendCell(target, x, y, g.glyphMask, g.textColour);
        return;
    }
    g.rasteriser.SetFont(g.MessageFont);
    g.rasteriser.DrawText(target, x + kPlainShadowOffset, y + kPlainShadowOffset, g.plainString,
                          kShadowColour, TextQuality::Aliased);
    g.rasteriser.DrawText(target, x, y, g.plainString, g.textColour, TextQuality::Aliased);
}

void SetTextColour(GlyphState& g, int index) {
    // Indexes are script values and may be negative; the table repeats every nine entries.
    const int i = ((index % kTextColourCount) + kTextColourCount) % kTextColourCount;
    const TextColour c = TextColourTable[static_cast<size_t>(i)];
    // An unchanged colour returns early, so colourFills counts only changes.
    if (g.anyApplied && c == g.lastApplied) return;
    g.anyApplied = true;
    g.lastApplied = c;
    g.textColour = c;
    ++g.colourFills;
}

void DrawTextLine(GlyphState& g, std::string_view text, int x, int colourIndex, Surface& target,
                  int y) {
    SetTextColour(g, colourIndex);
    for (size_t pos = 0; pos < text.size() && text[pos] != '\0';) {
        size_t bytes = 1;
        // A byte from 0x80 up is taken with the next one as a pair, unless it is the last byte.
        if (static_cast<uint8_t>(text[pos]) >= 0x80 && pos + 1 < text.size()) bytes = 2;
        PrepareChar(g, text.substr(pos, bytes));
        // Placement follows the byte position: a two-byte character then another character land at
        // x + 12 and x + 36.
        DrawChar(g, target, x + kTextLineStep * static_cast<int>(pos + 1), y);
        pos += bytes;
    }
}

FontSettings FontSettingsOf(const TForm1& e) {
    const SettingsMirror& s = e.settings;
    // An empty font name falls back to the face given here. Any nonzero FONTBOLD means bold, and
    // only FONTAA 0 turns smoothing on.
    return FontSettings{s.FontName.empty() ? Sjis("ＭＳ 明朝") : s.FontName, s.FONTSIZE,
                        s.FONTBOLD != 0, s.FONTAA == 0};
}

}  // namespace tavrin

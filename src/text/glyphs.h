#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/graphics/surface.h"
#include "core/text/font_rasteriser.h"

namespace tavrin {

struct TForm1;

inline constexpr int kCellRows = 35;
inline constexpr int kCellColumns = 32;
inline constexpr size_t kCellBytes = kCellRows * kCellColumns;  // 1120
inline constexpr int kGlyphCacheSize = 1000;
inline constexpr uint32_t kPictureGlyphFilled = 0x819F;  // ◆
inline constexpr uint32_t kPictureGlyphHollow = 0x819E;  // ◇
inline constexpr int kTextColourCount = 9;

// 35 rows x 32 columns of coverage, 0 transparent to 255 full colour, row 0 at the top.
struct GlyphCell {
    std::array<uint8_t, kCellBytes> v{};
    uint8_t& At(int row, int column) { return v[static_cast<size_t>(row * kCellColumns + column)]; }
    uint8_t At(int row, int column) const {
        return v[static_cast<size_t>(row * kCellColumns + column)];
    }
    bool operator==(const GlyphCell&) const = default;
};
using ShadowCell = GlyphCell;

extern const std::array<TextColour, kTextColourCount> TextColourTable;

// The rasteriser's 65-level coverage placed in a cell: the baseline lands on row ascent + 2, any
// touched pixel gets at least 93 and levels from 55 up are full; what falls outside is dropped.
GlyphCell CellFromCoverage(const GlyphBitmap& glyph, int ascent);
// The soft shadow: the average of each pixel's four direct neighbours, one row lower.
ShadowCell ShadowFromCell(const GlyphCell& cell);
// The two picture glyphs from "sys_gaiji": 24x24 coverage cells side by side, placed at (2, 2).
GlyphCell PictureGlyphCell(const Surface& gaiji, int index);
// Blends a colour onto a surface under a cell's coverage, the cell's top-left at (x, y),
// clipped to the surface.
void BlendCell(Surface& target, int x, int y, const GlyphCell& coverage, TextColour colour);

// Rendered cells by character code; appended in order, never replaced, and once full further
// characters are simply not stored.
class GlyphCache {
  public:
    const GlyphCell* Find(uint32_t code) const;
    bool Append(uint32_t code, const GlyphCell& cell);
    void Clear() { codes_.clear(); }
    int Count() const { return static_cast<int>(codes_.size()); }

  private:
    std::vector<uint32_t> codes_;
    std::vector<GlyphCell> cells_ = std::vector<GlyphCell>(kGlyphCacheSize);
};

// The font settings glyph drawing follows.
struct FontSettings {
    std::string name;  // Shift-JIS
    int size = 21;     // points
    bool bold = false;
    bool smoothed = true;  // "FONTAA" 0
};

// Everything of glyph drawing: the message font, the current character's masks, the colours and
// the cache.
struct GlyphState {
    FontRasteriser rasteriser;
    FontSettings settings;
    FontRequest MessageFont;  // its size follows the text-size selection in plain mode
    GlyphCache cache;
    GlyphCell glyphMask;
    ShadowCell shadowMask;
    TextColour textColour{255, 255, 255};
    TextColour lastApplied{};
    bool anyApplied = false;
    int colourFills = 0;  // how often the text colour bitmap was filled
    int fontAscent = 0;
    bool pictureGlyph = false;
    std::string plainString;
    Surface gaiji;  // "sys_gaiji", empty when the game has none
};

// Applies the settings to the message font, empties the cache and pre-renders the kana, digits
// and common punctuation.
void ReconfigureFont(GlyphState& g, const FontSettings& settings);
// Makes the masks hold the character's cell and shadow (smoothed drawing).
void RenderGlyph(GlyphState& g, uint32_t code);
// Prepares the character at chars (one byte, or a lead byte and its trail byte). Returns the
// number of bytes it takes.
size_t PrepareChar(GlyphState& g, std::string_view chars);
// Draws the prepared character with its cell's top-left at (x, y).
void DrawChar(GlyphState& g, Surface& target, int x, int y);
// Selects TextColourTable entry index mod 9.
void SetTextColour(GlyphState& g, int index);
// Draws text at x + 12 per byte position (the first character at x + 12).
void DrawTextLine(GlyphState& g, std::string_view text, int x, int colourIndex, Surface& target,
                  int y);

// Engine glue: the font settings of the settings mirror, applied at start and by the settings
// dialog.
FontSettings FontSettingsOf(const TForm1& e);

}  // namespace tavrin

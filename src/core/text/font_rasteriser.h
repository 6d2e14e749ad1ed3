#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/graphics/surface.h"

namespace tavrin {

// A colour as red, green, blue.
struct TextColour {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    bool operator==(const TextColour&) const = default;
};

// Which font to draw with. Face names are the ones games and the settings store use (often the
// Windows Japanese names); sizes are points at 96 dots per inch, or the height of the character
// cell in pixels.
struct FontRequest {
    std::string face;  // Shift-JIS
    int size = 21;
    bool sizeInPixels = false;
    bool bold = false;
    bool operator==(const FontRequest&) const = default;
};

// One character's coverage as the grey-level glyph outline format gives it: BlackBoxY rows of
// Pitch() bytes, each byte 0 (empty) to 64 (full), and the black box's origin relative to the
// pen position on the baseline (OriginY counts upwards).
struct GlyphBitmap {
    int blackBoxX = 0;
    int blackBoxY = 0;
    int originX = 0;
    int originY = 0;
    int advance = 0;
    std::vector<uint8_t> coverage;

    int Pitch() const { return (blackBoxX + 3) & ~3; }
    // The byte size the format reports for this bitmap; 0 for a character with nothing to draw.
    size_t Size() const { return static_cast<size_t>(Pitch()) * static_cast<size_t>(blackBoxY); }
};

enum class TextQuality { Smoothed, Aliased };

// The face fontconfig chose for a name.
struct FontMatch {
    std::string file;
    int index = 0;
    std::string family;  // UTF-8
};

// Families to ask fontconfig for, best first, for a face name in UTF-8: the name itself, then
// Japanese faces of the same kind (Mincho-like serif or Gothic-like sans, proportional when the
// name is), then the generic family. Japanese glyph shapes must win over Chinese fallbacks.
std::vector<std::string> FontFamilyCandidates(std::string_view faceUtf8);

// The Japanese families the engine asks fontconfig for, Mincho-like first, then Gothic-like.
std::vector<std::string> JapaneseFamilies();

// Whether fontconfig has any scalable face with Japanese glyphs; without one every message is
// drawn with a face that has none of them.
bool JapaneseFontInstalled();

// Resolves a Shift-JIS face name to a font file with lang=ja; nothing when fontconfig has no
// usable face at all.
std::optional<FontMatch> MatchFont(std::string_view faceSjis);

// FreeType rasteriser for Shift-JIS text: glyph coverage for the smoothed glyph cells, plain
// transparent text output and width measurement. Used by both backends, so the pixels are the
// same everywhere.
class FontRasteriser {
  public:
    FontRasteriser();
    ~FontRasteriser();
    FontRasteriser(const FontRasteriser&) = delete;
    FontRasteriser& operator=(const FontRasteriser&) = delete;

    // Selects face, size and weight; cheap when nothing changed.
    void SetFont(const FontRequest& request);
    const FontRequest& Font() const { return request_; }
    // The face's family as fontconfig named it (UTF-8); empty when no face could be loaded.
    std::string Family() const;

    // Pixels from the top of the character cell to the baseline.
    int Ascent() const;
    // Height of the character cell in pixels.
    int Height() const;

    // The coverage of a character code (a byte, or lead * 256 + trail). False when the face
    // cannot draw it; an empty black box (a space) is a success with Size() 0.
    bool Glyph(uint32_t code, GlyphBitmap& out);

    // Width in pixels of Shift-JIS text as DrawText would advance over it.
    int MeasureText(std::string_view sjis);

    // Draws Shift-JIS text with the top of its cell at (x, y), transparent unless a background
    // is given (then the text's cell is filled first), clipped to the surface. Returns the width.
    int DrawText(Surface& target, int x, int y, std::string_view sjis, TextColour colour,
                 TextQuality quality = TextQuality::Smoothed,
                 const TextColour* background = nullptr);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    FontRequest request_;
    bool applied_ = false;
};

// Splits Shift-JIS text into character codes the way the platform's lead-byte test does: a lead
// byte takes the next byte as its trail unless the text ends there.
struct SjisChar {
    uint32_t code = 0;
    size_t bytes = 1;
};
SjisChar NextSjisChar(std::string_view text, size_t pos);

}  // namespace tavrin

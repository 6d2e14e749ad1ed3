#pragma once

#include <cstdint>

#include "core/graphics/surface.h"

namespace tavrin {

// Byte-exact pixel arithmetic of the engine. Every division by 256 truncates; nothing rounds.
// The full-screen routines run once per transition step, so they run on vector kernels (SSE2,
// or AVX2 where the processor has it: core/graphics/pixel_ops_kernels.h); next to each is a plain
// reference (the *Reference functions) that tests compare it with byte for byte.

// The pair (w, 256 - w) the row blend uses until it is set again.
struct BlendWeight {
    int weight = 0;  // 0..256: the new row's share
};

// out = (dest * (255 - a)) / 256 + (image * a) / 256 per byte, a being the mask pixel's first
// byte; a = 0 gives dest, a = 255 gives image exactly. out may be dest.
void MaskBlend(const uint8_t* dest, const uint8_t* image, int pixels, const uint8_t* mask,
               uint8_t* out);
void MaskBlendReference(const uint8_t* dest, const uint8_t* image, int pixels, const uint8_t* mask,
                        uint8_t* out);

// One pixel (blue, green, red) under a glyph's coverage m, 0..255: pixel = (pixel * (255 - m)) /
// 256
// + (colour * m) / 256 per byte. m = 0 leaves the pixel and m = 255 gives the colour exactly,
// which the sum alone would miss by one.
inline void BlendCoverage(uint8_t* pixel, uint8_t blue, uint8_t green, uint8_t red, unsigned m) {
    if (m == 0) return;
    if (m >= 255) {
        pixel[0] = blue;
        pixel[1] = green;
        pixel[2] = red;
        return;
    }
    const unsigned keep = 255 - m;
    pixel[0] = static_cast<uint8_t>(((pixel[0] * keep) >> 8) + ((blue * m) >> 8));
    pixel[1] = static_cast<uint8_t>(((pixel[1] * keep) >> 8) + ((green * m) >> 8));
    pixel[2] = static_cast<uint8_t>(((pixel[2] * keep) >> 8) + ((red * m) >> 8));
}

// out = (new * w + old * (256 - w)) / 256 per byte, over groups of 8 bytes.
void BlendRows(const uint8_t* oldRow, const uint8_t* newRow, int groups, BlendWeight w,
               uint8_t* out);
void BlendRowsReference(const uint8_t* oldRow, const uint8_t* newRow, int groups, BlendWeight w,
                        uint8_t* out);
// out = (b * w + a * (256 - w)) / 256 per byte.
void BlendWeighted(const uint8_t* a, const uint8_t* b, int groups, int w, uint8_t* out);

// Whole surfaces of one size (the 800x600 screen surfaces).
// out = (first * w + second * (256 - w)) / 256 per byte.
void BlendFramesInto(const Surface& first, const Surface& second, int w, Surface& out);
void BlendFramesReference(const Surface& first, const Surface& second, int w, Surface& out);
// The 80x60 tile at (x, y): work = (prev * level + frame * (256 - level)) / 256.
void BlendTile(const Surface& prev, const Surface& frame, int x, int y, int level, Surface& work);
inline constexpr int kTileWidth = 80;
inline constexpr int kTileHeight = 60;
// work = (prev * (255 - m)) / 256 + (frame * m) / 256 per byte, m the same byte of mask.
void MaskFramesInto(const Surface& prev, const Surface& frame, const Surface& mask, Surface& work);
void MaskFramesReference(const Surface& prev, const Surface& frame, const Surface& mask,
                         Surface& work);
// out = min(255, a + b) per byte.
void AddSaturate(const Surface& a, const Surface& b, Surface& out);
void AddSaturateReference(const Surface& a, const Surface& b, Surface& out);
// dest = min(255, (source * level) / 256) per byte; level 0..256 (clamped).
void Darken(const Surface& source, Surface& dest, int level);
void DarkenReference(const Surface& source, Surface& dest, int level);

// Scene filters, in place.
// byte = min(255, byte * level / 16); level below 0 counts as 0.
void FilterDarken(Surface& s, int level);
void FilterDarkenReference(Surface& s, int level);
void FilterSepia(Surface& s);
void FilterSepiaReference(Surface& s);
void FilterGrey(Surface& s);
void FilterGreyReference(Surface& s);
// Pixel (x, y) changes place with (w - 1 - x, h - 1 - y).
void FilterTurn(Surface& s);
void FilterTurnReference(Surface& s);

// work = the source with each block x block cell (cut at the edges) filled with the cell's
// top-left pixel.
void Mosaic(const Surface& source, int block, Surface& work);
void MosaicReference(const Surface& source, int block, Surface& work);

// The doubled animation form: `large` (twice small's size in both directions) from `small`.
// Nearest: every pixel becomes a 2x2 block. Smoothed: pixel (c, r) goes to (2c, 2r), the pixel
// between two horizontal neighbours is (a >> 1) + (b >> 1) per byte, and each odd row is
// (above >> 1) + (below >> 1); only the first width - 1 columns and height - 1 rows of small
// are used, so the last two rows and columns of large keep what they held. Nothing happens
// when large is not twice small's size.
void EnlargeDoubled(const Surface& small, Surface& large, bool smooth);
void EnlargeDoubledReference(const Surface& small, Surface& large, bool smooth);

// Character layers: the image through its mask (same size) at (x, y), clipped on every side.
// Whole groups of 8 pixels go through MaskBlend; the last width % 8 pixels of each row use, per
// byte with its own mask byte, min(255, max(0, dest - m) + image).
void DrawMasked(Surface& dest, const Surface& image, int y, int x, const Surface& mask);
// The full-screen character: every row from row 0 at x, through MaskBlend, clipped.
void DrawFullMasked(Surface& dest, const Surface& image, int x, const Surface& mask);
// Interface sprites carrying their mask in their right half (Side) or bottom half (Stacked).
// Nothing is drawn, and false returned, when the sprite does not fit wholly.
bool DrawSideMasked(Surface& dest, int x, const Surface& sprite, int y);
bool DrawStackedMasked(Surface& dest, int x, const Surface& sprite, int y);

// Copies the rectangle (sx, sy, w, h) of source to (dx, dy) of dest, clipped to both.
void CopyRect(const Surface& source, int sx, int sy, int w, int h, Surface& dest, int dx, int dy);
// A whole picture onto dest with its top-left at (x, y), clipped.
inline void PutPicture(const Surface& picture, Surface& dest, int x, int y) {
    CopyRect(picture, 0, 0, picture.Width(), picture.Height(), dest, x, y);
}
// dest becomes the w x h area of source at (sx, sy), a picture of its own.
inline void CopyOut(const Surface& source, int sx, int sy, int w, int h, Surface& dest) {
    dest.Resize(w, h);
    CopyRect(source, sx, sy, w, h, dest, 0, 0);
}
// As CopyRect, leaving out the pixels of one colour (the parts sheets' transparent colour).
void CopyRectKeyed(const Surface& source, int sx, int sy, int w, int h, Surface& dest, int dx,
                   int dy, uint8_t keyBlue, uint8_t keyGreen, uint8_t keyRed);
// Fills a rectangle, clipped.
void FillRect(Surface& dest, int x, int y, int w, int h, uint8_t blue, uint8_t green, uint8_t red);
// Copies a whole surface of the same size.
void CopySurface(const Surface& source, Surface& dest);

}  // namespace tavrin

/*
 * Pixel operations on surfaces of three bytes per pixel, in the blue, green, red order FillRect
 * writes, reached row by row through Row(y). Many operations come in pairs: a fast one, mostly
 * running ActiveKernels, and a Reference twin, mostly running ScalarKernels through the same row
 * loop, so their results can be compared. Where surfaces differ in size, most operations work only
 * over the rows and bytes they share. Script positions are pulled in by Near before any clipping
 * arithmetic.
 */
#include "core/graphics/pixel_ops.h"

#include "core/graphics/pixel_ops_kernels.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace tavrin {
namespace {

using kernels::ActiveKernels;
using kernels::ScalarKernels;

size_t RowBytes(const Surface& s) {
    // Row length is width times three; any row padding is not counted.
    return static_cast<size_t>(s.Width()) * 3;
}

// Positions come from scripts; far beyond any surface they all clip the same, and clamping them
// keeps the clipping arithmetic clear of overflow.
constexpr int kFarAway = 1 << 24;
// 1 << 24 is 16,777,216, so adding a tile or surface size to a clamped value stays well inside
// int.
int Near(int v) {
    return std::clamp(v, -kFarAway, kFarAway);
}

// Weights and levels are taken as 0..256: 300 becomes 256 and -5 becomes 0.
unsigned Weight256(int w) {
    return static_cast<unsigned>(std::clamp(w, 0, 256));
}

size_t GroupBytes(int groups) {
    // A group is 8 bytes; a negative count is treated as none.
    return static_cast<size_t>(std::max(groups, 0)) * 8;
}

size_t Pixels(int pixels) {
    return static_cast<size_t>(std::max(pixels, 0));
}

// Row by row over the rows and bytes all of the surfaces have.
template <typename RowOp>
void ForRows(int h, size_t n, RowOp op) {
    for (int y = 0; y < h; ++y) op(y, n);
}

void BlendFramesWith(const kernels::KernelSet& k, const Surface& first, const Surface& second,
                     int w, Surface& out) {
    const unsigned wa = Weight256(w);
    // First 640x480, second 320x480 and out 640x480 blend 480 rows of 960 bytes each; the rest of
    // out is left as it was.
    ForRows(std::min({first.Height(), second.Height(), out.Height()}),
            std::min({RowBytes(first), RowBytes(second), RowBytes(out)}),
            [&](int y, size_t n) { k.weight(first.Row(y), second.Row(y), n, wa, out.Row(y)); });
}

void MaskFramesWith(const kernels::KernelSet& k, const Surface& prev, const Surface& frame,
                    const Surface& mask, Surface& work) {
    ForRows(std::min({prev.Height(), frame.Height(), mask.Height(), work.Height()}),
            std::min({RowBytes(prev), RowBytes(frame), RowBytes(mask), RowBytes(work)}),
            [&](int y, size_t n) {
                k.maskBytes(prev.Row(y), frame.Row(y), mask.Row(y), n, work.Row(y));
            });
}

void AddSaturateWith(const kernels::KernelSet& k, const Surface& a, const Surface& b,
                     Surface& out) {
    ForRows(std::min({a.Height(), b.Height(), out.Height()}),
            std::min({RowBytes(a), RowBytes(b), RowBytes(out)}),
            [&](int y, size_t n) { k.addSaturate(a.Row(y), b.Row(y), n, out.Row(y)); });
}

void DarkenWith(const kernels::KernelSet& k, const Surface& source, Surface& dest, int level) {
    const unsigned l = Weight256(level);
    ForRows(std::min(source.Height(), dest.Height()), std::min(RowBytes(source), RowBytes(dest)),
            [&](int y, size_t n) { k.scale(source.Row(y), n, l, dest.Row(y)); });
}

void PerRow(Surface& s, void (*filter)(uint8_t*, size_t)) {
    for (int y = 0; y < s.Height(); ++y) filter(s.Row(y), static_cast<size_t>(s.Width()));
}

void TurnWith(const kernels::KernelSet& k, Surface& s) {
    const int h = s.Height();
    const size_t w = static_cast<size_t>(s.Width());
    // Row y and its mirror h - 1 - y go through the turn kernel as a pair, so each row is handled
    // once.
    for (int y = 0; y < h / 2; ++y) k.turn(s.Row(y), s.Row(h - 1 - y), w);
    if (h % 2 == 1) k.turn(s.Row(h / 2), s.Row(h / 2), w);  // the middle row turns on itself
}

}  // namespace

void MaskBlendReference(const uint8_t* dest, const uint8_t* image, int pixels, const uint8_t* mask,
                        uint8_t* out) {
    ScalarKernels().maskPixels(dest, image, mask, Pixels(pixels), out);
}

void MaskBlend(const uint8_t* dest, const uint8_t* image, int pixels, const uint8_t* mask,
               uint8_t* out) {
    // A negative pixel count becomes 0, so nothing is blended.
    ActiveKernels().maskPixels(dest, image, mask, Pixels(pixels), out);
}

void BlendRowsReference(const uint8_t* oldRow, const uint8_t* newRow, int groups, BlendWeight w,
                        uint8_t* out) {
    ScalarKernels().weight(newRow, oldRow, GroupBytes(groups), Weight256(w.weight), out);
}

void BlendRows(const uint8_t* oldRow, const uint8_t* newRow, int groups, BlendWeight w,
               uint8_t* out) {
    // The new row goes to the kernel first, in the same order as the reference version.
    ActiveKernels().weight(newRow, oldRow, GroupBytes(groups), Weight256(w.weight), out);
}

void BlendWeighted(const uint8_t* a, const uint8_t* b, int groups, int w, uint8_t* out) {
    // b is passed before a, in the places BlendRows gives the new and old rows.
    ActiveKernels().weight(b, a, GroupBytes(groups), Weight256(w), out);
}

void BlendFramesInto(const Surface& first, const Surface& second, int w, Surface& out) {
    BlendFramesWith(ActiveKernels(), first, second, w, out);
}

void BlendFramesReference(const Surface& first, const Surface& second, int w, Surface& out) {
    BlendFramesWith(ScalarKernels(), first, second, w, out);
}

void BlendTile(const Surface& prev, const Surface& frame, int x, int y, int level, Surface& work) {
    x = Near(x);
    y = Near(y);
    // A tile hanging off the top or left is cut there: x = -10 starts at column 0 and ends before
    // column kTileWidth - 10.
    const int x0 = std::max(x, 0);
    const int y0 = std::max(y, 0);
    const int x1 = std::min({x + kTileWidth, prev.Width(), frame.Width(), work.Width()});
    const int y1 = std::min({y + kTileHeight, prev.Height(), frame.Height(), work.Height()});
    // A tile wholly off to the left or right returns here; one off the top or bottom simply runs
    // no rows.
    if (x1 <= x0) return;
    const unsigned wa = Weight256(level);
    // at is the byte offset of the first column, the same in all three surfaces.
    const size_t at = static_cast<size_t>(x0) * 3;
    const size_t n = static_cast<size_t>(x1 - x0) * 3;
    const auto& k = ActiveKernels();
    for (int r = y0; r < y1; ++r)
        k.weight(prev.Row(r) + at, frame.Row(r) + at, n, wa, work.Row(r) + at);
}

void MaskFramesReference(const Surface& prev, const Surface& frame, const Surface& mask,
                         Surface& work) {
    MaskFramesWith(ScalarKernels(), prev, frame, mask, work);
}

void MaskFramesInto(const Surface& prev, const Surface& frame, const Surface& mask, Surface& work) {
    MaskFramesWith(ActiveKernels(), prev, frame, mask, work);
}

void AddSaturate(const Surface& a, const Surface& b, Surface& out) {
    AddSaturateWith(ActiveKernels(), a, b, out);
}

void AddSaturateReference(const Surface& a, const Surface& b, Surface& out) {
    AddSaturateWith(ScalarKernels(), a, b, out);
}

void DarkenReference(const Surface& source, Surface& dest, int level) {
    DarkenWith(ScalarKernels(), source, dest, level);
}

void Darken(const Surface& source, Surface& dest, int level) {
    DarkenWith(ActiveKernels(), source, dest, level);
}

void FilterDarkenReference(Surface& s, int level) {
    // Level is in sixteenths: each byte becomes byte * level >> 4, capped at 255, so 16 keeps it,
    // 8 halves 200 to 100 and 32 turns 200 into 255. 64-bit products keep very large levels from
    // wrapping.
    const unsigned l = static_cast<unsigned>(std::max(level, 0));
    for (int y = 0; y < s.Height(); ++y)
        for (size_t i = 0; i < RowBytes(s); ++i)
            s.Row(y)[i] =
                static_cast<uint8_t>(std::min<uint64_t>(255, (uint64_t{s.Row(y)[i]} * l) >> 4));
}

void FilterDarken(Surface& s, int level) {
    // Levels above 256 would overflow the 16-bit lanes; they brighten to white anyway.
    if (level > 256) return FilterDarkenReference(s, level);
    // A byte times a level of at most 256 is at most 65,280, which fits an unsigned 16-bit lane;
    // the logical shift reads it unsigned and packus caps the result at 255, as the reference
    // does.
    const __m128i vl = _mm_set1_epi16(static_cast<short>(std::max(level, 0)));
    const __m128i zero = _mm_setzero_si128();
    const size_t n = RowBytes(s);
    for (int y = 0; y < s.Height(); ++y) {
        uint8_t* p = s.Row(y);
        size_t i = 0;
        // Each step widens 16 bytes into two halves of eight 16-bit lanes, multiplies, shifts by 4
        // and packs them back.
        for (; i + 16 <= n; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), vl), 4);
            const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), vl), 4);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), _mm_packus_epi16(lo, hi));
        }
        // The bytes at a row's end that do not fill 16 use the same formula one by one.
        for (; i < n; ++i)
            p[i] = static_cast<uint8_t>(
                std::min(255u, (p[i] * static_cast<unsigned>(std::max(level, 0))) >> 4));
    }
}

void FilterSepia(Surface& s) {
    // PerRow hands the filter the row's width in pixels, not bytes.
    PerRow(s, ActiveKernels().sepia);
}

void FilterSepiaReference(Surface& s) {
    PerRow(s, ScalarKernels().sepia);
}

void FilterGrey(Surface& s) {
    PerRow(s, ActiveKernels().grey);
}

void FilterGreyReference(Surface& s) {
    PerRow(s, ScalarKernels().grey);
}

void FilterTurn(Surface& s) {
    TurnWith(ActiveKernels(), s);
}

void FilterTurnReference(Surface& s) {
    TurnWith(ScalarKernels(), s);
}

void MosaicReference(const Surface& source, int block, Surface& work) {
    // A block below 1 acts as 1, a plain copy. Each pixel takes the top-left pixel of its a by a
    // cell: with a = 4, pixel (6, 9) copies source pixel (4, 8).
    const int a = std::max(block, 1);
    const int w = std::min(source.Width(), work.Width());
    const int h = std::min(source.Height(), work.Height());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            std::memcpy(work.Row(y) + 3 * x, source.Row(y / a * a) + 3 * (x / a * a), 3);
}

void Mosaic(const Surface& source, int block, Surface& work) {
    // One row per cell row is built pixel by pixel; the cell's other rows are copies of it.
    const int a = std::max(block, 1);
    const int w = std::min(source.Width(), work.Width());
    const int h = std::min(source.Height(), work.Height());
    const size_t n = static_cast<size_t>(w) * 3;
    for (int top = 0; top < h; top += a) {
        const uint8_t* src = source.Row(top);
        uint8_t* first = work.Row(top);
        for (int x = 0; x < w; x += a) {
            const uint8_t* px = src + 3 * x;
            // The last cell of a row is cut at w.
            const int end = std::min(x + a, w);
            for (int i = x; i < end; ++i) std::memcpy(first + 3 * i, px, 3);
        }
        // Stopping at h means a cut last cell row copies only the rows that exist.
        for (int y = top + 1; y < std::min(top + a, h); ++y) std::memcpy(work.Row(y), first, n);
    }
}

// y comes before x here. A negative x or y skips that many image and mask columns or rows, and the
// area is then cut to dest.
void DrawMasked(Surface& dest, const Surface& image, int y, int x, const Surface& mask) {
    x = Near(x);
    y = Near(y);
    const int iw = std::min(image.Width(), mask.Width());
    const int ih = std::min(image.Height(), mask.Height());
    const int skipX = x < 0 ? -x : 0;
    const int skipY = y < 0 ? -y : 0;
    const int dx = std::max(x, 0);
    const int dy = std::max(y, 0);
    const int width = std::min(iw - skipX, dest.Width() - dx);
    const int rows = std::min(ih - skipY, dest.Height() - dy);
    if (width <= 0 || rows <= 0) return;
    // whole is width rounded down to a multiple of 8 pixels, e.g. 21 gives 16; those go to
    // MaskBlend in place, with d as both dest and out.
    const int whole = width / 8 * 8;
    for (int r = 0; r < rows; ++r) {
        uint8_t* d = dest.Row(dy + r) + 3 * dx;
        const uint8_t* s = image.Row(skipY + r) + 3 * skipX;
        const uint8_t* m = mask.Row(skipY + r) + 3 * skipX;
        MaskBlend(d, s, whole, m, d);
        // The remaining bytes, five pixels' worth for width 21, are done here: dest minus mask
        // floored at 0, plus image capped at 255, so d = 200, m = 100, s = 50 gives 150.
        for (int k = whole * 3; k < width * 3; ++k) {
            const int under = std::max(0, int{d[k]} - int{m[k]});
            d[k] = static_cast<uint8_t>(std::min(255, under + int{s[k]}));
        }
    }
}

// Rows always start at the top of dest; only x is clipped, and the height is the least of the
// three surfaces.
void DrawFullMasked(Surface& dest, const Surface& image, int x, const Surface& mask) {
    x = Near(x);
    const int iw = std::min(image.Width(), mask.Width());
    const int skip = x < 0 ? -x : 0;
    const int dx = std::max(x, 0);
    const int width = std::min(iw - skip, dest.Width() - dx);
    const int rows = std::min({image.Height(), mask.Height(), dest.Height()});
    if (width <= 0) return;
    for (int r = 0; r < rows; ++r) {
        uint8_t* d = dest.Row(r) + 3 * dx;
        MaskBlend(d, image.Row(r) + 3 * skip, width, mask.Row(r) + 3 * skip, d);
    }
}

bool DrawSideMasked(Surface& dest, int x, const Surface& sprite, int y) {
    x = Near(x);
    y = Near(y);
    // The sprite holds the image in its left half and the mask from column width / 2 on; for an
    // odd width its last column is not read.
    const int half = sprite.Width() / 2;
    // Nothing is drawn unless the whole half fits inside dest, and false tells the caller so.
    if (x < 0 || y < 0 || x + half > dest.Width() || y + sprite.Height() > dest.Height())
        return false;
    for (int r = 0; r < sprite.Height(); ++r) {
        uint8_t* d = dest.Row(y + r) + 3 * x;
        MaskBlend(d, sprite.Row(r), half, sprite.Row(r) + 3 * half, d);
    }
    return true;
}

bool DrawStackedMasked(Surface& dest, int x, const Surface& sprite, int y) {
    x = Near(x);
    y = Near(y);
    // The image is the sprite's top half and the mask the rows below it.
    const int half = sprite.Height() / 2;
    if (x < 0 || y < 0 || x + sprite.Width() > dest.Width() || y + half > dest.Height())
        return false;
    for (int r = 0; r < half; ++r) {
        uint8_t* d = dest.Row(y + r) + 3 * x;
        MaskBlend(d, sprite.Row(r), sprite.Width(), sprite.Row(half + r), d);
    }
    return true;
}

namespace {

struct Clip {
    int sx, sy, dx, dy, w, h;
};

// Cuts a copy rectangle to both surfaces; false when nothing remains.
bool ClipCopy(const Surface& source, Surface& dest, Clip& c) {
    // A negative start trims the copy and shifts the other side by the same amount: sx = -5, dx =
    // 10, w = 20 become sx = 0, dx = 15, w = 15.
    if (c.sx < 0) c.w += c.sx, c.dx -= c.sx, c.sx = 0;
    if (c.sy < 0) c.h += c.sy, c.dy -= c.sy, c.sy = 0;
    if (c.dx < 0) c.w += c.dx, c.sx -= c.dx, c.dx = 0;
    if (c.dy < 0) c.h += c.dy, c.sy -= c.dy, c.dy = 0;
    // Width and height are then cut to what each surface has left from the adjusted starts; a
    // negative w or h leaves nothing.
    c.w = std::min({c.w, source.Width() - c.sx, dest.Width() - c.dx});
    c.h = std::min({c.h, source.Height() - c.sy, dest.Height() - c.dy});
    return c.w > 0 && c.h > 0;
}

}  // namespace

void CopyRect(const Surface& source, int sx, int sy, int w, int h, Surface& dest, int dx, int dy) {
    Clip c{Near(sx), Near(sy), Near(dx), Near(dy), Near(w), Near(h)};
    if (!ClipCopy(source, dest, c)) return;
    for (int r = 0; r < c.h; ++r)
        std::memmove(dest.Row(c.dy + r) + 3 * c.dx, source.Row(c.sy + r) + 3 * c.sx,
                     static_cast<size_t>(c.w) * 3);
}

void CopyRectKeyed(const Surface& source, int sx, int sy, int w, int h, Surface& dest, int dx,
                   int dy, uint8_t keyBlue, uint8_t keyGreen, uint8_t keyRed) {
    Clip c{Near(sx), Near(sy), Near(dx), Near(dy), Near(w), Near(h)};
    if (!ClipCopy(source, dest, c)) return;
    for (int r = 0; r < c.h; ++r) {
        const uint8_t* s = source.Row(c.sy + r) + 3 * c.sx;
        uint8_t* d = dest.Row(c.dy + r) + 3 * c.dx;
        // A pixel whose three bytes equal the key colour is skipped, leaving dest as it was.
        for (int i = 0; i < c.w; ++i, s += 3, d += 3)
            if (s[0] != keyBlue || s[1] != keyGreen || s[2] != keyRed) std::memcpy(d, s, 3);
    }
}

void FillRect(Surface& dest, int x, int y, int w, int h, uint8_t blue, uint8_t green, uint8_t red) {
    x = Near(x);
    y = Near(y);
    w = Near(w);
    h = Near(h);
    const int x0 = std::max(x, 0);
    const int y0 = std::max(y, 0);
    // A negative w or h puts x1 below x0 or y1 below y0, so nothing is filled.
    const int x1 = std::min(x + w, dest.Width());
    const int y1 = std::min(y + h, dest.Height());
    for (int r = y0; r < y1; ++r) {
        uint8_t* d = dest.Row(r);
        for (int i = x0; i < x1; ++i) {
            d[3 * i] = blue;
            d[3 * i + 1] = green;
            d[3 * i + 2] = red;
        }
    }
}

void CopySurface(const Surface& source, Surface& dest) {
    // On a size mismatch dest takes source wholesale; otherwise rows are copied into dest's
    // existing rows.
    if (source.Width() != dest.Width() || source.Height() != dest.Height()) {
        dest = source;
        return;
    }
    for (int y = 0; y < source.Height(); ++y)
        std::memcpy(dest.Row(y), source.Row(y), RowBytes(source));
}

namespace {

bool DoubledSizes(const Surface& small, const Surface& large) {
    // Only an exact doubling in both directions is enlarged; any other pair of sizes leaves large
    // untouched.
    return !small.Empty() && large.Width() == 2 * small.Width() &&
           large.Height() == 2 * small.Height();
}

void EnlargeNearestWith(const kernels::KernelSet& k, const Surface& small, Surface& large) {
    const size_t bytes = static_cast<size_t>(large.Width()) * 3;
    for (int r = 0; r < small.Height(); ++r) {
        // The same small row is passed as both interleave inputs, and the odd row below is a byte
        // copy of the even row.
        k.interleave(small.Row(r), small.Row(r), static_cast<size_t>(small.Width()),
                     large.Row(2 * r));
        std::memcpy(large.Row(2 * r + 1), large.Row(2 * r), bytes);
    }
}

// Even row 2r from small row r; the odd row between two even rows once the lower one exists,
// so both stay in the cache. scratch holds one row of in-between pixels.
void EnlargeSmoothWith(const kernels::KernelSet& k, const Surface& small, Surface& large,
                       std::vector<uint8_t>& scratch) {
    // pairs is the number of neighbouring pixel pairs across a row; a small surface one pixel wide
    // or one row high returns early.
    const size_t pairs = static_cast<size_t>(small.Width()) - 1;
    const int rows = small.Height() - 1;
    if (pairs == 0 || rows == 0) return;
    scratch.resize(3 * pairs);
    // An odd row covers 2 * pairs pixels, 6 * pairs bytes.
    const size_t oddBytes = 6 * pairs;
    for (int r = 0; r < rows; ++r) {
        const uint8_t* src = small.Row(r);
        // scratch receives one in-between pixel per neighbouring pair, which the interleave places
        // between the originals to form row 2r.
        k.halfSum(src, src + 3, 3 * pairs, scratch.data());
        k.interleave(src, scratch.data(), pairs, large.Row(2 * r));
        if (r > 0)
            k.halfSum(large.Row(2 * r - 2), large.Row(2 * r), oddBytes, large.Row(2 * r - 1));
    }
    // The last odd row, 2 * rows - 1, is left for after the loop.
    k.halfSum(large.Row(2 * rows - 2), large.Row(2 * rows), oddBytes, large.Row(2 * rows - 1));
}

}  // namespace

void EnlargeDoubled(const Surface& small, Surface& large, bool smooth) {
    if (!DoubledSizes(small, large)) return;
    if (!smooth) return EnlargeNearestWith(ActiveKernels(), small, large);
    // thread_local keeps one scratch buffer per thread, so calls reuse its memory without sharing
    // it across threads.
    thread_local std::vector<uint8_t> scratch;
    EnlargeSmoothWith(ActiveKernels(), small, large, scratch);
}

void EnlargeDoubledReference(const Surface& small, Surface& large, bool smooth) {
    if (!DoubledSizes(small, large)) return;
    const int w = small.Width(), h = small.Height();
    auto put = [&](int x, int y, const uint8_t* p) { std::memcpy(large.Row(y) + 3 * x, p, 3); };
    if (!smooth) {
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c)
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        put(2 * c + dx, 2 * r + dy, small.Row(r) + 3 * c);
        return;
    }
    for (int r = 0; r + 1 < h; ++r)
        for (int c = 0; c + 1 < w; ++c) {
            const uint8_t* a = small.Row(r) + 3 * c;
            uint8_t mid[3];
            // Each byte is halved before adding, so 255 and 255 give 254, and 3 and 5 give 1 + 2 =
            // 3.
            for (int i = 0; i < 3; ++i) mid[i] = static_cast<uint8_t>(a[i] / 2 + a[3 + i] / 2);
            put(2 * c, 2 * r, a);
            put(2 * c + 1, 2 * r, mid);
        }
    for (int r = 0; r + 1 < h; ++r)
        for (int x = 0; x < 2 * (w - 1); ++x)
            for (int i = 0; i < 3; ++i) {
                // Odd row 2r + 1 is the byte-wise half sum of the even rows above and below it.
                const int above = large.Row(2 * r)[3 * x + i];
                const int below = large.Row(2 * r + 2)[3 * x + i];
                large.Row(2 * r + 1)[3 * x + i] = static_cast<uint8_t>(above / 2 + below / 2);
            }
}

}  // namespace tavrin

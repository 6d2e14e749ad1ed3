/*
 * Pixel kernels for 24-bit surfaces of three bytes per pixel: weighted and masked blends,
 * darkening, colour filters, mosaic, and clipped copies and fills. Most operations come as a
 * scalar reference and an SSE2 version. The SSE2 version works on 16 bytes per step with the same
 * formula and hands the leftover bytes to scalar code. Operations on several surfaces mostly work
 * on the overlap of their sizes. Positions and sizes from scripts are first clamped by Near, so
 * the clipping sums stay within int. Row loops touch only Width() * 3 bytes of each Row(y).
 */
#include "graphics/pixel_ops.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

namespace tavrin {
namespace {

// ---- scalar kernels: the definitions ----

inline uint8_t WeightByte(unsigned a, unsigned b, unsigned wa) {
    // Weights a against b with wa out of 256: wa 256 returns a and wa 0 returns b. Example: a 200,
    // b 100, wa 64 gives (12800 + 19200) >> 8 = 125.
    return static_cast<uint8_t>((a * wa + b * (256u - wa)) >> 8);
}

// Each product is truncated on its own, so m 255 loses a little: s 255 gives 0 + (255 * 255 >> 8)
// = 254. For this reason MaskBlend selects the inputs itself at 0 and 255.
inline uint8_t MaskByte(unsigned d, unsigned s, unsigned m) {
    return static_cast<uint8_t>(((d * (255u - m)) >> 8) + ((s * m) >> 8));
}

// Also finishes the last n % 16 bytes of WeightBytes, so both paths use one formula.
void WeightBytesScalar(const uint8_t* a, const uint8_t* b, size_t n, unsigned wa, uint8_t* out) {
    for (size_t i = 0; i < n; ++i) out[i] = WeightByte(a[i], b[i], wa);
}

void MaskBytesScalar(const uint8_t* d, const uint8_t* s, const uint8_t* m, size_t n, uint8_t* out) {
    for (size_t i = 0; i < n; ++i) out[i] = MaskByte(d[i], s[i], m[i]);
}

// ---- SSE2 kernels: eight 16-bit lanes per half register ----

inline __m128i Load(const uint8_t* p) {
    // Loads and stores are unaligned, so rows and offsets need no 16-byte alignment.
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store(uint8_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// (a * wa + b * wb) >> 8 per byte; wa + wb = 256, so every sum fits 16 bits.
inline __m128i WeightVec(__m128i a, __m128i b, __m128i wa, __m128i wb) {
    const __m128i zero = _mm_setzero_si128();
    // Bytes widen to 16-bit lanes against zero, the low eight and high eight separately. The
    // logical shift keeps sums of up to 255 * 256 = 65280 exact, and packus narrows the results,
    // each at most 255, back to bytes.
    const __m128i lo =
        _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), wa),
                                     _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), wb)),
                       8);
    const __m128i hi =
        _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), wa),
                                     _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), wb)),
                       8);
    return _mm_packus_epi16(lo, hi);
}

// ((d * (255 - m)) >> 8) + ((s * m) >> 8) per byte, each product truncated on its own.
inline __m128i MaskVec(__m128i d, __m128i s, __m128i m) {
    const __m128i zero = _mm_setzero_si128();
    // 255 - m stays in 0..255 and d * (255 - m) is at most 65025, so 16-bit lanes hold each
    // product.
    const __m128i full = _mm_set1_epi16(255);
    const __m128i mlo = _mm_unpacklo_epi8(m, zero);
    const __m128i mhi = _mm_unpackhi_epi8(m, zero);
    const __m128i lo = _mm_add_epi16(
        _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_sub_epi16(full, mlo)), 8),
        _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), mlo), 8));
    const __m128i hi = _mm_add_epi16(
        _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_sub_epi16(full, mhi)), 8),
        _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), mhi), 8));
    return _mm_packus_epi16(lo, hi);
}

void WeightBytes(const uint8_t* a, const uint8_t* b, size_t n, unsigned wa, uint8_t* out) {
    // Callers clamp wa to 0..256, which fits a short. The second weight makes the pair sum to 256.
    const __m128i va = _mm_set1_epi16(static_cast<short>(wa));
    const __m128i vb = _mm_set1_epi16(static_cast<short>(256u - wa));
    size_t i = 0;
    // Whole 16-byte blocks go through SSE2 and the remaining 0 to 15 bytes through the scalar
    // loop. Example: n 50 runs three blocks of 48 bytes and then two scalar bytes.
    for (; i + 16 <= n; i += 16) Store(out + i, WeightVec(Load(a + i), Load(b + i), va, vb));
    WeightBytesScalar(a + i, b + i, n - i, wa, out + i);
}

void MaskBytes(const uint8_t* d, const uint8_t* s, const uint8_t* m, size_t n, uint8_t* out) {
    size_t i = 0;
    // Split the same way as WeightBytes: 16-byte blocks, then a scalar tail of the same formula.
    for (; i + 16 <= n; i += 16) Store(out + i, MaskVec(Load(d + i), Load(s + i), Load(m + i)));
    MaskBytesScalar(d + i, s + i, m + i, n - i, out + i);
}

size_t RowBytes(const Surface& s) {
    // Three bytes per pixel. Anything a row holds after Width() * 3 bytes is never touched.
    return static_cast<size_t>(s.Width()) * 3;
}

// Positions come from scripts; far beyond any surface they all clip the same, and clamping them
// keeps the clipping arithmetic clear of overflow.
constexpr int kFarAway = 1 << 24;
int Near(int v) {
    return std::clamp(v, -kFarAway, kFarAway);
}

}  // namespace

// Only the first mask byte of each pixel is its opacity, and it applies to all three channels.
// Opacity 0 keeps the destination byte, 255 takes the image byte exactly, and other values go
// through MaskByte. out may equal dest, because each byte is read before it is written.
void MaskBlendReference(const uint8_t* dest, const uint8_t* image, int pixels, const uint8_t* mask,
                        uint8_t* out) {
    for (int i = 0; i < pixels; ++i) {
        const unsigned a = mask[3 * i];
        for (int c = 0; c < 3; ++c) {
            const int k = 3 * i + c;
            out[k] = a == 0 ? dest[k] : a == 255 ? image[k] : MaskByte(dest[k], image[k], a);
        }
    }
}

namespace {

// Byte positions of a 48-byte chunk (16 pixels) that start a pixel, per 16-byte register.
inline __m128i PixelStarts(int k) {
    // Marks with 0xFF each lane of register k whose position in the 48-byte chunk is a multiple of
    // three. Example: register 1 covers bytes 16..31, so lanes 2, 5, 8, 11 and 14 (bytes 18 to 30)
    // are marked.
    alignas(16) uint8_t starts[16];
    for (int j = 0; j < 16; ++j) starts[j] = (k * 16 + j) % 3 == 0 ? 0xFF : 0;
    return _mm_load_si128(reinterpret_cast<const __m128i*>(starts));
}

}  // namespace

void MaskBlend(const uint8_t* dest, const uint8_t* image, int pixels, const uint8_t* mask,
               uint8_t* out) {
    // Sixteen pixels (three registers) at a time. Each pixel's opacity is its mask's first byte;
    // masks are grey, so the mask bytes are normally that opacity spread over the pixel already
    // (checked: every byte equals the one before it unless it starts a pixel). Other masks
    // have the opacity spread by hand. 0 and 255 then select the inputs exactly.
    constexpr int kChunk = 16;
    // Built once, on first use. The three patterns differ because 16 is not a multiple of 3.
    static const __m128i starts[3] = {PixelStarts(0), PixelStarts(1), PixelStarts(2)};
    // Scratch for a mask spread by hand. It is aligned for the aligned loads that read it back.
    alignas(16) uint8_t spread[kChunk * 3];
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi8(static_cast<char>(0xFF));
    int p = 0;
    for (; p + kChunk <= pixels; p += kChunk) {
        const size_t base = static_cast<size_t>(p) * 3;
        __m128i a[3] = {Load(mask + base), Load(mask + base + 16), Load(mask + base + 32)};
        bool grey = true;
        for (int k = 0; k < 3 && grey; ++k) {
            // A one-byte shift makes each lane hold the byte before it. Lane 0 takes the last byte
            // of the previous register. In the first register, lane 0 starts a pixel, so its
            // missing neighbour is excused.
            __m128i before = _mm_slli_si128(a[k], 1);
            if (k > 0) before = _mm_or_si128(before, _mm_srli_si128(a[k - 1], 15));
            const __m128i same = _mm_or_si128(_mm_cmpeq_epi8(a[k], before), starts[k]);
            // The chunk counts as grey only if every lane equals its predecessor or starts a
            // pixel. The loop stops at the first register that fails.
            grey = _mm_movemask_epi8(same) == 0xFFFF;
        }
        if (!grey) {
            const uint8_t* m = mask + base;
            // Each pixel's three bytes take its first mask byte, as MaskBlendReference uses it.
            // Example: mask bytes 10, 20, 30 become 10, 10, 10.
            for (int i = 0; i < kChunk; ++i) std::memset(spread + 3 * i, m[3 * i], 3);
            for (int k = 0; k < 3; ++k)
                a[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(spread + 16 * k));
        }
        for (int k = 0; k < 3; ++k) {
            const size_t at = base + static_cast<size_t>(k) * 16;
            const __m128i isZero = _mm_cmpeq_epi8(a[k], zero);
            const __m128i isFull = _mm_cmpeq_epi8(a[k], ones);
            const int zeroBits = _mm_movemask_epi8(isZero);
            const int fullBits = _mm_movemask_epi8(isFull);
            if (zeroBits == 0xFFFF) {  // wholly transparent: the destination as it is
                // When blending in place (out == dest) there is nothing to move.
                if (out != dest) Store(out + at, Load(dest + at));
                continue;
            }
            if (fullBits == 0xFFFF) {  // wholly opaque
                Store(out + at, Load(image + at));
                continue;
            }
            const __m128i d = Load(dest + at);
            const __m128i s = Load(image + at);
            __m128i r = MaskVec(d, s, a[k]);
            // Lanes at 0 or 255 are replaced by the exact input, because MaskVec would turn an
            // opaque 255 into 254.
            r = _mm_or_si128(_mm_and_si128(isZero, d), _mm_andnot_si128(isZero, r));
            r = _mm_or_si128(_mm_and_si128(isFull, s), _mm_andnot_si128(isFull, r));
            Store(out + at, r);
        }
    }
    // The leftover pixels, fewer than 16, go through the reference loop.
    const size_t base = static_cast<size_t>(p) * 3;
    MaskBlendReference(dest + base, image + base, pixels - p, mask + base, out + base);
}

// groups counts 8-byte groups, so a row is groups * 8 bytes, and negative counts give nothing. The
// weight is clamped to 0..256. The result is (newRow * w + oldRow * (256 - w)) >> 8, so w 256
// shows the new row and w 0 the old one.
void BlendRowsReference(const uint8_t* oldRow, const uint8_t* newRow, int groups, BlendWeight w,
                        uint8_t* out) {
    WeightBytesScalar(newRow, oldRow, static_cast<size_t>(std::max(groups, 0)) * 8,
                      static_cast<unsigned>(std::clamp(w.weight, 0, 256)), out);
}

// SSE2 form of BlendRowsReference, with the same clamping and byte count.
void BlendRows(const uint8_t* oldRow, const uint8_t* newRow, int groups, BlendWeight w,
               uint8_t* out) {
    WeightBytes(newRow, oldRow, static_cast<size_t>(std::max(groups, 0)) * 8,
                static_cast<unsigned>(std::clamp(w.weight, 0, 256)), out);
}

// Note the order: b takes weight w and a takes 256 - w. Example: w 192, a 0, b 200 gives 200 * 192
// >> 8 = 150.
void BlendWeighted(const uint8_t* a, const uint8_t* b, int groups, int w, uint8_t* out) {
    WeightBytes(b, a, static_cast<size_t>(std::max(groups, 0)) * 8,
                static_cast<unsigned>(std::clamp(w, 0, 256)), out);
}

void BlendFramesInto(const Surface& first, const Surface& second, int w, Surface& out) {
    // first gets weight w and second 256 - w. Only the rows and row bytes that all three surfaces
    // share are written.
    const unsigned wa = static_cast<unsigned>(std::clamp(w, 0, 256));
    const int h = std::min({first.Height(), second.Height(), out.Height()});
    const size_t n = std::min({RowBytes(first), RowBytes(second), RowBytes(out)});
    for (int y = 0; y < h; ++y) WeightBytes(first.Row(y), second.Row(y), n, wa, out.Row(y));
}

void BlendTile(const Surface& prev, const Surface& frame, int x, int y, int level, Surface& work) {
    // The tile's corner may lie off the surfaces. The rectangle is cut at 0 and at the smallest
    // width and height. Example: x -10 covers columns 0 up to kTileWidth - 10, if every surface is
    // that wide.
    x = Near(x);
    y = Near(y);
    const int x0 = std::max(x, 0);
    const int y0 = std::max(y, 0);
    const int x1 = std::min({x + kTileWidth, prev.Width(), frame.Width(), work.Width()});
    const int y1 = std::min({y + kTileHeight, prev.Height(), frame.Height(), work.Height()});
    // An empty width returns here. An empty height just leaves the row loop unrun.
    if (x1 <= x0) return;
    // prev takes weight level and frame takes 256 - level.
    const unsigned wa = static_cast<unsigned>(std::clamp(level, 0, 256));
    const size_t at = static_cast<size_t>(x0) * 3;
    const size_t n = static_cast<size_t>(x1 - x0) * 3;
    for (int r = y0; r < y1; ++r)
        WeightBytes(prev.Row(r) + at, frame.Row(r) + at, n, wa, work.Row(r) + at);
}

// Unlike MaskBlend, every byte uses its own mask byte, and 0 and 255 go through the truncating
// formula too.
void MaskFramesReference(const Surface& prev, const Surface& frame, const Surface& mask,
                         Surface& work) {
    const int h = std::min({prev.Height(), frame.Height(), mask.Height(), work.Height()});
    const size_t n = std::min({RowBytes(prev), RowBytes(frame), RowBytes(mask), RowBytes(work)});
    for (int y = 0; y < h; ++y)
        MaskBytesScalar(prev.Row(y), frame.Row(y), mask.Row(y), n, work.Row(y));
}

// SSE2 form of MaskFramesReference over the same rows and bytes.
void MaskFramesInto(const Surface& prev, const Surface& frame, const Surface& mask, Surface& work) {
    const int h = std::min({prev.Height(), frame.Height(), mask.Height(), work.Height()});
    const size_t n = std::min({RowBytes(prev), RowBytes(frame), RowBytes(mask), RowBytes(work)});
    for (int y = 0; y < h; ++y) MaskBytes(prev.Row(y), frame.Row(y), mask.Row(y), n, work.Row(y));
}

// Adds byte by byte and stops at 255, so 200 + 100 gives 255.
void AddSaturate(const Surface& a, const Surface& b, Surface& out) {
    const int h = std::min({a.Height(), b.Height(), out.Height()});
    const size_t n = std::min({RowBytes(a), RowBytes(b), RowBytes(out)});
    for (int y = 0; y < h; ++y) {
        const uint8_t* pa = a.Row(y);
        const uint8_t* pb = b.Row(y);
        uint8_t* po = out.Row(y);
        size_t i = 0;
        for (; i + 16 <= n; i += 16) Store(po + i, _mm_adds_epu8(Load(pa + i), Load(pb + i)));
        for (; i < n; ++i) po[i] = static_cast<uint8_t>(std::min(255u, unsigned{pa[i]} + pb[i]));
    }
}

// dest = source * level / 256 per byte, with level clamped to 0..256: 256 copies the source and
// 128 halves it.
void DarkenReference(const Surface& source, Surface& dest, int level) {
    const unsigned l = static_cast<unsigned>(std::clamp(level, 0, 256));
    const int h = std::min(source.Height(), dest.Height());
    const size_t n = std::min(RowBytes(source), RowBytes(dest));
    for (int y = 0; y < h; ++y)
        for (size_t i = 0; i < n; ++i)
            dest.Row(y)[i] = static_cast<uint8_t>(std::min(255u, (source.Row(y)[i] * l) >> 8));
}

void Darken(const Surface& source, Surface& dest, int level) {
    // With the second weight 0 the weighted blend is exactly (source * level) / 256.
    const unsigned l = static_cast<unsigned>(std::clamp(level, 0, 256));
    const __m128i vl = _mm_set1_epi16(static_cast<short>(l));
    const __m128i zero = _mm_setzero_si128();
    const int h = std::min(source.Height(), dest.Height());
    const size_t n = std::min(RowBytes(source), RowBytes(dest));
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = source.Row(y);
        uint8_t* d = dest.Row(y);
        size_t i = 0;
        for (; i + 16 <= n; i += 16) Store(d + i, WeightVec(Load(s + i), zero, vl, zero));
        for (; i < n; ++i) d[i] = static_cast<uint8_t>((s[i] * l) >> 8);
    }
}

// Scales in place by level / 16: 16 keeps the picture, 8 halves it, and 32 doubles each byte up to
// 255. Negative levels act as 0. The 64-bit products allow any int level.
void FilterDarkenReference(Surface& s, int level) {
    const unsigned l = static_cast<unsigned>(std::max(level, 0));
    for (int y = 0; y < s.Height(); ++y)
        for (size_t i = 0; i < RowBytes(s); ++i)
            s.Row(y)[i] =
                static_cast<uint8_t>(std::min<uint64_t>(255, (uint64_t{s.Row(y)[i]} * l) >> 4));
}

void FilterDarken(Surface& s, int level) {
    // Levels above 256 would overflow the 16-bit lanes; they brighten to white anyway.
    if (level > 256) return FilterDarkenReference(s, level);
    // With level at most 256 and bytes at most 255, each product is within 65280. packus caps the
    // shifted result, up to 4080, at 255.
    const __m128i vl = _mm_set1_epi16(static_cast<short>(std::max(level, 0)));
    const __m128i zero = _mm_setzero_si128();
    const size_t n = RowBytes(s);
    for (int y = 0; y < s.Height(); ++y) {
        uint8_t* p = s.Row(y);
        size_t i = 0;
        for (; i + 16 <= n; i += 16) {
            const __m128i v = Load(p + i);
            const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), vl), 4);
            const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), vl), 4);
            Store(p + i, _mm_packus_epi16(lo, hi));
        }
        for (; i < n; ++i)
            p[i] = static_cast<uint8_t>(
                std::min(255u, (p[i] * static_cast<unsigned>(std::max(level, 0))) >> 4));
    }
}

// Each pixel becomes its channel average g, written as g / 4, 3g / 4 and g to the bytes in memory
// order, which CopyRectKeyed names blue, green, red. Example: g 200 gives 50, 150, 200.
void FilterSepia(Surface& s) {
    for (int y = 0; y < s.Height(); ++y) {
        uint8_t* p = s.Row(y);
        for (int x = 0; x < s.Width(); ++x, p += 3) {
            const unsigned g = (unsigned{p[0]} + p[1] + p[2]) / 3;
            p[0] = static_cast<uint8_t>(g / 4);
            p[1] = static_cast<uint8_t>(3 * g / 4);
            p[2] = static_cast<uint8_t>(g);
        }
    }
}

// The average of the three bytes, rounded down, goes into all three.
void FilterGrey(Surface& s) {
    for (int y = 0; y < s.Height(); ++y) {
        uint8_t* p = s.Row(y);
        for (int x = 0; x < s.Width(); ++x, p += 3) {
            const uint8_t g = static_cast<uint8_t>((unsigned{p[0]} + p[1] + p[2]) / 3);
            p[0] = p[1] = p[2] = g;
        }
    }
}

// Turns the picture half a turn in place: pixel (x, y) swaps with (w-1-x, h-1-y). Only the rows
// above the middle run the loop, so each pair is swapped once.
void FilterTurn(Surface& s) {
    const int w = s.Width();
    const int h = s.Height();
    for (int y = 0; y < h / 2; ++y) {
        uint8_t* top = s.Row(y);
        uint8_t* bottom = s.Row(h - 1 - y);
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) std::swap(top[3 * x + c], bottom[3 * (w - 1 - x) + c]);
    }
    if (h % 2 == 1) {  // the middle row turns on itself
        uint8_t* mid = s.Row(h / 2);
        // w / 2 swaps. An odd width leaves the centre pixel where it is.
        for (int x = 0; x < w / 2; ++x)
            for (int c = 0; c < 3; ++c) std::swap(mid[3 * x + c], mid[3 * (w - 1 - x) + c]);
    }
}

// Each pixel copies the top-left pixel of its block-sized cell. Example: block 4 gives pixel (6,
// 9) the colour of (4, 8). Blocks below 1 act as 1, which is a plain copy.
void MosaicReference(const Surface& source, int block, Surface& work) {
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
            // The last cell of a row is narrower than a when w is not a multiple of a.
            const int end = std::min(x + a, w);
            for (int i = x; i < end; ++i) std::memcpy(first + 3 * i, px, 3);
        }
        // The built row is copied down over the cell's other rows, clipped at h.
        for (int y = top + 1; y < std::min(top + a, h); ++y) std::memcpy(work.Row(y), first, n);
    }
}

// Note the argument order: y comes before x. Image rows and columns that fall above or left of
// dest are skipped. The size is the smaller of image and mask.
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
    // Whole groups of eight pixels go through MaskBlend. Bytes of the last width % 8 pixels become
    // dest minus mask, floored at 0, plus image, capped at 255.
    const int whole = width / 8 * 8;
    for (int r = 0; r < rows; ++r) {
        uint8_t* d = dest.Row(dy + r) + 3 * dx;
        const uint8_t* s = image.Row(skipY + r) + 3 * skipX;
        const uint8_t* m = mask.Row(skipY + r) + 3 * skipX;
        // out and dest are the same row, so the blend is done in place.
        MaskBlend(d, s, whole, m, d);
        for (int k = whole * 3; k < width * 3; ++k) {
            const int under = std::max(0, int{d[k]} - int{m[k]});
            d[k] = static_cast<uint8_t>(std::min(255, under + int{s[k]}));
        }
    }
}

// Offsets only horizontally: rows start at 0 in all three surfaces and stop at the shortest. The
// whole clipped width goes through MaskBlend, including its tail.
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

// The sprite holds the picture in its left half and the mask in its right half, so an odd width
// leaves the last column unused. Returns false and draws nothing unless the whole picture half
// fits inside dest.
bool DrawSideMasked(Surface& dest, int x, const Surface& sprite, int y) {
    x = Near(x);
    y = Near(y);
    const int half = sprite.Width() / 2;
    if (x < 0 || y < 0 || x + half > dest.Width() || y + sprite.Height() > dest.Height())
        return false;
    for (int r = 0; r < sprite.Height(); ++r) {
        uint8_t* d = dest.Row(y + r) + 3 * x;
        MaskBlend(d, sprite.Row(r), half, sprite.Row(r) + 3 * half, d);
    }
    return true;
}

// The picture is the top half and the mask the bottom half, with row r masked by row half + r.
// Returns false when the picture half does not fit whole.
bool DrawStackedMasked(Surface& dest, int x, const Surface& sprite, int y) {
    x = Near(x);
    y = Near(y);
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

// A copy rectangle: source origin, destination origin and size, in pixels.
struct Clip {
    int sx, sy, dx, dy, w, h;
};

// Cuts a copy rectangle to both surfaces; false when nothing remains.
bool ClipCopy(const Surface& source, Surface& dest, Clip& c) {
    // A negative source origin shortens the copy and moves the destination origin by the same
    // amount. Example: sx -3, dx 5, w 10 becomes sx 0, dx 8, w 7.
    if (c.sx < 0) c.w += c.sx, c.dx -= c.sx, c.sx = 0;
    if (c.sy < 0) c.h += c.sy, c.dy -= c.sy, c.sy = 0;
    // A negative destination origin works the same way, moving the source origin instead.
    if (c.dx < 0) c.w += c.dx, c.sx -= c.dx, c.dx = 0;
    if (c.dy < 0) c.h += c.dy, c.sy -= c.dy, c.dy = 0;
    // Then the size is cut to what remains of each surface past its origin. Sizes that end up zero
    // or negative report false.
    c.w = std::min({c.w, source.Width() - c.sx, dest.Width() - c.dx});
    c.h = std::min({c.h, source.Height() - c.sy, dest.Height() - c.dy});
    return c.w > 0 && c.h > 0;
}

}  // namespace

void CopyRect(const Surface& source, int sx, int sy, int w, int h, Surface& dest, int dx, int dy) {
    // Sizes are clamped too, so any size far beyond the surfaces behaves like any other size
    // larger than them.
    Clip c{Near(sx), Near(sy), Near(dx), Near(dy), Near(w), Near(h)};
    if (!ClipCopy(source, dest, c)) return;
    // memmove keeps a copy within one surface correct when the rectangles overlap.
    for (int r = 0; r < c.h; ++r)
        std::memmove(dest.Row(c.dy + r) + 3 * c.dx, source.Row(c.sy + r) + 3 * c.sx,
                     static_cast<size_t>(c.w) * 3);
}

// Copies only pixels whose three bytes differ from the key, compared in blue, green, red byte
// order. Key-coloured pixels leave dest unchanged.
void CopyRectKeyed(const Surface& source, int sx, int sy, int w, int h, Surface& dest, int dx,
                   int dy, uint8_t keyBlue, uint8_t keyGreen, uint8_t keyRed) {
    Clip c{Near(sx), Near(sy), Near(dx), Near(dy), Near(w), Near(h)};
    if (!ClipCopy(source, dest, c)) return;
    for (int r = 0; r < c.h; ++r) {
        const uint8_t* s = source.Row(c.sy + r) + 3 * c.sx;
        uint8_t* d = dest.Row(c.dy + r) + 3 * c.dx;
        for (int i = 0; i < c.w; ++i, s += 3, d += 3)
            if (s[0] != keyBlue || s[1] != keyGreen || s[2] != keyRed) std::memcpy(d, s, 3);
    }
}

// A zero or negative w or h leaves x1 <= x0 or y1 <= y0, so nothing is filled.
void FillRect(Surface& dest, int x, int y, int w, int h, uint8_t blue, uint8_t green, uint8_t red) {
    x = Near(x);
    y = Near(y);
    w = Near(w);
    h = Near(h);
    const int x0 = std::max(x, 0);
    const int y0 = std::max(y, 0);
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

// A dest of another size is replaced by assignment and takes source's size. Equal sizes copy row
// by row into dest's existing rows.
void CopySurface(const Surface& source, Surface& dest) {
    if (source.Width() != dest.Width() || source.Height() != dest.Height()) {
        dest = source;
        return;
    }
    for (int y = 0; y < source.Height(); ++y)
        std::memcpy(dest.Row(y), source.Row(y), RowBytes(source));
}

}  // namespace tavrin

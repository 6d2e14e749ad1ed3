#include <emmintrin.h>

#include <cstring>

#include "core/graphics/pixel_ops_kernels.h"

namespace tavrin::kernels {
namespace {

// The even bytes of each 16-bit lane are worked on in place and the odd ones shifted down and
// back, so no byte ever needs unpacking or packing: shuffles are the scarce unit here, shifts
// and masks are not.

inline __m128i Load(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store(uint8_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

inline __m128i LowBytes() {
    return _mm_set1_epi16(0x00FF);
}

// (a * w + b * (256 - w)) >> 8 computed as (b << 8) + (a - b) * w: the true sum lies in
// 0..65280, so working modulo 2^16 loses nothing and needs one product instead of two.
inline __m128i WeightVec(__m128i a, __m128i b, __m128i w) {
    const __m128i low = LowBytes();
    const __m128i even = _mm_add_epi16(
        _mm_mullo_epi16(_mm_sub_epi16(_mm_and_si128(a, low), _mm_and_si128(b, low)), w),
        _mm_slli_epi16(b, 8));
    const __m128i odd =
        _mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8)), w),
                      _mm_andnot_si128(low, b));
    return _mm_or_si128(_mm_srli_epi16(even, 8), _mm_andnot_si128(low, odd));
}

// ((d * (255 - m)) >> 8) + ((s * m) >> 8): with d placed in a lane's high byte, the high half
// of the 16-bit product is exactly the truncated (d * x) >> 8.
inline __m128i MaskVec(__m128i d, __m128i s, __m128i m) {
    const __m128i low = LowBytes();
    const __m128i inv = _mm_xor_si128(m, _mm_set1_epi8(-1));  // 255 - m per byte
    const __m128i even =
        _mm_add_epi16(_mm_mulhi_epu16(_mm_slli_epi16(d, 8), _mm_and_si128(inv, low)),
                      _mm_mulhi_epu16(_mm_slli_epi16(s, 8), _mm_and_si128(m, low)));
    const __m128i odd =
        _mm_add_epi16(_mm_mulhi_epu16(_mm_andnot_si128(low, d), _mm_srli_epi16(inv, 8)),
                      _mm_mulhi_epu16(_mm_andnot_si128(low, s), _mm_srli_epi16(m, 8)));
    return _mm_or_si128(even, _mm_slli_epi16(odd, 8));
}

// (s * level) >> 8 with level 0..256; the product fits 16 bits.
inline __m128i ScaleVec(__m128i s, __m128i level) {
    const __m128i low = LowBytes();
    const __m128i even = _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(s, low), level), 8);
    const __m128i odd = _mm_andnot_si128(low, _mm_mullo_epi16(_mm_srli_epi16(s, 8), level));
    return _mm_or_si128(even, odd);
}

void Weight(const uint8_t* a, const uint8_t* b, size_t n, unsigned wa, uint8_t* out) {
    const __m128i w = _mm_set1_epi16(static_cast<short>(wa));
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m128i r0 = WeightVec(Load(a + i), Load(b + i), w);
        const __m128i r1 = WeightVec(Load(a + i + 16), Load(b + i + 16), w);
        Store(out + i, r0);
        Store(out + i + 16, r1);
    }
    for (; i + 16 <= n; i += 16) Store(out + i, WeightVec(Load(a + i), Load(b + i), w));
    WeightScalar(a + i, b + i, n - i, wa, out + i);
}

void MaskBytes(const uint8_t* d, const uint8_t* s, const uint8_t* m, size_t n, uint8_t* out) {
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m128i r0 = MaskVec(Load(d + i), Load(s + i), Load(m + i));
        const __m128i r1 = MaskVec(Load(d + i + 16), Load(s + i + 16), Load(m + i + 16));
        Store(out + i, r0);
        Store(out + i + 16, r1);
    }
    for (; i + 16 <= n; i += 16) Store(out + i, MaskVec(Load(d + i), Load(s + i), Load(m + i)));
    MaskBytesScalar(d + i, s + i, m + i, n - i, out + i);
}

// Which bytes of a 48-byte run (16 pixels) begin a pixel, for each of its three registers.
struct StartTables {
    alignas(16) uint8_t mask[3][16];
};

constexpr StartTables MakeStartTables() {
    StartTables t{};
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 16; ++j) t.mask[k][j] = (16 * k + j) % 3 == 0 ? 0xFF : 0;
    return t;
}

constexpr StartTables kStarts = MakeStartTables();

inline __m128i PixelStarts(int k) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(kStarts.mask[k]));
}

// Sixteen bytes of MaskBlend, `a` holding each byte's opacity. Runs that are wholly
// transparent or wholly opaque (most of a character's mask) are copies.
inline void MaskBlend16(const uint8_t* d, const uint8_t* s, __m128i a, uint8_t* out) {
    const __m128i isZero = _mm_cmpeq_epi8(a, _mm_setzero_si128());
    const __m128i isFull = _mm_cmpeq_epi8(a, _mm_set1_epi8(-1));
    if (_mm_movemask_epi8(isZero) == 0xFFFF) {
        if (out != d) Store(out, Load(d));
        return;
    }
    if (_mm_movemask_epi8(isFull) == 0xFFFF) {
        Store(out, Load(s));
        return;
    }
    const __m128i dv = Load(d);
    const __m128i sv = Load(s);
    __m128i r = MaskVec(dv, sv, a);
    r = _mm_or_si128(_mm_and_si128(isZero, dv), _mm_andnot_si128(isZero, r));
    r = _mm_or_si128(_mm_and_si128(isFull, sv), _mm_andnot_si128(isFull, r));
    Store(out, r);
}

void MaskPixels(const uint8_t* d, const uint8_t* s, const uint8_t* m, size_t pixels, uint8_t* out) {
    // The opacity is each pixel's first mask byte. Masks are grey, so the mask bytes already
    // are the opacity of their pixel and serve as the per-byte weights as they stand; a run
    // that is not grey has its first bytes spread over their pixels first.
    const __m128i starts[3] = {PixelStarts(0), PixelStarts(1), PixelStarts(2)};
    alignas(16) uint8_t spread[48];
    size_t p = 0;
    for (; p + 16 <= pixels; p += 16) {
        const size_t at = 3 * p;
        __m128i m0 = Load(m + at);
        __m128i m1 = Load(m + at + 16);
        __m128i m2 = Load(m + at + 32);
        const __m128i before0 = _mm_slli_si128(m0, 1);
        const __m128i before1 = _mm_or_si128(_mm_slli_si128(m1, 1), _mm_srli_si128(m0, 15));
        const __m128i before2 = _mm_or_si128(_mm_slli_si128(m2, 1), _mm_srli_si128(m1, 15));
        const __m128i same =
            _mm_and_si128(_mm_or_si128(_mm_cmpeq_epi8(m0, before0), starts[0]),
                          _mm_and_si128(_mm_or_si128(_mm_cmpeq_epi8(m1, before1), starts[1]),
                                        _mm_or_si128(_mm_cmpeq_epi8(m2, before2), starts[2])));
        if (_mm_movemask_epi8(same) != 0xFFFF) {
            for (size_t j = 0; j < 48; j += 3)
                spread[j] = spread[j + 1] = spread[j + 2] = m[at + j];
            m0 = _mm_load_si128(reinterpret_cast<const __m128i*>(spread));
            m1 = _mm_load_si128(reinterpret_cast<const __m128i*>(spread + 16));
            m2 = _mm_load_si128(reinterpret_cast<const __m128i*>(spread + 32));
        }
        MaskBlend16(d + at, s + at, m0, out + at);
        MaskBlend16(d + at + 16, s + at + 16, m1, out + at + 16);
        MaskBlend16(d + at + 32, s + at + 32, m2, out + at + 32);
    }
    MaskPixelsScalar(d + 3 * p, s + 3 * p, m + 3 * p, pixels - p, out + 3 * p);
}

void Scale(const uint8_t* s, size_t n, unsigned level, uint8_t* out) {
    const __m128i l = _mm_set1_epi16(static_cast<short>(level));
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m128i r0 = ScaleVec(Load(s + i), l);
        const __m128i r1 = ScaleVec(Load(s + i + 16), l);
        Store(out + i, r0);
        Store(out + i + 16, r1);
    }
    for (; i + 16 <= n; i += 16) Store(out + i, ScaleVec(Load(s + i), l));
    ScaleScalar(s + i, n - i, level, out + i);
}

void AddSaturate(const uint8_t* a, const uint8_t* b, size_t n, uint8_t* out) {
    size_t i = 0;
    for (; i + 16 <= n; i += 16) Store(out + i, _mm_adds_epu8(Load(a + i), Load(b + i)));
    AddSaturateScalar(a + i, b + i, n - i, out + i);
}

// (a >> 1) + (b >> 1): SSE2 shifts 16-bit lanes only, so the bit each byte takes from its
// neighbour is masked off.
void HalfSum(const uint8_t* a, const uint8_t* b, size_t n, uint8_t* out) {
    const __m128i keep = _mm_set1_epi8(0x7F);
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i ha = _mm_and_si128(_mm_srli_epi16(Load(a + i), 1), keep);
        const __m128i hb = _mm_and_si128(_mm_srli_epi16(Load(b + i), 1), keep);
        Store(out + i, _mm_add_epi8(ha, hb));
    }
    HalfSumScalar(a + i, b + i, n - i, out + i);
}

// Without byte shuffles, pixels travel as 64-bit words: each step writes 8 bytes of which the
// next step overwrites the last 2, so the loop stops while whole words still fit.
void Interleave(const uint8_t* a, const uint8_t* b, size_t pixels, uint8_t* out) {
    constexpr uint64_t kPixel = 0xFFFFFF;
    size_t x = 0;
    for (; x + 3 <= pixels; ++x) {
        uint64_t pa, pb;
        std::memcpy(&pa, a + 3 * x, 8);
        std::memcpy(&pb, b + 3 * x, 8);
        const uint64_t pair = (pa & kPixel) | (pb & kPixel) << 24;
        std::memcpy(out + 6 * x, &pair, 8);
    }
    InterleaveScalar(a + 3 * x, b + 3 * x, pixels - x, out + 6 * x);
}

}  // namespace

// The per-pixel filters need byte shuffles SSE2 does not have; the plain loops serve them.
const KernelSet& Sse2Kernels() {
    static const KernelSet set{"sse2",     Weight,      MaskBytes,   MaskPixels,
                               Scale,      AddSaturate, SepiaScalar, GreyScalar,
                               TurnScalar, HalfSum,     Interleave};
    return set;
}

}  // namespace tavrin::kernels

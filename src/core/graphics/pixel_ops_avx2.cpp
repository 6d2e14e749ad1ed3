/*
 * Supplies the AVX2 forms of the byte kernels: weighted and masked blends, scaling, saturating
 * add, the sepia and grey filters, pixel-order reversal, halving sums and pixel interleaving. Each
 * kernel runs 32- or 64-byte vector steps and hands the tail, shorter than one step, to the
 * matching *Scalar function from the kernels header. Work on three-byte pixels uses byte-shuffle
 * tables built at compile time (kStarts, kReverse, kInterleave). Avx2Kernels bundles the functions
 * into one KernelSet and returns it only when the processor reports AVX2.
 */
#include <immintrin.h>

#include <array>

#include "core/graphics/pixel_ops_kernels.h"

// Compiled for the baseline like the rest of the program; only the functions marked here use
// AVX2, and nothing calls them unless the processor reports it (Avx2Kernels).
#define TAVRIN_AVX2 __attribute__((target("avx2")))

namespace tavrin::kernels {
namespace {

// Same arithmetic as the SSE2 build (see there), 32 bytes per register.

TAVRIN_AVX2 inline __m256i Load(const uint8_t* p) {
    // Loads and stores are unaligned because pointers advance by three-byte pixels and arbitrary
    // byte counts, so no alignment can be assumed.
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
TAVRIN_AVX2 inline void Store(uint8_t* p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}
TAVRIN_AVX2 inline __m128i Load16(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
TAVRIN_AVX2 inline void Store16(uint8_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Per byte (a * w + b * (256 - w)) >> 8, computed as (a - b) * w + b * 256 in 16-bit lanes so that
// one multiply serves each half. The wrap of a negative difference cancels because the true total
// lies in 0..65535 for w in 0..256. Example: a = 200, b = 100, w = 64 gives 6400 + 25600 = 32000,
// and 32000 >> 8 = 125.
TAVRIN_AVX2 inline __m256i WeightVec(__m256i a, __m256i b, __m256i w) {
    const __m256i low = _mm256_set1_epi16(0x00FF);
    // For even bytes, b << 8 turns b's low byte into b * 256 and drops its high byte. The result
    // lands in the high byte, and the final shift brings it down.
    const __m256i even = _mm256_add_epi16(
        _mm256_mullo_epi16(_mm256_sub_epi16(_mm256_and_si256(a, low), _mm256_and_si256(b, low)), w),
        _mm256_slli_epi16(b, 8));
    // For odd bytes, b with its low byte cleared is already b_high * 256, so only the high byte of
    // this sum is kept.
    const __m256i odd = _mm256_add_epi16(
        _mm256_mullo_epi16(_mm256_sub_epi16(_mm256_srli_epi16(a, 8), _mm256_srli_epi16(b, 8)), w),
        _mm256_andnot_si256(low, b));
    return _mm256_or_si256(_mm256_srli_epi16(even, 8), _mm256_andnot_si256(low, odd));
}

// Per byte (d * (255 - m)) >> 8 + (s * m) >> 8. With one byte moved to the top of a 16-bit lane
// and the other at the bottom, mulhi_epu16 yields (x * y) >> 8 directly. Each sum is at most 254,
// so even results never spill into the odd byte before the OR.
TAVRIN_AVX2 inline __m256i MaskVec(__m256i d, __m256i s, __m256i m) {
    const __m256i low = _mm256_set1_epi16(0x00FF);
    // XOR with all ones gives 255 - m per byte.
    const __m256i inv = _mm256_xor_si256(m, _mm256_set1_epi8(-1));
    const __m256i even =
        _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_slli_epi16(d, 8), _mm256_and_si256(inv, low)),
                         _mm256_mulhi_epu16(_mm256_slli_epi16(s, 8), _mm256_and_si256(m, low)));
    const __m256i odd =
        _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_andnot_si256(low, d), _mm256_srli_epi16(inv, 8)),
                         _mm256_mulhi_epu16(_mm256_andnot_si256(low, s), _mm256_srli_epi16(m, 8)));
    return _mm256_or_si256(even, _mm256_slli_epi16(odd, 8));
}

// Per byte (s * level) >> 8. For level up to 256 the 16-bit product, at most 255 * 256 = 65280,
// cannot wrap. Example: s = 200, level = 128 gives 100.
TAVRIN_AVX2 inline __m256i ScaleVec(__m256i s, __m256i level) {
    const __m256i low = _mm256_set1_epi16(0x00FF);
    const __m256i even = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(s, low), level), 8);
    // Clearing the low byte of the odd product equals shifting its >> 8 result back into the high
    // byte.
    const __m256i odd =
        _mm256_andnot_si256(low, _mm256_mullo_epi16(_mm256_srli_epi16(s, 8), level));
    return _mm256_or_si256(even, odd);
}

// a carries weight wa out of 256, b the rest. Each step handles two registers (64 bytes), then one
// register; the fewer than 32 remaining bytes go to the scalar form.
TAVRIN_AVX2 void Weight(const uint8_t* a, const uint8_t* b, size_t n, unsigned wa, uint8_t* out) {
    const __m256i w = _mm256_set1_epi16(static_cast<short>(wa));
    size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        const __m256i r0 = WeightVec(Load(a + i), Load(b + i), w);
        const __m256i r1 = WeightVec(Load(a + i + 32), Load(b + i + 32), w);
        Store(out + i, r0);
        Store(out + i + 32, r1);
    }
    for (; i + 32 <= n; i += 32) Store(out + i, WeightVec(Load(a + i), Load(b + i), w));
    WeightScalar(a + i, b + i, n - i, wa, out + i);
}

// Each byte is weighted by its own mask byte with no endpoint correction, so m = 255 gives (s *
// 255) >> 8, one below any nonzero s (200 gives 199).
TAVRIN_AVX2 void MaskBytes(const uint8_t* d, const uint8_t* s, const uint8_t* m, size_t n,
                           uint8_t* out) {
    size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        const __m256i r0 = MaskVec(Load(d + i), Load(s + i), Load(m + i));
        const __m256i r1 = MaskVec(Load(d + i + 32), Load(s + i + 32), Load(m + i + 32));
        Store(out + i, r0);
        Store(out + i + 32, r1);
    }
    for (; i + 32 <= n; i += 32) Store(out + i, MaskVec(Load(d + i), Load(s + i), Load(m + i)));
    MaskBytesScalar(d + i, s + i, m + i, n - i, out + i);
}

// Blends 32 bytes with exact endpoints. All-zero and all-255 masks skip the arithmetic. In mixed
// runs blendv restores d where a is 0 and s where a is 255, since MaskVec alone falls one short
// there (d = 200, a = 0 yields 199).
TAVRIN_AVX2 inline void MaskBlend32(const uint8_t* d, const uint8_t* s, __m256i a, uint8_t* out) {
    const __m256i isZero = _mm256_cmpeq_epi8(a, _mm256_setzero_si256());
    const __m256i isFull = _mm256_cmpeq_epi8(a, _mm256_set1_epi8(-1));
    // movemask gives one bit per byte; -1 means all 32 are set.
    if (_mm256_movemask_epi8(isZero) == -1) {
        // When out is d the bytes are already in place, so the copy is skipped.
        if (out != d) Store(out, Load(d));
        return;
    }
    if (_mm256_movemask_epi8(isFull) == -1) {
        Store(out, Load(s));
        return;
    }
    const __m256i dv = Load(d);
    const __m256i sv = Load(s);
    const __m256i r = MaskVec(dv, sv, a);
    Store(out, _mm256_blendv_epi8(_mm256_blendv_epi8(r, dv, isZero), sv, isFull));
}

// The byte before each byte of `m`, the one before the first taken from `before`.
TAVRIN_AVX2 inline __m256i ByteBefore(__m256i before, __m256i m) {
    // permute2x128 with 0x21 pairs before's upper lane with m's lower lane, so the per-lane alignr
    // by 15 can pull a byte across both the register boundary and m's middle lane boundary.
    return _mm256_alignr_epi8(m, _mm256_permute2x128_si256(before, m, 0x21), 15);
}

// Which bytes of a 96-byte run (32 pixels) begin a pixel, for each of its three registers.
struct StartTables {
    // 0xFF where byte j of register k starts a pixel, that is where 32 * k + j is divisible by 3:
    // bytes 0, 3, ..., 30 of register 0, then byte 1 of register 1 (byte 33).
    alignas(32) uint8_t mask[3][32];
};

constexpr StartTables MakeStartTables() {
    StartTables t{};
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 32; ++j) t.mask[k][j] = (32 * k + j) % 3 == 0 ? 0xFF : 0;
    return t;
}

constexpr StartTables kStarts = MakeStartTables();

TAVRIN_AVX2 inline __m256i PixelStarts(int k) {
    // The aligned load is valid because each table row is 32 bytes under alignas(32).
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(kStarts.mask[k]));
}

// The mask pixel's first byte weights all three bytes of that pixel. Example: a mask pixel (10,
// 20, 30) fails the check, so the run is rebuilt with that pixel reading (10, 10, 10).
TAVRIN_AVX2 void MaskPixels(const uint8_t* d, const uint8_t* s, const uint8_t* m, size_t pixels,
                            uint8_t* out) {
    // 32 pixels (three registers) per step; grey runs use the mask bytes as they are.
    const __m256i starts0 = PixelStarts(0);
    const __m256i starts1 = PixelStarts(1);
    const __m256i starts2 = PixelStarts(2);
    alignas(32) uint8_t spread[96];
    size_t p = 0;
    for (; p + 32 <= pixels; p += 32) {
        const size_t at = 3 * p;
        __m256i m0 = Load(m + at);
        __m256i m1 = Load(m + at + 32);
        __m256i m2 = Load(m + at + 64);
        // A byte passes when it equals the byte before it or starts a pixel, so only each pixel's
        // second and third bytes must match. Passing m0 as its own predecessor is harmless because
        // its first byte is a pixel start.
        const __m256i same = _mm256_and_si256(
            _mm256_or_si256(_mm256_cmpeq_epi8(m0, ByteBefore(m0, m0)), starts0),
            _mm256_and_si256(_mm256_or_si256(_mm256_cmpeq_epi8(m1, ByteBefore(m0, m1)), starts1),
                             _mm256_or_si256(_mm256_cmpeq_epi8(m2, ByteBefore(m1, m2)), starts2)));
        // Any failing byte clears its bit, so anything but -1 means at least one of the 32 pixels
        // has unequal mask bytes.
        if (_mm256_movemask_epi8(same) != -1) {
            for (size_t j = 0; j < 96; j += 3)
                spread[j] = spread[j + 1] = spread[j + 2] = m[at + j];
            // spread is 32-byte aligned, so aligned loads apply.
            m0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(spread));
            m1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(spread + 32));
            m2 = _mm256_load_si256(reinterpret_cast<const __m256i*>(spread + 64));
        }
        MaskBlend32(d + at, s + at, m0, out + at);
        MaskBlend32(d + at + 32, s + at + 32, m1, out + at + 32);
        MaskBlend32(d + at + 64, s + at + 64, m2, out + at + 64);
    }
    // The fewer than 32 remaining pixels go to the scalar form, at byte offset 3 * p.
    MaskPixelsScalar(d + 3 * p, s + 3 * p, m + 3 * p, pixels - p, out + 3 * p);
}

TAVRIN_AVX2 void Scale(const uint8_t* s, size_t n, unsigned level, uint8_t* out) {
    const __m256i l = _mm256_set1_epi16(static_cast<short>(level));
    size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        const __m256i r0 = ScaleVec(Load(s + i), l);
        const __m256i r1 = ScaleVec(Load(s + i + 32), l);
        Store(out + i, r0);
        Store(out + i + 32, r1);
    }
    for (; i + 32 <= n; i += 32) Store(out + i, ScaleVec(Load(s + i), l));
    ScaleScalar(s + i, n - i, level, out + i);
}

TAVRIN_AVX2 void AddSaturate(const uint8_t* a, const uint8_t* b, size_t n, uint8_t* out) {
    size_t i = 0;
    // adds_epu8 saturates each byte at 255: 200 + 100 gives 255.
    for (; i + 32 <= n; i += 32) Store(out + i, _mm256_adds_epu8(Load(a + i), Load(b + i)));
    AddSaturateScalar(a + i, b + i, n - i, out + i);
}

// ---- per-pixel filters: five pixels per 128-bit lane, gathered with byte shuffles ----

constexpr char kNone = -128;  // a shuffle index that yields 0

// Each lane holds the 16 bytes from a pixel start: pixels 0..4 and the next pixel's first
// byte, which the filters pass through unchanged so that the overlapping store is harmless.
TAVRIN_AVX2 inline __m256i LanePattern(const std::array<char, 16>& p) {
    // _mm256_shuffle_epi8 indexes only within each 128-bit lane, so the 16 indices are repeated
    // and each lane applies them to its own five pixels.
    return _mm256_setr_epi8(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10],
                            p[11], p[12], p[13], p[14], p[15], p[0], p[1], p[2], p[3], p[4], p[5],
                            p[6], p[7], p[8], p[9], p[10], p[11], p[12], p[13], p[14], p[15]);
}

// (b + g + r) / 3 of each of the lane's five pixels, in 16-bit lanes 0..4. x * 0xAAAB >> 17
// is x / 3 for every 16-bit x.
TAVRIN_AVX2 inline __m256i PixelThirds(__m256i v) {
    // Each channel byte of pixels 0..4 goes to the low byte of 16-bit words 0..4, with zero above
    // it, so a sum of up to 765 fits. Words 5..7 stay 0.
    const __m256i b =
        _mm256_shuffle_epi8(v, LanePattern({0, kNone, 3, kNone, 6, kNone, 9, kNone, 12, kNone,
                                            kNone, kNone, kNone, kNone, kNone, kNone}));
    const __m256i g =
        _mm256_shuffle_epi8(v, LanePattern({1, kNone, 4, kNone, 7, kNone, 10, kNone, 13, kNone,
                                            kNone, kNone, kNone, kNone, kNone, kNone}));
    const __m256i r =
        _mm256_shuffle_epi8(v, LanePattern({2, kNone, 5, kNone, 8, kNone, 11, kNone, 14, kNone,
                                            kNone, kNone, kNone, kNone, kNone, kNone}));
    const __m256i sum = _mm256_add_epi16(_mm256_add_epi16(b, g), r);
    // -0x5555 as a 16-bit value is 0xAAAB. mulhi does >> 16 and the shift supplies the last bit of
    // >> 17. Example: a sum of 300 gives 100.
    return _mm256_srli_epi16(_mm256_mulhi_epu16(sum, _mm256_set1_epi16(-0x5555)), 1);
}

// Keeps only byte 15 of each lane, the sixth pixel's first byte, so the OR restores it where Apply
// left 0.
TAVRIN_AVX2 inline __m256i NextPixelByte(__m256i v) {
    return _mm256_shuffle_epi8(
        v, LanePattern({kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone,
                        kNone, kNone, kNone, kNone, 15}));
}

// Ten pixels per step: bytes [0, 16) and [15, 31) of the run, in the two lanes.
template <typename Filter>
TAVRIN_AVX2 inline void FilterPixels(uint8_t* row, size_t pixels) {
    // The condition needs 31 bytes from at, so at least 11 pixels must remain, because the upper
    // lane reads up to byte 30. Example: an 800-pixel row runs steps up to p = 780 and leaves 10
    // pixels for Rest.
    size_t p = 0;
    for (; 3 * p + 31 <= 3 * pixels; p += 10) {
        uint8_t* at = row + 3 * p;
        const __m256i v =
            _mm256_inserti128_si256(_mm256_castsi128_si256(Load16(at)), Load16(at + 15), 1);
        const __m256i r = _mm256_or_si256(Filter::Apply(v), NextPixelByte(v));
        // The lower store must come first. It writes byte 15 back unchanged, then the upper store
        // overwrites that byte with pixel 5's filtered first byte. In the opposite order pixel 5's
        // first byte would stay unfiltered.
        Store16(at, _mm256_castsi256_si128(r));
        Store16(at + 15, _mm256_extracti128_si256(r, 1));
    }
    Filter::Rest(row + 3 * p, pixels - p);
}

// Each pixel becomes (q / 4, 3q / 4, q), with q the third of b + g + r; q = 100 gives (25, 75,
// 100).
struct SepiaFilter {
    TAVRIN_AVX2 static __m256i Apply(__m256i v) {
        const __m256i q = PixelThirds(v);
        const __m256i blue = _mm256_srli_epi16(q, 2);
        const __m256i green = _mm256_srli_epi16(_mm256_add_epi16(q, _mm256_add_epi16(q, q)), 2);
        // Blue and green of pixel i are packed into word i so that one shuffle places both. Red
        // comes from q through a second shuffle, and the two results are ORed.
        const __m256i blueGreen = _mm256_or_si256(blue, _mm256_slli_epi16(green, 8));
        return _mm256_or_si256(
            _mm256_shuffle_epi8(blueGreen, LanePattern({0, 1, kNone, 2, 3, kNone, 4, 5, kNone, 6, 7,
                                                        kNone, 8, 9, kNone, kNone})),
            _mm256_shuffle_epi8(q, LanePattern({kNone, kNone, 0, kNone, kNone, 2, kNone, kNone, 4,
                                                kNone, kNone, 6, kNone, kNone, 8, kNone})));
    }
    static void Rest(uint8_t* row, size_t pixels) { SepiaScalar(row, pixels); }
};

// The low byte of word i (index 2i) is repeated three times, so each pixel's three bytes all
// become its third.
struct GreyFilter {
    TAVRIN_AVX2 static __m256i Apply(__m256i v) {
        return _mm256_shuffle_epi8(
            PixelThirds(v), LanePattern({0, 0, 0, 2, 2, 2, 4, 4, 4, 6, 6, 6, 8, 8, 8, kNone}));
    }
    static void Rest(uint8_t* row, size_t pixels) { GreyScalar(row, pixels); }
};

TAVRIN_AVX2 void Sepia(uint8_t* row, size_t pixels) {
    FilterPixels<SepiaFilter>(row, pixels);
}

TAVRIN_AVX2 void Grey(uint8_t* row, size_t pixels) {
    FilterPixels<GreyFilter>(row, pixels);
}

// Reversing the order of 16 pixels (48 bytes, three registers): output register k takes
// bytes of input register r through shuffle kReverse[k][r], and each output register draws on
// all three inputs.
struct ReverseTables {
    // Output byte o draws on input byte 3 * (15 - o / 3) + o % 3, the same channel of the mirrored
    // pixel. Sources in another register are kNone, so ORing the three shuffles yields each byte
    // once.
    alignas(16) char index[3][3][16];
};

constexpr ReverseTables MakeReverseTables() {
    ReverseTables t{};
    for (int k = 0; k < 3; ++k)
        for (int r = 0; r < 3; ++r)
            for (int j = 0; j < 16; ++j) {
                const int o = 16 * k + j;
                // Example: output byte 0 takes input byte 45, which is index 13 of register 2.
                const int in = 3 * (15 - o / 3) + o % 3;
                t.index[k][r][j] = in / 16 == r ? static_cast<char>(in % 16) : kNone;
            }
    return t;
}

constexpr ReverseTables kReverse = MakeReverseTables();

struct Run48 {
    __m128i r[3];
};

TAVRIN_AVX2 inline Run48 LoadRun(const uint8_t* p) {
    return {{Load16(p), Load16(p + 16), Load16(p + 32)}};
}

TAVRIN_AVX2 inline __m128i Pick(const Run48& in, int k, int r) {
    return _mm_shuffle_epi8(in.r[r],
                            _mm_load_si128(reinterpret_cast<const __m128i*>(kReverse.index[k][r])));
}

TAVRIN_AVX2 inline void StoreReversed(uint8_t* p, const Run48& in) {
    for (int k = 0; k < 3; ++k)
        Store16(p + 16 * k,
                _mm_or_si128(_mm_or_si128(Pick(in, k, 0), Pick(in, k, 1)), Pick(in, k, 2)));
}

// Exchanges pixel x of a with pixel pixels - 1 - x of b. Both runs are loaded before either is
// stored, so runs on one row exchange in place. On one row (a == b) it stops halfway.
TAVRIN_AVX2 void Turn(uint8_t* a, uint8_t* b, size_t pixels) {
    const bool mirror = a == b;
    size_t x = 0;
    // Sixteen pixels from the front of `a` against sixteen from the back of `b`; on one row the
    // two runs must not meet.
    for (; mirror ? 2 * x + 32 <= pixels : x + 16 <= pixels; x += 16) {
        uint8_t* front = a + 3 * x;
        uint8_t* back = b + 3 * (pixels - 16 - x);
        const Run48 f = LoadRun(front);
        const Run48 k = LoadRun(back);
        StoreReversed(front, k);
        StoreReversed(back, f);
    }
    // On one row 800 pixels finish in the vector loop at x = 400, leaving nothing here. With 801
    // pixels it also stops at x = 400 and pairs is 400, so middle pixel 400 stays put.
    const size_t pairs = mirror ? pixels / 2 : pixels;
    for (; x < pairs; ++x)
        for (size_t c = 0; c < 3; ++c) {
            const uint8_t t = a[3 * x + c];
            a[3 * x + c] = b[3 * (pixels - 1 - x) + c];
            b[3 * (pixels - 1 - x) + c] = t;
        }
}

// Per byte (a >> 1) + (b >> 1), at most 254, so the byte add cannot carry. With no 8-bit shift
// available, a 16-bit shift is used and 0x7F clears the bit that slides in from the neighbouring
// byte.
TAVRIN_AVX2 void HalfSum(const uint8_t* a, const uint8_t* b, size_t n, uint8_t* out) {
    const __m256i keep = _mm256_set1_epi8(0x7F);
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i ha = _mm256_and_si256(_mm256_srli_epi16(Load(a + i), 1), keep);
        const __m256i hb = _mm256_and_si256(_mm256_srli_epi16(Load(b + i), 1), keep);
        Store(out + i, _mm256_add_epi8(ha, hb));
    }
    HalfSumScalar(a + i, b + i, n - i, out + i);
}

// Five pixels of each source make 30 bytes out, in two 16-byte stores built by byte shuffles
// (-1 picks zero). The second store spills 2 bytes that the next step overwrites, so the loop
// runs while a sixth pixel remains.
struct InterleaveIndexes {
    alignas(16) int8_t a0[16], b0[16], a1[16], b1[16];
};
// Output byte o is byte o % 3 of pair o / 6, taken from a when o % 6 is 0..2 and from b when it is
// 3..5, at index 3 * pair + o % 3. Bytes 30 and 31 get -1.
constexpr InterleaveIndexes MakeInterleaveIndexes() {
    InterleaveIndexes t{};
    for (int i = 0; i < 16; ++i) t.a0[i] = t.b0[i] = t.a1[i] = t.b1[i] = -1;
    for (int o = 0; o < 32; ++o) {
        const int pixel = o / 6;
        const bool fromB = (o % 6) >= 3;
        const int8_t src = static_cast<int8_t>(pixel < 5 ? 3 * pixel + o % 3 : -1);
        int8_t* row = o < 16 ? (fromB ? t.b0 : t.a0) : (fromB ? t.b1 : t.a1);
        row[o % 16] = src;
    }
    return t;
}
constexpr InterleaveIndexes kInterleave = MakeInterleaveIndexes();

TAVRIN_AVX2 inline __m128i Index(const int8_t* p) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(p));
}

TAVRIN_AVX2 void Interleave(const uint8_t* a, const uint8_t* b, size_t pixels, uint8_t* out) {
    const __m128i a0 = Index(kInterleave.a0), b0 = Index(kInterleave.b0);
    const __m128i a1 = Index(kInterleave.a1), b1 = Index(kInterleave.b1);
    size_t x = 0;
    // Each 16-byte load also reaches the sixth pixel's first byte, so reading needs that pixel
    // too. Each step consumes five pixels and writes 30 bytes.
    for (; x + 6 <= pixels; x += 5) {
        const __m128i va = Load16(a + 3 * x);
        const __m128i vb = Load16(b + 3 * x);
        Store16(out + 6 * x, _mm_or_si128(_mm_shuffle_epi8(va, a0), _mm_shuffle_epi8(vb, b0)));
        Store16(out + 6 * x + 16, _mm_or_si128(_mm_shuffle_epi8(va, a1), _mm_shuffle_epi8(vb, b1)));
    }
    // The tail of at most 5 pixels goes to the scalar form at output offset 6 * x.
    InterleaveScalar(a + 3 * x, b + 3 * x, pixels - x, out + 6 * x);
}

}  // namespace

// The table and the processor check are each set up once, on first call, through function-local
// statics. A null result means AVX2 is not reported.
const KernelSet* Avx2Kernels() {
    static const KernelSet set{"avx2", Weight, MaskBytes, MaskPixels, Scale,     AddSaturate,
                               Sepia,  Grey,   Turn,      HalfSum,    Interleave};
    static const bool present = [] {
        // __builtin_cpu_init comes first so that the check holds even when this runs during static
        // initialization.
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return present ? &set : nullptr;
}

}  // namespace tavrin::kernels

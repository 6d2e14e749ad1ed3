#include "core/graphics/pixel_ops_xrgb.h"

#include <immintrin.h>

#include <cstring>

// The vector build needs SSSE3's byte shuffle; it is compiled for it alone and only called when
// the processor reports it.
#define TAVRIN_SSSE3 __attribute__((target("ssse3")))

namespace tavrin {
namespace {

TAVRIN_SSSE3 void ConvertSsse3(const uint8_t* bgr, size_t pixels, uint8_t* xrgb) {
    // Four pixels per shuffle: bytes 0..11 of a load spread to 0..15, the fourth of each pixel
    // taken from nowhere (zero) and then set.
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    size_t x = 0;
    // Each group of sixteen pixels reads 48 bytes in three loads; the loop stops while one
    // more group fits.
    for (; x + 16 <= pixels; x += 16) {
        const uint8_t* s = bgr + x * 3;
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));       // 0..15
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));  // 16..31
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32));  // 32..47
        const __m128i p0 = a;
        const __m128i p1 = _mm_alignr_epi8(b, a, 12);
        const __m128i p2 = _mm_alignr_epi8(c, b, 8);
        const __m128i p3 = _mm_srli_si128(c, 4);
        __m128i* out = reinterpret_cast<__m128i*>(xrgb + x * 4);
        _mm_storeu_si128(out + 0, _mm_or_si128(_mm_shuffle_epi8(p0, spread), opaque));
        _mm_storeu_si128(out + 1, _mm_or_si128(_mm_shuffle_epi8(p1, spread), opaque));
        _mm_storeu_si128(out + 2, _mm_or_si128(_mm_shuffle_epi8(p2, spread), opaque));
        _mm_storeu_si128(out + 3, _mm_or_si128(_mm_shuffle_epi8(p3, spread), opaque));
    }
    ConvertBgrToXrgbScalar(bgr + x * 3, pixels - x, xrgb + x * 4);
}

using Converter = void (*)(const uint8_t*, size_t, uint8_t*);

Converter Choose() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") ? ConvertSsse3 : ConvertBgrToXrgbScalar;
}

}  // namespace

void ConvertBgrToXrgbScalar(const uint8_t* bgr, size_t pixels, uint8_t* xrgb) {
    for (size_t i = 0; i < pixels; ++i) {
        xrgb[4 * i + 0] = bgr[3 * i + 0];
        xrgb[4 * i + 1] = bgr[3 * i + 1];
        xrgb[4 * i + 2] = bgr[3 * i + 2];
        xrgb[4 * i + 3] = 0xFF;
    }
}

void ConvertBgrToXrgb(const uint8_t* bgr, size_t pixels, uint8_t* xrgb) {
    static const Converter convert = Choose();
    convert(bgr, pixels, xrgb);
}

}  // namespace tavrin

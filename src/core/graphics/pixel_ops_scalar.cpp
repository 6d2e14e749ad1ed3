/*
 * Plain byte loops behind each kernel, plus the choice of which set the pixel operations run.
 * ActiveKernels returns the set last passed to UseKernels. Without one, it returns the widest
 * build, fixed on first use: AVX2 when Avx2Kernels is not null, otherwise SSE2.
 */
#include <algorithm>
#include <cstring>

#include "core/graphics/pixel_ops_kernels.h"

namespace tavrin::kernels {

// Every division by 256 truncates and every product is truncated on its own, exactly as the
// engine's arithmetic is defined; the vector builds must produce these bytes.

void WeightScalar(const uint8_t* a, const uint8_t* b, size_t n, unsigned wa, uint8_t* out) {
    const unsigned wb = 256u - wa;
    // The weights sum to 256, so equal inputs come back unchanged; a = 200, b = 100, wa = 128
    // gives (25600 + 12800) >> 8 = 150.
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>((a[i] * wa + b[i] * wb) >> 8);
}

void MaskBytesScalar(const uint8_t* d, const uint8_t* s, const uint8_t* m, size_t n, uint8_t* out) {
    for (size_t i = 0; i < n; ++i) {
        const unsigned a = m[i];
        out[i] = static_cast<uint8_t>(((d[i] * (255u - a)) >> 8) + ((s[i] * a) >> 8));
    }
}

void MaskPixelsScalar(const uint8_t* d, const uint8_t* s, const uint8_t* m, size_t pixels,
                      uint8_t* out) {
    for (size_t i = 0; i < 3 * pixels; i += 3) {
        // m[i] is the first mask byte of pixel i / 3; that pixel's other two mask bytes are never
        // read.
        const unsigned a = m[i];
        // 0 and 255 are singled out because the formula returns neither input there: d = 200, a =
        // 0 gives 51000 >> 8 = 199.
        for (size_t k = i; k < i + 3; ++k)
            out[k] = a == 0 ? d[k]
                     : a == 255
                         ? s[k]
                         : static_cast<uint8_t>(((d[k] * (255u - a)) >> 8) + ((s[k] * a) >> 8));
    }
}

void ScaleScalar(const uint8_t* s, size_t n, unsigned level, uint8_t* out) {
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<uint8_t>(std::min(255u, (s[i] * level) >> 8));
}

void AddSaturateScalar(const uint8_t* a, const uint8_t* b, size_t n, uint8_t* out) {
    // Adding to 0u makes the sum unsigned so std::min compares like types; 200 + 100 gives 255.
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(std::min(255u, 0u + a[i] + b[i]));
}

void SepiaScalar(uint8_t* row, size_t pixels) {
    for (size_t x = 0; x < pixels; ++x, row += 3) {
        // g is taken before any byte is written, since the writes replace its inputs; (30, 60, 90)
        // gives g = 60, then (15, 45, 60).
        const unsigned g = (0u + row[0] + row[1] + row[2]) / 3;
        row[0] = static_cast<uint8_t>(g / 4);
        row[1] = static_cast<uint8_t>(3 * g / 4);
        row[2] = static_cast<uint8_t>(g);
    }
}

void GreyScalar(uint8_t* row, size_t pixels) {
    for (size_t x = 0; x < pixels; ++x, row += 3)
        row[0] = row[1] = row[2] = static_cast<uint8_t>((0u + row[0] + row[1] + row[2]) / 3);
}

void TurnScalar(uint8_t* a, uint8_t* b, size_t pixels) {
    // In one row only half the pairs swap: with 5 pixels, 0 swaps with 4 and 1 with 3, and the
    // middle one stays; a full pass would swap every pair back.
    const size_t pairs = a == b ? pixels / 2 : pixels;
    for (size_t x = 0; x < pairs; ++x)
        std::swap_ranges(a + 3 * x, a + 3 * x + 3, b + 3 * (pixels - 1 - x));
}

void HalfSumScalar(const uint8_t* a, const uint8_t* b, size_t n, uint8_t* out) {
    // Each input is halved before adding, so the sum fits a byte: 255 and 255 give 254.
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>((a[i] >> 1) + (b[i] >> 1));
}

void InterleaveScalar(const uint8_t* a, const uint8_t* b, size_t pixels, uint8_t* out) {
    for (size_t x = 0; x < pixels; ++x) {
        std::memmove(out + 6 * x, a + 3 * x, 3);
        std::memmove(out + 6 * x + 3, b + 3 * x, 3);
    }
}

const KernelSet& ScalarKernels() {
    static const KernelSet set{"scalar",    WeightScalar,      MaskBytesScalar, MaskPixelsScalar,
                               ScaleScalar, AddSaturateScalar, SepiaScalar,     GreyScalar,
                               TurnScalar,  HalfSumScalar,     InterleaveScalar};
    return set;
}

namespace {

const KernelSet* g_chosen = nullptr;

const KernelSet& Widest() {
    static const KernelSet& widest = Avx2Kernels() ? *Avx2Kernels() : Sse2Kernels();
    return widest;
}

}  // namespace

const KernelSet& ActiveKernels() {
    return g_chosen ? *g_chosen : Widest();
}

void UseKernels(const KernelSet& set) {
    // Only the address is kept, so set must outlive its use; the sets the Kernels functions return
    // are static.
    g_chosen = &set;
}

}  // namespace tavrin::kernels

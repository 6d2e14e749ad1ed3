#pragma once

// The byte loops behind the pixel operations, in three builds: plain C++ (the definitions the
// others are checked against), SSE2 (the x86-64 baseline) and AVX2 (taken only when the
// processor reports it). Private to the pixel operations and their tests and benchmarks.

#include <cstddef>
#include <cstdint>

namespace tavrin::kernels {

struct KernelSet {
    const char* name;
    // out = (a * wa + b * (256 - wa)) >> 8 per byte, wa 0..256. out may be a or b.
    void (*weight)(const uint8_t* a, const uint8_t* b, size_t n, unsigned wa, uint8_t* out);
    // out = ((d * (255 - m)) >> 8) + ((s * m) >> 8) per byte, each byte with its own m.
    void (*maskBytes)(const uint8_t* d, const uint8_t* s, const uint8_t* m, size_t n, uint8_t* out);
    // MaskBlend: one opacity per pixel (its mask's first byte); 0 and 255 select exactly.
    void (*maskPixels)(const uint8_t* d, const uint8_t* s, const uint8_t* m, size_t pixels,
                       uint8_t* out);
    // out = (s * level) >> 8 per byte, level 0..256.
    void (*scale)(const uint8_t* s, size_t n, unsigned level, uint8_t* out);
    // out = min(255, a + b) per byte.
    void (*addSaturate)(const uint8_t* a, const uint8_t* b, size_t n, uint8_t* out);
    // In place, per pixel: g = (b + g + r) / 3, then (g / 4, 3g / 4, g) or (g, g, g).
    void (*sepia)(uint8_t* row, size_t pixels);
    void (*grey)(uint8_t* row, size_t pixels);
    // Pixel x of `a` changes place with pixel (pixels - 1 - x) of `b`, for every x; when a and b
    // are the same row, each pair changes place once (the row is mirrored).
    void (*turn)(uint8_t* a, uint8_t* b, size_t pixels);
    // out = (a >> 1) + (b >> 1) per byte (the smoothed enlargement's in-between pixels).
    void (*halfSum)(const uint8_t* a, const uint8_t* b, size_t n, uint8_t* out);
    // Pixel 2x of out is pixel x of `a`, pixel 2x + 1 is pixel x of `b`: 6 * pixels bytes out,
    // nothing written past them.
    void (*interleave)(const uint8_t* a, const uint8_t* b, size_t pixels, uint8_t* out);
};

const KernelSet& ScalarKernels();
const KernelSet& Sse2Kernels();
// Null when the processor has no AVX2.
const KernelSet* Avx2Kernels();

// The set the pixel operations use: the widest the processor runs, unless chosen otherwise.
const KernelSet& ActiveKernels();
// Makes the pixel operations use `set` (tests and benchmarks compare the builds this way).
void UseKernels(const KernelSet& set);

// The plain loops, shared by the vector builds for the bytes after their last whole register.
void WeightScalar(const uint8_t* a, const uint8_t* b, size_t n, unsigned wa, uint8_t* out);
void MaskBytesScalar(const uint8_t* d, const uint8_t* s, const uint8_t* m, size_t n, uint8_t* out);
void MaskPixelsScalar(const uint8_t* d, const uint8_t* s, const uint8_t* m, size_t pixels,
                      uint8_t* out);
void ScaleScalar(const uint8_t* s, size_t n, unsigned level, uint8_t* out);
void AddSaturateScalar(const uint8_t* a, const uint8_t* b, size_t n, uint8_t* out);
void SepiaScalar(uint8_t* row, size_t pixels);
void GreyScalar(uint8_t* row, size_t pixels);
void TurnScalar(uint8_t* a, uint8_t* b, size_t pixels);
void HalfSumScalar(const uint8_t* a, const uint8_t* b, size_t n, uint8_t* out);
void InterleaveScalar(const uint8_t* a, const uint8_t* b, size_t pixels, uint8_t* out);

}  // namespace tavrin::kernels

/*
 * Times full-screen pixel routines and picture decoders on 800x600 pictures of three bytes per
 * pixel. The source pictures and the mask are built lazily in function-local statics, so each is
 * made once per process on first use and shared by every benchmark. The blend benchmarks also run
 * a second time under their names with "/sse2", with the SSE2 kernels swapped in for that run. The
 * decoder benchmarks take their picture from the argument, 0 for the photograph and 1 for the
 * drawn picture, and decode encodings that EncodedPicture caches once.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "../tests/test_pictures.h"
#include "core/graphics/pixel_ops.h"
#include "core/graphics/pixel_ops_kernels.h"
#include "core/resources/file_io.h"
#include "core/resources/jpeg_io.h"
#include "core/resources/packed_picture.h"
#include "core/resources/png_io.h"

namespace tavrin {
namespace {

// The photograph: a desktop wallpaper scaled to the screen at build time (bench/CMakeLists.txt),
// empty when its package is missing. The blends only need pixels, so they fall back to a noisy
// stand-in; the decoder benchmarks skip instead.
const std::optional<Surface>& RealPhoto() {
    // Built once; anything but a decoded 800x600 picture, including a missing or unreadable file,
    // yields no photograph.
    static const std::optional<Surface> photo = []() -> std::optional<Surface> {
        const auto png = ReadWholeFile(TAVRIN_BENCH_PHOTO);
        // A failed read becomes an error result, so the single check below covers both read and
        // decode failures.
        auto decoded = png ? DecodePng(*png) : Result<Surface>(Error{"missing"});
        if (decoded && decoded->Width() == 800 && decoded->Height() == 600) return *decoded;
        return std::nullopt;
    }();
    return photo;
}

const Surface& Photo() {
    static const Surface photo = RealPhoto() ? *RealPhoto() : testpics::NoisyPhoto(800, 600);
    return photo;
}

const Surface& Drawn() {
    static const Surface drawn = testpics::DrawnBackground(800, 600);
    return drawn;
}

const char* PictureLabel(int which) {
    return which == 0 ? "photograph" : "drawn";
}

// A character mask: opaque body, transparent sides, a soft edge between.
const Surface& Mask() {
    static const Surface mask = [] {
        Surface m(800, 600);
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                const int d = std::abs(x - 400);
                // d is the distance from the centre column; for example d = 200 gives 2 * (250 -
                // 200) = 100, and any d from 251 on gives 0.
                const uint8_t a = d < 150 ? 255 : d > 250 ? 0 : static_cast<uint8_t>(2 * (250 - d));
                // All three channels of a mask pixel carry the same alpha.
                std::memset(m.Row(y) + 3 * x, a, 3);
            }
        return m;
    }();
    return mask;
}

void BM_Memcpy800x600(benchmark::State& state) {
    Surface out(800, 600);
    for (auto _ : state) {
        // 2400 bytes is one row: 800 pixels of three bytes.
        for (int y = 0; y < 600; ++y) std::memcpy(out.Row(y), Photo().Row(y), 2400);
        benchmark::ClobberMemory();
    }
    // Each iteration counts 800 * 600 * 3 = 1,440,000 bytes, the figure every full-screen
    // benchmark here reports.
    state.SetBytesProcessed(state.iterations() * 800 * 600 * 3);
}
BENCHMARK(BM_Memcpy800x600);

void BM_MaskBlend800x600(benchmark::State& state) {
    // The output starts as a copy of the photograph rather than a blank picture.
    Surface out = Photo();
    for (auto _ : state) {
        for (int y = 0; y < 600; ++y)
            MaskBlend(Photo().Row(y), Drawn().Row(y), 800, Mask().Row(y), out.Row(y));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 800 * 600 * 3);
}
BENCHMARK(BM_MaskBlend800x600);

void BM_BlendRows800x600(benchmark::State& state) {
    Surface out(800, 600);
    for (auto _ : state) {
        for (int y = 0; y < 600; ++y)
            BlendRows(Photo().Row(y), Drawn().Row(y), 300, BlendWeight{100}, out.Row(y));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 800 * 600 * 3);
}
BENCHMARK(BM_BlendRows800x600);

void BM_BlendFrames800x600(benchmark::State& state) {
    Surface out(800, 600);
    for (auto _ : state) {
        BlendFramesInto(Drawn(), Photo(), 100, out);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 800 * 600 * 3);
}
BENCHMARK(BM_BlendFrames800x600);

void BM_MaskFrames800x600(benchmark::State& state) {
    Surface out(800, 600);
    for (auto _ : state) {
        MaskFramesInto(Photo(), Drawn(), Mask(), out);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 800 * 600 * 3);
}
BENCHMARK(BM_MaskFrames800x600);

void BM_Darken800x600(benchmark::State& state) {
    Surface out(800, 600);
    for (auto _ : state) {
        Darken(Photo(), out, 128);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 800 * 600 * 3);
}
BENCHMARK(BM_Darken800x600);

// The full-screen routines again on the SSE2 baseline ("<name>/sse2"), the kernels a
// processor without AVX2 runs.
const bool kBaselinesRegistered = [] {
    using Bench = void (*)(benchmark::State&);
    const std::pair<const char*, Bench> benches[] = {
        {"BM_MaskBlend800x600", BM_MaskBlend800x600},
        {"BM_BlendRows800x600", BM_BlendRows800x600},
        {"BM_BlendFrames800x600", BM_BlendFrames800x600},
        {"BM_MaskFrames800x600", BM_MaskFrames800x600},
        {"BM_Darken800x600", BM_Darken800x600}};
    for (const auto& [name, bench] : benches)
        benchmark::RegisterBenchmark((std::string(name) + "/sse2").c_str(),
                                     [bench](benchmark::State& state) {
                                         // The kernels in force are remembered and put back after
                                         // the run, so benchmarks that run later keep them.
                                         const auto& before = kernels::ActiveKernels();
                                         kernels::UseKernels(kernels::Sse2Kernels());
                                         bench(state);
                                         kernels::UseKernels(before);
                                     });
    return true;
}();

// The decoders on the same picture, its encoded forms made once per process; the counters give
// each format's size in bytes.
struct Encoded {
    // Encoded bytes of one picture in the packed, PNG and JPEG (quality 90) forms.
    Bytes packed;
    Bytes png;
    Bytes jpeg;
};

const Encoded* EncodedPicture(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    // Only argument 0 needs the real photograph; argument 1 goes on without it.
    if (which == 0 && !RealPhoto()) {
        state.SkipWithError("no photograph: install mate-backgrounds and re-run cmake");
        return nullptr;
    }
    static const Encoded encoded[2] = {
        {*EncodePackedPicture(Photo()), *EncodePng(Photo()), *EncodeJpeg(Photo(), 90)},
        {*EncodePackedPicture(Drawn()), *EncodePng(Drawn()), *EncodeJpeg(Drawn(), 90)}};
    state.SetLabel(PictureLabel(which));
    return &encoded[which];
}

void BM_DecodePacked(benchmark::State& state) {
    const Encoded* e = EncodedPicture(state);
    if (!e) return;
    for (auto _ : state) benchmark::DoNotOptimize(DecodePackedPicture(e->packed));
    // The packed benchmark also reports the PNG size, so the two sizes sit side by side.
    state.counters["packed_bytes"] = static_cast<double>(e->packed.size());
    state.counters["png_bytes"] = static_cast<double>(e->png.size());
}
BENCHMARK(BM_DecodePacked)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DecodePng(benchmark::State& state) {
    const Encoded* e = EncodedPicture(state);
    if (!e) return;
    for (auto _ : state) benchmark::DoNotOptimize(DecodePng(e->png));
    state.counters["png_bytes"] = static_cast<double>(e->png.size());
}
BENCHMARK(BM_DecodePng)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DecodeJpeg(benchmark::State& state) {
    const Encoded* e = EncodedPicture(state);
    if (!e) return;
    for (auto _ : state) benchmark::DoNotOptimize(DecodeJpeg(e->jpeg));
    state.counters["jpeg_bytes"] = static_cast<double>(e->jpeg.size());
}
BENCHMARK(BM_DecodeJpeg)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavrin

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "../tests/test_pictures.h"
#include "graphics/pixel_ops.h"
#include "resources/file_io.h"
#include "resources/jpeg_io.h"
#include "resources/packed_picture.h"
#include "resources/png_io.h"

namespace tavrin {
namespace {

// A desktop photograph from the mate-backgrounds package, scaled to the screen by averaging
// boxes of pixels; the drawn background stands in when the package is missing.
constexpr char kPhotoFile[] = "/usr/share/backgrounds/mate/nature/GreenMeadow.jpg";

Surface ScaleTo(const Surface& src, int w, int h) {
    Surface out(w, h);
    for (int y = 0; y < h; ++y) {
        const int y0 = y * src.Height() / h;
        const int y1 = std::max(y0 + 1, (y + 1) * src.Height() / h);
        for (int x = 0; x < w; ++x) {
            const int x0 = x * src.Width() / w;
            const int x1 = std::max(x0 + 1, (x + 1) * src.Width() / w);
            for (int c = 0; c < 3; ++c) {
                unsigned sum = 0;
                for (int sy = y0; sy < y1; ++sy)
                    for (int sx = x0; sx < x1; ++sx) sum += src.Row(sy)[3 * sx + c];
                out.Row(y)[3 * x + c] =
                    static_cast<uint8_t>(sum / static_cast<unsigned>((y1 - y0) * (x1 - x0)));
            }
        }
    }
    return out;
}

const Surface& Photo() {
    static const Surface photo = [] {
        const auto bytes = ReadWholeFile(kPhotoFile);
        auto decoded = bytes ? DecodeJpeg(*bytes) : Result<Surface>(Error{"missing"});
        return decoded ? ScaleTo(*decoded, 800, 600) : testpics::NoisyPhoto(800, 600);
    }();
    return photo;
}

const Surface& Drawn() {
    static const Surface drawn = testpics::DrawnBackground(800, 600);
    return drawn;
}

const Surface& Picture(int which) {
    return which == 0 ? Photo() : Drawn();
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
                const uint8_t a = d < 150 ? 255 : d > 250 ? 0 : static_cast<uint8_t>(2 * (250 - d));
                std::memset(m.Row(y) + 3 * x, a, 3);
            }
        return m;
    }();
    return mask;
}

void BM_Memcpy800x600(benchmark::State& state) {
    Surface out(800, 600);
    for (auto _ : state) {
        for (int y = 0; y < 600; ++y) std::memcpy(out.Row(y), Photo().Row(y), 2400);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 800 * 600 * 3);
}
BENCHMARK(BM_Memcpy800x600);

void BM_MaskBlend800x600(benchmark::State& state) {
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

// The decoders on the same picture; the counters give each format's size in bytes.
void BM_DecodePacked(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    const Bytes entry = *EncodePackedPicture(Picture(which));
    for (auto _ : state) benchmark::DoNotOptimize(DecodePackedPicture(entry));
    state.counters["packed_bytes"] = static_cast<double>(entry.size());
    state.counters["png_bytes"] = static_cast<double>(EncodePng(Picture(which))->size());
    state.SetLabel(PictureLabel(which));
}
BENCHMARK(BM_DecodePacked)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DecodePng(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    const Bytes png = *EncodePng(Picture(which));
    for (auto _ : state) benchmark::DoNotOptimize(DecodePng(png));
    state.counters["png_bytes"] = static_cast<double>(png.size());
    state.SetLabel(PictureLabel(which));
}
BENCHMARK(BM_DecodePng)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DecodeJpeg(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    const Bytes jpeg = *EncodeJpeg(Picture(which), 90);
    for (auto _ : state) benchmark::DoNotOptimize(DecodeJpeg(jpeg));
    state.counters["jpeg_bytes"] = static_cast<double>(jpeg.size());
    state.SetLabel(PictureLabel(which));
}
BENCHMARK(BM_DecodeJpeg)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavrin

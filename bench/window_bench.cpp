// The window's conversion of the game screen to the display's 32-bit format (compare with
// BM_Memcpy800x600), and what finding the changed areas costs for one typed character.
#include <benchmark/benchmark.h>

#include <vector>

#include "../tests/test_pictures.h"
#include "core/graphics/pixel_ops_xrgb.h"
#include "core/graphics/surface_regions.h"

namespace tavrin {
namespace {

void BM_ConvertBgrToXrgb800x600(benchmark::State& state) {
    const Surface photo = testpics::NoisyPhoto(800, 600);
    std::vector<uint8_t> out(800 * 600 * 4);
    for (auto _ : state) {
        for (int y = 0; y < 600; ++y) ConvertBgrToXrgb(photo.Row(y), 800, &out[y * 800 * 4]);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 800 * 600 * 3);
}
BENCHMARK(BM_ConvertBgrToXrgb800x600);

void BM_ConvertBgrToXrgbScalar800x600(benchmark::State& state) {
    const Surface photo = testpics::NoisyPhoto(800, 600);
    std::vector<uint8_t> out(800 * 600 * 4);
    for (auto _ : state) {
        for (int y = 0; y < 600; ++y) {
            ConvertBgrToXrgbScalar(photo.Row(y), 800, &out[y * 800 * 4]);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 800 * 600 * 3);
}
BENCHMARK(BM_ConvertBgrToXrgbScalar800x600);

// One typed character: the glyph's cell (32x35 on the third text row) is the area the engine
// records; the window looks for changes inside it and keeps what it found. Compare with
// BM_ChangedAreasWholeScreen, the same character found by comparing the whole screen.
void ChangedAreasOfCell(benchmark::State& state, bool wholeScreen) {
    Surface now = testpics::NoisyPhoto(800, 600);
    Surface shown = now;
    const ScreenRect cell{20 + 14 * 10, 22 + 38 * 2 + 440, 32, 35};
    uint8_t shade = 0;
    int64_t found = 0;
    for (auto _ : state) {
        ++shade;
        for (int y = cell.y + 4; y < cell.Bottom() - 4; ++y) now.Row(y)[(cell.x + 8) * 3] = shade;
        DirtyRegion drawn(800, 600);
        drawn.Add(cell);
        DirtyRegion changed(800, 600);
        if (wholeScreen) {
            AddChangedAreas(changed, now, shown, {0, 0, 800, 600});
        } else {
            for (const ScreenRect& r : drawn.Rects()) AddChangedAreas(changed, now, shown, r);
        }
        for (const ScreenRect& r : changed.Rects()) CopyArea(now, shown, r);
        found += static_cast<int64_t>(changed.Rects().size());
    }
    if (found != static_cast<int64_t>(state.iterations())) state.SkipWithError("change not found");
}

void BM_ChangedAreasOfGlyph(benchmark::State& state) {
    ChangedAreasOfCell(state, false);
}
BENCHMARK(BM_ChangedAreasOfGlyph);

void BM_ChangedAreasWholeScreen(benchmark::State& state) {
    ChangedAreasOfCell(state, true);
}
BENCHMARK(BM_ChangedAreasWholeScreen);

}  // namespace
}  // namespace tavrin

// The window's conversion of the game screen to the display's 32-bit format (compare with
// BM_Memcpy800x600).
#include <benchmark/benchmark.h>

#include <vector>

#include "../tests/test_pictures.h"
#include "core/graphics/pixel_ops_xrgb.h"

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

}  // namespace
}  // namespace tavrin

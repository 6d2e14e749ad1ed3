// The window's present path on SDL's offscreen driver (the software renderer): a 32x32 area
// changed, and the whole screen changed.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/sdl/sdl_platform.h"

namespace tavrin {
namespace {

std::unique_ptr<Platform> OffscreenWindow(benchmark::State& state) {
    std::string error;
    for (const char* driver : {"offscreen", "dummy"}) {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver, SDL_HINT_OVERRIDE);
        if (auto platform = CreateSdlPlatform(error)) return platform;
    }
    state.SkipWithError(("no offscreen SDL video: " + error).c_str());
    return nullptr;
}

void BM_PresentDirtyRect(benchmark::State& state) {
    auto platform = OffscreenWindow(state);
    if (!platform) return;
    Surface& pb = platform->PaintBox();
    const ScreenRect area{384, 284, 32, 32};
    uint8_t shade = 0;
    for (auto _ : state) {
        ++shade;
        for (int y = area.y; y < area.Bottom(); ++y) {
            for (int x = area.x * 3; x < area.Right() * 3; ++x) pb.Row(y)[x] = shade;
        }
        platform->RefreshArea(area);
    }
    state.counters["presents"] = static_cast<double>(SdlPresentCount(*platform));
}
BENCHMARK(BM_PresentDirtyRect);

void BM_PresentFull800x600(benchmark::State& state) {
    auto platform = OffscreenWindow(state);
    if (!platform) return;
    Surface& pb = platform->PaintBox();
    uint8_t shade = 0;
    for (auto _ : state) {
        ++shade;
        pb.Fill(shade, static_cast<uint8_t>(shade * 3), static_cast<uint8_t>(shade * 7));
        platform->Refresh();
    }
}
BENCHMARK(BM_PresentFull800x600);

}  // namespace
}  // namespace tavrin

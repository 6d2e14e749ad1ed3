// The window's present path on SDL's offscreen driver (the software renderer): a 32x32 area
// changed, the whole screen changed, one typed character, and one cross-fade frame in a window
// and scaled to a 1920x1080 full screen.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "../tests/test_pictures.h"
#include "core/graphics/pixel_ops.h"
#include "core/text/sjis.h"
#include "platform/sdl/sdl_library.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/sdl_presenter.h"
#include "text/message_window.h"
#include "text/typing.h"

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

// Text's services on a window: the areas typing draws go to the platform's record.
class WindowTextServices final : public TextServices {
  public:
    explicit WindowTextServices(Platform& platform) : platform_(platform) {}
    void Refresh() override { platform_.Refresh(); }
    void Drawn(const ScreenRect& area) override { platform_.Drawn(area); }
    void ShowDrawn() override { platform_.RefreshDrawn(); }

  private:
    Platform& platform_;
};

// One character typed at the paced speed: its glyph drawn into the frame and the paint box, its
// cell recorded, and the window presenting that cell alone. The page is turned, outside the
// timing, when full.
void BM_TypeCharacterPresent(benchmark::State& state) {
    auto platform = OffscreenWindow(state);
    if (!platform) return;
    TextState t;
    Variables vars;
    Modes modes;
    SettingsMirror settings;
    Glossary glossary;
    Surface frame{800, 600}, scene{800, 600};
    scene = testpics::NoisyPhoto(800, 600);
    frame = scene;
    WindowTextServices services(*platform);
    FrameState timing;
    TextContext c{t,        vars,  modes, settings,
                  glossary, frame, scene, platform->TrackedPaintBox(),
                  services, timing};
    ReconfigureFont(t.glyphs, FontSettings{Sjis("ＭＳ 明朝"), 21, false, true});
    BuildWindowPlate(c);
    NewPage(c);
    platform->Refresh();
    const std::string glyphs = Sjis("夕方の庭で古い手紙を読み返していた");
    size_t next = 0;
    const uint64_t before = SdlPresentCount(*platform);
    for (auto _ : state) {
        if (t.page.row >= 3) {
            state.PauseTiming();
            NewPage(c);
            platform->Refresh();
            state.ResumeTiming();
        }
        PutChar(c, std::string_view(glyphs).substr(next, 2));
        next = (next + 2) % glyphs.size();
        platform->RefreshDrawn();
    }
    state.counters["presents"] = static_cast<double>(SdlPresentCount(*platform) - before);
}
BENCHMARK(BM_TypeCharacterPresent)->Unit(benchmark::kMicrosecond);

// One cross-fade frame: the two pictures blended into the game screen, which the presenter
// converts and sends (scaled to the display in full screen, with the software renderer).
void FadeFramePresent(benchmark::State& state, int windowW, int windowH, bool fullScreen) {
    SdlLibrary sdl;
    std::string error;
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    SdlPresenter presenter(false);
    if (!sdl.Init(error) ||
        !presenter.Open("bench", {windowW, windowH}, RendererChoice::Software, error)) {
        state.SkipWithError(("no offscreen SDL window: " + error).c_str());
        return;
    }
    if (fullScreen) presenter.SetLayout({0, kScreenWidth, kScreenHeight, false});
    const Surface first = testpics::NoisyPhoto(800, 600);
    Surface second = first;
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 2400; ++x)
            second.Row(y)[x] = static_cast<uint8_t>(255 - first.Row(y)[x]);
    }
    Surface screen(800, 600);
    presenter.SetScreenSource([&]() -> const Surface& { return screen; });
    DirtyRegion whole(800, 600);
    whole.AddAll();
    int level = 0;
    for (auto _ : state) {
        level = (level + 12) % 256;
        BlendFramesInto(first, second, level, screen);
        presenter.ShowChanges(whole);
    }
    state.counters["presents"] = static_cast<double>(presenter.Stats().Presents());
}

void BM_FadeFramePresent800x600(benchmark::State& state) {
    FadeFramePresent(state, kScreenWidth, kToolbarHeight + kScreenHeight, false);
}
BENCHMARK(BM_FadeFramePresent800x600)->Unit(benchmark::kMicrosecond);

void BM_FadeFramePresent1920x1080(benchmark::State& state) {
    FadeFramePresent(state, 1920, 1080, true);
}
BENCHMARK(BM_FadeFramePresent1920x1080)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tavrin

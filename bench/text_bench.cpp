#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "text/glossary_popup.h"
#include "text/glyphs.h"
#include "text/message_window.h"
#include "text/quick_button_bar.h"
#include "core/text/sjis.h"
#include "text/typing.h"

namespace tavrin {
namespace {

FontSettings DefaultFont() {
    return FontSettings{Sjis("ＭＳ 明朝"), 21, false, true};
}

// A kanji outside the pre-rendered set, rasterised and turned into a cell and its shadow every
// time: the cost of the first appearance of a character.
void BM_RenderGlyphUncached(benchmark::State& state) {
    GlyphState g;
    ReconfigureFont(g, DefaultFont());
    constexpr uint32_t kKanji = 0x8EDA;  // 字
    for (auto _ : state) {
        g.cache.Clear();
        RenderGlyph(g, kKanji);
        benchmark::DoNotOptimize(g.shadowMask);
    }
}
BENCHMARK(BM_RenderGlyphUncached)->Unit(benchmark::kMicrosecond);

// The whole pre-rendered set after a font change in the settings dialog.
void BM_ReconfigureFont(benchmark::State& state) {
    GlyphState g;
    ReconfigureFont(g, DefaultFont());
    FontSettings settings = DefaultFont();
    for (auto _ : state) {
        settings.size = settings.size == 21 ? 20 : 21;
        ReconfigureFont(g, settings);
        benchmark::DoNotOptimize(g.cache);
    }
}
BENCHMARK(BM_ReconfigureFont)->Unit(benchmark::kMillisecond);

// One full page of the message window typed without pacing (the "Delay" setting on): a speaker
// row and three rows of 24 full-width characters, kanji outside the pre-rendered set among them,
// drawn into the frame and copied to the headless paint box; the page is turned between rounds.
void BM_TypePage(benchmark::State& state) {
    HeadlessPlatform platform;
    TextState t;
    Variables vars;
    Modes modes;
    SettingsMirror settings;
    settings.Delay = 1;
    Glossary glossary;
    Surface frame{800, 600}, scene{800, 600};
    scene.Fill(90, 120, 150);
    frame = scene;
    TextServices services;
    FrameState timing;
    TextContext c{t,        vars,  modes, settings, glossary, frame, scene, platform.PaintBox(),
                  services, timing};
    ReconfigureFont(t.glyphs, DefaultFont());
    BuildWindowPlate(c);
    const std::vector<std::string> lines = {
        Sjis(">【葵】"),
        Sjis("「夕方の庭で、古い手紙を読み返していた。差出人の"),
        Sjis("名前は、もうかすれて読めない。けれど、その筆跡"),
        Sjis("には確かに見覚えがあった。あの夏の約束の文字だ"),
    };
    int64_t characters = 0;
    for (auto _ : state) {
        for (const std::string& line : lines) {
            int position = 0;
            bool needNext = false;
            while (!needNext) TypeLine(c, line, position, needNext);
        }
        characters += t.page.charactersOnPage;
        if (t.page.row != 4) state.SkipWithError("the page did not fill the window's rows");
        NewPage(c);
        benchmark::DoNotOptimize(platform.PaintBox());
    }
    state.counters["chars"] =
        benchmark::Counter(static_cast<double>(characters), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TypePage)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tavrin

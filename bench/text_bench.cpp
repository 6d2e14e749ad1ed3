#include <benchmark/benchmark.h>

#include "text/glyphs.h"
#include "text/sjis.h"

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

}  // namespace
}  // namespace tavrin

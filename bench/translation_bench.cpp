// Translation of the whole demo: its text exported as a template, and its English catalog read
// and put back into its scripts with the fit check of every page. Both stay well under a second.
#include <benchmark/benchmark.h>

#include <string>

#include "core/resources/file_io.h"
#include "core/resources/po_file.h"
#include "devtools/script_checker.h"
#include "devtools/translation.h"

namespace tavrin {
namespace {

void BM_ExportDemoText(benchmark::State& state) {
    for (auto _ : state) {
        auto game = ReadGameForCheck(TAVRIN_BENCH_DEMO_DIR);
        if (!game) {
            state.SkipWithError("the demo game is not built");
            return;
        }
        benchmark::DoNotOptimize(WritePo(TemplateEntries(*game, "demo")));
    }
}
BENCHMARK(BM_ExportDemoText)->Unit(benchmark::kMillisecond);

void BM_ImportDemoTranslation(benchmark::State& state) {
    const auto catalog = ReadWholeFile(TAVRIN_BENCH_EN_PO);
    if (!catalog) {
        state.SkipWithError("no English catalog");
        return;
    }
    const std::string text(catalog->begin(), catalog->end());
    for (auto _ : state) {
        auto game = ReadGameForCheck(TAVRIN_BENCH_DEMO_DIR);
        if (!game) {
            state.SkipWithError("the demo game is not built");
            return;
        }
        benchmark::DoNotOptimize(ApplyTranslation(*game, ParsePo(text)));
    }
}
BENCHMARK(BM_ImportDemoTranslation)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavrin

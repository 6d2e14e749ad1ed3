#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/resources/file_io.h"
#include "core/settings/settings.h"

namespace tavrin {
namespace {

// Start-up's reads from a settings file that has grown to 60,000 values (a developer's watch
// list, a tool that wrote its own keys): the file is read once and every name is found by index.
void BM_LoadSettings60k(benchmark::State& state) {
    const auto file = std::filesystem::temp_directory_path() /
                      ("tavrin-bench-settings-" + std::to_string(getpid()) + ".ini");
    std::string text = "[KESTRIA]\n";
    for (int i = 0; i < 60000; ++i)
        text += "Watch" + std::to_string(i) + "=V" + std::to_string(i) + "\n";
    text += "FONTSIZE=18\nPlayerName=佐藤\n";
    if (!WriteFileAtomic(file,
                         ByteSpan(reinterpret_cast<const uint8_t*>(text.data()), text.size())))
        state.SkipWithError("cannot write the settings file");
    for (auto _ : state) {
        SettingsFile settings(file);
        benchmark::DoNotOptimize(ReadInstallationValues(settings.Open(), "/games"));
        benchmark::DoNotOptimize(ReadSettingsMirror(settings.Open(), 800));
    }
    std::filesystem::remove(file);
}
BENCHMARK(BM_LoadSettings60k)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavrin

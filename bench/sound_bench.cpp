#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "sound/wady.h"
#include "sound/wady_encoder.h"

namespace tavrin {
namespace {

// Ten seconds of 44.1 kHz stereo music-like sound.
std::vector<int16_t> TenSeconds() {
    constexpr uint32_t kRate = 44100;
    std::vector<int16_t> s(size_t{kRate} * 10 * 2);
    for (size_t t = 0; t < s.size() / 2; ++t) {
        const double x = static_cast<double>(t) / kRate;
        const double v = 8000 * std::sin(2 * std::numbers::pi * 220 * x) +
                         3000 * std::sin(2 * std::numbers::pi * 1650 * x) *
                             std::sin(2 * std::numbers::pi * 3 * x);
        s[2 * t] = static_cast<int16_t>(v);
        s[2 * t + 1] = static_cast<int16_t>(-v);
    }
    return s;
}

void DecodeBench(benchmark::State& state, WadyCodec codec) {
    const Bytes entry = *EncodeWadyEntry(TenSeconds(), {2, 44100}, codec);
    const uint32_t pcmBytes = ParseWadyHeader(entry)->pcmLength;
    for (auto _ : state) {
        auto sound = DecodeWadyEntry(entry, codec);
        benchmark::DoNotOptimize(sound->samples.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * pcmBytes);
}

void BM_DecodeStep(benchmark::State& state) {
    DecodeBench(state, WadyCodec::Step);
}
BENCHMARK(BM_DecodeStep)->Unit(benchmark::kMillisecond);

void BM_DecodeRamp(benchmark::State& state) {
    DecodeBench(state, WadyCodec::Ramp);
}
BENCHMARK(BM_DecodeRamp)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavrin

/*
 * Times the decoding of ten seconds of synthetic stereo sound stored with each of the two WADY
 * codecs, and one audio callback's mix of four playing buffers.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "core/sound/mixer.h"
#include "core/sound/wady.h"
#include "core/sound/wady_encoder.h"

namespace tavrin {
namespace {

// Ten seconds of 44.1 kHz stereo music-like sound.
std::vector<int16_t> TenSeconds() {
    constexpr uint32_t kRate = 44100;
    // Interleaved stereo: 441,000 frames of two samples, 882,000 values.
    std::vector<int16_t> s(size_t{kRate} * 10 * 2);
    for (size_t t = 0; t < s.size() / 2; ++t) {
        const double x = static_cast<double>(t) / kRate;
        // A 220 Hz tone of amplitude 8000 plus a 1650 Hz tone that swells and fades at 3 Hz up to
        // 3000; the sum peaks at 11000, inside the int16 range.
        const double v = 8000 * std::sin(2 * std::numbers::pi * 220 * x) +
                         3000 * std::sin(2 * std::numbers::pi * 1650 * x) *
                             std::sin(2 * std::numbers::pi * 3 * x);
        s[2 * t] = static_cast<int16_t>(v);
        // The right channel is the left one inverted.
        s[2 * t + 1] = static_cast<int16_t>(-v);
    }
    return s;
}

void DecodeBench(benchmark::State& state, WadyCodec codec) {
    const Bytes entry = *EncodeWadyEntry(TenSeconds(), {2, 44100}, codec);
    // Throughput is counted in decoded PCM bytes as the header gives them, not in the size of the
    // encoded entry.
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

// The audio callback's work: 1024 frames of 44.1 kHz stereo from four buffers of different
// rates and layouts. At 44.1 kHz the callback runs 43 times a second.
void BM_MixAudio(benchmark::State& state) {
    Mixer mixer(44100);
    const auto music = TenSeconds();
    mixer.Create(0, {2, 44100}, music);
    mixer.Create(1, {1, 22050}, std::span(music).first(22050 * 4));
    mixer.Create(2, {2, 32000}, std::span(music).first(32000 * 6));
    mixer.Create(3, {1, 11025}, std::span(music).first(11025 * 3));
    for (int id = 0; id < 4; ++id) {
        // Volumes 0, -300, -600 and -900, one per buffer.
        mixer.SetVolume(id, -300 * id);
        mixer.Play(id, true);
    }
    // 2048 values: 1024 frames of two channels.
    std::vector<int16_t> out(1024 * 2);
    for (auto _ : state) {
        mixer.Mix(out);
        benchmark::DoNotOptimize(out.data());
    }
    // Items are output frames, 1024 per call.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1024);
}
BENCHMARK(BM_MixAudio)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tavrin

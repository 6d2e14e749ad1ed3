#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/script/expression.h"
#include "core/script/script_text.h"

namespace tavrin {
namespace {

void BM_EvalExpression(benchmark::State& state) {
    Variables vars;
    vars.V[1] = 12;
    vars.S[26] = 3;
    Rng rng;
    rng.Seed(1);
    // 40 bytes: variables, constants and every kind of operator.
    const std::string expression = "V001+S026*12/3-V002%7_&255_|16+G1-1000+7";
    for (auto _ : state) benchmark::DoNotOptimize(EvalExpression(expression, vars, rng));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(expression.size()));
}
BENCHMARK(BM_EvalExpression);

// A full-size script of text lines with the usual scattering of labels and block names, and
// the label a jump looks for near its end.
void BM_FindLabel256K(benchmark::State& state) {
    std::vector<uint8_t> script;
    const std::string text = "\x82\xa0\x82\xa2\x82\xa4 a line of the story, long enough";
    for (int line = 0; script.size() < kScriptBufferSize - 64; ++line) {
        std::string l = line % 50 == 0   ? ":label" + std::to_string(line)
                        : line % 37 == 0 ? "}:block" + std::to_string(line)
                                         : text;
        script.insert(script.end(), l.begin(), l.end());
        script.push_back(0);
    }
    const std::string target = "the_end";
    script.push_back(':');
    script.insert(script.end(), target.begin(), target.end());
    script.push_back(0);
    for (auto _ : state) benchmark::DoNotOptimize(FindLabel(script, "THE_END"));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(script.size()));
}
BENCHMARK(BM_FindLabel256K);

}  // namespace
}  // namespace tavrin

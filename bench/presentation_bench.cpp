// Timed presentation: the doubled animation form's smoothed enlargement and one movie frame.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "../tests/test_pictures.h"
#include "core/graphics/pixel_ops.h"
#include "movie_writer.h"
#include "platform/movie/ffmpeg_movie.h"

namespace tavrin {
namespace {

// One 400x300 frame enlarged to 800x600, smoothed (compare with BM_Memcpy800x600).
void BM_AnimDoubledSmooth(benchmark::State& state) {
    const Surface small = testpics::NoisyPhoto(400, 300);
    Surface large(800, 600);
    for (auto _ : state) {
        EnlargeDoubled(small, large, true);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 800 * 600 * 3);
}
BENCHMARK(BM_AnimDoubledSmooth);

void BM_AnimDoubledNearest(benchmark::State& state) {
    const Surface small = testpics::NoisyPhoto(400, 300);
    Surface large(800, 600);
    for (auto _ : state) {
        EnlargeDoubled(small, large, false);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 800 * 600 * 3);
}
BENCHMARK(BM_AnimDoubledNearest);

// An 800x600 movie like the demo's opening: a drawn picture panning, two seconds at 25 frames
// a second, written once into the temporary folder.
const std::filesystem::path& BenchMovie() {
    static const std::filesystem::path file = [] {
        const auto path = std::filesystem::temp_directory_path() / "tavrin-bench-movie.mpg";
        const Surface picture = testpics::DrawnBackground(1000, 600);
        demo::MovieRecipe recipe;
        recipe.frames = 50;
        recipe.draw = [&](int i, Surface& s) { CopyRect(picture, 4 * i, 0, 800, 600, s, 0, 0); };
        demo::WriteMovie(path, recipe);
        return path;
    }();
    return file;
}

// Decoding and scaling one frame into the panel, frame after frame, reopening at the end.
void BM_MovieFrame(benchmark::State& state) {
    std::string error;
    std::unique_ptr<MovieDecoder> movie;
    Surface panel(800, 600);
    uint32_t ms = 0;
    for (auto _ : state) {
        if (!movie || movie->EndedAt(ms)) {
            state.PauseTiming();
            movie = MovieDecoder::Open(BenchMovie(), error);
            ms = 0;
            state.ResumeTiming();
            if (!movie) {
                state.SkipWithError(error.c_str());
                return;
            }
        }
        movie->ShowFrameAt(ms, panel);
        ms += 40;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MovieFrame);

}  // namespace
}  // namespace tavrin

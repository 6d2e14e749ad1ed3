// Writes the movie the movie tests play, at build time, so that the tests themselves need no
// encoder: 10 solid frames at 25 a second, frame i of grey 20 + 20i, 400x200 (wider than the
// screen), with a quiet tone. With --stamp-leap, frames 5 to 9 are stamped 40 s late, as in a
// damaged file.
#include <cstdio>
#include <cstring>

#include "movie_writer.h"

int main(int argc, char** argv) {
    const bool leap = argc == 3 && std::strcmp(argv[2], "--stamp-leap") == 0;
    if (argc != 2 && !leap) {
        std::fprintf(stderr, "usage: write_test_movie FILE.mpg [--stamp-leap]\n");
        return 2;
    }
    constexpr int kFrames = 10;
    constexpr int kRate = 25;
    demo::MovieRecipe recipe;
    recipe.width = 400;
    recipe.height = 200;
    recipe.framesPerSecond = kRate;
    recipe.frames = kFrames;
    recipe.draw = [](int i, tavrin::Surface& s) {
        const auto v = static_cast<uint8_t>(20 + 20 * i);
        s.Fill(v, v, v);
    };
    if (leap) {
        recipe.leapAt = 5;
        recipe.leapFrames = 40 * kRate;
    }
    recipe.sound.assign(2 * 44100 * kFrames / kRate, 500);
    const std::string error = demo::WriteMovie(argv[1], recipe);
    if (!error.empty()) {
        std::fprintf(stderr, "write_test_movie: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

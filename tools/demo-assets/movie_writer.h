#pragma once

// Writes a movie file (MPEG-1 video and MP2 sound in an MPEG program stream) with libavcodec:
// the demo's opening movie, and small movies for the tests.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/graphics/surface.h"

namespace demo {

struct MovieRecipe {
    int width = 800;
    int height = 600;
    int framesPerSecond = 25;  // one of MPEG-1's rates: 24, 25, 30, 50, 60
    int frames = 0;
    // Draws frame i into a surface of the movie's size.
    std::function<void(int i, tavrin::Surface& frame)> draw;
    std::vector<int16_t> sound;  // 16-bit stereo at 44100 Hz; empty for none
    // Stamps every frame from `leapAt` on `leapFrames` frames late, as a damaged file may
    // (for the player's tests); -1 for none.
    int leapAt = -1;
    int leapFrames = 0;
};

// An empty text on success, else what failed.
std::string WriteMovie(const std::filesystem::path& file, const MovieRecipe& recipe);

}  // namespace demo

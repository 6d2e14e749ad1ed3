#pragma once

// Pictures drawn for tests and benchmarks: what a game's backgrounds, characters and photographs
// look like to a compressor.

#include <cstdint>

#include "core/common/rng.h"
#include "core/graphics/surface.h"

namespace tavrin::testpics {

// A sky gradient over a floor, with a few flat shapes: a drawn background.
// One colour all over (blue, green, red bytes as the surfaces hold them).
inline Surface Solid(int width, int height, uint8_t b, uint8_t g, uint8_t r) {
    Surface s(width, height);
    s.Fill(b, g, r);
    return s;
}

inline Surface DrawnBackground(int width, int height) {
    Surface s(width, height);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = s.Row(y);
        for (int x = 0; x < width; ++x) {
            uint8_t b = static_cast<uint8_t>(255 - y * 128 / height);
            uint8_t g = static_cast<uint8_t>(160 + y * 60 / height);
            uint8_t r = static_cast<uint8_t>(90 + y * 100 / height);
            if (y > height * 2 / 3) {  // floor boards
                b = 40;
                g = static_cast<uint8_t>(70 + (x / 40 % 2) * 10);
                r = 110;
            }
            const int dx = x - width / 3;
            const int dy = y - height / 3;
            if (dx * dx + dy * dy < (height / 6) * (height / 6)) {  // sun
                b = 80;
                g = 220;
                r = 250;
            }
            if (x > width * 3 / 5 && x < width * 4 / 5 && y > height / 4) {  // a wall
                b = 180;
                g = 190;
                r = 200;
            }
            row[3 * x] = b;
            row[3 * x + 1] = g;
            row[3 * x + 2] = r;
        }
    }
    return s;
}

// Smooth shading with sensor noise on top: what a photograph gives a lossless coder.
inline Surface NoisyPhoto(int width, int height, uint32_t seed = 7) {
    Surface s(width, height);
    Rng rng;
    rng.Seed(seed);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = s.Row(y);
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c) {
                const int base = (x * (c + 1) + y * (3 - c)) * 200 / (width + height) + 20;
                const int noise = rng.Next() % 9 - 4;
                row[3 * x + c] = static_cast<uint8_t>(base + noise);
            }
        }
    }
    return s;
}

// Every byte random.
inline Surface RandomPicture(int width, int height, uint32_t seed) {
    Surface s(width, height);
    Rng rng;
    rng.Seed(seed);
    for (int y = 0; y < height; ++y)
        for (size_t i = 0; i < static_cast<size_t>(width) * 3; ++i)
            s.Row(y)[i] = static_cast<uint8_t>(rng.Next());
    return s;
}

}  // namespace tavrin::testpics

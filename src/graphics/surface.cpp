/*
 * Resizes and fills 24-bit surfaces of three bytes per pixel in blue, green, red order; a
 * non-positive width or height gives an empty 0x0 surface, and resizing zeroes every byte.
 */
#include "graphics/surface.h"

#include <algorithm>

namespace tavrin {

void Surface::Resize(int width, int height) {
    if (width <= 0 || height <= 0) {
        width = 0;
        height = 0;
    }
    width_ = width;
    height_ = height;
    stride_ = StrideFor(width);
    pixels_.assign(stride_ * static_cast<size_t>(height), 0);
}

void Surface::Fill(uint8_t blue, uint8_t green, uint8_t red) {
    for (int y = 0; y < height_; ++y) {
        uint8_t* p = Row(y);
        for (int x = 0; x < width_; ++x) {
            p[3 * x] = blue;
            p[3 * x + 1] = green;
            p[3 * x + 2] = red;
        }
    }
}

}  // namespace tavrin

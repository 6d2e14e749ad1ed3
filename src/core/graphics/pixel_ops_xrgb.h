#pragma once

// Rows of the 24-bit pictures (blue, green, red) turned into the 32-bit format displays use
// natively: XRGB8888, stored as blue, green, red, 0xFF. The window converts what changed on the
// game screen this way before it uploads it.

#include <cstddef>
#include <cstdint>

namespace tavrin {

// Converts `pixels` pixels of `bgr` into `xrgb` (4 * pixels bytes). The widest build the
// processor runs.
void ConvertBgrToXrgb(const uint8_t* bgr, size_t pixels, uint8_t* xrgb);

// The plain loop the vector build is checked against.
void ConvertBgrToXrgbScalar(const uint8_t* bgr, size_t pixels, uint8_t* xrgb);

}  // namespace tavrin

/*
 * Builds the message window's pictures from plain three-byte-per-pixel Surfaces, with bytes
 * written blue, green, red. The plate holds the window colour in its upper half and a coverage
 * mask in its lower half. BlendWindowOverScene reads the plate's colour row r together with
 * coverage row kWindowHeight + r for each window row, so BuildWindowPlate has to run first.
 * ComposeClickWaitFrames makes the strip of click-wait mark frames. MaskBlend does the per-pixel
 * mixing in both blends.
 */
#include "core/text/window_pictures.h"

#include <algorithm>

#include "core/graphics/pixel_ops.h"

namespace tavrin {

void BuildWindowPlate(Surface& plate, int red, int green, int blue, int alpha) {
    // Each colour argument is clamped to 0..255, so an out-of-range setting still gives a valid
    // byte: red 300 becomes 255 and alpha -5 becomes 0.
    const auto c = [](int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
    const uint8_t a = c(alpha);
    plate.Resize(800, 2 * kWindowHeight);
    for (int y = 0; y < 2 * kWindowHeight; ++y) {
        uint8_t* row = plate.Row(y);
        const bool coverageRow = y >= kWindowHeight;
        // fade counts coverage rows from the top of the lower half. It is negative on colour rows,
        // where coverageRow is false and fade goes unused.
        const int fade = y - kWindowHeight;
        uint8_t grey = a;
        if (coverageRow && fade < kWindowFadeRows) {
            // Coverage ramps linearly over the first kWindowFadeRows rows. With alpha 200,
            // coverage row 8 gets 200 * 8 / 16 = 100 and row 0 gets 0; rows from 16 on keep the
            // full alpha.
            grey = static_cast<uint8_t>(a * fade / kWindowFadeRows);
        }
        for (int x = 0; x < plate.Width(); ++x) {
            row[3 * x] = coverageRow ? grey : c(blue);
            row[3 * x + 1] = coverageRow ? grey : c(green);
            row[3 * x + 2] = coverageRow ? grey : c(red);
        }
    }
}

void BlendWindowOverScene(const Surface& scene, const Surface& plate, Surface& window) {
    window.Resize(800, kWindowHeight);
    // Only as many pixels per row are copied as the narrowest of the three surfaces holds, so a
    // smaller scene or plate is never read past its row.
    const int width = std::min({scene.Width(), plate.Width(), window.Width()});
    for (int r = 0; r < kWindowHeight; ++r) {
        // Stops at the first row that the scene or the plate lacks; the window rows after it are
        // not written here.
        if (kWindowTop + r >= scene.Height() || kWindowHeight + r >= plate.Height()) break;
        uint8_t* out = window.Row(r);
        // The scene row is copied into the output first, and MaskBlend then gets out both as its
        // base and as its destination.
        std::copy_n(scene.Row(kWindowTop + r), 3 * width, out);
        MaskBlend(out, plate.Row(r), width, plate.Row(kWindowHeight + r), out);
    }
}

void ComposeClickWaitFrames(const Surface& frame, const Surface& mark, bool fullScreen,
                            Surface& frames) {
    frames.Resize(kClickMarkFrames * kClickMarkWidth, kClickMarkHeight);
    const int x0 = fullScreen ? kFullScreenClickMarkX : kClickMarkX;
    const int y0 = fullScreen ? kFullScreenClickMarkY : kClickMarkY;
    // The mark picture holds all frames side by side, colour rows above mask rows. It must
    // therefore be at least 15 * 24 = 360 pixels wide and 2 * 25 = 50 rows tall.
    const bool markFits =
        mark.Width() >= kClickMarkFrames * kClickMarkWidth && mark.Height() >= 2 * kClickMarkHeight;
    for (int i = 0; i < kClickMarkFrames; ++i) {
        for (int r = 0; r < kClickMarkHeight; ++r) {
            // Frame i occupies the 24 pixels that start at column 24 * i of the output strip.
            uint8_t* out = frames.Row(r) + 3 * kClickMarkWidth * i;
            // Every frame starts as the same patch of the screen under the mark. A patch that does
            // not fit inside the frame surface is left unwritten.
            if (y0 + r < frame.Height() && x0 + kClickMarkWidth <= frame.Width()) {
                std::copy_n(frame.Row(y0 + r) + 3 * x0, 3 * kClickMarkWidth, out);
            }
            if (!markFits) continue;  // no mark picture: the frames show the screen unchanged
            MaskBlend(out, mark.Row(r) + 3 * kClickMarkWidth * i, kClickMarkWidth,
                      mark.Row(kClickMarkHeight + r) + 3 * kClickMarkWidth * i, out);
        }
    }
}

}  // namespace tavrin

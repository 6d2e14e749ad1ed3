/*
 * Builds the text window's pictures and its click-wait mark by blending a colour layer over screen
 * pixels under a coverage layer. A plate or mark keeps its colour in its top half and its coverage
 * in the bottom half, and the first byte of each coverage pixel is the weight. BuildWindowPlate
 * makes such a plate, BlendWindowOverScene lays it over the scene rows the window covers, and
 * ComposeClickWaitFrames lays each frame of the mark over the current frame. Every pixel is three
 * bytes, blue first.
 */
#include "text/window_pictures.h"

#include <algorithm>

namespace tavrin {

// The weight m is the first byte of each coverage pixel. At 0 the pixel is left alone. Between 0
// and 255, each channel becomes dest·(255−m)>>8 plus colour·m>>8, and each term is rounded down.
void BlendUnderCoverage(uint8_t* dest, const uint8_t* colour, const uint8_t* coverage, int pixels) {
    for (int i = 0; i < pixels; ++i) {
        const unsigned m = coverage[3 * i];
        if (m == 0) continue;
        uint8_t* d = dest + 3 * i;
        const uint8_t* s = colour + 3 * i;
        for (int k = 0; k < 3; ++k) {
            d[k] = static_cast<uint8_t>(((d[k] * (255u - m)) >> 8) + ((s[k] * m) >> 8));
        }
        // At full coverage the colour is copied exactly, because the shifted sum falls short: with
        // m = 255, dest 0 and colour 255 it gives 254.
        if (m == 255) std::copy(s, s + 3, d);
    }
}

void BuildWindowPlate(Surface& plate, int red, int green, int blue, int alpha) {
    const auto c = [](int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
    const uint8_t a = c(alpha);
    plate.Resize(800, 2 * kWindowHeight);
    for (int y = 0; y < 2 * kWindowHeight; ++y) {
        uint8_t* row = plate.Row(y);
        // Rows from kWindowHeight down hold the coverage, with the same grey in all three bytes.
        // Its first kWindowFadeRows rows ramp from 0 toward alpha, so the window's top edge fades
        // in.
        const bool coverageRow = y >= kWindowHeight;
        const int fade = y - kWindowHeight;
        uint8_t grey = a;
        if (coverageRow && fade < kWindowFadeRows) {
            grey = static_cast<uint8_t>(a * fade / kWindowFadeRows);
        }
        for (int x = 0; x < plate.Width(); ++x) {
            // Colour rows are stored blue, green, red, each value clamped to 0–255.
            row[3 * x] = coverageRow ? grey : c(blue);
            row[3 * x + 1] = coverageRow ? grey : c(green);
            row[3 * x + 2] = coverageRow ? grey : c(red);
        }
    }
}

void BlendWindowOverScene(const Surface& scene, const Surface& plate, Surface& window) {
    window.Resize(800, kWindowHeight);
    const int width = std::min({scene.Width(), plate.Width(), window.Width()});
    for (int r = 0; r < kWindowHeight; ++r) {
        // The loop stops at whichever runs out first, the scene or the plate's coverage half.
        if (kWindowTop + r >= scene.Height() || kWindowHeight + r >= plate.Height()) break;
        uint8_t* out = window.Row(r);
        std::copy_n(scene.Row(kWindowTop + r), 3 * width, out);
        BlendUnderCoverage(out, plate.Row(r), plate.Row(kWindowHeight + r), width);
    }
}

void ComposeClickWaitFrames(const Surface& frame, const Surface& mark, bool fullScreen,
                            Surface& frames) {
    frames.Resize(kClickMarkFrames * kClickMarkWidth, kClickMarkHeight);
    const int x0 = fullScreen ? kFullScreenClickMarkX : kClickMarkX;
    const int y0 = fullScreen ? kFullScreenClickMarkY : kClickMarkY;
    const bool markFits =
        mark.Width() >= kClickMarkFrames * kClickMarkWidth && mark.Height() >= 2 * kClickMarkHeight;
    for (int i = 0; i < kClickMarkFrames; ++i) {
        for (int r = 0; r < kClickMarkHeight; ++r) {
            uint8_t* out = frames.Row(r) + 3 * kClickMarkWidth * i;
            // Each frame starts as the screen area under the mark's place. The copy is skipped
            // when that area reaches past frame.
            if (y0 + r < frame.Height() && x0 + kClickMarkWidth <= frame.Width()) {
                std::copy_n(frame.Row(y0 + r) + 3 * x0, 3 * kClickMarkWidth, out);
            }
            if (!markFits) continue;  // no mark picture: the frames show the screen unchanged
            BlendUnderCoverage(out, mark.Row(r) + 3 * kClickMarkWidth * i,
                               mark.Row(kClickMarkHeight + r) + 3 * kClickMarkWidth * i,
                               kClickMarkWidth);
        }
    }
}

}  // namespace tavrin

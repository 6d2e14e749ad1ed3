#include <gtest/gtest.h>

#include "text/quick_buttons.h"
#include "core/text/window_pictures.h"

namespace tavrin {
namespace {

void SetPixel(Surface& s, int x, int y, uint8_t b, uint8_t g, uint8_t r) {
    uint8_t* p = s.Row(y) + 3 * x;
    p[0] = b;
    p[1] = g;
    p[2] = r;
}

int Blue(const Surface& s, int x, int y) {
    return s.Row(y)[3 * x];
}

TEST(WindowPictures, PlateFadesInOverSixteenRows) {
    Surface plate;
    BuildWindowPlate(plate, 10, 20, 30, 90);
    const int ramp[16] = {0, 5, 11, 16, 22, 28, 33, 39, 45, 50, 56, 61, 67, 73, 78, 84};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(Blue(plate, 400, 180 + i), ramp[i]) << i;
    for (int y : {196, 250, 359}) EXPECT_EQ(Blue(plate, 799, y), 90);
    EXPECT_EQ(plate.Row(0)[0], 30);  // colour rows: blue, green, red
    EXPECT_EQ(plate.Row(179)[3 * 799 + 2], 10);
}

TEST(WindowPictures, WindowBlendsTheSceneUnderThePlate) {
    Surface scene(800, 600);
    scene.Fill(200, 200, 200);
    Surface plate, window;
    BuildWindowPlate(plate, 0, 0, 0, 90);
    BlendWindowOverScene(scene, plate, window);
    EXPECT_EQ(Blue(window, 0, 0), 200);                 // coverage 0 at the top row
    EXPECT_EQ(Blue(window, 0, 1), (200 * 250) >> 8);    // coverage 5
    EXPECT_EQ(Blue(window, 0, 100), (200 * 165) >> 8);  // coverage 90
    BuildWindowPlate(plate, 255, 255, 255, 255);
    BlendWindowOverScene(scene, plate, window);
    EXPECT_EQ(Blue(window, 5, 100), 255);  // full coverage writes the colour exactly
}

TEST(WindowPictures, ClickMarkFramesComeFromTheirColumns) {
    Surface frame(800, 600);
    frame.Fill(50, 50, 50);
    Surface mark(360, 50);
    for (int i = 0; i < 15; ++i) {
        SetPixel(mark, 24 * i + 3, 4, static_cast<uint8_t>(i), 0, 0);  // colour
        SetPixel(mark, 24 * i + 3, 29, 255, 255, 255);                 // coverage
    }
    Surface frames;
    ComposeClickWaitFrames(frame, mark, false, frames);
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(Blue(frames, 24 * i + 3, 4), i);
        EXPECT_EQ(Blue(frames, 24 * i + 4, 4), 50);
    }
    ComposeClickWaitFrames(frame, Surface{}, true, frames);  // no mark picture: just the screen
    EXPECT_EQ(Blue(frames, 100, 10), 50);
    struct Case {
        uint32_t ticks;
        int frame;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {29, 14}, {30, 0}, {0xFFFFFFFF, 2147483647 % 15}};
    for (const Case& c : cases) EXPECT_EQ(ClickWaitFrameIndex(c.ticks), c.frame) << c.ticks;
}

// A sheet whose looks are told apart by their blue value.
Surface QuickSheet() {
    Surface sheet(184, 110);
    for (int y = 0; y < 110; ++y) {
        for (int x = 0; x < 184; ++x) {
            uint8_t v = 0;
            if (x < 24)
                v = 255;  // hover coverage: opaque
            else if (x < 40)
                v = 255;  // gauge coverage: opaque
            else if (x < 64)
                v = 1;  // normal faces
            else if (x < 80)
                v = 2;  // gauge upper colour
            else if (x < 104)
                v = 3;  // hovered faces
            else if (x < 120)
                v = 4;  // gauge lower colour
            else if (x < 144)
                v = 5;  // pressed faces
            else if (x >= 160)
                v = 0;  // idle coverage: transparent
            SetPixel(sheet, x, y, v, v, v);
        }
    }
    return sheet;
}

TEST(QuickButtons, GaugeShowsTheLevelInElevenRowSteps) {
    const Surface sheet = QuickSheet();
    Surface background(24, 110);
    background.Fill(9, 9, 9);
    Surface strip;
    for (int level : {1, 4, 10}) {
        ComposeQuickButtonStrip(sheet, background, {}, level, strip);
        const int upper = 11 * (level - 1);
        for (int r = 0; r < 110; ++r) {
            EXPECT_EQ(Blue(strip, 0, r), r <= upper ? 2 : 4) << level << " row " << r;
            EXPECT_EQ(Blue(strip, 16, r), 9);  // right of the 16-pixel gauge: background
        }
    }
}

TEST(QuickButtons, FacesFollowTheStates) {
    const Surface sheet = QuickSheet();
    Surface background(24, 110);
    background.Fill(9, 9, 9);
    Surface strip;
    ComposeQuickButtonStrip(sheet, background, {}, 0, strip);
    EXPECT_EQ(Blue(strip, 5, 50), 9);  // nothing hovered: idle coverage shows the background
    ComposeQuickButtonStrip(sheet, background, {1, 2, 0, 0, 0, 0, 0}, 0, strip);
    EXPECT_EQ(Blue(strip, 5, 80), 5);   // skip pressed
    EXPECT_EQ(Blue(strip, 5, 40), 3);   // auto hovered
    EXPECT_EQ(Blue(strip, 5, 30), 1);   // backlog normal
    EXPECT_EQ(Blue(strip, 5, 105), 1);  // below every button
    // A missing sheet shows the background instead of reading outside the picture.
    for (int level : {0, 3}) {
        ComposeQuickButtonStrip(Surface{}, background, {1, 0, 0, 0, 0, 0, 0}, level, strip);
        EXPECT_EQ(Blue(strip, 0, 0), 9);
    }
}

TEST(QuickButtons, HitTestInTableOrder) {
    struct Case {
        int x, y, type;
    } cases[] = {{760, 468, 6}, {783, 514, 2}, {760, 503, 2}, {760, 502, 6}, {770, 544, 1},
                 {770, 571, 1}, {770, 572, 0}, {784, 480, 0}, {759, 480, 0}, {770, 539, 0}};
    for (const Case& c : cases) EXPECT_EQ(QuickButtonAt(c.x, c.y), c.type) << c.x << "," << c.y;
}

}  // namespace
}  // namespace tavrin

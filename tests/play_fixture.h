#pragma once

// A small game for the input, choice and system-screen tests: a drawn background on the screen,
// the two choice button pictures, and scripts for play and for the title.

#include <functional>
#include <string>
#include <string_view>

#include <filesystem>

#include "golden.h"
#include "core/graphics/pixel_ops.h"
#include "core/resources/png_io.h"
#include "shell/frame_loop.h"
#include "test_game.h"
#include "test_paths.h"
#include "test_pictures.h"
#include "core/text/sjis.h"

namespace tavrin::testing {

// A choice button picture: the image in its top 48 rows, its coverage in the bottom 48 (opaque
// inside, a soft column at each end).
inline Surface ButtonPicture(int width) {
    Surface s(width, 96);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = s.Row(y) + 3 * x;
            p[0] = static_cast<uint8_t>(120 + y);
            p[1] = static_cast<uint8_t>(60 + y);
            p[2] = 30;
            const int edge = std::min(x, width - 1 - x);
            const uint8_t cover = edge < 8 ? static_cast<uint8_t>(32 * edge) : 255;
            uint8_t* m = s.Row(48 + y) + 3 * x;
            m[0] = m[1] = m[2] = cover;
        }
    }
    return s;
}

inline constexpr int kNarrowButton = 400;
inline constexpr int kWideButton = 600;

struct PlayGame {
    TestGame game;

    // Builds and starts the game with main as its "main" script, with the background on the
    // screen, and plays until the first choice or 100 ms. before runs once the engine exists,
    // before any script line.
    TForm1& Start(std::string_view main, const std::function<void(TForm1&)>& before = {}) {
        game.Script("main", main)
            .Script("main2", "タイトル\n")
            .Picture("sys_sw", ButtonPicture(kNarrowButton))
            .Picture("sys_sw2", ButtonPicture(kWideButton));
        TForm1& e = game.Start();
        if (before) before(e);
        e.surfaces.FrameSurface = testpics::DrawnBackground(800, 600);
        while (e.modes.ChoiceMode == kChoiceNone && !P().Closed() && P().TickCount() < 100) {
            if (!P().DispatchOneEvent()) ApplicationIdle(e);
        }
        const int mode = e.modes.ChoiceMode;
        if (mode == 0 || mode == 4) e.platform.PaintBox() = e.surfaces.FrameSurface;
        return e;
    }

    TForm1& E() { return game.Engine(); }
    HeadlessPlatform& P() { return game.Platform(); }

    // Delivers events now, through the same sink the platform uses.
    void Click(int x, int y, MouseButton b = MouseButton::Left) {
        E().input.lastPointer = {x, y};
        PBMouseMove(E(), x, y);
        PBMouseDown(E(), b, x, y);
        PBMouseUp(E(), b, x, y);
    }
    void Move(int x, int y) { PBMouseMove(E(), x, y); }
    // A key that also types a character, as the platform delivers it.
    void Press(Key key, char c) {
        FormKeyDown(E(), key);
        if (c != 0) FormKeyPress(E(), c);
        FormKeyUp(E(), key);
    }
    // Idle rounds pass (each at least 30 ms of the virtual clock).
    void IdleRounds(int n) {
        for (int i = 0; i < n; ++i) ApplicationIdle(E());
    }
};

// Compares a picture of the game screen with tests/golden/NAME.png (see golden.h).
inline void ExpectScreenMatchesGolden(const Surface& shot, const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "tavrin-screen-goldens";
    fs::create_directories(dir);
    const fs::path file = dir / (name + ".png");
    ASSERT_TRUE(WritePngFile(shot, file));
    EXPECT_TRUE(MatchesGolden(file, fs::path(TAVRIN_GOLDEN_DIR) / (name + ".png")));
}

// The offset of the line after the first line equal to text, in the loaded main script.
inline int OffsetAfterLine(const TForm1& e, std::string_view textUtf8) {
    const std::string line = Sjis(textUtf8);
    int pos = 0;
    const ScriptBytes s = e.script.Main();
    while (pos < static_cast<int>(s.size())) {
        const std::string_view here = LineAt(s, pos);
        const int next = pos + static_cast<int>(here.size()) + 1;
        if (here == line) return next;
        pos = next;
    }
    return -1;
}

}  // namespace tavrin::testing

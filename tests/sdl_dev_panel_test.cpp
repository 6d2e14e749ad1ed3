// The developer panel in the window backend, on SDL's offscreen driver: the window gains the
// panel's column only when the engine shows the panel, the game screen keeps its place, and
// the developer's presses, clicks on the variable table and F5 become requests instead of
// reaching the game.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devtools/dev_panel.h"
#include "platform/sdl/sdl_dev_panel.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_platform.h"
#include "sdl_test_window.h"

namespace tavrin {
namespace {

class CountingSink : public EngineEvents {
  public:
    void MouseMove(int, int, uint32_t) override {}
    void MouseDown(MouseButton, int, int, uint32_t) override { ++presses; }
    void MouseUp(MouseButton, int, int, uint32_t) override {}
    void MouseWheel(int, uint32_t) override {}
    void KeyDown(Key, uint32_t) override { ++keys; }
    void KeyUp(Key, uint32_t) override {}
    void KeyPress(char) override {}
    void ToolbarCommand(std::string_view) override {}
    void ToolbarTrack(std::string_view, int) override {}
    bool CloseQuery() override { return false; }
    void Timer() override {}
    void Paint() override {}
    int presses = 0;
    int keys = 0;
};

// A pixel of the window as last drawn, as red, green, blue.
std::vector<int> Pixel(SDL_Surface* s, int x, int y) {
    const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
    Uint32 value = 0;
    std::memcpy(&value, row + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
    uint8_t r, g, b;
    SDL_GetRGB(value, s->format, &r, &g, &b);
    return {r, g, b};
}

// The first pixel of the given colour, row by row.
std::optional<SDL_Point> FindColour(const std::vector<int>& rgb) {
    SDL_Surface* s = SDL_GetWindowSurface(testing::TheWindow());
    if (!s) return std::nullopt;
    for (int y = 0; y < s->h; ++y) {
        for (int x = 0; x < s->w; ++x) {
            if (Pixel(s, x, y) == rgb) return SDL_Point{x, y};
        }
    }
    return std::nullopt;
}

void Push(SDL_Event ev) {
    ASSERT_EQ(SDL_PushEvent(&ev), 1) << SDL_GetError();
}

void Click(int x, int y, uint8_t button) {
    SDL_Event ev{};
    ev.type = SDL_MOUSEMOTION;
    ev.motion.windowID = SDL_GetWindowID(testing::TheWindow());
    ev.motion.x = x;
    ev.motion.y = y;
    Push(ev);
    for (bool down : {true, false}) {
        SDL_Event b{};
        b.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        b.button.windowID = SDL_GetWindowID(testing::TheWindow());
        b.button.button = button;
        b.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        b.button.clicks = 1;
        b.button.x = x;
        b.button.y = y;
        Push(b);
    }
}

TEST(SdlDevPanel, ShowsBesideTheGameScreenAndTurnsInputIntoRequests) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
    std::string error;
    auto platform = CreateSdlPlatform(error);
    if (!platform) GTEST_SKIP() << "no offscreen SDL video: " << error;
    CountingSink sink;
    platform->SetEvents(&sink);
    platform->PumpMessages();
    int w = 0, h = 0;
    SDL_GetWindowSize(testing::TheWindow(), &w, &h);
    EXPECT_EQ(w, kScreenWidth);  // no panel unless the engine shows one
    EXPECT_EQ(h, kToolbarHeight + kScreenHeight);

    Variables vars;
    DevPanelState panel;
    panel.enabled = true;
    panel.vars = &vars;
    panel.editorOpen = true;
    platform->ShowDevPanel(&panel);
    // The wider window fits the display (the offscreen driver's is 1024 x 768): scaled down,
    // its aspect kept, never off the display's edge.
    constexpr int kContentW = kScreenWidth + kDevPanelWidth;
    constexpr int kContentH = kToolbarHeight + kScreenHeight + kDevPanelExtraHeight;
    SDL_GetWindowSize(testing::TheWindow(), &w, &h);
    SDL_Rect usable{};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0) << SDL_GetError();
    EXPECT_EQ(PanelWindowSize(usable.w, usable.h, kContentW, kContentH, 1).width, usable.w);
    EXPECT_LE(w, usable.w);
    EXPECT_LE(h, usable.h);
    EXPECT_NEAR(static_cast<double>(w) / h, static_cast<double>(kContentW) / kContentH, 0.01);
    const double scale = static_cast<double>(w) / kContentW;
    auto at = [scale](int x, int y) {
        return SDL_Point{static_cast<int>(std::lround(x * scale)),
                         static_cast<int>(std::lround(y * scale))};
    };
    platform->PaintBox().Fill(0x20, 0x40, 0x60);
    platform->Refresh();
    platform->Refresh();  // ImGui lays a new window out in its first frame

    // The table is drawn blue in the panel's column, right of the unchanged game screen.
    const auto table = FindColour({0, 0, 255});
    ASSERT_TRUE(table);
    EXPECT_GE(table->x, at(kScreenWidth, 0).x);
    const SDL_Point game = at(400, kToolbarHeight + 300);
    EXPECT_EQ(Pixel(SDL_GetWindowSurface(testing::TheWindow()), game.x, game.y),
              (std::vector<int>{0x60, 0x40, 0x20}));

    // A right click on the cell of row 2, column 3 of the table: a pick at those coordinates.
    const int cx = kTableFirstCellX + 3 * kTableCellPitch + 7;
    const int cy = kTableFirstRowY + 2 * kTableRowPitch + 5;
    const SDL_Point cell = at(cx, cy);
    Click(table->x + cell.x, table->y + cell.y, SDL_BUTTON_RIGHT);
    platform->PumpMessages();
    platform->Refresh();
    ASSERT_EQ(panel.requests.size(), 1u);
    EXPECT_EQ(panel.requests[0].kind, DevRequest::Kind::PickVariable);
    EXPECT_EQ(PickedVariable(0, panel.requests[0].x, panel.requests[0].y), 23);
    EXPECT_FALSE(panel.requests[0].left);
    EXPECT_EQ(sink.presses, 0);  // the game saw nothing of it

    // F5 asks for the reload and does not reach the game; a click on the game still does.
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.state = SDL_PRESSED;
    key.key.keysym.sym = SDLK_F5;
    key.key.keysym.scancode = SDL_SCANCODE_F5;
    Push(key);
    key.type = SDL_KEYUP;
    key.key.state = SDL_RELEASED;
    Push(key);
    Click(game.x, game.y, SDL_BUTTON_LEFT);
    platform->PumpMessages();
    ASSERT_EQ(panel.requests.size(), 2u);
    EXPECT_EQ(panel.requests[1].kind, DevRequest::Kind::ReloadScript);
    EXPECT_EQ(sink.keys, 0);
    EXPECT_EQ(sink.presses, 1);

    // While the script selector is open (drawn over the game screen) no click reaches the game,
    // nor does a click on the panel's rows below the game screen, nor the release of a press
    // that closed the selector.
    panel.selectorOpen = true;
    Click(game.x, game.y, SDL_BUTTON_LEFT);
    platform->PumpMessages();
    panel.selectorOpen = false;
    const SDL_Point below = at(100, kToolbarHeight + kScreenHeight + 50);
    Click(below.x, below.y, SDL_BUTTON_LEFT);
    platform->PumpMessages();
    EXPECT_EQ(sink.presses, 1);
    platform->ShowDevPanel(nullptr);
    platform->SetEvents(nullptr);
}

}  // namespace
}  // namespace tavrin

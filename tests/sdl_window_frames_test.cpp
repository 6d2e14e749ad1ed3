// What the window presents, on SDL's offscreen driver: only what changed, and the game screen
// as the engine drew it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sdl/imgui_font.h"
#include "platform/sdl/renderer_choice.h"
#include "platform/sdl/sdl_platform.h"
#include "sdl_test_window.h"
#include "shell/engine.h"
#include "shell/events.h"
#include "shell/frame_loop.h"
#include "shell/startup.h"
#include "test_game.h"
#include "test_pictures.h"

namespace tavrin {
namespace {

// The game screen as the window shows it (the software renderer draws into the window's
// surface, which the offscreen driver keeps in memory).
Surface WindowGameScreen(int top) {
    // TheWindow takes the first window id from 1 to 999 that exists; when there is none, or its
    // surface is narrower than the game screen or shorter than top plus the screen's height, the
    // Surface built below is returned untouched, so the test's comparisons fail instead of reading
    // outside the pixels.
    SDL_Window* window = testing::TheWindow();
    Surface out;
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface || surface->w < kScreenWidth || surface->h < top + kScreenHeight) return out;
    out.Resize(kScreenWidth, kScreenHeight);
    const int bytes = surface->format->BytesPerPixel;
    for (int y = 0; y < kScreenHeight; ++y) {
        // Rows start top rows down, which skips the tool bar above the game screen; pitch is used
        // rather than width times bytes because rows may be padded.
        const auto* row = static_cast<const uint8_t*>(surface->pixels) + (top + y) * surface->pitch;
        for (int x = 0; x < kScreenWidth; ++x) {
            Uint32 value = 0;
            // Only BytesPerPixel bytes go into the zeroed value, the same way WindowPixel reads
            // one pixel.
            std::memcpy(&value, row + x * bytes, static_cast<size_t>(bytes));
            // Red goes to byte 2, green to 1 and blue to 0, so the copy is laid out blue, green,
            // red per pixel and compares byte for byte with the paint box.
            SDL_GetRGB(value, surface->format, &out.Row(y)[3 * x + 2], &out.Row(y)[3 * x + 1],
                       &out.Row(y)[3 * x]);
        }
    }
    return out;
}

class SdlWindowFrames : public ::testing::Test {
  protected:
    void SetUp() override {
        // The override priority stops a video driver chosen in the environment from winning; it
        // has to be set before CreateSdlPlatform opens the window.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
        std::string error;
        platform_ = CreateSdlPlatform(error);
        // Without an offscreen driver the test is skipped; TearDown still runs and only resets a
        // null pointer.
        if (!platform_) GTEST_SKIP() << "no offscreen SDL video: " << error;
    }
    void TearDown() override { platform_.reset(); }

    // A running count of presents: each check takes the difference across one refresh.
    uint64_t Presents() { return SdlPresentCount(*platform_); }

    std::unique_ptr<Platform> platform_;
};

TEST_F(SdlWindowFrames, PresentsOnlyWhenThePaintBoxChanged) {
    Surface& pb = platform_->PaintBox();
    pb.Fill(0x20, 0x40, 0x60);
    platform_->Refresh();
    // The first full refresh has to show the filled paint box, so every case below starts from a
    // screen known to match.
    ASSERT_EQ(WindowGameScreen(kToolbarHeight), pb);

    // Each case writes the paint box inside drawn, then refreshes either everything or only
    // refresh; a present is expected exactly when the refreshed area holds changed pixels. The
    // fourth case refreshes the mark's area again with nothing new drawn there, so nothing is
    // presented.
    const struct {
        const char* what;
        ScreenRect drawn;    // where the paint box changes (empty: nowhere)
        ScreenRect refresh;  // the area refreshed (empty: all of it)
        bool presents;
    } cases[] = {
        {"nothing changed", {}, {}, false},
        {"a glyph cell", {300, 200, 24, 24}, {}, true},
        {"the mark, refreshed by its area", {700, 560, 24, 25}, {700, 560, 24, 25}, true},
        {"the same mark again", {}, {700, 560, 24, 25}, false},
        {"the whole screen", {0, 0, kScreenWidth, kScreenHeight}, {}, true},
        {"the bottom-right corner", {799, 599, 1, 1}, {}, true},
    };
    // Each case writes a new shade (0x80, 0x91, 0xA2 and so on), so a draw always differs from
    // what the same pixels held before; six cases end at 0xD5 without wrapping.
    uint8_t shade = 0x80;
    for (const auto& c : cases) {
        for (int y = c.drawn.y; y < c.drawn.Bottom(); ++y) {
            // Only the green byte of each pixel changes; an empty drawn rectangle makes both loops
            // run zero times.
            for (int x = c.drawn.x; x < c.drawn.Right(); ++x) pb.Row(y)[3 * x + 1] = shade;
        }
        shade = static_cast<uint8_t>(shade + 0x11);
        const uint64_t before = Presents();
        if (c.refresh.Empty()) {
            platform_->Refresh();
        } else {
            platform_->RefreshArea(c.refresh);
        }
        // Exactly one present for a change and none for no change, and after either the window
        // must still equal the paint box.
        EXPECT_EQ(Presents() - before, c.presents ? 1u : 0u) << c.what;
        EXPECT_EQ(WindowGameScreen(kToolbarHeight), pb) << c.what;
    }
}

// "sys_clickw": 15 frames (24x25 each), frame i a white square of side 4 + i; coverage below.
Surface GrowingMark() {
    // Frames sit side by side, 24 pixels wide: the top 25 rows hold their colour, all white, and
    // the 25 rows below hold their coverage.
    Surface s(15 * 24, 50);
    for (int i = 0; i < 15; ++i) {
        for (int r = 0; r < 25; ++r) {
            for (int c = 0; c < 24; ++c) {
                uint8_t* colour = s.Row(r) + 3 * (24 * i + c);
                colour[0] = colour[1] = colour[2] = 255;
                // Frame i covers a square of side 4 + i in its top-left corner, from 4x4 for frame
                // 0 up to 18x18 for frame 14, so every frame differs from the one before.
                const bool inside = r < 4 + i && c < 4 + i;
                uint8_t* coverage = s.Row(25 + r) + 3 * (24 * i + c);
                coverage[0] = coverage[1] = coverage[2] = inside ? 255 : 0;
            }
        }
    }
    return s;
}

TEST_F(SdlWindowFrames, AClickWaitPresentsOnlyTheMarksNewFrames) {
    testing::TestGame game;
    game.Script("main", "*gra Abg 0\nあいう\n\\\n")
        .Picture("Abg", testpics::DrawnBackground(800, 600))
        .Picture("sys_clickw", GrowingMark());
    game.Write();
    // The sink is installed before FormCreate so that the engine gets the platform's events from
    // the start; the order is undone at the end.
    TForm1 e(*platform_, game.GamePaths());
    EngineEventSink sink(e);
    platform_->SetEvents(&sink);
    FormCreate(e);
    // Idle rounds alone: the timer is driven by hand below, not by the clock.
    for (int round = 0; round < 100 && e.modes.WaitKind == kWaitNone; ++round) ApplicationIdle(e);
    ASSERT_NE(e.modes.WaitKind, kWaitNone);
    EXPECT_EQ(WindowGameScreen(kToolbarHeight), platform_->PaintBox()) << "after the page";

    // The mark's frame is the tick count halved: every second tick draws a new one. The first
    // tick may put the mark where there was none.
    sink.Timer();
    for (int tick = 0; tick < 8; ++tick) {
        // The frame is taken before the tick: ticks 3 to 4 move the frame from 1 to 2 and one
        // present is expected, while ticks 4 to 5 keep frame 2 and none is.
        const uint32_t frameBefore = e.frame.timerTicks / 2;
        const uint64_t before = Presents();
        sink.Timer();
        const bool newFrame = e.frame.timerTicks / 2 != frameBefore;
        EXPECT_EQ(Presents() - before, newFrame ? 1u : 0u) << "tick " << tick;
        EXPECT_EQ(WindowGameScreen(kToolbarHeight), platform_->PaintBox()) << "tick " << tick;
    }
    // The engine is destroyed while the sink still points at it, and only then is the sink removed
    // from the platform.
    FormDestroy(e);
    platform_->SetEvents(nullptr);
}

TEST(RendererChoice, SoftwareOpenGlAndTheOverride) {
    const struct {
        std::string_view gl;
        bool processor;
    } strings[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"Gallium 0.4 on softpipe", true},
        {"Software Rasterizer (SWRAST)", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
        {"", false},
    };
    // Software rasterisers such as llvmpipe, softpipe and SWRAST count as processor OpenGL;
    // hardware names and an empty string do not.
    for (const auto& c : strings) EXPECT_EQ(IsProcessorGl(c.gl), c.processor) << c.gl;

    EXPECT_EQ(ParseRendererChoice(""), RendererChoice::Automatic);
    EXPECT_EQ(ParseRendererChoice("software"), RendererChoice::Software);
    EXPECT_EQ(ParseRendererChoice("accelerated"), RendererChoice::Accelerated);
    // The override is matched case by case: "Software" and unknown words give no choice at all,
    // while the empty text means Automatic.
    EXPECT_EQ(ParseRendererChoice("Software"), std::nullopt);
    EXPECT_EQ(ParseRendererChoice("gpu"), std::nullopt);
}

TEST(InterfaceFont, HoldsKanaFromTheStartAndOtherCharactersOnceAsked) {
    // The font builds into this context's ImGui::GetIO().Fonts, so the context must exist first,
    // and the skip path destroys it before leaving.
    ImGuiContext* context = ImGui::CreateContext();
    {
        ImGuiFont font;
        font.Load(14.0f, 12.0f);
        if (font.File().empty()) {
            ImGui::DestroyContext(context);
            GTEST_SKIP() << "no Japanese sans-serif font installed";
        }
        // The first Rebuild reports true; later ones report true only when asked-for characters
        // were added.
        EXPECT_TRUE(font.Rebuild()) << "the first build";
        ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
        EXPECT_TRUE(font.Has(U'A'));
        EXPECT_TRUE(font.Has(U'ロ'));
        EXPECT_FALSE(font.Has(U'終'));
        // The whole Japanese range would take a 4096-pixel atlas; this one stays small.
        EXPECT_LE(atlas.TexWidth * atlas.TexHeight, 1024 * 1024);
        ASSERT_NE(font.DialogFont(), nullptr);
        EXPECT_EQ(font.DialogFont()->FindGlyphNoFallback(U'終'), nullptr);

        EXPECT_FALSE(font.Rebuild()) << "nothing asked for";
        // Want takes UTF-8 text; after the rebuild its characters are found both in the dialog
        // font and in the atlas's first font.
        font.Want("終了 ロード ＭＳ ゴシック");
        EXPECT_TRUE(font.Rebuild());
        EXPECT_TRUE(font.Has(U'終'));
        EXPECT_NE(font.DialogFont()->FindGlyphNoFallback(U'終'), nullptr);
        EXPECT_NE(atlas.Fonts[0]->FindGlyphNoFallback(U'了'), nullptr);
        EXPECT_FALSE(font.Rebuild()) << "already there";
        // Broken UTF-8 asks for nothing it cannot name.
        font.Want("\xE7\xB5");
        EXPECT_FALSE(font.Rebuild());
    }
    ImGui::DestroyContext(context);
}

}  // namespace
}  // namespace tavrin

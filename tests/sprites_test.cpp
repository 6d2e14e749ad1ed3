// Sprite objects: the "obj_" sub-commands on the headless backend.
#include <gtest/gtest.h>

#include <cstring>

#include "core/common/ticks.h"
#include "core/graphics/pixel_ops.h"
#include "graphics/screen.h"
#include "graphics/sprites.h"
#include "test_game.h"
#include "test_pictures.h"

namespace tavrin::testing {
namespace {

// Matching ignores case. "fix" with no argument is still Fix, and text that only starts with a
// keyword, such as "b_setx" or "sets 1", gives None with an empty argument.
TEST(ObjectCommands, SubCommandsMatchInOrderIgnoringCase) {
    using K = ObjectCommandKind;
    struct Case {
        const char* text;
        K kind;
        const char* argument;
    } cases[] = {
        {"load 1,Bstar", K::Load, "1,Bstar"},
        {"LOAD 1,Bstar", K::Load, "1,Bstar"},
        {"del 3", K::Del, "3"},
        {"set 1,2,3,4", K::Set, "1,2,3,4"},
        {"era 1,2,3", K::Era, "1,2,3"},
        {"b_make", K::BMake, ""},
        {"b_end", K::BEnd, ""},
        {"b_reset", K::BReset, ""},
        {"b_set 2,5,6", K::BSet, "2,5,6"},
        {"b_show", K::BShow, ""},
        {"fix 3,10,20", K::Fix, "3,10,20"},
        {"fix", K::Fix, ""},
        {"b_setx", K::None, ""},
        {"sets 1", K::None, ""},
        {"", K::None, ""},
    };
    for (const auto& c : cases) {
        const ObjectCommandText t = MatchObjectCommand(c.text);
        EXPECT_EQ(t.kind, c.kind) << c.text;
        EXPECT_EQ(t.argument, c.argument) << c.text;
    }
}

// This is the grey level of the sheet's image, which the tests look for on the screen.
constexpr uint8_t kSprite = 220;

// A 64x128 sheet: a 64x64 image of one colour over a mask opaque in its left half.
Surface Sheet() {
    Surface s(64, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t* p = s.Row(y) + 3 * x;
            // The top 64 rows are the image. The bottom 64 rows are the mask, white (255) for x <
            // 32 and black elsewhere.
            const uint8_t v = y < 64 ? kSprite : (x < 32 ? 255 : 0);
            p[0] = p[1] = p[2] = v;
        }
    return s;
}

class Sprites : public ::testing::Test {
  protected:
    void SetUp() override {
        game_.Script("main", "")
            .Picture("Bstar", Sheet())
            .Picture("Apark", testpics::DrawnBackground(800, 600));
        e_ = &game_.Start();
        // The frame and the paint box start equal, so the screen shows the frame before any
        // command runs.
        E().surfaces.FrameSurface = testpics::DrawnBackground(800, 600);
        E().platform.PaintBox() = E().surfaces.FrameSurface;
    }
    TForm1& E() { return *e_; }
    Surface& Screen() { return E().platform.PaintBox(); }
    // The box around every pixel where the screen differs from `before`; empty when none.
    std::array<int, 4> Changed(const Surface& before) {
        // The box starts inverted, left/top at 800,600 and right/bottom at 0,0, so it stays that
        // way when nothing differs; each differing pixel widens it, with right and bottom
        // exclusive.
        std::array<int, 4> box{800, 600, 0, 0};
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                if (std::memcmp(Screen().Row(y) + 3 * x, before.Row(y) + 3 * x, 3) != 0) {
                    box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x + 1),
                           std::max(box[3], y + 1)};
                }
        return box;
    }

    TestGame game_;
    TForm1* e_ = nullptr;
};

TEST_F(Sprites, SetDrawsThroughTheMaskAndEraTakesItAway) {
    const Surface before = Screen();
    ObjectCommand(E(), "load 5,Bstar");
    ObjectCommand(E(), "set 5,100,100");
    // Only the opaque left half of the 64x64 image changed the screen.
    EXPECT_EQ(Changed(before), (std::array<int, 4>{100, 100, 132, 164}));
    EXPECT_EQ(Screen().Row(120)[3 * 110], kSprite);
    // Drawing with set touches only the screen.
    EXPECT_TRUE(E().surfaces.FrameSurface == before);  // the frame is untouched
    ObjectCommand(E(), "era 5,100,100");
    // Erasing copies the area back from the frame, so the screen is exactly as it was.
    EXPECT_TRUE(Screen() == before);
}

TEST_F(Sprites, FixStampsTheSpriteIntoTheFrameUntilTheLayersAreRecomposed) {
    ObjectCommand(E(), "load 0,Bstar");
    ObjectCommand(E(), "fix 0,200,50");
    // The pixel at (210,60) lies inside the sprite stamped at 200,50 in the frame itself.
    EXPECT_EQ(E().surfaces.FrameSurface.Row(60)[3 * 210], kSprite);
    ObjectCommand(E(), "era 0,200,50");
    EXPECT_EQ(Screen().Row(60)[3 * 210], kSprite);  // erasing shows the frame, sprite and all
    GraCommand(E(), "Apark");
    // Loading a new background replaces the frame, so the stamp is gone.
    EXPECT_NE(Screen().Row(60)[3 * 210], kSprite);
}

TEST_F(Sprites, AWaitHoldsTheScriptFromTheCommandsStart) {
    ObjectCommand(E(), "load 3,Bstar");
    const uint32_t t0 = E().platform.TickCount();
    // The trailing 500 holds the command for 500 ticks, measured from t0.
    ObjectCommand(E(), "set 3,10,20,500");
    EXPECT_EQ(TicksBetween(t0, E().platform.TickCount()), 500);
    // V001 holds 0, so the clock does not move.
    ObjectCommand(E(), "era 3,10,20,V001");  // 0: no wait
    EXPECT_EQ(TicksBetween(t0, E().platform.TickCount()), 500);
}

TEST_F(Sprites, TheBackBufferShowsEverySpriteAtOnceOverTheFrameAtItsReset) {
    const Surface atReset = E().surfaces.FrameSurface;
    ObjectCommand(E(), "load 1,Bstar");
    ObjectCommand(E(), "b_set 1,0,0");  // no back buffer yet: nothing
    ObjectCommand(E(), "b_make");
    ObjectCommand(E(), "b_reset");
    // The back buffer is expected to keep the frame as it was at b_reset, so blackening the frame
    // afterwards must not show.
    E().surfaces.FrameSurface.Fill(0, 0, 0);
    ObjectCommand(E(), "b_set 1,0,0");
    ObjectCommand(E(), "b_set 1,400,300");
    const int refreshes = game_.Platform().RefreshCount();
    const Surface before = Screen();
    EXPECT_TRUE(Screen() == before);  // nothing shown yet
    ObjectCommand(E(), "b_show");
    // b_show refreshes the screen exactly once.
    EXPECT_EQ(game_.Platform().RefreshCount(), refreshes + 1);
    EXPECT_EQ(Screen().Row(10)[3 * 10], kSprite);
    EXPECT_EQ(Screen().Row(310)[3 * 410], kSprite);
    // (440,310) lies in the transparent half of the sprite at 400,300, so it shows the frame as it
    // was at the reset.
    EXPECT_EQ(0, std::memcmp(Screen().Row(310) + 3 * 440, atReset.Row(310) + 3 * 440, 3));
    ObjectCommand(E(), "b_end");
    Screen().Fill(1, 2, 3);
    ObjectCommand(E(), "b_show");
    // After b_end, b_show draws nothing, so the fill colour remains.
    EXPECT_EQ(Screen().Row(10)[3 * 10], 1);
}

TEST_F(Sprites, BadSlotsAreRefusedAndPositionsClipped) {
    const Surface before = Screen();
    // Slots 0 to 31 are valid; 32, -1, 40 and the huge index are out of range, slot 7 was never
    // loaded, and the b_ commands have no back buffer yet.
    for (const char* text : {"load 32,Bstar", "load -1,Bstar", "set 32,0,0", "set 7,0,0", "del 40",
                             "era 2000000000,0,0", "b_set 1,0,0", "b_show"}) {
        ObjectCommand(E(), text);
    }
    EXPECT_TRUE(Screen() == before);
    ObjectCommand(E(), "load 31,Bstar");
    ObjectCommand(E(), "set 31,780,590");
    // A sprite placed at 780,590 is clipped to the screen's edge.
    EXPECT_EQ(Changed(before), (std::array<int, 4>{780, 590, 800, 600}));
    ObjectCommand(E(), "set 31,-2147483647,-2147483647");
    ObjectCommand(E(), "set 31,2147483647,5");
    ObjectCommand(E(), "del 31");
    ObjectCommand(E(), "set 31,0,0");
    // Extreme positions and a set after del leave the earlier box unchanged.
    EXPECT_EQ(Changed(before), (std::array<int, 4>{780, 590, 800, 600}));
}

TEST(SpriteScript, TheScriptCommandRunsTheSubCommands) {
    TestGame game;
    game.Script("main", "*obj_load 2,Bstar\n*obj_set 2,300,300\n").Picture("Bstar", Sheet());
    TForm1& e = game.Start();
    game.RunUntil(500);
    // Once the script has run, slot 2 is loaded and drawn at 300,300.
    EXPECT_TRUE(e.sprites.slots[2].loaded);
    EXPECT_EQ(e.platform.PaintBox().Row(310)[3 * 310], kSprite);
}

}  // namespace
}  // namespace tavrin::testing

// The picture layers and their commands on the headless backend.
#include <gtest/gtest.h>

#include <cstring>

#include "core/common/ticks.h"
#include "graphics/effects.h"
#include "graphics/screen.h"
#include "graphics/transitions.h"
#include "test_game.h"
#include "test_pictures.h"

namespace tavrin::testing {
namespace {

// A command call as the interpreter makes it for a line whose argument is argument.
CommandCall WithArgument(std::string_view argument) {
    CommandCall call;
    call.argument = argument;
    return call;
}

// A surface of one colour, with the channels given in blue, green, red order, the same order At
// returns.
Surface Solid(int w, int h, uint8_t b, uint8_t g, uint8_t r) {
    Surface s(w, h);
    s.Fill(b, g, r);
    return s;
}

// The colour of one pixel of the paint box, as (blue, green, red).
std::array<int, 3> At(TForm1& e, int x, int y) {
    // Pixels are three bytes each, so pixel x starts 3 × x bytes into its row.
    const uint8_t* p = e.platform.PaintBox().Row(y) + 3 * x;
    return {p[0], p[1], p[2]};
}

// Each B-named picture comes with an all-white M-named picture of the same size. sys_parts is
// registered before Start, like every other picture.
class PictureCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        game_.Picture("Aroom", Solid(800, 600, 10, 20, 30))
            .Picture("Bred", Solid(200, 600, 0, 0, 200))
            .Picture("Mred", Solid(200, 600, 255, 255, 255))
            .Picture("Bblue", Solid(200, 600, 200, 0, 0))
            .Picture("Mblue", Solid(200, 600, 255, 255, 255))
            .Picture("Btall", Solid(900, 700, 0, 200, 0))
            .Picture("Mtall", Solid(900, 700, 255, 255, 255))
            .Picture("Along", testpics::DrawnBackground(800, 1200))
            .Picture("Asmall", Solid(300, 200, 1, 2, 3))
            .Picture("sys_parts", Solid(64, 64, 255, 255, 0));  // all transparent
        e_ = &game_.Start();
    }
    TForm1& E() { return *e_; }
    // Reads game variable S[i]. These tests use S[23] as the layer bits and S[20] and S[21] as the
    // left and right character centres.
    int S(int i) { return E().vars.S[static_cast<size_t>(i)]; }

    TestGame game_;
    TForm1* e_ = nullptr;
};

// Options may follow the name in any order, separated by spaces or commas. Text after ']' is
// ignored. The later of two positions wins and is upper-cased, as in "l 12 c 3" giving C with
// transition 3. A missing transition is −1 and a missing position is 0.
TEST(GraArguments, OptionsInAnyOrder) {
    struct Case {
        const char* argument;
        const char* name;
        int transition;
        char position;
    } cases[] = {
        {"Bxyz R 5", "Bxyz", 5, 'R'},        {"Bxyz,5,R", "Bxyz", 5, 'R'}, {"Bxyz", "Bxyz", -1, 0},
        {"Bxyz l 12 c 3]R", "Bxyz", 3, 'C'}, {"Aroom]", "Aroom", -1, 0},   {"Bxyz ", "Bxyz", -1, 0},
    };
    for (const auto& c : cases) {
        const GraArguments a = ParseGraArguments(c.argument);
        EXPECT_EQ(a.name, c.name) << c.argument;
        EXPECT_EQ(a.transition, c.transition) << c.argument;
        EXPECT_EQ(a.position, c.position) << c.argument;
    }
    // A 40-character name is cut to 29 characters.
    EXPECT_EQ(SlotName(std::string(40, 'A')), std::string(29, 'A'));
}

TEST_F(PictureCommands, SolidBackgroundsAndLayerBits) {
    // The argument paints the whole paint box one solid colour, checked at two opposite corners.
    GraCommand(E(), "S00g");
    EXPECT_EQ(At(E(), 0, 0), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(At(E(), 799, 599), (std::array<int, 3>{0, 0, 255}));

    GraCommand(E(), "Bred");
    EXPECT_EQ(S(23), kLayerFull);
    // L replaces the full-screen bit rather than adding to it. The following R then adds the right
    // bit.
    GraCommand(E(), "Bblue L");
    EXPECT_EQ(S(23), kLayerLeft);
    GraCommand(E(), "Bred R");
    EXPECT_EQ(S(23), kLayerLeft | kLayerRight);
    // A picture that is not there leaves the bits and layers, but its name is recorded.
    GraCommand(E(), "Bnothere C");
    EXPECT_EQ(S(23), kLayerLeft | kLayerRight);
    EXPECT_EQ(E().surfaces.PictureNameSlots[kSlotCentre], "Bnothere");

    // grb loads without showing; gra of a background clears the characters.
    const Surface before = E().platform.PaintBox();
    // grb loads the picture but leaves both the layer bits and the paint box as they were.
    CommandGrb(E(), WithArgument("Aroom"));
    EXPECT_EQ(S(23), kLayerLeft | kLayerRight);
    EXPECT_EQ(E().platform.PaintBox(), before);
    GraCommand(E(), "Aroom");
    EXPECT_EQ(S(23), 0);
    EXPECT_EQ(At(E(), 400, 300), (std::array<int, 3>{10, 20, 30}));
}

TEST_F(PictureCommands, DrawOrderAndClearing) {
    // Both centres are at 400, so the left and right characters overlap at x = 400.
    E().vars.S[20] = 400;
    E().vars.S[21] = 400;
    GraCommand(E(), "Aroom");
    CommandGrb(E(), WithArgument("Bred L"));
    GraCommand(E(), "Bblue R");
    EXPECT_EQ(At(E(), 400, 10), (std::array<int, 3>{200, 0, 0}));  // right on top
    // With S[24] set and the screen redrawn, the left character is drawn over the right one.
    E().vars.S[24] = 1;
    UpdateScreen(E(), 0);
    EXPECT_EQ(At(E(), 400, 10), (std::array<int, 3>{0, 0, 200}));  // right under left

    // "3L" clears only the left layer. "3" clears every character and empties the left slot's
    // name. An empty argument clears the full-screen character too and uncovers the room.
    ClrbCommand(E(), "3L");
    EXPECT_EQ(S(23), kLayerRight);
    CommandGrb(E(), WithArgument("Bred L"));
    ClrbCommand(E(), "3");
    EXPECT_EQ(S(23), 0);
    EXPECT_EQ(E().surfaces.PictureNameSlots[kSlotLeft], "");
    GraCommand(E(), "Bred");
    ClrbCommand(E(), "");
    EXPECT_EQ(S(23), 0);
    EXPECT_EQ(At(E(), 400, 10), (std::array<int, 3>{10, 20, 30}));
}

TEST_F(PictureCommands, OversizedAndMisplacedPicturesAreClipped) {
    GraCommand(E(), "Aroom");
    // The 900 × 700 picture is clipped rather than rejected; its green reaches the bottom-left
    // screen pixel.
    GraCommand(E(), "Btall");  // wider and taller than the screen, full-screen character
    EXPECT_EQ(At(E(), 0, 599), (std::array<int, 3>{0, 200, 0}));
    // Extreme centres push both characters far off screen, and drawing them must still stay in
    // bounds.
    E().vars.S[20] = -2000000000;
    E().vars.S[21] = 2000000000;
    GraCommand(E(), "Btall L");
    GraCommand(E(), "Btall R");
    CommandPartsload(E(), WithArgument("sys_parts"));
    CommandPtset(E(), WithArgument("-100,-100,5000,5000,-30,590"));
    CommandDirect(E(), WithArgument("sys_parts,0,790,-20"));
    const uint32_t before = E().platform.TickCount();
    // The number after the name is a wait: exactly 250 ticks pass.
    CommandDirect(E(), WithArgument("sys_parts,250,0,0"));
    EXPECT_EQ(TicksBetween(before, E().platform.TickCount()), 250);
    EXPECT_EQ(At(E(), 0, 0), (std::array<int, 3>{255, 255, 0}));
}

TEST_F(PictureCommands, CharacterCentresTakeAnyValueOfTheirVariables) {
    // The sanitizer build reports any overflow in the placement arithmetic.
    const struct {
        int32_t left;
        int32_t right;
    } cases[] = {{INT32_MIN, INT32_MAX}, {INT32_MAX, INT32_MIN}, {INT32_MIN, INT32_MIN}};
    for (const auto& c : cases) {
        GraCommand(E(), "Aroom");
        E().vars.S[20] = c.left;
        E().vars.S[21] = c.right;
        GraCommand(E(), "Bred L");
        GraCommand(E(), "Bblue R 4");  // the circle grows from the centres
        EXPECT_EQ(At(E(), 400, 300), (std::array<int, 3>{10, 20, 30})) << c.left;
    }
}

TEST_F(PictureCommands, ScrollMovesOnePixelPerPeriod) {
    GraCommand(E(), "Aroom");
    const uint32_t start = E().platform.TickCount();
    CommandScroll(E(), WithArgument("Along,0,10,0"));
    // Along is 1200 rows tall against a 600-row screen. 600 rows of travel at 10 ticks per row
    // gives 6000 ticks.
    EXPECT_EQ(TicksBetween(start, E().platform.TickCount()), 6000);
    const Surface along = testpics::DrawnBackground(800, 1200);
    // 2400 bytes are one 800-pixel row. Direction 0 ends with the picture's top row showing.
    EXPECT_EQ(0, std::memcmp(E().platform.PaintBox().Row(0), along.Row(0), 2400));
    // The scroll leaves the screen mode and effect flag back at rest.
    EXPECT_EQ(E().modes.ScreenMode, 0);
    EXPECT_FALSE(E().modes.EffectRunning);

    // A picture smaller than the screen does not move and shows in the corner.
    CommandScroll(E(), WithArgument("Asmall,1,10,0"));
    EXPECT_EQ(At(E(), 0, 0), (std::array<int, 3>{1, 2, 3}));
    EXPECT_EQ(At(E(), 500, 500), (std::array<int, 3>{0, 0, 0}));
}

TEST_F(PictureCommands, ABackgroundOfAnotherSizeSitsAtTheTopLeftOverBlack) {
    GraCommand(E(), "Aroom");
    // The scene stays 800 × 600. The 300 × 200 picture covers only columns 0 to 299 and rows 0 to
    // 199.
    GraCommand(E(), "Asmall");  // 300×200
    const Surface& scene = E().surfaces.SceneSurface;
    EXPECT_EQ(scene.Width(), 800);
    EXPECT_EQ(scene.Height(), 600);
    EXPECT_EQ(At(E(), 0, 0), (std::array<int, 3>{1, 2, 3}));
    EXPECT_EQ(At(E(), 299, 199), (std::array<int, 3>{1, 2, 3}));
    EXPECT_EQ(At(E(), 300, 0), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(At(E(), 400, 500), (std::array<int, 3>{0, 0, 0}));
    // A character still draws over the framed background.
    GraCommand(E(), "Bred L");
    // The left character covers a point of the black area outside the small background.
    EXPECT_EQ(At(E(), 250, 500), (std::array<int, 3>{0, 0, 200}));
}

TEST_F(PictureCommands, TheToolBarIsLockedWhileAPictureScrolls) {
    GraCommand(E(), "Aroom");
    // The menu button pressed halfway through the scroll would stop auto mode.
    E().vars.S[26] = 3;
    InputEvent press;
    // The press comes 1000 ticks into a scroll that takes 6000.
    press.time = E().platform.TickCount() + 1000;
    press.kind = InputEvent::Kind::Toolbar;
    press.name = "SpeedButton1";
    game_.Platform().SetInput({press});
    CommandScroll(E(), WithArgument("Along,0,10,0"));
    // S[26] keeps its value, so the press had no effect. The lock is cleared and the toolbar is
    // enabled again once the scroll ends.
    EXPECT_EQ(E().vars.S[26], 3);
    EXPECT_FALSE(E().system.ToolbarLock);
    EXPECT_TRUE(game_.Platform().Toolbar().enabled);
}

TEST_F(PictureCommands, ScrollEndsAtAClick) {
    InputEvent click;
    // The click comes at tick 1000, and the scroll returns before tick 1100.
    click.time = 1000;
    click.kind = InputEvent::Kind::Click;
    game_.Platform().SetInput({click});
    CommandScroll(E(), WithArgument("Along,2,10,0"));
    EXPECT_LT(E().platform.TickCount(), 1100u);
    const Surface along = testpics::DrawnBackground(800, 1200);
    // Paint box row 0 matches picture row 600 (1200 − 600), the bottom screenful of Along.
    EXPECT_EQ(0, std::memcmp(E().platform.PaintBox().Row(0), along.Row(600), 2400));
}

TEST_F(PictureCommands, RestorePicturesRebuildsTheLayersFromTheirNames) {
    GraCommand(E(), "Aroom");
    GraCommand(E(), "Bred L");
    const Surface shown = E().platform.PaintBox();
    // Both layers are wiped, and RestorePictures rebuilds them from the names in their slots
    // alone.
    E().surfaces.BgSurface.Fill(0, 0, 0);
    E().surfaces.CharLeft.Clear();
    RestorePictures(E());
    UpdateScreen(E(), 0);
    EXPECT_EQ(E().platform.PaintBox(), shown);

    // A solid-colour name in the background slot is rebuilt as well; this one shows green in the
    // corner.
    E().surfaces.PictureNameSlots[kSlotBackground] = "s0g0";
    RestorePictures(E());
    UpdateScreen(E(), 0);
    EXPECT_EQ(At(E(), 0, 0), (std::array<int, 3>{0, 255, 0}));
}

}  // namespace
}  // namespace tavrin::testing

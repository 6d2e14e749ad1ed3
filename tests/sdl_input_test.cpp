/*
 * Table-driven tests for the pure helpers behind the SDL backend, each table checked row by row so
 * a failure names its case. They cover how keys, modifiers, mouse buttons, the wheel and
 * controller buttons become engine input, and the small state machines that need an order of
 * calls: AltTap, PointerRouter and TimerGrid. They also cover the window geometry: laying out the
 * tool bar row, making a remembered window place fit the displays, correcting for a window frame,
 * fitting the content with its aspect kept, and mapping pointer positions between window and
 * content pixels.
 */
#include "platform/sdl/sdl_input.h"

#include <SDL_gamecontroller.h>
#include <SDL_keyboard.h>
#include <SDL_mouse.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace tavrin {
namespace {

// Only Return, Escape, Space and BackSpace type a character. Keypad Enter maps to the same
// Key::Return, and the left and right Shift and Control keys each collapse to one engine key.
// Letters, F1 and Alt come out as Key::Other and type 0.
TEST(SdlInput, KeysMapToEngineKeysAndTheCharactersTheyType) {
    struct Case {
        SDL_Keycode sdl;
        Key key;
        char typed;
    };
    const Case cases[] = {
        {SDLK_RETURN, Key::Return, kCharReturn},
        {SDLK_KP_ENTER, Key::Return, kCharReturn},
        {SDLK_ESCAPE, Key::Escape, kCharEscape},
        {SDLK_SPACE, Key::Space, kCharSpace},
        {SDLK_BACKSPACE, Key::BackSpace, kCharBackSpace},
        {SDLK_LEFT, Key::Left, 0},
        {SDLK_RIGHT, Key::Right, 0},
        {SDLK_UP, Key::Up, 0},
        {SDLK_DOWN, Key::Down, 0},
        {SDLK_LSHIFT, Key::Shift, 0},
        {SDLK_RSHIFT, Key::Shift, 0},
        {SDLK_LCTRL, Key::Control, 0},
        {SDLK_RCTRL, Key::Control, 0},
        {SDLK_F2, Key::F2, 0},
        {SDLK_a, Key::Other, 0},
        {SDLK_F1, Key::Other, 0},
        {SDLK_LALT, Key::Other, 0},
    };
    for (const Case& c : cases) {
        // SDL_GetKeyName labels a failing row with the key's readable name instead of its code.
        SCOPED_TRACE(SDL_GetKeyName(c.sdl));
        EXPECT_EQ(MapSdlKey(c.sdl), c.key);
        // KeyPressChar takes the mapped engine key, so keypad Enter reaches kCharReturn only
        // through Key::Return.
        EXPECT_EQ(KeyPressChar(MapSdlKey(c.sdl)), c.typed);
    }
}

// ShiftFromSdl ORs keyboard modifier flags with flags for held mouse buttons. Caps and Num Lock
// and the X1/X2 side buttons add nothing, and either Shift gives the same kShiftKey.
TEST(SdlInput, ShiftFlagsComeFromModifiersAndHeldButtons) {
    struct Case {
        uint16_t mods;
        uint32_t buttons;
        uint32_t shift;
    };
    const Case cases[] = {
        {KMOD_NONE, 0, 0},
        {KMOD_LSHIFT, 0, kShiftKey},
        {KMOD_RSHIFT, 0, kShiftKey},
        {KMOD_RCTRL, 0, kControlKey},
        {KMOD_LALT, 0, kAltKey},
        // Lock keys are no modifiers of the engine's.
        {KMOD_CAPS | KMOD_NUM, 0, 0},
        {KMOD_LSHIFT | KMOD_LCTRL, SDL_BUTTON_LMASK, kShiftKey | kControlKey | kLeftButton},
        {KMOD_NONE, SDL_BUTTON_RMASK | SDL_BUTTON_MMASK, kRightButton | kMiddleButton},
        // Side buttons have no flag.
        {KMOD_NONE, SDL_BUTTON_X1MASK | SDL_BUTTON_X2MASK, 0},
    };
    for (const Case& c : cases) {
        // The masks are streamed as plain numbers, so a failing row shows its raw input.
        EXPECT_EQ(ShiftFromSdl(c.mods, c.buttons), c.shift) << c.mods << " " << c.buttons;
    }
}

// A tap completes only on a left Alt release with nothing between it and its press. A repeat does
// not count as something between. The right Alt never completes one.
TEST(SdlInput, AltAloneTakesTheKeyboardToTheToolbar) {
    // Steps: "A" left Alt down, "E" its key repeat, "a" left Alt up, "R"/"Q" right Alt down/up,
    // "x"/"y" Return down/up, "m" a mouse button, a wheel turn or the focus lost.
    struct Case {
        const char* steps;
        const char* taps;  // for each step: 1 when it completes a tap
    };
    const Case cases[] = {
        {"Aa", "01"},     {"AEa", "001"},  // Alt held and repeating is still a tap
        {"Axya", "0000"},                  // Alt+Return, Alt+F4 and the like
        {"xAya", "0001"},                  // a key let go after Alt went down does not count
        {"Ama", "000"},                    // Alt+drag moves the window on some desktops
        {"RQ", "00"},                      // the right Alt (AltGr)
        {"Aaa", "010"},                    // one release, one tap
        {"AaAa", "0101"},
    };
    struct KeyStep {
        char code;
        SDL_Keycode key;
        bool down;
        bool repeat;
    };
    // Maps each step letter to the key event it stands for. 'm' is absent and is handled on its
    // own.
    static constexpr KeyStep kSteps[] = {
        {'A', SDLK_LALT, true, false},    {'E', SDLK_LALT, true, true},
        {'a', SDLK_LALT, false, false},   {'R', SDLK_RALT, true, false},
        {'Q', SDLK_RALT, false, false},   {'x', SDLK_RETURN, true, false},
        {'y', SDLK_RETURN, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        // A fresh AltTap per case, so no half-finished tap carries over from the previous row.
        AltTap tap;
        std::string taps;
        for (const char* step = c.steps; *step; ++step) {
            // done stays false for 'm' steps and for letters not in kSteps, which both record '0'.
            bool done = false;
            if (*step == 'm') {
                // Interrupt returns nothing, so an 'm' step records '0' and only cancels the
                // pending tap. In "Ama" the later release completes nothing.
                tap.Interrupt();
            } else {
                const auto* k = std::find_if(std::begin(kSteps), std::end(kSteps),
                                             [&](const KeyStep& s) { return s.code == *step; });
                // Key reports whether this event completes a tap. In "Aaa" the first release gives
                // 1, and the second gives 0 because no press came before it.
                if (k != std::end(kSteps)) done = tap.Key(k->key, k->down, k->repeat);
            }
            // One character per step, so taps lines up with c.taps character by character.
            taps += done ? '1' : '0';
        }
        EXPECT_EQ(taps, c.taps);
    }
}

// WheelDeltas gives one kWheelDelta per notch, negative for negative counts, and with the sign
// swapped when flipped. Zero notches give an empty list.
TEST(SdlInput, WheelGivesOneEventPerNotch) {
    struct Case {
        int32_t notches;
        bool flipped;
        std::vector<int> deltas;
    };
    const Case cases[] = {
        {0, false, {}},
        {1, false, {kWheelDelta}},
        {-2, false, {-kWheelDelta, -kWheelDelta}},
        {1, true, {-kWheelDelta}},
        {-1, true, {kWheelDelta}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WheelDeltas(c.notches, c.flipped), c.deltas) << c.notches << " " << c.flipped;
    }
    // A broken device reporting an absurd turn still gives a bounded burst.
    EXPECT_EQ(WheelDeltas(INT32_MIN, false), std::vector<int>(32, -kWheelDelta));
    // INT32_MAX flipped must come out as 32 negative deltas, the same bound from the other end.
    EXPECT_EQ(WheelDeltas(INT32_MAX, true), std::vector<int>(32, -kWheelDelta));
}

TEST(SdlInput, ButtonsMapAndSideButtonsAreDropped) {
    // b starts as Middle, so the Left check proves that the call wrote the out parameter.
    MouseButton b = MouseButton::Middle;
    ASSERT_TRUE(MapSdlButton(SDL_BUTTON_LEFT, b));
    EXPECT_EQ(b, MouseButton::Left);
    ASSERT_TRUE(MapSdlButton(SDL_BUTTON_RIGHT, b));
    EXPECT_EQ(b, MouseButton::Right);
    ASSERT_TRUE(MapSdlButton(SDL_BUTTON_MIDDLE, b));
    EXPECT_EQ(b, MouseButton::Middle);
    // On a false return the test does not look at b, so nothing is assumed about what it holds
    // then.
    EXPECT_FALSE(MapSdlButton(SDL_BUTTON_X1, b));
    // 0 is no SDL button and is refused like the side buttons.
    EXPECT_FALSE(MapSdlButton(0, b));
}

// A pointer session: each step is one event at a window row, with where it must go.
struct PointerStep {
    // Press lets the router decide by the row it lands on. PressModal stands for a press a modal
    // box took, reported with PressOnInterface and no row.
    enum Kind { Press, PressModal, Release, Move } kind;
    MouseButton button;
    int windowY;
    uint32_t held;  // for moves: the buttons the event reports
    PointerTarget expected;
};

// A press captures the pointer for the side it lands on, and while any captured button is held,
// moves, releases and further presses go to that side. With nothing captured, rows below
// kToolbarHeight are Interface and the rest Game.
TEST(SdlInput, PointerEventsGoWhereTheirPressStarted) {
    using enum PointerTarget;
    constexpr MouseButton L = MouseButton::Left;
    constexpr MouseButton R = MouseButton::Right;
    constexpr int kBar = 10;    // on the tool bar row
    constexpr int kGame = 300;  // on the game screen
    struct Case {
        const char* name;
        std::vector<PointerStep> steps;
    };
    const Case cases[] = {
        {"plain moves follow the place",
         {{PointerStep::Move, L, kBar, 0, Interface},
          {PointerStep::Move, L, kToolbarHeight - 1, 0, Interface},
          {PointerStep::Move, L, kToolbarHeight, 0, Game},
          {PointerStep::Move, L, kGame, 0, Game}}},
        {"a drag from the game over the tool bar stays on the game",
         {{PointerStep::Press, L, kGame, 0, Game},
          {PointerStep::Move, L, kBar, kLeftButton, Game},
          {PointerStep::Release, L, kBar, 0, Game},
          {PointerStep::Move, L, kBar, 0, Interface}}},
        {"a press on a tool bar button ends there, not as a stray release on the game",
         {{PointerStep::Press, L, kBar, 0, Interface},
          {PointerStep::Move, L, kGame, kLeftButton, Interface},
          {PointerStep::Release, L, kGame, 0, Interface},
          {PointerStep::Move, L, kGame, 0, Game}}},
        {"a second button follows the first one's capture",
         {{PointerStep::Press, L, kGame, 0, Game},
          {PointerStep::Press, R, kBar, 0, Game},
          {PointerStep::Release, L, kBar, 0, Game},
          {PointerStep::Release, R, kBar, 0, Game},
          {PointerStep::Press, R, kBar, 0, Interface}}},
        {"a release lost outside the window ends the capture at the next move",
         {{PointerStep::Press, L, kGame, 0, Game}, {PointerStep::Move, L, kBar, 0, Interface}}},
        {"a press a modal box took ends on the interface even over the game",
         {{PointerStep::PressModal, L, kGame, 0, Interface},
          {PointerStep::Release, L, kGame, 0, Interface},
          {PointerStep::Release, L, kGame, 0, Game}}},
        {"a release without a press goes by place",
         {{PointerStep::Release, L, kGame, 0, Game},
          {PointerStep::Release, L, kBar, 0, Interface}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new router per case, built with the row height that splits interface from game.
        PointerRouter router(kToolbarHeight);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const PointerStep& s = c.steps[i];
            // The default only satisfies the compiler: every kind in the switch assigns got.
            PointerTarget got = Game;
            switch (s.kind) {
                case PointerStep::Press:
                    got = router.Press(s.button, s.windowY);
                    break;
                case PointerStep::PressModal:
                    router.PressOnInterface(s.button);
                    // PressOnInterface returns no target, so the step records Interface itself and
                    // every row keeps one shape.
                    got = Interface;
                    break;
                case PointerStep::Release:
                    got = router.Release(s.button, s.windowY);
                    break;
                case PointerStep::Move:
                    // held lets the router drop a capture whose release it never saw. In "a
                    // release lost outside the window", held 0 after a game press ends the
                    // capture, and the move goes by place to Interface.
                    got = router.Move(s.windowY, s.held);
                    break;
            }
            EXPECT_EQ(got, s.expected) << "step " << i;
        }
    }
}

// ReleaseCapture drops every captured button at once. ToGame subtracts the game's top row from
// window y and passes x through, so row kToolbarHeight becomes 0 and row 0 becomes
// -kToolbarHeight.
TEST(SdlInput, ModalBoxDropsCapturesAndGameCoordinatesSitBelowTheBar) {
    PointerRouter router(kToolbarHeight);
    router.Press(MouseButton::Left, 300);
    router.Press(MouseButton::Right, 300);
    // GameCapture is a mask of the same button flags that ShiftFromSdl uses.
    EXPECT_EQ(router.GameCapture(), kLeftButton | kRightButton);
    router.ReleaseCapture();
    EXPECT_EQ(router.GameCapture(), 0u);
    // After the drop, a move reporting the left button held no longer pins the pointer to the
    // game; row 5 goes by place.
    EXPECT_EQ(router.Move(5, kLeftButton), PointerTarget::Interface);

    EXPECT_EQ(router.ToGame(0, kToolbarHeight), (Point{0, 0}));
    EXPECT_EQ(router.ToGame(799, kToolbarHeight + 599), (Point{799, 599}));
    EXPECT_EQ(router.ToGame(10, 0), (Point{10, -kToolbarHeight}));
    // Full screen puts the game screen at the top of the window.
    router.SetGameTop(0);
    EXPECT_EQ(router.ToGame(10, 0), (Point{10, 0}));
    // With the top at 0, row 0 already belongs to the game screen, so a plain move there goes to
    // Game.
    EXPECT_EQ(router.Move(0, 0), PointerTarget::Game);
}

// Sets only the fields that the layout and menu code read here; every other field keeps its
// default.
ToolbarControl Control(const char* name, int x, int width, bool visible = true) {
    ToolbarControl c;
    c.name = name;
    c.x = x;
    c.width = width;
    c.visible = visible;
    return c;
}

// Hidden and zero-width controls are dropped, order is kept, and the row ends at x 800 here. Wide,
// at 760, is cut from 100 to 40 wide, and Outside, which starts at 800, is left out. With
// model.visible false, nothing is laid out.
TEST(SdlInput, ToolbarLayoutShowsVisibleControlsInsideTheRow) {
    ToolbarModel model;
    model.controls = {
        Control("SpeedButton1", 0, 49),   Control("SpeedButton5", 192, 73, false),
        Control("SpeedButton7", 360, 57), Control("Wide", 760, 100),
        Control("Outside", 800, 40),      Control("Empty", 100, 0),
    };
    struct Expected {
        std::string name;
        int x;
        int width;
    };
    const std::vector<Expected> expected = {
        {"SpeedButton1", 0, 49}, {"SpeedButton7", 360, 57}, {"Wide", 760, 40}};
    const auto slots = LayOutToolbar(model, kScreenWidth);
    ASSERT_EQ(slots.size(), expected.size());
    for (size_t i = 0; i < slots.size(); ++i) {
        // Each slot points back at the control it lays out, so the check compares names through
        // it.
        EXPECT_EQ(slots[i].control->name, expected[i].name);
        EXPECT_EQ(slots[i].x, expected[i].x);
        EXPECT_EQ(slots[i].width, expected[i].width);
        EXPECT_EQ(slots[i].height, kToolbarButtonHeight);
        // Each slot has the fixed button height and must end within the tool bar row.
        EXPECT_LE(slots[i].y + slots[i].height, kToolbarHeight);
    }

    model.visible = false;
    EXPECT_TRUE(LayOutToolbar(model, kScreenWidth).empty());
}

// VisibleMenuItems keeps popupItems in order and drops hidden ones; positions and widths play no
// part.
TEST(SdlInput, MenuShowsVisibleItemsInOrder) {
    ToolbarModel model;
    model.popupItems = {Control("N6", 0, 0), Control("N7", 0, 0), Control("N1", 0, 0, false),
                        Control("N2", 0, 0)};
    std::vector<std::string> names;
    for (const ToolbarControl* c : VisibleMenuItems(model)) names.push_back(c->name);
    EXPECT_EQ(names, (std::vector<std::string>{"N6", "N7", "N2"}));
}

// Ticks lie on the grid start + k * 55. Due(now) is true once when a grid point has been reached,
// and a late check does not move the grid. A stall of 400 ms past 1000 gives one tick and then
// waits for 1440 = 1000 + 8 * 55. Wrapping, 0xFFFFFFF0 + 55 wraps to 0x27 and the next point is
// 0x5E.
TEST(SdlInput, TimerTicksStayOnTheirGrid) {
    struct Case {
        const char* name;
        uint32_t start;
        std::vector<std::pair<uint32_t, bool>> checks;  // time, due
    };
    const Case cases[] = {
        {"every 55 ms",
         1000,
         {{1054, false}, {1055, true}, {1056, false}, {1109, false}, {1110, true}}},
        {"a late check keeps the grid", 1000, {{1070, true}, {1109, false}, {1110, true}}},
        {"a long stall gives one tick, not a burst",
         1000,
         {{1400, true}, {1401, false}, {1439, false}, {1440, true}}},
        {"the 32-bit tick count wraps",
         0xFFFFFFF0u,
         {{0x26, false}, {0x27, true}, {0x5D, false}, {0x5E, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new grid per case, built with the engine's timer period.
        TimerGrid grid(kTimerPeriodMs, c.start);
        // Checks run in order, because each true Due moves the grid on to its next point.
        for (const auto& [now, due] : c.checks) EXPECT_EQ(grid.Due(now), due) << now;
    }
    // MsUntilNext reports the wait to the next point that has not been taken. It is 0 while a
    // point is overdue, as at 70, and after Due(70) takes the point at 55 it is 110 - 70 = 40.
    TimerGrid grid(kTimerPeriodMs, 0);
    EXPECT_EQ(grid.MsUntilNext(0), 55u);
    EXPECT_EQ(grid.MsUntilNext(50), 5u);
    EXPECT_EQ(grid.MsUntilNext(70), 0u);
    grid.Due(70);
    EXPECT_EQ(grid.MsUntilNext(70), 40u);
}

// A clicks, B right-clicks, the d-pad gives arrows, the shoulders give Skip and Auto, and Start
// gives Menu. X, Guide and SDL_CONTROLLER_BUTTON_INVALID give None.
TEST(GameController, ButtonsDoWhatTheReadmeSays) {
    const struct {
        int button;
        PadAction action;
    } cases[] = {
        {SDL_CONTROLLER_BUTTON_A, PadAction::Click},
        {SDL_CONTROLLER_BUTTON_B, PadAction::RightClick},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, PadAction::Up},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadAction::Down},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadAction::Left},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadAction::Right},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadAction::Skip},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PadAction::Auto},
        {SDL_CONTROLLER_BUTTON_START, PadAction::Menu},
        {SDL_CONTROLLER_BUTTON_X, PadAction::None},
        {SDL_CONTROLLER_BUTTON_GUIDE, PadAction::None},
        {SDL_CONTROLLER_BUTTON_INVALID, PadAction::None},
    };
    for (const auto& c : cases) EXPECT_EQ(PadButtonAction(c.button), c.action) << c.button;
}

// Two side-by-side displays. A size of 0 takes the default 800x624 and a smaller size is raised to
// the 400x312 minimum. A size larger than its display is cut to the display. A place off every
// display is centred on the first one: (1920 - 800) / 2 = 560 and (1040 - 624) / 2 = 208. A window
// half off the second display is pushed back to 3200 - 800 = 2400 and 1024 - 624 = 400.
TEST(WindowFit, ARememberedPlaceIsMadeSane) {
    const std::vector<DesktopRect> displays = {{0, 0, 1920, 1040}, {1920, 0, 1280, 1024}};
    struct Case {
        const char* what;
        DesktopRect wanted;
        bool placed;
        DesktopRect expected;
    };
    const Case cases[] = {
        {"as it was", {100, 50, 800, 624}, true, {100, 50, 800, 624}},
        {"taller than the display", {100, 50, 1600, 1248}, true, {100, 0, 1600, 1040}},
        {"off every display", {5000, 5000, 800, 624}, true, {560, 208, 800, 624}},
        {"far off in the negative",
         {-2000000000, -2000000000, 800, 624},
         true,
         {560, 208, 800, 624}},
        {"size 0", {100, 100, 0, 0}, true, {100, 100, 800, 624}},
        {"size 100000", {10, 10, 100000, 100000}, true, {0, 0, 1920, 1040}},
        {"tiny", {100, 100, 10, 10}, true, {100, 100, 400, 312}},
        {"no place: centred", {0, 0, 1600, 1248}, false, {160, 0, 1600, 1040}},
        {"half off the second display", {3000, 500, 800, 624}, true, {2400, 400, 800, 624}},
    };
    for (const Case& c : cases) {
        // The arguments are the wanted rect, whether a place was saved, the default size, the
        // minimum size and the displays.
        EXPECT_EQ(SaneWindowRect(c.wanted, c.placed, {800, 624}, {400, 312}, displays), c.expected)
            << c.what;
    }
}

// When the window lands within kMostFrameOffset of where it was asked to go, the next request is
// asked minus (landed minus wanted). From 300,200 landing at 301,220, the next request is 299,180.
// A larger offset counts as the manager's own placement and gives no retry. An offset of exactly
// kMostFrameOffset, even a negative one, is still corrected.
TEST(WindowPlace, AFrameCornerTakenForTheClientIsAskedForAgainByTheOffset) {
    struct Case {
        const char* name;
        Point wanted, asked, landed;
        std::optional<Point> again;
    };
    const Case cases[] = {
        {"landed where wanted", {300, 200}, {300, 200}, {300, 200}, std::nullopt},
        {"a frame's title and edge", {300, 200}, {300, 200}, {301, 220}, Point{299, 180}},
        {"second try from the first", {300, 200}, {299, 180}, {300, 201}, Point{299, 179}},
        {"the manager placed it itself", {300, 200}, {300, 200}, {900, 500}, std::nullopt},
        {"just past a frame's size", {0, 0}, {0, 0}, {0, kMostFrameOffset + 1}, std::nullopt},
        {"at a frame's size", {0, 0}, {0, 0}, {-kMostFrameOffset, 0}, Point{kMostFrameOffset, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CorrectedWindowRequest(c.wanted, c.asked, c.landed), c.again) << c.name;
    }
}

}  // namespace
}  // namespace tavrin

namespace tavrin {
namespace {

// FitContent centres the content at one scale for both axes. At 1920x1080 with 800x600 content the
// scale is 1080 / 600 = 1.8, the width is 1440 and the bars are 240 wide. With integerOnly the
// scale is the largest whole one that fits, 1 there. Below 1, integerOnly gives way: 576 / 624
// makes the width 738 and x (800 - 738) / 2 = 31.
TEST(WindowFit, ScalesTheContentWithItsAspectKept) {
    struct Case {
        int windowW, windowH;
        bool integerOnly;
        Viewport expected;
        bool whole;
    };
    const Case cases[] = {
        {800, 624, false, {0, 0, 800, 624, 1.0}, true},
        {1600, 1248, true, {0, 0, 1600, 1248, 2.0}, true},
        // Desktop full screen at 1920x1080: bars left and right.
        {1920, 1080, false, {240, 0, 1440, 1080, 1080.0 / 600}, false},
        {1920, 1080, true, {560, 240, 800, 600, 1.0}, true},
        // A window wider than tall at a whole scale: bars on the sides only.
        {2000, 1248, true, {200, 0, 1600, 1248, 2.0}, true},
        // Smaller than the content: all of it, scaled down, even with integerOnly.
        {800, 576, true, {31, 0, 738, 576, 576.0 / 624}, false},
        {0, 600, false, {0, 0, 0, 0, 1.0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.windowW) + "x" + std::to_string(c.windowH));
        // Only the 1920-wide rows use 600 lines of content; the rest use 624.
        const int contentH = c.windowW == 1920 ? 600 : 624;
        const Viewport v = FitContent(c.windowW, c.windowH, 800, contentH, c.integerOnly);
        EXPECT_EQ(v.x, c.expected.x);
        EXPECT_EQ(v.y, c.expected.y);
        EXPECT_EQ(v.width, c.expected.width);
        EXPECT_EQ(v.height, c.expected.height);
        EXPECT_DOUBLE_EQ(v.scale, c.expected.scale);
        // WholeScale is true for the 1.0 and 2.0 rows, including the empty viewport, and false for
        // 1.8 and 576 / 624.
        EXPECT_EQ(v.WholeScale(), c.whole);
    }
}

// ScaledArea covers every window pixel the area touches, adds one pixel on each side, and clips to
// the output. At 1.8, the area 1,1,1,1 spans 241.8 to 243.6, widens to 241..244, and with the
// margin becomes 240, 5 wide; its y range is clipped to 0. An area with no width gives an empty
// rect.
TEST(WindowFit, AScaledAreaReachesItsWindowPixelsWithAMargin) {
    const Viewport one = FitContent(800, 624, 800, 624, false);
    const Viewport full = FitContent(1920, 1080, 800, 600, false);  // 1.8, bars of 240
    const Viewport twice = FitContent(1600, 1248, 800, 624, true);
    struct Case {
        Viewport v;
        int contentH;
        ScreenRect area;
        Extent output;
        ScreenRect expected;
    };
    const Case cases[] = {
        {one, 624, {10, 20, 30, 40}, {800, 624}, {9, 19, 32, 42}},
        {full, 600, {100, 100, 10, 10}, {1920, 1080}, {419, 179, 20, 20}},
        // A fractional edge widens to the pixel that holds it.
        {full, 600, {1, 1, 1, 1}, {1920, 1080}, {240, 0, 5, 5}},
        // The whole screen: the margin reaches into the bars and stops at the output's edges.
        {full, 600, {0, 0, 800, 600}, {1920, 1080}, {239, 0, 1442, 1080}},
        {twice, 624, {799, 623, 1, 1}, {1600, 1248}, {1597, 1245, 3, 3}},
        {full, 600, {0, 0, 0, 5}, {1920, 1080}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.area.x) + "," + std::to_string(c.area.y) + " at " +
                     std::to_string(c.v.scale));
        EXPECT_EQ(ScaledArea(c.v, 800, c.contentH, c.area, c.output), c.expected);
    }
}

TEST(WindowFit, PointerMapsBackToTheSamePixel) {
    // Scales of at least 1; a smaller window merges game pixels.
    for (const Viewport& v :
         {FitContent(1920, 1080, 800, 600, false), FitContent(1600, 1200, 800, 600, true),
          FitContent(1000, 700, 800, 600, false)}) {
        // Every one of these viewports scales by at least 1, so a round trip through the window
        // must land on the same content pixel.
        for (const Point p : {Point{0, 0}, Point{799, 599}, Point{400, 300}, Point{13, 587}}) {
            const Point w = WindowFromContent(v, 800, 600, p.x, p.y);
            EXPECT_EQ(ContentFromWindow(v, 800, 600, w.x, w.y), p) << v.width << " " << p.x;
        }
        // The bars lie outside the game screen.
        EXPECT_LT(ContentFromWindow(v, 800, 600, v.x - 1, v.y).x, 0);
        // The first column past the viewport falls at or past the content's 800-pixel width.
        EXPECT_GE(ContentFromWindow(v, 800, 600, v.x + v.width, v.y).x, 800);
    }
}

TEST(WindowFit, FirstWindowIsTheLargestWholeScaleThatFits) {
    struct Case {
        int usableW, usableH;
        WindowSize expected;
    };
    const Case cases[] = {
        {1920, 1032, {800, 624}},    // 1080p with a panel
        {3840, 2112, {2400, 1872}},  // 4K: three times
        {1600, 1248, {1600, 1248}}, {1366, 720, {800, 624}},
        {1366, 600, {769, 600}},  // too low for the game: scaled down to fit
        {800, 552, {708, 552}},     {0, 0, {800, 624}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FirstWindowSize(c.usableW, c.usableH, 800, 624), c.expected)
            << c.usableW << "x" << c.usableH;
    }
}

// The window with the developer panel (1340 x 794 of content): the game's scale when it fits,
// else scaled down to the display, never off its edge.
TEST(WindowFit, ThePanelWindowKeepsTheGameScaleOrFitsTheDisplay) {
    struct Case {
        int usableW, usableH, scale;
        WindowSize expected;
    };
    const Case cases[] = {
        {1920, 1032, 1, {1340, 794}},  {3840, 2112, 2, {2680, 1588}},
        {1280, 976, 1, {1280, 758}},    // the 1280-pixel screen: scaled down to its width
        {2560, 1400, 2, {2363, 1400}},  // twice does not fit: as large as fits
        {1366, 600, 1, {1013, 600}},   {0, 0, 1, {1340, 794}},
    };
    // PanelWindowSize uses scale times the content when that fits, else the largest aspect-kept
    // size that fits. At 2560x1400, twice is 2680 wide, so the height decides: 1340 * 1400 / 794 =
    // 2362.7, giving 2363. At 1280 wide: 794 * 1280 / 1340 = 758.4, giving 758.
    for (const Case& c : cases) {
        EXPECT_EQ(PanelWindowSize(c.usableW, c.usableH, 1340, 794, c.scale), c.expected)
            << c.usableW << "x" << c.usableH << " at " << c.scale;
    }
    // DevPanelHolds is true for points at x 800 or more, or at y at or past the given game height
    // of 624; the game's last pixel at 799,623 is not the panel's.
    for (const auto& [x, y, panel] :
         {std::tuple{799, 623, false}, {800, 0, true}, {0, 624, true}, {400, 300, false}})
        EXPECT_EQ(DevPanelHolds(x, y, 624), panel) << x << "," << y;
}

}  // namespace
}  // namespace tavrin

// The window backend run on SDL's offscreen video driver: real SDL events go in, and the test
// checks what reaches the engine. Needs no display.
#include "platform/sdl/sdl_platform.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/sdl_input.h"
#include "sdl_test_window.h"
#include "core/text/sjis.h"

namespace tavrin {
namespace {

// Records what the engine is told, one line per call; timer ticks and repaints come by the
// real clock and window system, so they are counted apart and left out of the lines.
class RecordingSink : public EngineEvents {
  public:
    void MouseMove(int x, int y, uint32_t shift) override {
        Add("move " + Xy(x, y) + " " + std::to_string(shift));
    }
    void MouseDown(MouseButton b, int x, int y, uint32_t shift) override {
        Add("down " + Name(b) + " " + Xy(x, y) + " " + std::to_string(shift));
    }
    void MouseUp(MouseButton b, int x, int y, uint32_t shift) override {
        Add("up " + Name(b) + " " + Xy(x, y) + " " + std::to_string(shift));
    }
    void MouseWheel(int delta, uint32_t) override { Add("wheel " + std::to_string(delta)); }
    void KeyDown(Key key, uint32_t shift) override {
        Add("keydown " + std::to_string(static_cast<int>(key)) + " " + std::to_string(shift));
    }
    void KeyUp(Key key, uint32_t) override {
        Add("keyup " + std::to_string(static_cast<int>(key)));
    }
    void KeyPress(char c) override { Add("press " + std::to_string(static_cast<int>(c))); }
    // The menu button asks for its menu as the engine does when it is free to take it.
    void ToolbarCommand(std::string_view name) override {
        Add("toolbar " + std::string(name));
        if (name == "SpeedButton1" && menuAllowed && platform) platform->PopupMenu({4, 21});
    }
    void ToolbarTrack(std::string_view name, int position) override {
        Add("track " + std::string(name) + " " + std::to_string(position));
    }
    bool CloseQuery() override {
        Add("closequery");
        return allowClose;
    }
    void Timer() override {}
    void Paint() override {}

    void Add(std::string line) { lines.push_back(std::move(line)); }
    static std::string Xy(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
    static std::string Name(MouseButton b) {
        return b == MouseButton::Left ? "left" : b == MouseButton::Right ? "right" : "middle";
    }

    std::vector<std::string> lines;
    bool allowClose = false;
    bool menuAllowed = true;
    Platform* platform = nullptr;
};

class SdlPlatformTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Offscreen even where a display (or a driver choice in the environment) exists.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
        std::string error;
        platform_ = CreateSdlPlatform(error);
        if (!platform_) GTEST_SKIP() << "no offscreen SDL video: " << error;
        platform_->SetEvents(&sink_);
        sink_.platform = platform_.get();
        ToolbarModel model;
        ToolbarControl load;
        load.name = "SpeedButton4";
        load.caption = Sjis("ロード");
        load.x = 64;
        load.width = 49;
        ToolbarControl save = load;
        save.name = "SpeedButton3";
        save.x = 128;
        save.enabled = false;
        ToolbarControl quit = load;
        quit.name = "SpeedButton1";
        quit.caption = Sjis("終了");
        quit.x = 0;
        ToolbarControl back = quit;
        back.name = "N6";
        back.kind = ToolbarControl::Kind::Menu;
        ToolbarControl track;
        track.name = "TrackBar1";
        track.kind = ToolbarControl::Kind::TrackBar;
        track.x = 424;
        track.width = 89;
        track.minimum = 1;
        track.maximum = 10;
        track.position = 3;
        model.controls = {quit, load, save, track};
        model.popupItems = {back};
        platform_->ShowToolbar(model);
        platform_->PumpMessages();  // the window's own start-up events
        sink_.lines.clear();
    }
    void TearDown() override {
        if (platform_) platform_->SetEvents(nullptr);
        platform_.reset();
    }

    static void Push(SDL_Event ev) { ASSERT_EQ(SDL_PushEvent(&ev), 1) << SDL_GetError(); }
    static SDL_Event Button(bool down, uint8_t button, int x, int y) {
        SDL_Event ev{};
        ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        ev.button.button = button;
        ev.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        ev.button.clicks = 1;
        ev.button.x = x;
        ev.button.y = y;
        return ev;
    }
    static SDL_Event Motion(int x, int y, uint32_t state) {
        SDL_Event ev{};
        ev.type = SDL_MOUSEMOTION;
        ev.motion.x = x;
        ev.motion.y = y;
        ev.motion.state = state;
        return ev;
    }
    static SDL_Event KeyEvent(bool down, SDL_Keycode key) {
        SDL_Event ev{};
        ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        ev.key.keysym.sym = key;
        ev.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        return ev;
    }
    static SDL_Event Wheel(int y) {
        SDL_Event ev{};
        ev.type = SDL_MOUSEWHEEL;
        ev.wheel.y = y;
        ev.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        return ev;
    }
    static SDL_Event Quit() {
        SDL_Event ev{};
        ev.type = SDL_QUIT;
        return ev;
    }

    RecordingSink sink_;
    std::unique_ptr<Platform> platform_;
};

TEST_F(SdlPlatformTest, GameScreenInputArrivesInGameCoordinates) {
    const int top = kToolbarHeight;
    Push(Motion(50, top + 40, 0));
    Push(Button(true, SDL_BUTTON_LEFT, 100, top + 100));
    Push(Motion(120, 5, SDL_BUTTON_LMASK));  // dragged over the tool bar: still the game's
    Push(Button(false, SDL_BUTTON_LEFT, 120, 5));
    Push(Button(true, SDL_BUTTON_RIGHT, 10, 3));  // on the tool bar row: not the game's
    Push(Button(false, SDL_BUTTON_RIGHT, 10, top + 300));
    Push(Wheel(2));
    Push(KeyEvent(true, SDLK_RETURN));
    Push(KeyEvent(false, SDLK_RETURN));
    Push(KeyEvent(true, SDLK_LEFT));
    platform_->PumpMessages();
    const std::vector<std::string> expected = {
        "move 50,40 0",
        "down left 100,100 " + std::to_string(kLeftButton),
        "move 120,-19 " + std::to_string(kLeftButton),
        "up left 120,-19 0",
        "wheel 120",
        "wheel 120",
        "keydown " + std::to_string(static_cast<int>(Key::Return)) + " 0",
        "press 13",
        "keyup " + std::to_string(static_cast<int>(Key::Return)),
        "keydown " + std::to_string(static_cast<int>(Key::Left)) + " 0",
    };
    EXPECT_EQ(sink_.lines, expected);
}

TEST_F(SdlPlatformTest, CloseRequestAsksTheGame) {
    Push(Quit());
    platform_->PumpMessages();
    EXPECT_EQ(sink_.lines, std::vector<std::string>{"closequery"});
    EXPECT_FALSE(platform_->Closed());

    sink_.allowClose = true;
    Push(Quit());
    platform_->PumpMessages();
    EXPECT_TRUE(platform_->Closed());
    EXPECT_FALSE(platform_->DispatchOneEvent());
}

TEST_F(SdlPlatformTest, MessageBoxAnswersAndKeepsGameInputOut) {
    struct Case {
        const char* name;
        MessageBoxKind kind;
        std::vector<SDL_Event> input;
        MessageBoxResult answer;
    };
    const int top = kToolbarHeight;
    const Case cases[] = {
        {"Enter is OK",
         MessageBoxKind::OkCancel,
         {KeyEvent(true, SDLK_RETURN)},
         MessageBoxResult::Ok},
        {"Escape is Cancel",
         MessageBoxKind::OkCancel,
         {KeyEvent(true, SDLK_ESCAPE)},
         MessageBoxResult::Cancel},
        {"Escape on a box with only OK is OK",
         MessageBoxKind::Ok,
         {KeyEvent(true, SDLK_ESCAPE)},
         MessageBoxResult::Ok},
        {"closing the window is Cancel",
         MessageBoxKind::OkCancel,
         {Quit()},
         MessageBoxResult::Cancel},
        {"closing the window on a box with only OK is OK",
         MessageBoxKind::Ok,
         {Quit()},
         MessageBoxResult::Ok},
        {"clicks, wheel and other keys do not reach the game",
         MessageBoxKind::OkCancel,
         {Button(true, SDL_BUTTON_LEFT, 10, top + 10), Button(false, SDL_BUTTON_LEFT, 10, top + 10),
          Motion(30, top + 30, 0), Wheel(1), KeyEvent(true, SDLK_SPACE),
          KeyEvent(false, SDLK_SPACE), KeyEvent(true, SDLK_ESCAPE)},
         MessageBoxResult::Cancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink_.lines.clear();
        for (const SDL_Event& ev : c.input) Push(ev);
        EXPECT_EQ(platform_->MessageBox(Sjis("ゲームを終了しますか？"), Sjis("確認"), c.kind,
                                        MessageBoxIcon::Confirm),
                  c.answer);
        EXPECT_TRUE(sink_.lines.empty()) << sink_.lines.front();
        EXPECT_FALSE(platform_->Closed());
    }
    // What came after the box goes to the game again.
    Push(KeyEvent(true, SDLK_SPACE));
    // SDL ends a polling round at a marker it queued with the box's last poll; the key waits
    // for the next round.
    platform_->PumpMessages();
    platform_->PumpMessages();
    EXPECT_EQ(sink_.lines,
              (std::vector<std::string>{
                  "keydown " + std::to_string(static_cast<int>(Key::Space)) + " 0", "press 32"}));
}

TEST_F(SdlPlatformTest, ToolbarClicksReachTheGameByComponentName) {
    // The interface takes the pointer's place from the events, as the window system sends them.
    auto pushClick = [&](int windowX, int windowY) {
        Push(Motion(windowX, windowY, 0));
        Push(Button(true, SDL_BUTTON_LEFT, windowX, windowY));
        Push(Button(false, SDL_BUTTON_LEFT, windowX, windowY));
    };
    auto pump = [&] {
        platform_->PumpMessages();
        platform_->PumpMessages();
    };
    pushClick(80, 12);  // "ロード"
    pump();
    EXPECT_EQ(sink_.lines, std::vector<std::string>{"toolbar SpeedButton4"});

    sink_.lines.clear();
    pushClick(140, 12);  // "セーブ", disabled
    pump();
    EXPECT_TRUE(sink_.lines.empty());

    // The first button opens its menu, which holds the input until Escape closes it.
    sink_.lines.clear();
    pushClick(20, 12);
    Push(KeyEvent(true, SDLK_ESCAPE));
    Push(KeyEvent(true, SDLK_SPACE));
    pump();
    EXPECT_EQ(sink_.lines,
              (std::vector<std::string>{
                  "toolbar SpeedButton1",
                  "keydown " + std::to_string(static_cast<int>(Key::Space)) + " 0", "press 32"}));

    // An item picked from the menu comes by its own name.
    sink_.lines.clear();
    pushClick(20, 12);
    pushClick(40, 40);  // "タイトルへ戻る", the menu's first item
    // Had the pick missed, this would close the menu; after a pick it is the game's.
    Push(KeyEvent(true, SDLK_ESCAPE));
    pump();
    EXPECT_EQ(sink_.lines,
              (std::vector<std::string>{
                  "toolbar SpeedButton1", "toolbar N6",
                  "keydown " + std::to_string(static_cast<int>(Key::Escape)) + " 0", "press 27"}));

    // A busy game does not ask for the menu: nothing holds the input, Escape is the game's.
    sink_.lines.clear();
    sink_.menuAllowed = false;
    pushClick(20, 12);
    Push(KeyEvent(true, SDLK_ESCAPE));
    pump();
    EXPECT_EQ(sink_.lines,
              (std::vector<std::string>{
                  "toolbar SpeedButton1",
                  "keydown " + std::to_string(static_cast<int>(Key::Escape)) + " 0", "press 27"}));
}

// A dialog's logic, told what the window's keys did.
class KeyDialog : public Dialog {
  public:
    KeyDialog() {
        name = "TFormK";
        caption = Sjis("名前の変更");
        width = 237;
        height = 101;
        defaultButton = "Button1";
        DialogControl edit = MakeControl("Edit1", DialogControlKind::Edit);
        edit.x = 8;
        edit.y = 64;
        edit.width = 57;
        edit.text = Sjis("山田");
        DialogControl ok = MakeControl("Button1", DialogControlKind::Button);
        ok.caption = Sjis("ＯＫ");
        ok.x = 160;
        ok.y = 56;
        ok.width = 67;
        ok.height = 33;
        controls = {edit, ok};
    }
    void Pressed(DialogControl& c) override {
        log.push_back("press " + c.name);
        open = false;
    }
    void Cancel() override {
        log.push_back("cancel");
        if (cancellable) open = false;
    }
    std::vector<std::string> log;
    bool cancellable = true;
};

TEST_F(SdlPlatformTest, AGameControllerPluggedInWhileTheGameRunsPlaysIt) {
    // A virtual controller stands in for one plugged in, unplugged and plugged in again. The
    // offscreen window never has the focus, which controllers otherwise need.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    auto attach = [] {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        return SDL_JoystickAttachVirtualEx(&desc);
    };
    for (int plug = 0; plug < 2; ++plug) {
        SCOPED_TRACE(plug);
        const int index = attach();
        if (index < 0) GTEST_SKIP() << "no virtual controllers: " << SDL_GetError();
        platform_->PumpMessages();  // the platform opens the new controller
        ASSERT_NE(SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(index)),
                  nullptr);
        SDL_Joystick* stick = SDL_JoystickOpen(index);
        ASSERT_NE(stick, nullptr) << SDL_GetError();
        sink_.lines.clear();
        auto press = [&](SDL_GameControllerButton b) {
            SDL_JoystickSetVirtualButton(stick, b, 1);
            platform_->PumpMessages();
            SDL_JoystickSetVirtualButton(stick, b, 0);
            platform_->PumpMessages();
        };
        const Point at = platform_->CursorPosition();
        const std::string xy = std::to_string(at.x) + "," + std::to_string(at.y);
        press(SDL_CONTROLLER_BUTTON_A);
        press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
        press(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
        press(SDL_CONTROLLER_BUTTON_X);  // no use
        const std::string down = std::to_string(static_cast<int>(Key::Down));
        const std::string shift = std::to_string(static_cast<int>(Key::Shift));
        EXPECT_EQ(sink_.lines,
                  (std::vector<std::string>{"down left " + xy + " 8", "up left " + xy + " 0",
                                            "keydown " + down + " 0", "keyup " + down,
                                            "keydown " + shift + " 1", "keyup " + shift}));
        SDL_JoystickClose(stick);
        ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
        platform_->PumpMessages();  // the platform lets go of it
    }
}

TEST_F(SdlPlatformTest, DialogAnswersKeysAndKeepsGameInputOut) {
    const int top = kToolbarHeight;
    struct Case {
        const char* name;
        std::vector<SDL_Event> input;
        bool cancellable;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"Return presses the default button",
         {KeyEvent(true, SDLK_RETURN)},
         true,
         {"press Button1"}},
        {"Escape cancels", {KeyEvent(true, SDLK_ESCAPE)}, true, {"cancel"}},
        {"the close box cancels", {Quit()}, true, {"cancel"}},
        {"a dialog that must be answered stays through Escape and the close box",
         {Button(true, SDL_BUTTON_LEFT, 5, top + 5), Button(false, SDL_BUTTON_LEFT, 5, top + 5),
          KeyEvent(true, SDLK_ESCAPE), Quit(), KeyEvent(true, SDLK_SPACE),
          KeyEvent(true, SDLK_RETURN)},
         false,
         {"cancel", "cancel", "press Button1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink_.lines.clear();
        KeyDialog dialog;
        dialog.cancellable = c.cancellable;
        for (const SDL_Event& ev : c.input) Push(ev);
        platform_->RunDialog(dialog);
        EXPECT_EQ(dialog.log, c.log);
        EXPECT_FALSE(dialog.open);
        EXPECT_TRUE(sink_.lines.empty()) << sink_.lines.front();
        EXPECT_FALSE(platform_->Closed());
    }
}

// Return picks the menu item the keys reached, as Space does.
TEST_F(SdlPlatformTest, ReturnPicksTheMenuItemTheKeysReached) {
    Push(Motion(20, 12, 0));
    Push(Button(true, SDL_BUTTON_LEFT, 20, 12));
    Push(Button(false, SDL_BUTTON_LEFT, 20, 12));  // "終了" opens its menu
    Push(KeyEvent(true, SDLK_DOWN));
    Push(KeyEvent(false, SDLK_DOWN));
    Push(KeyEvent(true, SDLK_RETURN));
    Push(KeyEvent(false, SDLK_RETURN));
    platform_->PumpMessages();
    platform_->PumpMessages();
    ASSERT_GE(sink_.lines.size(), 2u);
    EXPECT_EQ(sink_.lines[0], "toolbar SpeedButton1");
    EXPECT_EQ(sink_.lines[1], "toolbar N6");
}

// A track bar of a dialog: Tab gives it the focus without a typing caret, and the keys move it.
class TrackDialog : public Dialog {
  public:
    TrackDialog() {
        name = "TFormT";
        caption = Sjis("音量");
        width = 300;
        height = 110;
        defaultButton = "Button1";
        DialogControl track = MakeControl("TrackBar1", DialogControlKind::TrackBar);
        track.x = 8;
        track.y = 8;
        track.width = 200;
        track.height = 24;
        track.maximum = 100;
        track.value = 50;
        DialogControl ok = MakeControl("Button1", DialogControlKind::Button);
        ok.caption = Sjis("ＯＫ");
        ok.x = 200;
        ok.y = 60;
        ok.width = 67;
        ok.height = 33;
        controls = {track, ok};
    }
    void Changed(DialogControl& c) override { values.push_back(c.value); }
    void Pressed(DialogControl&) override { open = false; }
    void Cancel() override { open = false; }
    std::vector<int> values;
};

TEST_F(SdlPlatformTest, ADialogsTrackBarMovesByArrowsPagesHomeAndEnd) {
    for (SDL_Keycode key : {SDLK_TAB, SDLK_RIGHT, SDLK_RIGHT, SDLK_HOME, SDLK_END, SDLK_PAGEUP,
                            SDLK_LEFT, SDLK_PAGEDOWN}) {
        Push(KeyEvent(true, key));
        Push(KeyEvent(false, key));
    }
    Push(KeyEvent(true, SDLK_RETURN));
    TrackDialog dialog;
    platform_->RunDialog(dialog);
    EXPECT_EQ(dialog.values, (std::vector<int>{51, 52, 0, 100, 80, 79, 99}));
    EXPECT_EQ(dialog.controls[0].value, 99);
    EXPECT_TRUE(sink_.lines.empty());
}

TEST(TrackBarKeys, StepPageAndEndsStayInTheRange) {
    DialogControl c = MakeControl("TrackBar1", DialogControlKind::TrackBar);
    c.minimum = 2;
    c.maximum = 12;
    const struct {
        int value;
        TrackBarKey key;
        int result;
    } cases[] = {
        {5, TrackBarKey::StepBack, 4}, {2, TrackBarKey::StepBack, 2}, {5, TrackBarKey::StepOn, 6},
        {12, TrackBarKey::StepOn, 12}, {5, TrackBarKey::PageBack, 3}, {3, TrackBarKey::PageBack, 2},
        {11, TrackBarKey::PageOn, 12}, {5, TrackBarKey::First, 2},    {5, TrackBarKey::Last, 12},
    };
    for (const auto& k : cases) {
        c.value = k.value;
        EXPECT_EQ(TrackBarKeyValue(c, k.key), k.result) << k.value;
    }
    c.maximum = 3;  // a range shorter than five pages still moves a step a page
    c.value = 2;
    EXPECT_EQ(TrackBarKeyValue(c, TrackBarKey::PageOn), 3);
}

TEST_F(SdlPlatformTest, FullScreenScalesTheGameAndMapsThePointerBack) {
    ASSERT_TRUE(platform_->SetDisplayMode(DisplayMode::FullScreen));
    int w = 0;
    int h = 0;
    SDL_Window* window = testing::TheWindow();
    ASSERT_NE(window, nullptr);
    SDL_GetWindowSize(window, &w, &h);
    const Viewport v = FitContent(w, h, kScreenWidth, kScreenHeight, false);
    // The middle of the monitor is the middle of the game screen: no tool bar row above it.
    const Point centre = WindowFromContent(v, kScreenWidth, kScreenHeight, 400, 300);
    platform_->PumpMessages();
    sink_.lines.clear();
    // Window events carry their window, by which the renderer scales them.
    SDL_Event press = Button(true, SDL_BUTTON_LEFT, centre.x, centre.y);
    press.button.windowID = SDL_GetWindowID(window);
    Push(press);
    platform_->PumpMessages();
    EXPECT_EQ(sink_.lines,
              std::vector<std::string>{"down left 400,300 " + std::to_string(kLeftButton)});

    ASSERT_TRUE(platform_->SetDisplayMode(DisplayMode::Window));
    platform_->PumpMessages();
    sink_.lines.clear();
    SDL_Event release = Button(false, SDL_BUTTON_LEFT, 400, kToolbarHeight + 300);
    release.button.windowID = SDL_GetWindowID(window);
    Push(release);
    platform_->PumpMessages();
    EXPECT_EQ(sink_.lines, std::vector<std::string>{"up left 400,300 0"});
}

TEST_F(SdlPlatformTest, WholeScalingDrawsTheGameAtAWholeFactorAndMapsThePointerBack) {
    SDL_Window* window = testing::TheWindow();
    ASSERT_NE(window, nullptr);
    // 1.6 times the content: smoothed to fill, or shown once with wide bars.
    SDL_SetWindowSize(window, 1300, 1000);
    platform_->PumpMessages();
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (w != 1300 || h != 1000) GTEST_SKIP() << "this video driver keeps the window's size";
    const int contentH = kToolbarHeight + kScreenHeight;
    const Viewport v = FitContent(w, h, kScreenWidth, contentH, true);
    ASSERT_TRUE(v.WholeScale());
    const Point at = WindowFromContent(v, kScreenWidth, contentH, 400, kToolbarHeight + 300);
    const Uint32 id = SDL_GetWindowID(window);
    auto click = [&] {
        platform_->PumpMessages();
        sink_.lines.clear();
        // Raw window pixels, as the window system delivers them, scaled by the renderer.
        for (const bool down : {true, false}) {
            SDL_Event e = Button(down, SDL_BUTTON_LEFT, at.x, at.y);
            e.button.windowID = id;
            Push(e);
        }
        platform_->PumpMessages();
        return sink_.lines;
    };
    platform_->SetWholeScaling(true);
    EXPECT_EQ(click(), (std::vector<std::string>{"down left 400,300 " + std::to_string(kLeftButton),
                                                 "up left 400,300 0"}));
    // Smoothed to fill the window, the same window pixel shows another part of the game.
    platform_->SetWholeScaling(false);
    const auto lines = click();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0], "down left 400,300 " + std::to_string(kLeftButton));
}

TEST_F(SdlPlatformTest, AltPressedAndReleasedAloneIsTheToolbarKey) {
    const std::string f10 = std::to_string(static_cast<int>(Key::F10));
    const std::string other = std::to_string(static_cast<int>(Key::Other));
    Push(KeyEvent(true, SDLK_LALT));
    Push(KeyEvent(false, SDLK_LALT));
    platform_->PumpMessages();
    EXPECT_EQ(sink_.lines, (std::vector<std::string>{"keydown " + other + " 0",
                                                     "keydown " + f10 + " 0", "keyup " + f10}));
    // Alt+Return is full screen, not the tool bar.
    sink_.lines.clear();
    Push(KeyEvent(true, SDLK_LALT));
    Push(KeyEvent(true, SDLK_RETURN));
    Push(KeyEvent(false, SDLK_RETURN));
    Push(KeyEvent(false, SDLK_LALT));
    platform_->PumpMessages();
    ASSERT_FALSE(sink_.lines.empty());
    for (const std::string& line : sink_.lines) EXPECT_NE(line, "keydown " + f10 + " 0");
}

TEST_F(SdlPlatformTest, TrackBarMovesReachTheGameWithTheirPosition) {
    const int y = 12;
    for (const auto& [x, position] : {std::pair{424 + 86, 10}, std::pair{424 + 2, 1}}) {
        sink_.lines.clear();
        Push(Motion(x, y, 0));
        Push(Button(true, SDL_BUTTON_LEFT, x, y));
        Push(Button(false, SDL_BUTTON_LEFT, x, y));
        platform_->PumpMessages();
        platform_->PumpMessages();
        EXPECT_EQ(sink_.lines,
                  std::vector<std::string>{"track TrackBar1 " + std::to_string(position)});
    }
}

TEST_F(SdlPlatformTest, PaintBoxShowsBelowTheToolbarInItsOwnColours) {
    Surface& pb = platform_->PaintBox();
    ASSERT_EQ(pb.Width(), kScreenWidth);
    ASSERT_EQ(pb.Height(), kScreenHeight);
    pb.Fill(0x20, 0x40, 0x60);  // blue, green, red
    uint8_t* first = pb.Row(0);
    first[0] = 0x10;
    first[1] = 0x80;
    first[2] = 0xF0;
    uint8_t* last = pb.Row(kScreenHeight - 1) + (kScreenWidth - 1) * 3;
    last[0] = 0xFF;
    last[1] = 0x00;
    last[2] = 0x7F;
    platform_->Refresh();

    struct Case {
        int x;
        int y;
        SDL_Color rgb;
    };
    const Case cases[] = {
        {0, kToolbarHeight, {0xF0, 0x80, 0x10, 0}},
        {1, kToolbarHeight, {0x60, 0x40, 0x20, 0}},
        {kScreenWidth - 1, kToolbarHeight + kScreenHeight - 1, {0x7F, 0x00, 0xFF, 0}},
        {400, kToolbarHeight + 300, {0x60, 0x40, 0x20, 0}},
        // The tool bar row keeps the interface's face colour over an empty stretch.
        {790, 12, {0xF0, 0xF0, 0xF0, 0}},
    };
    for (const Case& c : cases) {
        const SDL_Color got = testing::WindowPixel(c.x, c.y);
        EXPECT_EQ((std::array<int, 3>{got.r, got.g, got.b}),
                  (std::array<int, 3>{c.rgb.r, c.rgb.g, c.rgb.b}))
            << c.x << "," << c.y;
    }
}

TEST_F(SdlPlatformTest, AWindowSmallerThanTheGameShowsTheWholeToolbarRow) {
    SDL_Window* window = testing::TheWindow();
    ASSERT_NE(window, nullptr);
    SDL_SetWindowSize(window, 640, 500);  // four fifths of the content
    platform_->PumpMessages();
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (w != 640 || h != 500) GTEST_SKIP() << "this video driver keeps the window's size";
    platform_->Refresh();
    const Viewport v = FitContent(w, h, kScreenWidth, kToolbarHeight + kScreenHeight, false);
    // The row's right end, past the last button: the interface's face colour, not black.
    const SDL_Color got = testing::WindowPixel(v.x + v.width - 3, v.y + 3);
    EXPECT_EQ((std::array<int, 3>{got.r, got.g, got.b}), (std::array<int, 3>{0xF0, 0xF0, 0xF0}));
}

TEST_F(SdlPlatformTest, TheInterfaceTextIsDrawnAtTheWindowsScale) {
    SDL_Window* window = testing::TheWindow();
    ASSERT_NE(window, nullptr);
    ImFont* font = ImGui::GetIO().Fonts->Fonts.empty() ? nullptr : ImGui::GetIO().Fonts->Fonts[0];
    ASSERT_NE(font, nullptr);
    const float laidOut = font->FontSize * font->Scale;
    // Twice the content, as on a display of twice the usual density.
    SDL_SetWindowSize(window, 2 * kScreenWidth, 2 * (kToolbarHeight + kScreenHeight));
    platform_->PumpMessages();
    int w = 0;
    SDL_GetWindowSize(window, &w, nullptr);
    if (w != 2 * kScreenWidth) GTEST_SKIP() << "this video driver keeps the window's size";
    platform_->Refresh();
    font = ImGui::GetIO().Fonts->Fonts[0];
    // Glyphs of twice the size, laid out in the same interface units.
    EXPECT_FLOAT_EQ(font->FontSize * font->Scale, laidOut);
    if (!font->FindGlyphNoFallback(0x3042)) {
        GTEST_SKIP() << "ImGui's own font: no Japanese face installed";
    }
    EXPECT_FLOAT_EQ(font->FontSize, 2 * laidOut);
}

// A context menu over the game screen holds the input: an item picked comes back as its
// index; Escape or a click elsewhere closes it with none. The game sees nothing meanwhile, and
// gets its input again once the menu is gone.
TEST_F(SdlPlatformTest, ContextMenuAnswersThePickAndKeepsGameInputOut) {
    const std::vector<std::string> items = {Sjis("登録"), Sjis("確認")};
    const Point at{100, 100};
    // Where the items lie in the window: below the pop-up's 12-pixel padding, one line of the
    // 14-pixel interface font and 10 pixels of spacing each.
    const int x = at.x + 20;
    auto itemY = [&](int i) { return kToolbarHeight + at.y + 12 + 24 * i + 7; };
    auto pushClick = [&](int wx, int wy) {
        Push(Motion(wx, wy, 0));
        Push(Button(true, SDL_BUTTON_LEFT, wx, wy));
        Push(Button(false, SDL_BUTTON_LEFT, wx, wy));
    };

    // The right button that asked for the menu is let go over it first.
    Push(Button(false, SDL_BUTTON_RIGHT, at.x + 2, kToolbarHeight + at.y + 2));
    pushClick(x, itemY(1));
    EXPECT_EQ(platform_->ContextMenu(at, items), 1);
    pushClick(x, itemY(0));
    EXPECT_EQ(platform_->ContextMenu(at, items), 0);

    Push(KeyEvent(true, SDLK_ESCAPE));
    EXPECT_EQ(platform_->ContextMenu(at, items), -1);
    pushClick(600, kToolbarHeight + 500);
    EXPECT_EQ(platform_->ContextMenu(at, items), -1);
    EXPECT_TRUE(sink_.lines.empty());

    pushClick(400, kToolbarHeight + 300);
    platform_->PumpMessages();
    platform_->PumpMessages();
    EXPECT_EQ(sink_.lines, (std::vector<std::string>{"move 400,300 0", "down left 400,300 8",
                                                     "up left 400,300 0"}));
}

}  // namespace
}  // namespace tavrin

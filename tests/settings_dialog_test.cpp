// The settings dialog in play on the headless platform: the tool bar's "設定" opens it, the
// input script's dialog events set its controls, and the engine, the settings file and the
// display show what each change did while the dialog was up and after it closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/input_script.h"
#include "core/script/system_vars.h"
#include "shell/engine.h"
#include "shell/startup.h"
#include "sound/channels.h"
#include "test_game.h"
#include "test_pictures.h"
#include "core/text/font_rasteriser_families.h"
#include "core/text/sjis.h"

namespace tavrin {
namespace {

using testing::TestGame;

// The page shows the background, one line and then the click wait that every game here stops at
// before the input script starts.
constexpr const char* kOnePage = "*gra Abg 0\n最初の一行。\n\\\n!V001=1\n";

// Bundles a test game with a hook for the input script's "state NAME" events: the writer installed
// in Start records the name and runs atState on the engine, which is read at call time, so atState
// may be set after Start.
struct SettingsGame {
    TestGame game;
    std::string main = kOnePage;
    // What the engine looked like at the input script's "state" event.
    std::function<void(TForm1&)> atState;
    std::string stateName;  // the file the input script's "state" event named

    // Starts a game at its first click wait with the message window shown; the input runs
    // from 1000 ms on.
    TForm1& Start(const std::string& input,
                  std::vector<std::pair<std::string, std::string>> settings = {}) {
        // Besides the page, the archive holds the voice TON1145 that the volume and focus tests
        // play, and the audio device is marked present so that sound is actually played.
        game.Script("main", main)
            .Picture("Abg", testpics::DrawnBackground(800, 600))
            .Entry(ArchiveId::Wav1, "TON1145", testing::TestVoice(3000));
        for (const auto& [name, value] : settings) game.Setting(name, value);
        game.Platform().Audio().SetPresent(true);
        // A script that fails to parse is reported but the game still starts, with no input.
        auto events = ParseInputScript(input);
        EXPECT_TRUE(events.ok()) << events.error();
        if (events.ok()) game.Input(std::move(events.value()));
        TForm1& e = game.Start();
        game.Platform().SetStateWriter([this](const std::string& name) {
            stateName = name;
            if (atState) atState(game.Engine());
            return true;
        });
        return e;
    }
    TForm1& E() { return game.Engine(); }
    HeadlessPlatform& P() { return game.Platform(); }
    // -99999 stands for a setting that was never written, which the window-place test checks for.
    int Stored(const char* name) {
        return game.StoredSettings().ReadInteger("KESTRIA", name, -99999);
    }
};

TEST(SettingsDialog, EachControlStoresAtOnceAndActsAtOnceOrOnClose) {
    using Get = std::function<int(TForm1&)>;
    struct Case {
        const char* field;    // FIELD=VALUE
        const char* setting;  // the stored value, nullptr when not stored
        int stored;           //
        Get engine;           // what the engine runs with
        int expected;         // ... once the change has taken effect
        bool atOnce;          // false: only after the dialog closed
    };
    // Turns a SettingsMirror member into a getter, so most cases read the engine's copy of their
    // setting.
    auto mirror = [](int SettingsMirror::*member) {
        return [member](TForm1& e) { return e.settings.*member; };
    };
    // Bars 5 to 8 store the negated position (TrackBar5=-200 stores TXBG_R 200); TrackBar1,
    // CheckBox4 and CheckBox6 are not stored but act on the overall volume and on system
    // variables; RadioGroup8=1 stores FONTAA 1 and turns smoothing off, which the getter reports
    // as 1.
    const Case cases[] = {
        {"RadioGroup6=1", "SMode", 1, mirror(&SettingsMirror::SMode), 1, false},
        {"RadioGroup4=1", "GMode", 1, mirror(&SettingsMirror::GMode), 1, false},
        {"RadioGroup5=1", "Delay", 1, mirror(&SettingsMirror::Delay), 1, false},
        {"RadioGroup2=1", "Wave", 1, mirror(&SettingsMirror::Wave), 1, false},
        {"RadioGroup3=1", "AnimQuality", 1, mirror(&SettingsMirror::AnimQuality), 1, true},
        {"RadioGroup1=1", "BGM", 1, mirror(&SettingsMirror::BGM), 1, true},
        {"CheckBox7=0", "CVABORT", 0, mirror(&SettingsMirror::CVABORT), 0, true},
        {"CheckBox8=1", "DirectSoundGlobal", 1, mirror(&SettingsMirror::DirectSoundGlobal), 1,
         true},
        {"TrackBar4=-2000", "Vol3", -2000, mirror(&SettingsMirror::Vol3), -2000, true},
        {"TrackBar2=-100", "Vol1", -100, mirror(&SettingsMirror::Vol1), -100, true},
        {"TrackBar3=-300", "Vol2", -300, mirror(&SettingsMirror::Vol2), -300, true},
        {"TrackBar1=-600", nullptr, 0, [](TForm1& e) { return e.sound.overallVolume; }, -600, true},
        {"CheckBox5=1", "FONTBOLD", 1, [](TForm1& e) { return e.text.glyphs.MessageFont.bold; }, 1,
         true},
        {"CSpinEdit1=14", "FONTSIZE", 14, [](TForm1& e) { return e.text.glyphs.settings.size; }, 14,
         true},
        {"RadioGroup8=1", "FONTAA", 1,
         [](TForm1& e) { return e.text.glyphs.settings.smoothed ? 0 : 1; }, 1, true},
        {"CheckBox2=0", "BreakonSelect", 0, mirror(&SettingsMirror::BreakonSelect), 0, true},
        {"CheckBox1=0", "Seen", 0, mirror(&SettingsMirror::Seen), 0, true},
        {"TrackBar5=-200", "TXBG_R", 200, mirror(&SettingsMirror::TXBG_R), 200, true},
        {"TrackBar6=-10", "TXBG_G", 10, mirror(&SettingsMirror::TXBG_G), 10, true},
        {"TrackBar7=-255", "TXBG_B", 255, mirror(&SettingsMirror::TXBG_B), 255, true},
        {"TrackBar8=-40", "TXBG_A", 40, mirror(&SettingsMirror::TXBG_A), 40, true},
        {"CheckBox4=1", nullptr, 0, [](TForm1& e) { return e.vars.S[sv::kDramaMode]; }, 1, true},
        {"CheckBox6=1", nullptr, 0, [](TForm1& e) { return e.vars.S[sv::kDateShown]; }, 1, true},
        {"CheckBox9=1", "WholeScale", 1,
         [](TForm1& e) {
             return static_cast<HeadlessPlatform&>(e.platform).WholeScaling() ? 1 : 0;
         },
         1, true},
    };
    std::string fields;
    for (const Case& c : cases) fields += std::string(" ") + c.field;
    SettingsGame g;
    // SpeedButton2 on the tool bar opens the dialog at 1000 ms, every control is set at 1100 with
    // "open" keeping the dialog up, the engine is looked at while the dialog is up at 1200, and ok
    // closes it at 1300.
    g.Start("@1000 toolbar SpeedButton2\n@1100 dialog TForm3" + fields +
            " open\n@1200 state mid\n@1300 dialog TForm3 ok\n");
    bool looked = false;
    g.atState = [&](TForm1& e) {
        looked = true;
        EXPECT_TRUE(e.modes.ModalBusy);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.field);
            // Settings that act on close must still differ while the dialog is up; every stored
            // value must already be written at that point.
            if (c.atOnce) {
                EXPECT_EQ(c.engine(e), c.expected);
            } else {
                EXPECT_NE(c.engine(e), c.expected);
            }
            if (c.setting) {
                EXPECT_EQ(g.Stored(c.setting), c.stored);
            }
        }
    };
    g.game.RunUntil(1500);
    ASSERT_TRUE(looked);
    // Exactly one dialog was shown in the whole run, and afterwards the script runs again.
    EXPECT_EQ(g.P().Dialogs(), std::vector<std::string>{"TForm3"});
    EXPECT_FALSE(g.E().modes.ModalBusy);
    EXPECT_TRUE(g.E().script.enabled);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(c.engine(g.E()), c.expected);
    }
    // RadioGroup6=1 (SMode 1) switches to full screen once the dialog has closed.
    EXPECT_EQ(g.P().CurrentDisplayMode(), DisplayMode::FullScreen);
}

TEST(SettingsDialog, VolumesChangeWhileTheDialogIsUpAndTheOverallVolumeIsNotKept) {
    SettingsGame g;
    // Button1 is pressed before the bars move; the voice bar sets the voice channel and the
    // overall bar the primary volume, both while the dialog is still up.
    g.Start(
        "@1000 toolbar SpeedButton2\n"
        "@1100 dialog TForm3 Button1=press TrackBar2=-1500 TrackBar1=-700 open\n"
        "@1200 state mid\n@1300 dialog TForm3 cancel\n");
    bool looked = false;
    g.atState = [&](TForm1& e) {
        looked = true;
        auto& audio = g.P().Audio();
        // The test voice plays at the voice volume the bar has just set.
        EXPECT_TRUE(VoicePlaying(e));
        EXPECT_EQ(audio.BufferVolume(kVoiceChannel), -1500);
        EXPECT_EQ(audio.PrimaryVolume(), -700);
    };
    g.game.RunUntil(1500);
    ASSERT_TRUE(looked);
    // Cancel leaves the stored Vol1 as the bar set it, while the overall volume is never written
    // at all.
    const SettingsStore stored = g.game.StoredSettings();
    EXPECT_EQ(stored.ReadInteger("KESTRIA", "Vol1", 0), -1500);
    // Only the four channel volumes are settings.
    for (const char* name : {"Vol2", "Vol3", "Vol4"}) EXPECT_FALSE(stored.Has("KESTRIA", name));
}

// "日付を表示する" shows or takes away the story's date at once, behind the dialog.
TEST(SettingsDialog, TheDateComesAndGoesWithItsCheckBox) {
    SettingsGame g;
    // The line put before the page makes the date show from the start, as the check at 900 ms
    // proves.
    g.main = std::string("!V100=816;S004=1\n") + kOnePage;
    g.Start(
        "@1000 toolbar SpeedButton2\n@1100 dialog TForm3 CheckBox6=0 open\n@1200 state off\n"
        "@1300 dialog TForm3 CheckBox6=1 open\n@1400 state on\n@1500 dialog TForm3 ok\n");
    // True when the screen's top-left corner, where the date stands, shows the scene alone.
    auto cornerIsScene = [&](const TForm1& e) {
        // The block from x 12 to 111 and y 12 to 46 is compared with the scene alone: equal means
        // no date is drawn there.
        for (int y = 12; y < 47; ++y) {
            if (std::memcmp(g.P().PaintBox().Row(y) + 3 * 12,
                            e.surfaces.SceneSurface.Row(y) + 3 * 12, 3 * 100) != 0)
                return false;
        }
        return true;
    };
    g.game.RunUntil(900);
    ASSERT_FALSE(cornerIsScene(g.E()));  // 8/16
    std::vector<std::pair<std::string, bool>> seen;
    g.atState = [&](TForm1& e) {
        seen.emplace_back(g.stateName, cornerIsScene(e));
        // While the dialog is up, the paint box's row 30 shows the engine's frame surface, so each
        // change reaches the screen behind the dialog.
        EXPECT_TRUE(
            std::memcmp(g.P().PaintBox().Row(30), e.surfaces.FrameSurface.Row(30), 3 * 800) == 0);
    };
    g.game.RunUntil(1600);
    // Unchecked, the date was gone at the first look; checked again it was back at the second, and
    // the variable ends as 1.
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, bool>>{{"off", true}, {"on", false}}));
    EXPECT_EQ(g.E().vars.S[sv::kDateShown], 1);
}

TEST(SettingsDialog, DefaultSetsTheWindowColourAndTheWindowIsRebuiltOnClose) {
    SettingsGame g;
    // The red and opacity bars are moved before Button3, and the stored 10 and 90 were there from
    // the start; the expected values below show that Button3 replaced all of them.
    g.Start(
        "@1000 toolbar SpeedButton2\n"
        "@1100 dialog TForm3 TrackBar5=0 TrackBar8=-255 Button3=press ok\n",
        {{"TXBG_R", "10"}, {"TXBG_A", "90"}});
    // The screen at 900 ms, before the dialog opens, for the comparison after it has closed.
    g.game.RunUntil(900);
    const Surface before = g.P().PaintBox();
    g.game.RunUntil(1500);
    const SettingsStore stored = g.game.StoredSettings();
    const struct {
        const char* name;
        int value;
        int SettingsMirror::*member;
    } expected[] = {{"TXBG_R", 66, &SettingsMirror::TXBG_R},
                    {"TXBG_G", 62, &SettingsMirror::TXBG_G},
                    {"TXBG_B", 249, &SettingsMirror::TXBG_B},
                    {"TXBG_A", 170, &SettingsMirror::TXBG_A}};
    for (const auto& x : expected) {
        EXPECT_EQ(stored.ReadInteger("KESTRIA", x.name, -1), x.value) << x.name;
        EXPECT_EQ(g.E().settings.*x.member, x.value) << x.name;
    }
    // The plate's colour rows (blue, green, red) and its coverage below the fade.
    const Surface& plate = g.E().text.window.WindowPlate;
    // The plate stores blue, green, red, so row 0 holds 249, 62, 66; the coverage rows below the
    // window and its fade hold the opacity 170.
    EXPECT_EQ(plate.Row(0)[0], 249);
    EXPECT_EQ(plate.Row(0)[1], 62);
    EXPECT_EQ(plate.Row(0)[2], 66);
    EXPECT_EQ(plate.Row(kWindowHeight + kWindowFadeRows)[0], 170);
    // The screen shows the new window over the same scene.
    const Surface& after = g.P().PaintBox();
    // Row 100, above the window, is the same scene, while the window's rows changed and at x 10
    // now show more blue than red.
    EXPECT_EQ(std::memcmp(before.Row(100), after.Row(100), 3 * 800), 0);
    const uint8_t* window = after.Row(kWindowTop + 100) + 3 * 10;
    EXPECT_GT(window[0], window[2]);  // mostly blue
    EXPECT_NE(std::memcmp(before.Row(kWindowTop + 100), after.Row(kWindowTop + 100), 3 * 800), 0);
}

// The click-wait mark is blended over the window it stands on: after the window's colour
// changes, no box of the old colour stays around the mark.
TEST(SettingsDialog, TheClickWaitMarkTakesTheNewWindowColour) {
    SettingsGame g;
    // The mark: a white square in the middle of each frame, nothing around it.
    Surface mark(15 * 24, 50);
    for (int y = 0; y < 25; ++y) {
        for (int x = 0; x < 15 * 24; ++x) {
            const bool inside = y >= 8 && y < 16 && x % 24 >= 8 && x % 24 < 16;
            uint8_t* colour = mark.Row(y) + 3 * x;
            uint8_t* coverage = mark.Row(25 + y) + 3 * x;
            std::fill_n(colour, 3, uint8_t{255});
            std::fill_n(coverage, 3, inside ? uint8_t{255} : uint8_t{0});
        }
    }
    g.game.Picture("sys_clickw", mark);
    g.Start("@1000 toolbar SpeedButton2\n@1100 dialog TForm3 TrackBar5=-200 ok\n");
    // Running to 1800 ms lets the mark animate over the recoloured window after the dialog has
    // closed.
    g.game.RunUntil(1800);
    ASSERT_EQ(g.E().modes.WaitKind, kWaitNewPage);
    const Surface& shown = g.P().PaintBox();
    const Surface& frame = g.E().surfaces.FrameSurface;
    // Rows 560 to 564 from x 700, where the mark stands, must match the frame surface byte for
    // byte; pixels of the old colour would differ.
    for (int y = 560; y < 565; ++y) {
        EXPECT_EQ(std::memcmp(shown.Row(y) + 3 * 700, frame.Row(y) + 3 * 700, 3 * 60), 0) << y;
    }
}

TEST(SettingsDialog, TheFontListOffersOnlyJapaneseNamesAndStoresTheChoice) {
    // Every name offered is expected not to start with '@' and to hold at least one byte of 0x80
    // or more; the dialog picks the last one by its index.
    const std::vector<std::string> fonts = FilterFontNames(InstalledFontFamiliesSjis());
    if (fonts.empty()) GTEST_SKIP() << "no font with a Japanese family name installed";
    SettingsGame g;
    g.Start("@1000 toolbar SpeedButton2\n@1100 dialog TForm3 ComboBox1=" +
            std::to_string(fonts.size() - 1) + " ok\n");
    g.game.RunUntil(1500);
    EXPECT_EQ(g.game.StoredSettings().ReadText("KESTRIA", "FontName", ""), fonts.back());
    EXPECT_EQ(g.E().text.glyphs.MessageFont.face, fonts.back());
    for (const std::string& name : fonts) {
        EXPECT_NE(name.front(), '@');
        EXPECT_TRUE(std::any_of(name.begin(), name.end(),
                                [](char c) { return static_cast<uint8_t>(c) >= 0x80; }));
    }
}

// Each case starts a game with its own settings and checks the mode at 900 ms and at 1500 ms, the
// stored SMode, and that the tool bar is shown exactly when the engine's fullScreen flag is off,
// which the borderless window counts as.
TEST(SettingsDialog, ScreenModeSwitchesOnCloseAndF11TogglesAndStoresIt) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> settings;
        bool fullScreenFails;
        std::string input;
        DisplayMode atStart;
        DisplayMode atEnd;
        int storedSMode;
        bool toolbarShown;
    };
    const Case cases[] = {
        {"the dialog enters full screen",
         {},
         false,
         "@1100 dialog TForm3 RadioGroup6=1 ok\n",
         DisplayMode::Window,
         DisplayMode::FullScreen,
         1,
         false},
        {"F11 leaves full screen",
         {{"SMode", "1"}},
         false,
         "@1100 key F11\n",
         DisplayMode::FullScreen,
         DisplayMode::Window,
         0,
         true},
        {"F11 twice enters it again",
         {},
         false,
         "@1100 key F11\n@1200 key F11\n@1300 key F11\n",
         DisplayMode::Window,
         DisplayMode::FullScreen,
         1,
         false},
        {"a monitor that refuses full screen keeps the window and the request",
         {},
         true,
         "@1100 dialog TForm3 RadioGroup6=1 ok\n",
         DisplayMode::Window,
         DisplayMode::Window,
         1,
         true},
        {"the borderless window of SMode 2 can be left for the framed one",
         {{"SMode", "2"}},
         false,
         "@1100 dialog TForm3 RadioGroup6=0 ok\n",
         DisplayMode::Borderless,
         DisplayMode::Window,
         0,
         true},
        {"closing the dialog untouched keeps the borderless window",
         {{"SMode", "2"}},
         false,
         "@1100 dialog TForm3 ok\n",
         DisplayMode::Borderless,
         DisplayMode::Borderless,
         2,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsGame g;
        // The tool-bar click opening the dialog is put in front only for cases that use the
        // dialog; key cases send F11 alone.
        const bool dialog = c.input.find("dialog") != std::string::npos;
        // Set before Start so that the switch to full screen is refused; the case then keeps the
        // window but still stores SMode 1.
        g.P().SetFullScreenFails(c.fullScreenFails);
        g.Start((dialog ? "@1000 toolbar SpeedButton2\n" : "") + c.input, c.settings);
        g.game.RunUntil(900);
        EXPECT_EQ(g.P().CurrentDisplayMode(), c.atStart);
        g.game.RunUntil(1500);
        EXPECT_EQ(g.P().CurrentDisplayMode(), c.atEnd);
        EXPECT_EQ(g.Stored("SMode"), c.storedSMode);
        EXPECT_EQ(g.P().Toolbar().visible, c.toolbarShown);
        EXPECT_EQ(g.E().input.fullScreen, !c.toolbarShown);
    }
}

TEST(DirectSoundGlobal, SoundPausesWhileAnotherProgramHasTheFocusUnlessSetToOne) {
    // With 0 the voice's position must stand still between away1 and away2 while the focus is
    // elsewhere; with 1 it moves on. In both it moves again after the focus comes back.
    for (const int global : {0, 1}) {
        SCOPED_TRACE(global);
        SettingsGame g;
        g.Start(
            "@1000 focus out\n@1400 state away1\n@1800 state away2\n@2000 focus in\n"
            "@2400 state back\n",
            {{"DirectSoundGlobal", std::to_string(global)}});
        g.game.RunUntil(900);
        // The voice is started by hand at 900 ms, before the focus leaves at 1000.
        ASSERT_EQ(PlayByName(g.E(), "TON1145"), 0);
        std::vector<uint32_t> positions;
        g.atState = [&](TForm1&) {
            positions.push_back(g.P().Audio().PlayPosition(kVoiceChannel));
        };
        g.game.RunUntil(2500);
        ASSERT_EQ(positions.size(), 3u);
        if (global == 0) {
            EXPECT_EQ(positions[0], positions[1]);
        } else {
            EXPECT_LT(positions[0], positions[1]);
        }
        EXPECT_LT(positions[1], positions[2]);
        EXPECT_TRUE(VoicePlaying(g.E()));
    }
}

TEST(WindowPlace, TheWindowOpensWhereItWasLeftAndOnlyAFramedWindowIsRemembered) {
    SettingsGame g;
    // The stored place and size open the window; PlaceWindow then moves and resizes it, and
    // FormDestroy stores the new values.
    TForm1& e = g.Start(
        "", {{"Left", "100"}, {"Top", "50"}, {"WindowWidth", "1600"}, {"WindowHeight", "1248"}});
    EXPECT_EQ(g.P().WindowPosition(), (Point{100, 50}));
    EXPECT_EQ(g.P().WindowSize(), (Extent{1600, 1248}));
    g.P().PlaceWindow({300, 200}, true, {1200, 936});
    FormDestroy(e);
    EXPECT_EQ(g.Stored("Left"), 300);
    EXPECT_EQ(g.Stored("Top"), 200);
    EXPECT_EQ(g.Stored("WindowWidth"), 1200);
    EXPECT_EQ(g.Stored("WindowHeight"), 936);

    SettingsGame full;
    // With SMode 1 the window is full screen: moving it does not overwrite the stored Left, and
    // the size, never written, reads as the -99999 default.
    TForm1& f = full.Start("", {{"SMode", "1"}, {"Left", "100"}, {"Top", "50"}});
    full.game.RunUntil(500);
    full.P().MoveWindow({0, 0});
    FormDestroy(f);
    EXPECT_EQ(full.Stored("Left"), 100);
    EXPECT_EQ(full.Stored("WindowWidth"), -99999);
}

}  // namespace
}  // namespace tavrin

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "golden.h"
#include "graphics/screen.h"
#include "platform/headless/input_script.h"
#include "core/resources/png_io.h"
#include "script/script_loader.h"
#include "shell/input.h"
#include "shell/state_dump.h"
#include "core/sound/wady_encoder.h"
#include "test_game.h"
#include "test_paths.h"
#include "test_pictures.h"
#include "core/text/sjis.h"

// Text typed while a game plays: the interpreter, the frame loop and input driving the text
// subsystem on the headless platform.

namespace tavrin {
namespace {

using testing::TestGame;

// "sys_clickw": 15 frames of a white triangle that grows and shrinks, coverage below colour.
Surface ClickMarkPicture() {
    Surface s(15 * 24, 50);
    for (int i = 0; i < 15; ++i) {
        const int size = 4 + (i < 8 ? i : 14 - i);
        for (int r = 0; r < 25; ++r) {
            for (int c = 0; c < 24; ++c) {
                uint8_t* colour = s.Row(r) + 3 * (24 * i + c);
                colour[0] = colour[1] = colour[2] = 255;
                const bool inside = r >= 6 && r < 6 + size && c >= 12 - (size - (r - 6)) / 2 &&
                                    c <= 12 + (size - (r - 6)) / 2;
                uint8_t* coverage = s.Row(25 + r) + 3 * (24 * i + c);
                coverage[0] = coverage[1] = coverage[2] = inside ? 255 : 0;
            }
        }
    }
    return s;
}

struct TextGame {
    TestGame game;

    TForm1& Start(std::string_view main, std::string_view input = "") {
        game.Script("main", main)
            .Picture("Abg", testpics::DrawnBackground(800, 600))
            .Picture("sys_clickw", ClickMarkPicture());
        auto events = ParseInputScript(input);
        EXPECT_TRUE(events.ok());
        if (events.ok()) game.Input(std::move(events.value()));
        return game.Start();
    }
    TForm1& E() { return game.Engine(); }
    nlohmann::ordered_json Dump() { return BuildStateDump(E()); }
    std::vector<std::string> Rows() {
        const nlohmann::ordered_json dump = Dump();
        std::vector<std::string> rows;
        for (const auto& r : dump["text_page"]["rows"]) rows.push_back(r.get<std::string>());
        while (!rows.empty() && rows.back().empty()) rows.pop_back();
        return rows;
    }
    std::vector<std::string> Backlog() {
        const nlohmann::ordered_json dump = Dump();
        std::vector<std::string> lines;
        for (const auto& l : dump["backlog"]) lines.push_back(l.get<std::string>());
        return lines;
    }
    // Runs until the script waits for a click (or ms passes).
    void RunToWait(uint32_t ms) {
        while (E().modes.WaitKind == kWaitNone && game.Platform().TickCount() < ms)
            game.RunUntil(game.Platform().TickCount() + 30);
    }
    // Replaces the input still to come by events at their offsets from now (each an input
    // script line without its time).
    void InputFromNow(const std::vector<std::pair<uint32_t, std::string>>& events) {
        std::string script;
        for (const auto& [ms, event] : events)
            script += "@" + std::to_string(game.Platform().TickCount() + ms) + " " + event + "\n";
        auto parsed = ParseInputScript(script);
        ASSERT_TRUE(parsed.ok());
        game.Input(std::move(parsed.value()));
    }
    const Surface& Screen() { return E().platform.PaintBox(); }
    // True when rows y0..y1 of the screen show the scene as it is, without window or text.
    bool ScreenShowsScene(int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            if (!std::equal(Screen().Row(y), Screen().Row(y) + 2400,
                            E().surfaces.SceneSurface.Row(y))) {
                return false;
            }
        }
        return true;
    }
};

constexpr const char* kStory =
    "*gra Abg 0\n"
    ">【葵】\n"
    "「こんにちは。<2 きょう>今日は[col 2]いい天気[col 0]ですね」%\n"
    "散歩に行きませんか？\n"
    "\\\n"
    "次のページ。\n"
    "\\\n"
    "!V001=1\n";

TEST(TextPlay, TypesAPageWaitsForTheClickAndTurnsIt) {
    TextGame g;
    TForm1& e = g.Start(kStory, "@3000 click 400 300\n");
    // The "%" pause after the quotation counts down in the frame loop's own countdown.
    while (e.frame.WaitCountdown == 0) {
        g.game.RunUntil(g.game.Platform().TickCount() + 10);
        ASSERT_LT(g.game.Platform().TickCount(), 3000u);
    }
    EXPECT_EQ(g.Rows().size(), 2u);
    EXPECT_EQ(g.Rows().back(), "「こんにちは。今日はいい天気ですね」");
    g.RunToWait(2900);
    ASSERT_EQ(e.modes.WaitKind, 1);
    EXPECT_EQ(g.Rows(), (std::vector<std::string>{
                            "【葵】",
                            "「こんにちは。今日はいい天気ですね」",
                            "  散歩に行きませんか？",
                        }));
    EXPECT_EQ(e.text.page.colours[1][20], 2);  // いい天気 in red
    EXPECT_EQ(e.text.page.colours[1][28], 0);
    EXPECT_EQ(e.modes.MessageWindowState, 1);

    g.game.RunUntil(4000);
    EXPECT_EQ(e.modes.WaitKind, 1);
    EXPECT_EQ(g.Rows(), (std::vector<std::string>{"", "  次のページ。"}));
    const std::vector<std::string> backlog = g.Backlog();
    ASSERT_GE(backlog.size(), 4u);
    EXPECT_EQ(backlog[0], "【葵】");
    EXPECT_EQ(backlog[1], "「こんにちは。今日はいい天気ですね」");  // no ruby, no tags
    EXPECT_EQ(backlog[2], "散歩に行きませんか？");
    EXPECT_EQ(backlog.back(), "");
    EXPECT_NE(std::find(backlog.begin(), backlog.end(), "次のページ。"), backlog.end());
    EXPECT_EQ(e.vars.V[1], 0);
}

TEST(TextPlay, LoadingAScriptDropsWhatWasLeftOfAnInsertion) {
    TextGame g;
    g.game.Script("next", "い\n\\\n");
    TForm1& e = g.Start("＄０です\n\\\n");
    // The surname's first character is on the page, its second still waits.
    while (e.text.page.charactersOnPage == 0) {
        g.game.RunUntil(g.game.Platform().TickCount() + 5);
        ASSERT_LT(g.game.Platform().TickCount(), 2000u);
    }
    ASSERT_TRUE(LoadScript(e, "next", ScriptTarget::Main));
    g.RunToWait(4000);
    std::string page;
    for (const std::string& row : g.Rows()) page += row + "/";
    EXPECT_NE(page.find("山"), std::string::npos) << page;
    EXPECT_NE(page.find("い"), std::string::npos) << page;
    EXPECT_EQ(page.find("田"), std::string::npos) << page;
}

TEST(TextPlay, AHiddenWindowStaysHiddenWhenTheScreenIsRepaintedAndComesBackAsTheFrame) {
    TextGame g;
    TForm1& e = g.Start(kStory);
    g.RunToWait(3000);
    ASSERT_EQ(e.modes.WaitKind, kWaitNewPage);
    // Something drawn on the paint box only, as a hover highlight is.
    Surface& pb = e.platform.PaintBox();
    std::fill(pb.Row(500), pb.Row(500) + 2400, uint8_t{77});
    PBMouseDown(e, MouseButton::Right, 400, 300);
    ASSERT_EQ(e.modes.ScreenMode, kScreenWindowHidden);
    EXPECT_TRUE(g.ScreenShowsScene(0, 600));
    PaintScreen(e);  // the window system asks for the window's contents again
    EXPECT_TRUE(g.ScreenShowsScene(0, 600));
    PBMouseDown(e, MouseButton::Left, 400, 300);
    EXPECT_EQ(e.modes.ScreenMode, kScreenPlay);
    EXPECT_TRUE(pb == e.surfaces.FrameSurface);
}

TEST(TextPlay, TypedPageMatchesItsGolden) {
    TextGame g;
    g.Start(kStory);
    g.RunToWait(3000);
    // Let the click-wait mark run a few frames.
    g.game.RunUntil(g.game.Platform().TickCount() + 300);
    namespace fs = std::filesystem;
    const fs::path shot = fs::temp_directory_path() / "tavrin-text-play-page.png";
    ASSERT_TRUE(WritePngFile(g.Screen(), shot));
    EXPECT_TRUE(
        testing::MatchesGolden(shot, fs::path(TAVRIN_GOLDEN_DIR) / "text" / "play_page.png"));
}

TEST(TextPlay, ModeSwitchesToTheFullScreenLayerAndBack) {
    TextGame g;
    TForm1& e = g.Start("*gra Abg 0\n*mode 1\n本文の一行目。\n\\\n*mode 0\n窓の文。\n\\\n",
                        "@3000 click 400 300\n");
    g.RunToWait(2900);
    ASSERT_EQ(e.modes.WaitKind, 1);
    EXPECT_EQ(e.vars.S[150], 1);
    EXPECT_EQ(e.text.WindowKind, 2);
    EXPECT_EQ(g.Rows(), (std::vector<std::string>{"本文の一行目。"}));  // row 0, no indent
    // The scene is darkened behind the text (level S008 x 16 = 128 of 256).
    const uint8_t* scene = e.surfaces.SceneSurface.Row(300) + 3 * 700;
    const uint8_t* shown = g.Screen().Row(300) + 3 * 700;
    EXPECT_EQ(shown[1], (scene[1] * 128) >> 8);

    g.game.RunUntil(5000);
    EXPECT_EQ(e.vars.S[150], 0);
    EXPECT_EQ(e.text.WindowKind, 1);
    EXPECT_EQ(g.Rows(), (std::vector<std::string>{"", "  窓の文。"}));
    EXPECT_TRUE(g.ScreenShowsScene(0, 400));
    EXPECT_FALSE(g.ScreenShowsScene(420, 600));
}

TEST(TextPlay, WinCloseFadesTheWindowOutAndWinOpenBringsItBack) {
    TextGame g;
    TForm1& e = g.Start("*gra Abg 0\n一行目。\n\\\n*win_close\n=\n*win_open\n=\n",
                        "@3000 click 400 300\n@5000 click 400 300\n");
    g.RunToWait(2900);
    EXPECT_FALSE(g.ScreenShowsScene(420, 600));
    g.game.RunUntil(4000);
    EXPECT_EQ(e.modes.WaitKind, 2);
    EXPECT_EQ(e.modes.MessageWindowState, 0);
    EXPECT_TRUE(g.ScreenShowsScene(0, 560));  // the click-wait mark still shows below
    EXPECT_TRUE(e.surfaces.FrameSurface == e.surfaces.SceneSurface);
    g.game.RunUntil(6000);
    EXPECT_EQ(e.modes.MessageWindowState, 1);
    // The window is in the frame; the screen shows it with the next update or character.
    EXPECT_FALSE(e.surfaces.FrameSurface == e.surfaces.SceneSurface);
}

TEST(TextPlay, RightClickHidesTheWindowAndLeftClickRestoresIt) {
    TextGame g;
    TForm1& e = g.Start(kStory, "@3000 click 400 300 right\n@3500 click 400 300 left\n");
    g.RunToWait(2900);
    const Surface page = g.Screen();
    g.game.RunUntil(3200);
    EXPECT_EQ(e.modes.ScreenMode, 1);
    EXPECT_TRUE(g.ScreenShowsScene(0, 600));
    g.game.RunUntil(3700);
    EXPECT_EQ(e.modes.ScreenMode, 0);
    EXPECT_EQ(e.modes.WaitKind, 1);  // the restoring click does not turn the page
    EXPECT_EQ(g.Rows()[0], "【葵】");
    for (int y = 420; y < 600; ++y) {
        ASSERT_TRUE(std::equal(page.Row(y), page.Row(y) + 2 * 700, g.Screen().Row(y))) << y;
    }
}

TEST(TextPlay, ShiftSkipsAndControlAutoAdvancesThePages) {
    const std::string pages =
        "*gra Abg 0\n一ページ目。\n\\\n二ページ目。\n\\\n三ページ目。\n\\\n!V001=1\n=\n";
    {
        TextGame g;
        TForm1& e = g.Start(pages, "@1000 keydown Shift\n");
        g.game.RunUntil(2500);
        EXPECT_EQ(e.vars.V[1], 1);  // every page passed without a click
        const std::vector<std::string> backlog = g.Backlog();
        EXPECT_NE(std::find(backlog.begin(), backlog.end(), "三ページ目。"), backlog.end());
    }
    {
        TextGame g;
        TForm1& e = g.Start(pages, "@500 key Control\n");
        g.game.RunUntil(1000);
        EXPECT_NE(e.vars.S[26], 0);
        EXPECT_EQ(e.vars.V[1], 0);
        g.game.RunUntil(15000);
        EXPECT_EQ(e.vars.V[1], 1);  // auto mode turned the pages at their waits
    }
}

// With "Seen" on (the default), skipping does not pass a passage read for the first time,
// whenever it is started in it; a passage read before skips.
TEST(TextPlay, SkippingStopsAtTextNotReadBeforeWhenSeenIsOn) {
    const std::string pages =
        "*gra Abg 0\n*mark 5\n一ページ目。\n\\\n二ページ目。\n\\\n!V001=1\n=\n";
    for (const bool readBefore : {false, true}) {
        SCOPED_TRACE(readBefore ? "read before" : "first reading");
        TextGame g;
        TForm1& e = g.Start(pages, "@1000 keydown Shift\n");
        if (readBefore) e.vars.SetReadMark(5);
        g.game.RunUntil(2500);
        EXPECT_EQ(e.vars.V[1], readBefore ? 1 : 0);
        EXPECT_EQ(e.modes.SkipState, readBefore ? kSkipUnreadStops : kSkipOff);
    }
}

TEST(TextPlay, DramaModeHidesAVoicedLineAndTurnsThePageWhenTheVoiceEnds) {
    constexpr uint32_t kRate = 8000;
    const std::vector<int16_t> oneSecond(kRate, 1000);
    TextGame g;
    g.game.Script("speakers", "【葵】\n")
        .Entry(ArchiveId::Wav1, "V_AOI", *EncodeRampEntry(oneSecond, {1, kRate}));
    g.game.Platform().Audio().SetPresent(true);
    TForm1& e =
        g.Start("*gra Abg 0\n!S070=1\n>【葵】\n「声だけの台詞」[voice V_AOI\n\\\n!V001=1\n=\n");
    while (e.frame.HiddenText != 2 && g.game.Platform().TickCount() < 3000) {
        g.game.RunUntil(g.game.Platform().TickCount() + 10);
    }
    // The voice plays: the script waits for it, and the line is typed into the frame only.
    const uint32_t voiceBegan = g.game.Platform().TickCount();
    EXPECT_TRUE(e.frame.VoiceWait);
    EXPECT_EQ(g.Rows()[1], "「声だけの台詞」");
    EXPECT_TRUE(g.ScreenShowsScene(0, 600));
    g.game.RunUntil(voiceBegan + 900);
    EXPECT_EQ(e.vars.V[1], 0);
    EXPECT_TRUE(g.ScreenShowsScene(0, 600));
    g.game.RunUntil(voiceBegan + 1500);
    EXPECT_EQ(e.vars.V[1], 1);  // no click: the voice's end turned the page
    EXPECT_EQ(e.frame.HiddenText, 0);
}

TEST(TextPlay, HidingAndShowingTheWindowKeepsADramaModeLineOutOfSight) {
    constexpr uint32_t kRate = 8000;
    const std::vector<int16_t> twoSeconds(2 * kRate, 1000);
    TextGame g;
    g.game.Script("speakers", "【葵】\n")
        .Entry(ArchiveId::Wav1, "V_AOI", *EncodeRampEntry(twoSeconds, {1, kRate}));
    g.game.Platform().Audio().SetPresent(true);
    TForm1& e =
        g.Start("*gra Abg 0\n!S070=1\n>【葵】\n「声だけの台詞」[voice V_AOI\n\\\n!V001=1\n=\n");
    while (e.frame.HiddenText != 2 && g.game.Platform().TickCount() < 3000) {
        g.game.RunUntil(g.game.Platform().TickCount() + 10);
    }
    ASSERT_EQ(e.frame.HiddenText, 2);
    const uint32_t voiceBegan = g.game.Platform().TickCount();
    g.InputFromNow({{100, "click 400 300 right"}, {400, "click 400 300 left"}});
    g.game.RunUntil(voiceBegan + 200);
    ASSERT_EQ(e.modes.ScreenMode, kScreenWindowHidden);
    g.game.RunUntil(voiceBegan + 500);
    EXPECT_EQ(e.modes.ScreenMode, kScreenPlay);
    EXPECT_TRUE(g.ScreenShowsScene(0, 600));  // the line waits for its voice's end
    PaintScreen(e);
    EXPECT_TRUE(g.ScreenShowsScene(0, 600));
    g.game.RunUntil(voiceBegan + 2500);
    EXPECT_EQ(e.vars.V[1], 1);
}

// The glossary pop-up of a word on the full-screen layer's top row opens below the word, which
// stays in sight.
TEST(TextPlay, AGlossaryPopupLeavesItsWordInSightOnTheTopRow) {
    TextGame g;
    Surface tips(240, 320);
    tips.Fill(200, 230, 240);
    for (int y = 160; y < 320; ++y) std::fill_n(tips.Row(y), 3 * 240, uint8_t{255});
    g.game.Script("tips", ":1\n夕顔\n夜に咲く白い花。\n:END\n").Picture("sys_tips", tips);
    TForm1& e = g.Start("*gra Abg 0\n*mode 1\n[@1]の話。\n\\\n");
    g.RunToWait(3000);
    ASSERT_EQ(e.modes.WaitKind, kWaitNewPage);
    ASSERT_EQ(g.Rows(), (std::vector<std::string>{"夕顔の話。"}));
    g.InputFromNow({{100, "move 30 40"}});
    g.game.RunUntil(g.game.Platform().TickCount() + 200);
    ASSERT_NE(e.glossary.shownPopup, 0);
    // The word (two characters from (20, 32)) shows as typed; the pop-up is on the screen.
    for (int y = 32; y < 60; ++y) {
        EXPECT_TRUE(std::equal(g.Screen().Row(y) + 3 * 20, g.Screen().Row(y) + 3 * 48,
                               e.surfaces.FrameSurface.Row(y) + 3 * 20))
            << y;
    }
    EXPECT_FALSE(g.Screen() == e.surfaces.FrameSurface);
}

// Fast skipping records the pictures it passes without loading them; whatever way it ends, the
// player sees the scene those pictures make before being asked anything: a choice after the
// window was closed, a choice on the full-screen layer, a click map the skipping runs into
// ("BreakonSelect" off), and a click that stops the skipping on the full-screen layer.
TEST(TextPlay, FastSkipShowsTheSceneItPassedBeforeThePlayerLooks) {
    std::string pages;
    for (int i = 0; i < 40; ++i) pages += "ページ。\n\\\n";
    const struct Case {
        const char* name;
        std::string main;
        const char* breakOnSelect;
        const char* input;
    } cases[] = {
        {"window closed",
         "*gra Abg 0\n一ページ。\n\\\n*win_close\n*gra Atwo 0\n*select\n{はい\n{いいえ\n}\n", "1",
         ""},
        {"full-screen choice",
         "*mode 1\n*gra Abg 0\n一ページ。\n\\\n*gra Atwo 0\n*select\n{はい\n{いいえ\n}\n", "1", ""},
        {"click map", "*gra Abg 0\n*gra Atwo 0\n*clickmap garden\n{\n!V001=1\n}\n", "0", ""},
        {"click on the full-screen layer",
         "*mode 1\n*gra Abg 0\n一ページ。\n\\\n*gra Atwo 0\n" + pages, "1", "@900 click 400 300\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TextGame g;
        Surface two(800, 600);
        two.Fill(200, 200, 200);
        g.game.Picture("Atwo", two)
            .Script("map", ":garden\n1\n池,0,0,100,100\n")
            .Setting("BreakonSelect", k.breakOnSelect);
        TForm1& e = g.Start(k.main, k.input);
        e.modes.SkipState = kSkipFast;
        while (e.modes.ChoiceMode == kChoiceNone && e.modes.SkipState != kSkipOff) {
            g.game.RunUntil(g.game.Platform().TickCount() + 10);
            ASSERT_LT(g.game.Platform().TickCount(), 3000u);
        }
        g.game.RunUntil(g.game.Platform().TickCount() + 100);
        ASSERT_EQ(e.surfaces.SceneSurface.Row(300)[3 * 790], 200);
        const int shown = g.Screen().Row(300)[3 * 790];
        EXPECT_EQ(shown, e.vars.S[150] != 0 ? (200 * 128) >> 8 : 200);
    }
}

// A line whose last tag inserts a text, clicked while it types: the inserted text ends that
// line, and the wait line after it is still a wait, never a character of the page.
TEST(TextPlay, AnInsertionThatEndsALineKeepsTheNextLineAWaitWhenClicked) {
    struct Case {
        const char* tag;
        const char* inserted;
    };
    for (const Case& k : {Case{"[?V002]", "4096"}, Case{"[$0]", nullptr}}) {
        SCOPED_TRACE(k.tag);
        TextGame g;
        TForm1& e = g.Start(std::string("*gra Abg 0\n!V002=4096\n長い一行の文がここにある。値は") +
                            k.tag + "\n\\\n次のページ。\n\\\n");
        const std::string inserted =
            k.inserted ? std::string(k.inserted) : Cp932ToUtf8(std::string(e.vars.StringSlot(0)));
        ASSERT_FALSE(inserted.empty());
        while (e.text.page.charactersOnPage < 3) {
            g.game.RunUntil(g.game.Platform().TickCount() + 5);
            ASSERT_LT(g.game.Platform().TickCount(), 2000u);
        }
        PBMouseDown(e, MouseButton::Left, 400, 300);  // finish the page at once
        g.RunToWait(3000);
        EXPECT_EQ(e.modes.WaitKind, kWaitNewPage);
        EXPECT_EQ(g.Rows(),
                  (std::vector<std::string>{"", "  長い一行の文がここにある。値は" + inserted}));
        g.InputFromNow({{400, "click 400 300"}});
        g.game.RunUntil(g.game.Platform().TickCount() + 1500);
        EXPECT_EQ(g.Rows(), (std::vector<std::string>{"", "  次のページ。"}));
    }
}

}  // namespace
}  // namespace tavrin

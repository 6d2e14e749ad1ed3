#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/headless/input_script.h"
#include "shell/engine.h"
#include "core/sound/wady_encoder.h"
#include "test_game.h"
#include "test_pictures.h"
#include "text/backlog.h"
#include "core/text/sjis.h"

// The backlog list and the page history in play on the headless platform.

namespace tavrin {
namespace {

using testing::TestGame;

// "sys_bl_bar": a grey bar (colour in columns 0..31, full coverage in 96..127) 570 rows high.
Surface BarPicture() {
    Surface s(128, 570);
    for (int y = 0; y < 570; ++y) {
        for (int x = 0; x < 32; ++x) {
            uint8_t* c = s.Row(y) + 3 * x;
            c[0] = c[1] = c[2] = 90;
            uint8_t* m = s.Row(y) + 3 * (96 + x);
            m[0] = m[1] = m[2] = 255;
        }
    }
    return s;
}

// A picture of one colour with full coverage in its second half, side by side or stacked.
Surface MarkedPicture(int w, int h, bool stacked, uint8_t b, uint8_t g, uint8_t r) {
    Surface s(stacked ? w : 2 * w, stacked ? 2 * h : h);
    s.Fill(255, 255, 255);
    FillRect(s, 0, 0, w, h, b, g, r);
    return s;
}

constexpr uint8_t kCursorBlue = 200;   // the cursor's colour: (200, 20, 20) blue, green, red
constexpr uint8_t kButtonGreen = 210;  // the voice button's: (10, 210, 10)

struct BacklogGame {
    TestGame game;

    TForm1& Start(std::string_view main, std::string_view input = "") {
        game.Script("main", main)
            .Picture("Abg", testpics::DrawnBackground(800, 600))
            .Picture("sys_bl_bar", BarPicture())
            .Picture("sys_bl_cur", MarkedPicture(24, 20, true, kCursorBlue, 20, 20))
            .Picture("sys_blVR.bmp", MarkedPicture(96, 18, false, 10, kButtonGreen, 10))
            .Entry(ArchiveId::Wav1, "V_SHORT", testing::TestVoice(300))
            .Entry(ArchiveId::Wav1, "V_LONG", testing::TestVoice(4000));
        game.Platform().Audio().SetPresent(true);
        auto events = ParseInputScript(input);
        EXPECT_TRUE(events.ok());
        if (events.ok()) game.Input(std::move(events.value()));
        return game.Start();
    }
    TForm1& E() { return game.Engine(); }
    HeadlessPlatform& P() { return game.Platform(); }
    void RunToWait(uint32_t ms) {
        while (E().modes.WaitKind == kWaitNone && P().TickCount() < ms)
            game.RunUntil(P().TickCount() + 30);
    }
    // Fills the log with count lines "L0", "L1", ...; every line listed in voices becomes that
    // voice's line.
    void FillLog(int count, std::vector<std::pair<int, std::string>> voices = {}) {
        TextLog& log = E().text.log;
        ClearTextLog(log);
        for (int i = 0; i < count; ++i) {
            std::string line = "L" + std::to_string(i);
            for (const auto& [at, name] : voices)
                if (at == i) line = "@" + name;
            log.Append(line);
            NewBacklogLine(log);
        }
    }
    bool CursorShown() {
        const Surface& pb = P().PaintBox();
        for (int y = 30; y < 560; ++y)
            if (pb.Row(y)[3 * 700] == kCursorBlue) return true;
        return false;
    }
};

constexpr const char* kOnePage = "*gra Abg 0\n最初の一行。\n\\\n!V001=1\n";

TEST(BacklogList, Arithmetic) {
    struct Case {
        int count, scroll, first, maxScroll, cursorTop;
    } cases[] = {
        {20, 0, 0, 0, -1},   // all lines from the top row, no cursor
        {29, 0, 0, 0, -1},   //
        {30, 0, 1, 1, 530},  // one line more than the rows: the cursor appears at the bottom
        {30, 1, 0, 1, 30},   //
        {1000, 0, 971, 971, 530},
        {1000, 971, 0, 971, 30},
        {1000, 400, 571, 971, 530 - 400 * 500 / 971},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count * 10000 + c.scroll);
        EXPECT_EQ(BacklogFirstLine(c.count, c.scroll), c.first);
        EXPECT_EQ(BacklogMaxScroll(c.count), c.maxScroll);
        EXPECT_EQ(BacklogCursorTop(c.count, c.scroll), c.cursorTop);
    }
    // The track: y up to 40 shows the oldest lines, from 540 the newest; fewer lines than rows
    // never give a position below 0.
    EXPECT_EQ(BacklogTrackScroll(1000, 0), 971);
    EXPECT_EQ(BacklogTrackScroll(1000, 40), 971);
    EXPECT_EQ(BacklogTrackScroll(1000, 290), 971 * 250 / 500);
    EXPECT_EQ(BacklogTrackScroll(1000, 540), 0);
    EXPECT_EQ(BacklogTrackScroll(1000, 599), 0);
    EXPECT_EQ(BacklogTrackScroll(10, 40), 0);
}

// Each case: lines in the log, then input while the list is open, then the scroll position.
TEST(BacklogList, ScrollsByWheelArrowsDragAndKeys) {
    struct Case {
        const char* name;
        int lines;
        const char* input;  // events from 2000 ms, the list opened by BackSpace at 1900
        int scroll;
    } cases[] = {
        {"wheel away", 100, "@2000 wheel 120\n", 4},
        {"wheel away twice then towards", 100,
         "@2000 wheel 120\n@2050 wheel 120\n@2100 wheel -120\n", 4},
        {"wheel towards at the newest", 100, "@2000 wheel -120\n", 0},
        {"up arrow", 100, "@2000 click 700 20\n", 2},
        {"up then down arrow", 100, "@2000 click 700 20\n@2100 click 700 570\n", 0},
        {"up arrow at the oldest", 31, "@2000 click 700 20\n@2100 click 700 20\n", 2},
        {"few lines: arrows do not move", 20, "@2000 click 700 20\n@2100 wheel 120\n", 0},
        {"track at the top", 100, "@2000 click 700 35\n", 71},
        {"drag follows the pointer", 100,
         "@2000 click 700 300\n@2100 move 700 30\n@2200 move 700 560\n@2300 move 700 290\n",
         71 * 250 / 500},
        // The pointer's way onto the down arrow still drags to the newest lines; after the arrow's
        // click the pointer no longer moves the list.
        {"an arrow ends the drag", 100,
         "@2000 click 700 300\n@2100 click 700 570\n@2200 move 700 35\n", 0},
        {"keys", 100, "@2000 key Up\n@2050 key PageUp\n@2100 key Down\n", 28},
        {"home and end", 100, "@2000 key Home\n", 71},
        {"end", 100, "@2000 key Home\n@2050 key End\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BacklogGame g;
        TForm1& e = g.Start(kOnePage, std::string("@1900 key BackSpace\n") + c.input);
        g.RunToWait(1800);
        ASSERT_EQ(e.modes.WaitKind, kWaitNewPage);
        g.FillLog(c.lines);
        g.game.RunUntil(3000);
        ASSERT_TRUE(e.modes.BacklogOpen);
        EXPECT_EQ(e.text.backlogList.scroll, c.scroll);
        // The rows show the lines of that position; the bottom row the newest shown.
        const int bottom = std::min(c.lines, 29) - 1;
        EXPECT_EQ(e.text.backlogList.rowTexts[static_cast<size_t>(bottom)],
                  "L" + std::to_string(std::max(c.lines - 1 - c.scroll, bottom)));
        EXPECT_EQ(g.CursorShown(), c.lines > 29);
    }
}

TEST(BacklogList, AThousandLinesShowTheNewestAtTheBottom) {
    BacklogGame g;
    TForm1& e = g.Start(kOnePage, "@1900 key BackSpace\n");
    g.RunToWait(1800);
    g.FillLog(1005, {{1003, "V_SHORT"}});
    g.game.RunUntil(2000);
    ASSERT_TRUE(e.modes.BacklogOpen);
    EXPECT_EQ(e.text.log.count, 1000);
    EXPECT_EQ(e.text.log.Line(0), "L5");
    const BacklogList& b = e.text.backlogList;
    EXPECT_EQ(b.rowTexts[0], "L976");
    EXPECT_EQ(b.rowVoices[27], "V_SHORT");
    EXPECT_EQ(b.rowTexts[27], "");
    EXPECT_EQ(b.rowTexts[28], "L1004");
}

TEST(BacklogList, AVoiceRowReplaysItsVoiceAndATextRowDoesNothing) {
    BacklogGame g;
    // Row 0 holds a voice line too: it gets its button like any other row.
    TForm1& e = g.Start(kOnePage,
                        "@1900 key BackSpace\n"
                        "@2000 click 200 15\n"  // row 0: V_LONG
                        "@2500 state a.json\n"
                        "@3000 click 200 53\n"    // row 2: text
                        "@9000 click 200 34\n");  // row 1: V_SHORT
    g.RunToWait(1800);
    g.FillLog(3, {{0, "V_LONG"}, {1, "V_SHORT"}});
    g.game.RunUntil(1950);
    ASSERT_TRUE(e.modes.BacklogOpen);
    const Surface& pb = g.P().PaintBox();
    EXPECT_EQ(pb.Row(15)[3 * 200 + 1], kButtonGreen);  // row 0's button
    EXPECT_EQ(pb.Row(34)[3 * 200 + 1], kButtonGreen);  // row 1's
    EXPECT_NE(pb.Row(53)[3 * 240 + 1], kButtonGreen);  // row 2 is text
    EXPECT_FALSE(VoicePlaying(e));
    g.game.RunUntil(2600);
    EXPECT_TRUE(VoicePlaying(e));
    g.game.RunUntil(6500);  // the long voice has ended; a click on text starts nothing
    EXPECT_FALSE(VoicePlaying(e));
    g.game.RunUntil(8900);
    EXPECT_FALSE(VoicePlaying(e));
    g.game.RunUntil(9100);
    EXPECT_TRUE(VoicePlaying(e));
    g.game.RunUntil(9600);
    EXPECT_FALSE(VoicePlaying(e));  // the short one
}

TEST(BacklogList, CopiesThePageByCtrlCOrTheMenuAndARowByTheMiddleButton) {
    BacklogGame g;
    TForm1& e = g.Start(kOnePage,
                        "@1800 keydown Control\n@1810 key c\n@1820 keyup Control\n"
                        "@1830 toolbar NCopy\n"
                        "@1900 key BackSpace\n@2000 click 200 34 middle\n"
                        "@2100 click 200 15 middle\n");
    g.RunToWait(1700);
    ASSERT_EQ(e.modes.WaitKind, kWaitNewPage);
    const int autoBefore = e.vars.S[26];
    g.game.RunUntil(1850);
    EXPECT_EQ(g.P().Clipboard(), (std::vector<std::string>{"最初の一行。", "最初の一行。"}));
    EXPECT_EQ(e.vars.S[26], autoBefore);  // Ctrl+C leaves auto mode as it was
    g.FillLog(2, {{0, "V_LONG"}});
    g.game.RunUntil(2200);
    ASSERT_EQ(g.P().Clipboard().size(), 3u);  // the voice row has no text to copy
    EXPECT_EQ(g.P().Clipboard()[2], "L1");
}

TEST(BacklogList, CtrlCCopiesTheRowsShownAndTheMiddleButtonARowAnywhereAlongIt) {
    BacklogGame g;
    TForm1& e = g.Start(kOnePage,
                        "@1900 key BackSpace\n@2000 click 600 34 middle\n"
                        "@2100 keydown Control\n@2110 key c\n@2120 keyup Control\n");
    g.RunToWait(1700);
    g.FillLog(3, {{0, "V_LONG"}});
    g.game.RunUntil(2200);
    EXPECT_TRUE(e.modes.BacklogOpen);
    EXPECT_EQ(g.P().Clipboard(), (std::vector<std::string>{"L1", "L1\nL2"}));
    EXPECT_EQ(e.vars.S[26], 0);  // Control inside the list leaves auto mode alone
}

// What the player saw before the list opened is what they see after it closed.
TEST(BacklogList, ClosingRestoresTheScreenExactlyEvenMidTyping) {
    struct Case {
        const char* name;
        uint32_t openAt;
        std::function<void(TForm1&)> close;
    } cases[] = {
        {"at the click wait, closed by a right click", 4000,
         [](TForm1& e) { PBMouseDown(e, MouseButton::Right, 300, 300); }},
        {"mid typing, closed by BackSpace", 300,
         [](TForm1& e) { FormKeyPress(e, kCharBackSpace); }},
        {"mid typing, closed by Escape", 300, [](TForm1& e) { FormKeyPress(e, kCharEscape); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BacklogGame g;
        TForm1& e = g.Start("*gra Abg 0\nとても長い一行を一文字ずつ打ちます。まだ続きます。\n\\\n");
        g.game.RunUntil(c.openAt);
        ASSERT_EQ(e.modes.WaitKind == kWaitNone, c.openAt < 1000);
        const Surface before = g.P().PaintBox();
        const int columnBefore = e.text.page.column;
        auto enabled = [&] {
            std::vector<bool> on;
            for (const ToolbarControl& t : g.P().Toolbar().controls) on.push_back(t.enabled);
            return on;
        };
        const std::vector<bool> toolbarBefore = enabled();
        FormKeyPress(e, kCharBackSpace);
        ASSERT_TRUE(e.modes.BacklogOpen);
        EXPECT_FALSE(g.P().PaintBox() == before);
        for (const ToolbarControl& t : g.P().Toolbar().controls)
            EXPECT_FALSE(t.visible && t.enabled) << t.name;
        g.game.RunUntil(c.openAt + 200);
        EXPECT_EQ(e.text.page.column, columnBefore);  // typing waits while the list is open
        c.close(e);
        ASSERT_FALSE(e.modes.BacklogOpen);
        EXPECT_TRUE(g.P().PaintBox() == before);
        EXPECT_EQ(e.vars.S[65], 0);
        EXPECT_EQ(enabled(), toolbarBefore);
    }
}

TEST(BacklogInput, RoutesOpenTheRealList) {
    struct Case {
        const char* name;
        const char* input;
        bool open;
    } cases[] = {
        {"wheel away at a click wait", "@3000 wheel 120\n", true},
        {"wheel away while typing", "@300 wheel 120\n", false},
        {"BackSpace opens in play", "@3000 key BackSpace\n", true},
        {"BackSpace closes when open", "@3000 key BackSpace\n@3100 key BackSpace\n", false},
        {"quick button 6", "@3000 move 765 475\n@3050 click 765 475\n", true},
        {"right click closes", "@3000 wheel 120\n@3100 click 10 10 right\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BacklogGame g;
        TForm1& e = g.Start(
            "!S000=0\n*gra Abg 0\nとても長い一行を一文字ずつ打ちます。\n\\\n!V001=1\n", c.input);
        g.game.RunUntil(3200);
        EXPECT_EQ(e.modes.BacklogOpen, c.open);
        EXPECT_EQ(e.vars.V[1], 0);  // no route turned the page
    }
}

// "sys_qbtn" with green faces, red pressed faces and full coverage.
Surface QuickButtonSheet() {
    Surface s(184, 110);
    FillRect(s, 40, 0, 24, 110, 0, 200, 0);
    FillRect(s, 120, 0, 24, 110, 0, 0, 200);
    FillRect(s, 0, 0, 24, 110, 255, 255, 255);
    FillRect(s, 160, 0, 24, 110, 255, 255, 255);
    return s;
}

// The list opened by keys shows the backlog button pressed meanwhile; the window is shown it
// released the moment the list closes, not at the next page.
TEST(BacklogInput, TheWindowShowsTheBacklogButtonReleasedWhenTheListCloses) {
    BacklogGame g;
    g.game.Picture("sys_qbtn", QuickButtonSheet());
    TForm1& e = g.Start(kOnePage);
    g.RunToWait(3000);
    ASSERT_EQ(e.modes.WaitKind, kWaitNewPage);
    Surface shown;
    g.P().SetRefreshObserver([&] { shown = g.P().PaintBox(); });
    auto red = [](const Surface& s) { return s.Row(475)[3 * 765 + 2]; };  // the backlog button
    FormKeyPress(e, kCharBackSpace);
    ASSERT_TRUE(e.modes.BacklogOpen);
    FormKeyPress(e, kCharBackSpace);
    ASSERT_FALSE(e.modes.BacklogOpen);
    EXPECT_EQ(red(g.P().PaintBox()), 0);
    EXPECT_EQ(red(shown), 0);
    EXPECT_TRUE(shown == g.P().PaintBox());
}

// What the pointer and the clicks change on the screen reaches the window at once: each step
// ends with a refresh that shows the engine's screen as it is (the window would otherwise lag
// until the click-wait mark's next frame).
TEST(BacklogInput, TheWindowShowsQuickButtonsAndGlossaryCardsAtOnce) {
    BacklogGame g;
    Surface tips(240, 320);
    tips.Fill(200, 230, 240);
    for (int y = 160; y < 320; ++y) std::fill_n(tips.Row(y), 3 * 240, uint8_t{255});
    g.game.Picture("sys_qbtn", QuickButtonSheet())
        .Script("tips", ":1\n夕顔\n夜に咲く白い花。\n:END\n")
        .Picture("sys_tips", tips);
    TForm1& e = g.Start("*gra Abg 0\n[@1]の話。\n\\\n!V001=1\n");
    g.RunToWait(3000);
    ASSERT_EQ(e.modes.WaitKind, kWaitNewPage);
    ASSERT_EQ(e.glossary.hotSpotCount, 1);
    e.vars.S[sv::kSaveLoadAvailability] = 0;  // the quick buttons take the pointer
    const GlossaryHotSpot word = e.glossary.hotSpots[0];
    Surface shown;
    g.P().SetRefreshObserver([&] { shown = g.P().PaintBox(); });
    const int stripX = kQuickStripX + 10;
    const struct Step {
        const char* name;
        std::function<void()> act;
    } steps[] = {
        {"pointer onto the backlog button", [&] { PBMouseMove(e, stripX, kQuickStripY + 20); }},
        {"pointer off the strip", [&] { PBMouseMove(e, 400, 300); }},
        {"pointer onto the word", [&] { PBMouseMove(e, word.x + 1, word.y + 10); }},
        {"pointer off the word", [&] { PBMouseMove(e, 400, 300); }},
        {"click on the auto button",
         [&] {
             PBMouseMove(e, stripX, kQuickStripY + 50);
             PBMouseDown(e, MouseButton::Left, stripX, kQuickStripY + 50);
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const Surface before = g.P().PaintBox();
        step.act();
        EXPECT_FALSE(g.P().PaintBox() == before);  // the step changed the screen
        EXPECT_TRUE(shown == g.P().PaintBox());
    }
    EXPECT_NE(e.vars.S[sv::kAutoLevel], 0);
}

// A confirmation box keeps the input: the wheel opens no backlog over it, and the next click
// answers the box the player sees.
TEST(BacklogInput, TheWheelLeavesAConfirmationBoxInCharge) {
    BacklogGame g;
    TForm1& e = g.Start("!S000=0\n*gra Abg 0\nとても長い一行を一文字ずつ打ちます。\n\\\n!V001=1\n",
                        "@3000 toolbar N6\n@3100 wheel 120\n@3200 click 400 300 right\n");
    g.game.RunUntil(3150);
    ASSERT_EQ(e.modes.PendingAction, kActionReturnToTitle);
    EXPECT_FALSE(e.modes.BacklogOpen);
    EXPECT_FALSE(g.P().Toolbar().enabled);
    g.game.RunUntil(3300);
    EXPECT_EQ(e.modes.PendingAction, kActionNone);  // "いいえ"
    EXPECT_FALSE(e.modes.BacklogOpen);
    EXPECT_TRUE(g.P().Toolbar().enabled);
    EXPECT_EQ(e.vars.V[1], 0);
}

TEST(BacklogInput, WheelTowardsThePlayerTurnsThePageUnlessSwitchedOff) {
    for (const char* setting : {"1", "0"}) {
        SCOPED_TRACE(setting);
        BacklogGame g;
        g.game.Setting("WheelAdvance", setting);
        TForm1& e = g.Start(kOnePage, "@3000 wheel -120\n");
        g.game.RunUntil(3200);
        EXPECT_EQ(e.vars.V[1], setting[0] == '1' ? 1 : 0);
        EXPECT_FALSE(e.modes.BacklogOpen);
    }
}

// Pages of solid backgrounds, each with its own colour: red, green, blue, grey; the third one
// in the full-screen layer.
constexpr const char* kPages =
    "*gra Sg00 0\n一頁目。\n\\\n"
    "*gra S0g0 0\n*voice V_SHORT\n二頁目。\n\\\n"
    "*mode 1\n*gra S00g 0\n三頁目。\n\\\n"
    "*mode 0\n*gra S888 0\n四頁目。\n\\\n!V001=1\n";

TEST(PageHistory, StepsThroughRecordedPagesAndRestoresTheLiveScene) {
    BacklogGame g;
    TForm1& e = g.Start(kPages, "@1500 click 400 300\n@3000 click 400 300\n@4500 click 400 300\n");
    g.game.RunUntil(6000);
    ASSERT_EQ(e.text.history.pageCounter, 4);
    ASSERT_EQ(e.modes.WaitKind, kWaitNewPage);
    const Surface before = g.P().PaintBox();
    const Surface scene = e.surfaces.SceneSurface;
    auto background = [&] {
        return std::vector<uint8_t>(g.P().PaintBox().Row(100), g.P().PaintBox().Row(100) + 3);
    };
    FormKeyDown(e, Key::Left);
    ASSERT_EQ(e.modes.ScreenMode, kScreenPageHistory);
    EXPECT_EQ(e.text.history.viewingOffset, 2);
    // The third page was in the full-screen layer: its red is darkened.
    const uint8_t darkRed = static_cast<uint8_t>(255 * (e.vars.S[8] * 16) / 256);
    EXPECT_EQ(background(), (std::vector<uint8_t>{0, 0, darkRed}));
    FormKeyDown(e, Key::Left);
    EXPECT_EQ(background(), (std::vector<uint8_t>{0, 255, 0}));
    EXPECT_TRUE(VoicePlaying(e));  // the page's voice replays
    FormKeyDown(e, Key::Left);
    EXPECT_EQ(background(), (std::vector<uint8_t>{255, 0, 0}));
    EXPECT_EQ(e.text.history.viewingOffset, 4);
    FormKeyDown(e, Key::Left);  // past the first page: refused
    EXPECT_EQ(e.text.history.viewingOffset, 4);
    PBMouseDown(e, MouseButton::Left, 400, 300);
    EXPECT_EQ(e.text.history.viewingOffset, 3);
    FormKeyDown(e, Key::Right);
    FormKeyDown(e, Key::Right);
    EXPECT_EQ(e.modes.ScreenMode, kScreenPlay);
    EXPECT_TRUE(g.P().PaintBox() == before);
    EXPECT_TRUE(e.surfaces.SceneSurface == scene);
    EXPECT_EQ(e.vars.S[150], 0);
    // The game goes on as before.
    g.game.RunUntil(6100);
    PBMouseDown(e, MouseButton::Left, 400, 300);
    g.game.RunUntil(6500);
    EXPECT_EQ(e.vars.V[1], 1);
}

TEST(PageHistory, StopsNineteenPagesBackAndSurvivesGarbage) {
    BacklogGame g;
    TForm1& e = g.Start(kOnePage);
    g.RunToWait(2000);
    PageHistory& h = e.text.history;
    TextPage page;
    std::string voices;
    for (int i = 0; i < 25; ++i) RecordPage(h, page, {"Sf00", "", "", ""}, 0, 0, voices);
    // A slot as a damaged save could leave it: no NUL, half characters, a layout out of range
    // and names no archive holds.
    PageRecord& bad = h.slots[(25 - 3) % 20];
    bad.scene = std::string(200, '\x82') + ",BNOPE,BNONE";
    bad.layout = 99;
    bad.fullScreen = 7;
    for (auto& row : bad.chars) row.fill(0x82);
    bad.voices = std::string(300, 'V');
    FormKeyDown(e, Key::Left);
    int steps = 0;
    while (steps < 30) {
        const int before = h.viewingOffset;
        FormKeyDown(e, Key::Left);
        if (h.viewingOffset == before) break;
        ++steps;
    }
    EXPECT_EQ(h.viewingOffset, 20);  // the page 19 before the current one
    EXPECT_EQ(steps, 18);
    PBMouseDown(e, MouseButton::Right, 10, 10);
    EXPECT_EQ(e.modes.ScreenMode, kScreenPlay);
}

}  // namespace
}  // namespace tavrin

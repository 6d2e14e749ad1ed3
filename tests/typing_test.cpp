#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "core/resources/png_io.h"
#include "core/text/sjis.h"
#include "golden.h"
#include "platform/platform.h"
#include "test_paths.h"
#include "text/glossary_popup.h"
#include "text/message_window.h"
#include "text/quick_button_bar.h"
#include "text/typing.h"

namespace tavrin {
namespace {

struct FakeServices : TextServices {
    std::vector<std::string> voices;
    std::vector<std::string> pictures;
    std::vector<int> transitions;
    int32_t Evaluate(std::string_view e) override { return e == "1+2" ? 3 : -7; }
    void PictureCommand(std::string_view a) override { pictures.emplace_back(a); }
    void PlayVoice(std::string_view n) override { voices.emplace_back(n); }
    void RecomposeAndShow(int t) override { transitions.push_back(t); }
    SceneNames CurrentScene() override { return {"BG01", "BL", "", ""}; }
};

// The text subsystem on its own: surfaces, variables and fakes for its neighbours.
struct Typing {
    TextState t;
    Variables vars;
    Modes modes;
    SettingsMirror settings;
    Glossary glossary;
    Surface frame{800, 600}, scene{800, 600}, paint{800, 600};
    FakeServices services;
    FrameState timing;
    TextContext c{t, vars, modes, settings, glossary, frame, scene, paint, services, timing};

    explicit Typing(bool smoothed = true) {
        ReconfigureFont(t.glyphs, FontSettings{Sjis("ＭＳ 明朝"), 21, false, smoothed});
        scene.Fill(120, 90, 60);
        frame = scene;
        BuildWindowPlate(c);
    }

    // Types one script line to its end, one interpreter step per call, ending waits as a click
    // would not: the step count tells how the line was paced.
    int Type(std::string_view utf8) {
        const std::string line = Sjis(utf8);
        int position = 0;
        bool needNext = false;
        int steps = 0;
        while (!needNext && steps < 1000) {
            ++steps;
            TypeLine(c, line, position, needNext);
        }
        return steps;
    }
    void Script(std::initializer_list<const char*> lines) {
        for (const char* l : lines) Type(l);
    }
    std::string Row(int r) { return PageRowsForDump(t.page)[static_cast<size_t>(r)]; }
    int Colour(int row, int column) { return t.page.colours[row][column]; }
};

TEST(Typing, SpeakerAndStoryLinesTakeTheirRows) {
    Typing ty;
    ty.Script({">【アヤ】", "こんにちは", "「はい」"});
    EXPECT_EQ(ty.Row(0), "【アヤ】");
    EXPECT_EQ(ty.Row(1), "  こんにちは");
    EXPECT_EQ(ty.Row(2), "「はい」");
    EXPECT_EQ(ty.modes.MessageWindowState, 1);  // the first character opened the window
    EXPECT_EQ(ty.t.WindowKind, 1);
    EXPECT_EQ(ty.t.log.Line(0), Sjis("【アヤ】"));
    EXPECT_EQ(ty.t.log.Line(1), Sjis("こんにちは"));
    EXPECT_EQ(ty.t.log.count, 3);
    EXPECT_NE(ty.paint, ty.scene);  // the window and its text are on screen
}

TEST(Typing, InlineTagsAndInsertions) {
    struct Case {
        const char* name;
        const char* line;
        const char* row1;
        std::vector<std::pair<int, int>> colours;  // column, colour index on row 1
    } cases[] = {
        {"colour then $0 then white", "[col 2]＄０ab", "  太郎ab", {{2, 2}, {4, 2}, {6, 0}}},
        {"expression", "値[?1+2]だ", "  値3だ", {{2, 0}, {4, 0}}},
        {"string tag", "[$1]さん", "  花子さん", {{2, 0}}},
        {"string tag out of range", "[$10]さん", "  さん", {}},
        {"glossary word in cyan", "[@5]です", "  魔導書です", {{2, 3}, {6, 3}, {8, 0}}},
        {"unknown tag", "あ[xyz 3]い", "  あい", {}},
        {"[ without ]", "あ[col 2 い", "  あ", {}},
        {"＄ and no digit", "あ＄ＡＢい", "  あＢい", {}},
        {"tags are case-blind", "[COL 8]あ", "  あ", {{2, 8}}},
        {"large text", "[2]あい[1]う", "  あ い う", {}},
    };
    for (const Case& c : cases) {
        Typing ty;
        ty.vars.SetStringSlot(0, Sjis("太郎"));
        ty.vars.SetStringSlot(1, Sjis("花子"));
        ty.glossary.entries = {{Sjis("無"), ""}, {Sjis("魔導書"), Sjis("古い本")}};
        ty.glossary.index[5] = 1;
        ty.modes.MessageWindowState = kWindowOpen;  // an open window: no page clearing at the start
        ty.Type(c.line);
        EXPECT_EQ(ty.Row(1), Cp932ToUtf8(Sjis(c.row1))) << c.name;
        for (auto [column, colour] : c.colours) {
            EXPECT_EQ(ty.Colour(1, column), colour) << c.name << " column " << column;
        }
    }
}

TEST(Typing, GlossaryWordGetsAHotSpotAndThePopupShows) {
    Typing ty;
    ty.glossary.entries = {{Sjis("魔導書"), Sjis("あいうえおかきくけこさしすせそ")}};
    ty.glossary.tips.Resize(200, 200);
    ty.glossary.tips.Fill(255, 255, 255);  // white card, fully covering
    ty.Type("[@0]。");
    ASSERT_EQ(ty.glossary.hotSpotCount, 1);
    const GlossaryHotSpot h = ty.glossary.hotSpots[0];
    EXPECT_EQ(h.y, 478);
    EXPECT_EQ(h.width, 14 * 6);
    const Surface before = ty.paint;
    GlossaryPointerMove(ty.c, h.x + 1, h.y + 28);
    EXPECT_EQ(ty.glossary.shownPopup, 1);
    EXPECT_EQ(ty.paint.Row(h.y - 180)[3 * (h.x + 20)], 255);  // the card's top-left corner
    GlossaryPointerMove(ty.c, h.x + 1, h.y + 29);             // off the word
    EXPECT_EQ(ty.glossary.shownPopup, 0);
    EXPECT_EQ(ty.paint, before);
    // A word near the top: the card goes below it (20 rows under its 28), never over it, and
    // hiding it puts the frame back over that same place.
    ty.glossary.hotSpots[0].y = 20;
    GlossaryPointerMove(ty.c, h.x + 1, 21);
    ASSERT_EQ(ty.glossary.shownPopup, 1);
    EXPECT_EQ(ty.paint.Row(20 + 28 + 20)[3 * (h.x + 20)], 255);
    EXPECT_EQ(ty.paint.Row(20 + 28 + 19)[3 * (h.x + 20)], before.Row(20 + 28 + 19)[3 * (h.x + 20)]);
    HideGlossaryPopup(ty.c);
    EXPECT_EQ(ty.glossary.shownPopup, 0);
    EXPECT_EQ(ty.paint, before);
}

TEST(Typing, PacingOfCharactersAndPauses) {
    struct Case {
        const char* name;
        int delaySetting;
        const char* line;
        int steps;         // interpreter steps until the line is done
        int32_t lastWait;  // WaitCountdown after the last step that set one
    } cases[] = {
        {"one character per step, then the line's end", 0, "あいう", 4, 0},
        {"delay setting: the line at once", 1, "あいう", 1, 0},
        {"[delay 0]: the rest at once", 0, "あ[delay 0]いうえ", 2, 0},
        {"[delay 3]: two ticks after each character", 0, "[delay 3]あい", 3, 2},
        {"% alone waits ten ticks", 0, "あ%い", 4, 0},
        {"[wait 7] ends the step", 0, "[wait 7]", 2, 7},
    };
    for (const Case& c : cases) {
        Typing ty;
        ty.settings.Delay = c.delaySetting;
        EXPECT_EQ(ty.Type(c.line), c.steps) << c.name;
        EXPECT_EQ(ty.timing.WaitCountdown, c.lastWait) << c.name;
    }
    struct Pause {
        const char* line;
        int skip;
        int32_t wait;
    } pauses[] = {{"%", 0, 10}, {"%20", 0, 20}, {"%", 1, 0}, {"%20", 3, 0}, {"[wait 9]", 2, 0}};
    for (const Pause& p : pauses) {
        Typing ty;
        ty.modes.SkipState = static_cast<SkipStateValue>(p.skip);
        const std::string line = Sjis(p.line);
        int position = 0;
        bool needNext = false;
        EXPECT_EQ(TypeLine(ty.c, line, position, needNext), TypingOutcome::EndStep);
        EXPECT_EQ(ty.timing.WaitCountdown, p.wait) << p.line << " skip " << p.skip;
    }
    // A click while typing (FinishPage) shows the rest of the line in one step.
    Typing hurried;
    hurried.t.FinishPage = true;
    EXPECT_EQ(hurried.Type("あいうえお"), 1);
}

TEST(Typing, WaitLinesAndMarks) {
    struct Case {
        const char* line;
        int waitKind;
        bool newLogLine;
        bool recorded;
        bool pageCleared;
    } cases[] = {
        {"\\", 1, true, true, false},     {"=", 2, false, false, false},
        {"~", 4, true, false, false},     {"+", 5, true, false, false},
        {"あ▼い", 1, true, false, false}, {"あ〓い", 2, false, false, false},
        {"あ▽い", 0, true, false, true},  {"あ[=]い", 2, true, false, false},
    };
    for (const Case& c : cases) {
        Typing ty;
        ty.vars.S[26] = 10;  // auto mode: the wait is measured
        ty.Type("「ここまで」");
        const int logLines = ty.t.log.count;
        ty.t.FinishPage = true;
        ty.Type(c.line);
        EXPECT_EQ(ty.modes.WaitKind, c.waitKind) << c.line;
        EXPECT_EQ(ty.t.history.pageCounter, c.recorded ? 1 : 0) << c.line;
        EXPECT_EQ(ty.t.page.pageBlank, c.pageCleared) << c.line;
        if (c.waitKind != 0 && std::string(c.line) != "あ[=]い") {
            EXPECT_FALSE(ty.t.FinishPage) << c.line;
            EXPECT_EQ(ty.timing.AutoCountdown, ty.t.page.charactersOnPage / 4 + 33) << c.line;
        }
        EXPECT_EQ(ty.t.log.count > logLines, c.newLogLine) << c.line;
        EXPECT_EQ(ty.Row(1).find("い"), std::string::npos) << c.line << ": rest dropped";
    }
    Typing recorded;
    recorded.vars.S[23] = 1;
    recorded.Script({">【アヤ】", "「はい」", "\\"});
    EXPECT_EQ(recorded.t.history.slots[0].scene, "BG01,BL");
    EXPECT_EQ(recorded.t.history.slots[0].chars[1][0], 0x81);
}

TEST(Typing, BacklogKeepsTypedTextOnly) {
    Typing ty;
    ty.vars.SetStringSlot(2, "XY");
    ty.Type("あ◆§√<3ルビ>い[col 1]う[$2]え");
    EXPECT_EQ(ty.t.log.Line(0), Sjis("あいうXYえ"));
    // A row that wraps starts a new backlog line.
    Typing wrap;
    wrap.Type("あいうえおかきくけこさしすせそたちつてとなにぬねの");
    // The character that wraps is logged before it is placed, so it ends the earlier line.
    EXPECT_EQ(wrap.t.log.Line(0), Sjis("あいうえおかきくけこさしすせそたちつてとなにぬね"));
    EXPECT_EQ(wrap.t.log.Line(1), Sjis("の"));
}

TEST(Typing, RubySitsAboveItsText) {
    struct Case {
        bool fullScreen;
        const char* line;
        int x, y;  // where the ruby's cell starts
    } cases[] = {
        {false, "<5 かな>漢字", 23 + 14 * 2 + 5, 428 + 40},
        {false, "あい<12 よみ>読", 23 + 14 * 6 + 12, 428 + 40},
        {true, "あ<1 かな>漢", 0, 22},  // centred: x checked against the measured width below
    };
    for (const Case& c : cases) {
        Typing ty;
        ty.vars.S[150] = c.fullScreen;
        ty.t.page.pageBlank = false;
        ty.modes.MessageWindowState = kWindowOpen;
        const Surface before = ty.frame;
        ty.Type(c.line);
        // Find the ruby's ink: white pixels in the band above the text row.
        int minX = 800, minY = 600;
        for (int y = c.y - 2; y < c.y + 12; ++y) {
            for (int x = 0; x < 800; ++x) {
                const uint8_t* p = ty.frame.Row(y) + 3 * x;
                const uint8_t* b = before.Row(y) + 3 * x;
                if (p[0] != b[0] && p[0] > 200 && p[1] > 200 && p[2] > 200) {
                    minX = std::min(minX, x);
                    minY = std::min(minY, y);
                }
            }
        }
        if (!c.fullScreen) {
            EXPECT_GE(minX, c.x) << c.line;
            EXPECT_LE(minX, c.x + 3) << c.line;
        } else {
            // Centred on the point one cell right of the cursor (column 2 after あ).
            EXPECT_LT(minX, 20 + 14 * 3 - 5) << c.line;
            EXPECT_GT(minX, 20 + 14 * 3 - 15) << c.line;
        }
        EXPECT_GE(minY, c.y) << c.line;
        EXPECT_LE(minY, c.y + 6) << c.line;
    }
}

TEST(Typing, FullScreenLayer) {
    Typing ty;
    ModeCommand(ty.c, 1);
    EXPECT_EQ(ty.vars.S[150], 1);
    EXPECT_EQ(ty.t.WindowKind, 2);
    EXPECT_EQ(ty.services.transitions, std::vector<int>{6});
    ModeCommand(ty.c, 1);  // already there
    EXPECT_EQ(ty.services.transitions.size(), 1u);
    ty.vars.S[8] = 8;
    NewPage(ty.c);
    EXPECT_EQ(ty.frame.Row(300)[0], (120 * 128) >> 8);  // the scene darkened to half
    ty.Type("あ　い");
    EXPECT_EQ(ty.Row(0), "あ　い");
    // The full-width space is stored but not drawn: its cell shows the darkened scene.
    EXPECT_EQ(ty.frame.Row(32 + 20)[3 * (20 + 28 + 10)], (120 * 128) >> 8);
    for (int i = 0; i < 17; ++i) ty.Type("行");
    EXPECT_EQ(ty.Row(16), "行");  // rows go on where the script puts them
    ModeCommand(ty.c, 7);         // any other value toggles back
    EXPECT_EQ(ty.vars.S[150], 0);
    EXPECT_EQ(ty.t.WindowKind, 1);
    EXPECT_TRUE(ty.t.page.pageBlank);
}

TEST(Typing, DramaModeHidesListedSpeakers) {
    Typing ty;
    ty.glossary.SpeakerTagList = {Sjis("【アヤ】"), Sjis("【？？？】")};
    ty.vars.S[70] = 1;
    ty.Type("最初");  // opens the window
    const Surface shown = ty.paint;
    ty.Type(">【アヤ】");
    EXPECT_EQ(ty.timing.HiddenText, 1);
    ty.Type("秘密[voice V0123");
    EXPECT_EQ(ty.timing.HiddenText, 2);
    EXPECT_TRUE(ty.timing.VoiceWait);
    EXPECT_EQ(ty.services.voices, std::vector<std::string>{"V0123"});
    EXPECT_EQ(ty.t.PageVoiceList, "V0123 ");
    // Nothing of the hidden line reached the screen; the paint box shows the scene.
    EXPECT_EQ(ty.paint, ty.scene);
    EXPECT_NE(ty.frame, ty.scene);
    ty.vars.S[70] = 0;
    Typing off;
    off.glossary.SpeakerTagList = ty.glossary.SpeakerTagList;
    off.Type(">【アヤ】");
    EXPECT_EQ(off.timing.HiddenText, 0);
    (void)shown;
}

TEST(Typing, BadLinesStayInBounds) {
    Typing ty;
    for (std::string line :
         {std::string("\x82"), std::string("abc\x82"), std::string("[col"), std::string("<"),
          std::string("<99"), std::string("\x81\x90\x82"), std::string("%"), std::string("[@"),
          std::string("[voice"), std::string("\x01\x02\x03"), std::string(3000, '\x88')}) {
        ty.t.page.row = 30;  // below the last row: drawn below, clipped
        int position = 0;
        bool needNext = false;
        for (int steps = 0; !needNext && steps < 5000; ++steps) {
            TypeLine(ty.c, line, position, needNext);
        }
        EXPECT_TRUE(needNext);
    }
}

TEST(Typing, WindowOpensClosesAndFades) {
    struct Clock : FakeServices {
        uint32_t now = 0;
        int frames = 0;
        uint32_t Now() override { return now; }
        void WaitUntil(uint32_t ms) override { now = std::max(now, ms); }
        bool AbortRequested() override { return false; }
        void Refresh() override { ++frames; }
    };
    Typing ty;
    Clock clock;
    TextContext c{ty.t,     ty.vars,  ty.modes, ty.settings, ty.glossary,
                  ty.frame, ty.scene, ty.paint, clock,       ty.timing};
    TwSetCommand(c, 1);
    EXPECT_EQ(ty.paint, Surface(800, 600));  // tw_set draws nothing
    TwSetCommand(c, 0);
    OpenWindow(c);
    EXPECT_EQ(ty.modes.MessageWindowState, 1);
    EXPECT_NE(ty.frame, ty.scene);  // the window is in the frame
    EXPECT_EQ(ty.frame.Row(500)[0], (120 * 165) >> 8);
    CloseWindow(c);
    EXPECT_EQ(clock.now, 320u);  // 32 steps of 8 levels, 10 ms each
    EXPECT_EQ(ty.modes.MessageWindowState, 0);
    EXPECT_EQ(ty.paint, ty.scene);
    EXPECT_EQ(ty.frame, ty.scene);
    EXPECT_FALSE(ty.modes.ModalBusy);
    // While skipping it vanishes at once.
    OpenWindow(c);
    ty.modes.SkipState = kSkipUnreadStops;
    clock.now = 0;
    CloseWindow(c);
    EXPECT_EQ(clock.now, 0u);
    EXPECT_EQ(ty.paint, ty.scene);
}

TEST(Typing, QuickButtonHoverAndPress) {
    Typing ty;
    ty.modes.MessageWindowState = kWindowOpen;
    ty.t.quick.sheet.Resize(184, 110);
    QuickButtonHover(ty.c, 770, 470, 0, false, false);  // backlog button
    EXPECT_EQ(ty.vars.S[65], 2);
    QuickButtonHover(ty.c, 770, 510, 0, false, false);  // auto button
    EXPECT_EQ(ty.vars.S[65], 0);
    EXPECT_EQ(ty.vars.S[61], 2);
    EXPECT_EQ(QuickButtonPress(ty.c, false), QuickAction::Handled);
    EXPECT_EQ(ty.vars.S[26], 3);
    EXPECT_EQ(ty.vars.S[61], 1);
    QuickButtonHover(ty.c, 770, 510, 0, false, false);
    EXPECT_EQ(QuickButtonPress(ty.c, false), QuickAction::Handled);
    EXPECT_EQ(ty.vars.S[26], 0);
    EXPECT_EQ(ty.vars.S[27], 3);
    // Unread text with "Seen" on: the skip button does not react.
    QuickButtonHover(ty.c, 770, 550, 0, true, false);
    EXPECT_EQ(ty.t.quick.HoveredButton, 0);
    EXPECT_EQ(QuickButtonPress(ty.c, false), QuickAction::None);
    QuickButtonHover(ty.c, 770, 550, 0, false, false);
    EXPECT_EQ(QuickButtonPress(ty.c, false), QuickAction::Handled);
    EXPECT_EQ(ty.modes.SkipState, 1);
    // The date area swallows the click.
    QuickButtonHover(ty.c, 10, 10, 0, false, false);
    EXPECT_EQ(QuickButtonPress(ty.c, true), QuickAction::Handled);
    // Control held: no highlight changes.
    QuickButtonHover(ty.c, 770, 470, kControlKey, false, false);
    EXPECT_EQ(ty.vars.S[65], 0);
}

// The window looks for changes only where text says it drew before a paced character's present:
// every pixel text changed on the paint box since the last present must lie in a recorded area.
TEST(Typing, EveryPresentHoldsTheAreasTextDrew) {
    struct Watch : FakeServices {
        const Surface* paint = nullptr;
        Surface shown{800, 600};
        std::vector<ScreenRect> drawn;
        int areaPresents = 0;
        long long largestArea = 0;
        std::string fault;
        void Refresh() override {
            shown = *paint;
            drawn.clear();
        }
        void Drawn(const ScreenRect& area) override { drawn.push_back(area); }
        void ShowDrawn() override {
            ++areaPresents;
            long long area = 0;
            for (const ScreenRect& r : drawn) area += r.Area();
            largestArea = std::max(largestArea, area);
            for (int y = 0; y < 600 && fault.empty(); ++y) {
                for (int x = 0; x < 800; ++x) {
                    if (std::memcmp(paint->Row(y) + 3 * x, shown.Row(y) + 3 * x, 3) == 0) continue;
                    const bool recorded = std::any_of(drawn.begin(), drawn.end(), [&](auto& r) {
                        return x >= r.x && x < r.Right() && y >= r.y && y < r.Bottom();
                    });
                    if (!recorded) {
                        fault = "unrecorded change at " + std::to_string(x) + "," +
                                std::to_string(y) + " in present " + std::to_string(areaPresents);
                        break;
                    }
                }
            }
            Refresh();
        }
    };
    Typing ty;
    Watch watch;
    watch.paint = &ty.paint;
    TextContext c{ty.t,     ty.vars,  ty.modes, ty.settings, ty.glossary,
                  ty.frame, ty.scene, ty.paint, watch,       ty.timing};
    ty.glossary.entries = {{Sjis("魔導書"), Sjis("あいうえお")}};
    ty.glossary.tips.Resize(120, 80);
    ty.glossary.tips.Fill(255, 255, 255);
    ty.t.quick.sheet.Resize(184, 110);
    auto type = [&](const char* utf8) {
        const std::string line = Sjis(utf8);
        int position = 0;
        bool needNext = false;
        for (int steps = 0; !needNext && steps < 1000; ++steps)
            TypeLine(c, line, position, needNext);
    };
    // The window opens with the first character, a speaker row, story rows to the page's end
    // and over it, a glossary word, a reading, the click-wait mark and a quick button.
    type(">【アヤ】");
    type("夕方の庭で、古い手紙を読み返していた。差出人の名前は");
    type("<5 よみ>読みかけの頁。");
    for (int i = 0; i < 3; ++i) type("行の終わりまで続く長い文を、窓の端まで打ち込んでいく。");
    type("[@0]の頁に、もうかすれて読めない。");
    ASSERT_EQ(ty.glossary.hotSpotCount, 1);
    const GlossaryHotSpot h = ty.glossary.hotSpots[0];
    GlossaryPointerMove(c, h.x + 1, h.y + 28);
    type("あ");
    HideGlossaryPopup(c);
    DrawClickWaitFrame(c, 1);
    type("い");
    QuickButtonHover(c, 770, 470, 0, false, false);
    type("う");
    NewPage(c);
    type("え");
    EXPECT_EQ(watch.fault, "");
    EXPECT_GT(watch.areaPresents, 100);
    // A character alone presents little more than its cell (and, with a reading, the screen).
    watch.largestArea = 0;
    type("おかきく");
    EXPECT_LE(watch.largestArea, 32 * 35);
}

TEST(Typing, DateShowsMonthAndDay) {
    Typing ty;
    ty.vars.V[100] = 1224;
    ty.vars.S[4] = 1;
    ty.modes.MessageWindowState = kWindowOpen;
    ComposeWindow(ty.c);
    const Surface withDate = ty.frame;
    ty.frame = ty.scene;
    ty.vars.S[4] = 0;
    ComposeWindow(ty.c);
    EXPECT_NE(ty.frame, withDate);
    GlyphState g;
    ReconfigureFont(g, FontSettings{Sjis("ＭＳ 明朝"), 21, false, true});
    DrawTextLine(g, "12/24", 12, 0, ty.frame, 12);
    EXPECT_EQ(ty.frame, withDate);
}

}  // namespace
}  // namespace tavrin

#ifdef TAVRIN_TESTS_SOURCE_DIR
namespace tavrin {
namespace {

// A typed page as the player sees it, in both glyph modes and in the full-screen layer.
TEST(Typing, TypedPagesMatchTheirGoldens) {
    struct Case {
        const char* name;
        bool smoothed;
        bool fullScreen;
    } cases[] = {{"window_smoothed", true, false},
                 {"window_plain", false, false},
                 {"fullscreen", true, true}};
    for (const Case& c : cases) {
        Typing ty(c.smoothed);
        for (int y = 0; y < 600; ++y) {
            for (int x = 0; x < 800; ++x) {
                uint8_t* p = ty.scene.Row(y) + 3 * x;
                p[0] = static_cast<uint8_t>(x * 255 / 800);
                p[1] = static_cast<uint8_t>(y * 255 / 600);
                p[2] = 150;
            }
        }
        ty.frame = ty.scene;
        ty.paint = ty.scene;
        ty.vars.S[150] = c.fullScreen;
        ty.vars.S[8] = 8;
        ty.settings.Delay = 1;
        if (c.fullScreen) NewPage(ty.c);  // the darkened layer, as "mode 1" leaves it
        ty.Script({">【葵】",
                   "「こんにちは。<2 きょう>今日はいい天気ですね、散歩に行きませんか？」",
                   "[col 3]青い[col 0]空と[col 2]赤い[col 0]花、ＡＢＣ abc 123。"});
        const std::filesystem::path shot = std::filesystem::temp_directory_path() /
                                           (std::string("tavrin-text-") + c.name + ".png");
        ASSERT_TRUE(WritePngFile(ty.paint, shot));
        EXPECT_TRUE(testing::MatchesGolden(shot, std::filesystem::path(TAVRIN_TESTS_SOURCE_DIR) /
                                                     "golden" / "text" /
                                                     (std::string(c.name) + ".png")))
            << c.name;
    }
}

}  // namespace
}  // namespace tavrin
#endif

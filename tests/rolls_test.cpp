// The scrolling text roll and the ending roll on the virtual clock.
#include <gtest/gtest.h>

#include "core/common/ticks.h"
#include "core/extras/roll_script.h"
#include "core/graphics/pixel_ops.h"
#include "core/text/font_rasteriser.h"
#include "core/text/sjis.h"
#include "extras/ending_roll.h"
#include "graphics/scroll_roll.h"
#include "play_fixture.h"
#include "test_game.h"
#include "test_pictures.h"
#include "text/text_engine.h"

namespace tavrin::testing {
namespace {

// Each case gives a roll line and the op, text and number ReadRollLine should give. Keywords and
// picture names are read regardless of case, and the name comes back upper-cased. A second number
// counts only after a comma. A trailing carriage return or a tab separator is accepted. An unknown
// or longer keyword gives Other, while a line not starting with the marker in its first column
// stays plain text, leading space included.
TEST(RollScript, LinesBecomeCommandsOrText) {
    struct Case {
        const char* line;
        RollOp op;
        const char* text;
        int n;
    } cases[] = {
        {"*MUSIC 3", RollOp::Music, "", 3},
        {"@music -200", RollOp::Music, "", -200},
        {"*gra Aend,2", RollOp::Gra, "AEND", 2},
        {"*GRA Aend", RollOp::Gra, "AEND", 1},
        {"*GRA aend 2", RollOp::Gra, "AEND", 1},
        {"*PUT\t1", RollOp::Put, "", 1},
        {"*ERA", RollOp::Era, "", 0},
        {"*WAIT 30\r", RollOp::Wait, "", 30},
        {"*RESET", RollOp::Reset, "", 0},
        {"*HOOK", RollOp::Hook, "", 0},
        {"*RESETX", RollOp::Other, "", 0},
        {"*MUSICMUSICMUSIC 3", RollOp::Other, "", 0},
        {"Staff", RollOp::Text, "Staff", 0},
        {"", RollOp::Text, "", 0},
        {" *PUT 1", RollOp::Text, " *PUT 1", 0},
    };
    // Streaming the line into each expectation names the failing case in the report.
    for (const auto& c : cases) {
        const RollItem item = ReadRollLine(c.line);
        EXPECT_EQ(item.op, c.op) << c.line;
        EXPECT_EQ(item.text, c.text) << c.line;
        EXPECT_EQ(item.n, c.n) << c.line;
    }
    // *WIN fills box from four comma-separated numbers; given only two, the test expects the third
    // and fourth to be 20 as well, the last number given.
    const RollItem win = ReadRollLine("*WIN 10,20,300,400");
    EXPECT_EQ(win.box, (std::array<int32_t, 4>{10, 20, 300, 400}));
    EXPECT_EQ(ReadRollLine("*WIN 10,20").box, (std::array<int32_t, 4>{10, 20, 20, 20}));
    // With no argument *CENTER means left alignment without vertical centring; "xy" centres both
    // ways and "r" aligns right only.
    struct Align {
        const char* line;
        RollAlign align;
        bool vertical;
    } aligns[] = {{"*CENTER", RollAlign::Left, false},
                  {"*CENTER xy", RollAlign::Centre, true},
                  {"*CENTER r", RollAlign::Right, false}};
    for (const auto& a : aligns) {
        const RollItem item = ReadRollLine(a.line);
        EXPECT_EQ(item.align, a.align) << a.line;
        EXPECT_EQ(item.verticalCentre, a.vertical) << a.line;
    }
}

// The lines are separated by NUL bytes and the roll ends before the line "}", so "three" is never
// returned. first(8) covers exactly "one\0two\0" (3 + 1 + 3 + 1 bytes), showing that running out
// of bytes also ends it.
TEST(ScrollRollLines, StopAtTheClosingBraceOrTheEnd) {
    // The length 16 is needed: built from the pointer alone the string would stop at the first NUL
    // and hold only "one".
    const std::string script("one\0two\0}\0three\0", 16);
    const auto bytes = ScriptBytes(reinterpret_cast<const uint8_t*>(script.data()), script.size());
    EXPECT_EQ(ScrollRollLines(bytes), (std::vector<std::string_view>{"one", "two"}));
    EXPECT_EQ(ScrollRollLines(bytes.first(8)).size(), 2u);
}

// Bounds of the lit pixels (any byte above 128) of a rectangle; empty when none.
struct Lit {
    // left and top start at 1 << 20, beyond any surface here, so the first lit pixel replaces
    // them; right stays -1 until a pixel is found, which is what Any tests.
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    bool Any() const { return right >= 0; }
};
// Only byte 1 of each three-byte pixel is compared with 128. right and bottom are one past the
// last lit pixel, so right - left is the lit width: a single lit pixel at x 5 gives 5..6.
Lit LitPixels(const Surface& s, int x0, int y0, int w, int h) {
    Lit b;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (s.Row(y)[3 * x + 1] > 128) {
                b.left = std::min(b.left, x);
                b.top = std::min(b.top, y);
                b.right = std::max(b.right, x + 1);
                b.bottom = std::max(b.bottom, y + 1);
            }
    return b;
}

// The refresh observer records, for each shown frame, the virtual milliseconds since t0, so the
// count and spacing of frames can be checked against the 30 ms period.
TEST(ScrollRoll, OneHundredLinesScrollForTwoThousandOneHundredSixtyPeriods) {
    std::string lines;
    for (int i = 0; i < 100; ++i) lines += "スタッフ " + std::to_string(i) + "\n";
    TestGame game;
    // The "}" ends the roll, so the line after it is never read.
    game.Script("main", "").Script("sroll", lines + "}\nnot shown\n");
    TForm1& e = game.Start();
    // S[5] is set before the roll and expected to be 0 after it, the music having been stopped.
    e.vars.S[5] = 3;
    const uint32_t t0 = e.platform.TickCount();
    std::vector<int32_t> shown;
    game.Platform().SetRefreshObserver(
        [&] { shown.push_back(TicksBetween(t0, e.platform.TickCount())); });
    CommandSroll(e, {});
    // 2160 periods of 30 ms make 64800 ms of virtual clock, all spent inside CommandSroll.
    EXPECT_EQ(TicksBetween(t0, e.platform.TickCount()), 2160 * 30);
    // The first frame black, then one per 30 ms, then the final position again.
    ASSERT_EQ(shown.size(), 1u + 2160u + 1u);
    // shown[0] is the black first frame; the first scrolled frame also comes at 0 ms and the next
    // one 30 ms later.
    EXPECT_EQ(shown[1], 0);
    EXPECT_EQ(shown[2], 30);
    // The last line ends 240 pixels below the window's top; nothing is drawn below it.
    const Lit lit = LitPixels(e.platform.PaintBox(), kScrollRollLeft, kScrollRollTop,
                              kScrollRollWidth, kScrollRollWindowHeight);
    ASSERT_TRUE(lit.Any());
    // The lowest lit row must lie in the 24 rows just above the 240 mark, so the last line is
    // drawn and nothing follows it.
    EXPECT_LE(lit.bottom, kScrollRollTop + 240);
    EXPECT_GT(lit.bottom, kScrollRollTop + 240 - 24);
    EXPECT_EQ(e.vars.S[5], 0);  // the music stopped
    EXPECT_EQ(e.modes.ScreenMode, 0);
    // After the roll the screen mode is back to 0 and the toolbar lock is released.
    EXPECT_FALSE(e.system.ToolbarLock);
}

TEST(ScrollRoll, AShortRollShowsItsEndAtOnce) {
    TestGame game;
    game.Script("main", "").Script("sroll", "一行目\n二行目\n}\n");
    TForm1& e = game.Start();
    const uint32_t t0 = e.platform.TickCount();
    CommandSroll(e, {});
    // An unchanged clock shows the roll never waited when its lines fit without scrolling.
    EXPECT_EQ(e.platform.TickCount(), t0);
    // Two lines at the final position: rows 216..240 and 240..264 of the window would hold
    // lines 8 and 9; with v = 48 - 240 the two lines sit 192 rows down.
    const Lit lit = LitPixels(e.platform.PaintBox(), 0, 0, 800, 600);
    ASSERT_TRUE(lit.Any());
    // Both lines must fall inside rows 192..240 below the roll's top, as worked out above.
    EXPECT_GE(lit.top, kScrollRollTop + 192);
    EXPECT_LE(lit.bottom, kScrollRollTop + 240);
}

// The click comes 3000 ms in. With E999 set the roll stops right there; otherwise it ignores the
// click and runs its full 720 periods, 21600 ms.
TEST(ScrollRoll, AClickEndsItOnlyWithFlagE999) {
    for (const bool allowed : {false, true}) {
        std::string lines;
        for (int i = 0; i < 40; ++i) lines += "line\n";
        TestGame game;
        game.Script("main", "").Script("sroll", lines + "}\n");
        TForm1& e = game.Start();
        // Flag 999 of E is false in the first pass and true in the second.
        SetBit(e.vars.E, 999, allowed);
        const uint32_t t0 = e.platform.TickCount();
        InputEvent click;
        click.kind = InputEvent::Kind::Click;
        // The headless platform delivers each event at its time on the virtual clock, here 3000 ms
        // after the roll starts.
        click.time = t0 + 3000;
        click.x = 400;
        click.y = 300;
        game.Platform().SetInput({click});
        CommandSroll(e, {});
        EXPECT_EQ(TicksBetween(t0, e.platform.TickCount()), allowed ? 3000 : 720 * 30) << allowed;
    }
}

// A close request and the answer to the question it raises both come at 600 ms; OK stops the roll
// there, while Cancel lets it finish its 720 periods.
TEST(ScrollRoll, ClosingTheProgramEndsItAfterTheQuestion) {
    for (const auto answer : {MessageBoxResult::Ok, MessageBoxResult::Cancel}) {
        std::string lines;
        for (int i = 0; i < 40; ++i) lines += "line\n";
        TestGame game;
        game.Script("main", "").Script("sroll", lines + "}\n");
        TForm1& e = game.Start();
        const uint32_t t0 = e.platform.TickCount();
        InputEvent close, reply;
        close.kind = InputEvent::Kind::Close;
        close.time = reply.time = t0 + 600;
        reply.kind = InputEvent::Kind::Answer;
        reply.answer = answer;
        game.Platform().SetInput({close, reply});
        CommandSroll(e, {});
        // Exactly one message box is shown for either answer.
        EXPECT_EQ(game.Platform().MessageBoxes().size(), 1u);
        const bool ok = answer == MessageBoxResult::Ok;
        EXPECT_EQ(TicksBetween(t0, e.platform.TickCount()), ok ? 600 : 720 * 30) << ok;
    }
}

// The credits of "special 5" rise up the strip on the right, each line centred in it and
// whole, whatever its width up to the strip's.
TEST(CreditsRoll, EachLineIsCentredInTheStripAndShownWhole) {
    // The strip spans x 544..800, the right edge of the 800-wide screen.
    constexpr int kStripLeft = 544;
    constexpr int kStripWidth = 256;
    for (const char* utf8 : {"黄昏の庭", "開発チーム", "Tavrin エンジン"}) {
        SCOPED_TRACE(utf8);
        const std::string line = Sjis(utf8);
        // The line's ink drawn alone.
        FontRasteriser font;
        // The reference ink is drawn aliased with the face and size given here, white on a black
        // 400 x 40 surface, 10 pixels in.
        font.SetFont(FontRequest{Sjis("ＭＳ 明朝"), 30, true, false});
        Surface alone(400, 40);
        alone.Fill(0, 0, 0);
        font.DrawText(alone, 10, 0, line, {255, 255, 255}, TextQuality::Aliased);
        // The roll lights every pixel the text touches at all.
        for (int y = 0; y < alone.Height(); ++y) {
            for (int x = 0; x < alone.Width(); ++x) {
                uint8_t* p = alone.Row(y) + 3 * x;
                if (p[0] != 0) std::fill_n(p, 3, uint8_t{255});
            }
        }
        const Lit ink = LitPixels(alone, 0, 0, 400, 40);
        ASSERT_TRUE(ink.Any());
        // The line must fit the strip, or it could not be shown whole.
        ASSERT_LE(font.MeasureText(line), kStripWidth);

        TestGame game;
        game.Script("main", "").Script("endroll", "10\n*\n" + std::string(utf8) + "\n*\n");
        TForm1& e = game.Start();
        Lit widest;
        // Keeps the frame in which the line's lit span is widest, so frames where the line is only
        // partly inside the sampled rows do not count.
        game.Platform().SetRefreshObserver([&] {
            // Rows away from the faded top and bottom of the strip.
            const Lit lit = LitPixels(e.platform.PaintBox(), kStripLeft, 150, kStripWidth, 300);
            if (lit.Any() && lit.right - lit.left > widest.right - widest.left) widest = lit;
        });
        SpecialCreditsRoll(e, "5");
        ASSERT_TRUE(widest.Any());
        // The same width as the reference ink means nothing of the line was clipped.
        EXPECT_EQ(widest.right - widest.left, ink.right - ink.left);
        const int middle = (widest.left + widest.right) / 2;
        // Its centre must lie within 6 pixels of x 672, the strip's middle (544 + 256 / 2).
        EXPECT_NEAR(middle, kStripLeft + kStripWidth / 2, 6);
    }
}

// The ending roll: a picture, two centred lines faded in and out on a timeline.
class EndingRollPlay : public ::testing::Test {
  protected:
    // Registers the roll and the Aend picture, then blacks out FrameSurface so a later comparison
    // with Park shows what the roll drew. t0_ and the observer are set only after start-up, so
    // start-up frames are not counted.
    TForm1& Start(std::string_view roll) {
        game_.Script("main", "").Script("endroll1", roll).Picture("Aend", Park());
        TForm1& e = game_.Start();
        e.surfaces.FrameSurface.Fill(0, 0, 0);
        t0_ = e.platform.TickCount();
        game_.Platform().SetRefreshObserver(
            [this, &e] { shown_.push_back(TicksBetween(t0_, e.platform.TickCount())); });
        return e;
    }
    // Builds a fresh 800 x 600 drawn background on each call, so tests compare the frame against
    // an untouched copy.
    static Surface Park() { return testpics::DrawnBackground(800, 600); }

    TestGame game_;
    uint32_t t0_ = 0;
    std::vector<int32_t> shown_;
};

// WAIT 30 and WAIT 50 set a timeline: the second wait ends 5000 ms after the first one did,
// however long the GRA and PUT fades took in between.
TEST_F(EndingRollPlay, WaitsFormATimelineThatDrawingDoesNotMove) {
    TForm1& e =
        Start("*RESET\n*WAIT 30\n*GRA Aend,2\n最初の行\n二行目\n*PUT 1\n*WAIT 50\n*ERA 1\n");
    PlayEndingRoll(e, "endroll1");
    ASSERT_FALSE(shown_.empty());
    // The first frame comes at 3000 ms after WAIT 30, so a wait unit here is 100 ms.
    EXPECT_EQ(shown_.front(), 3000);  // the picture starts fading in after 3 s
    // The fade-out starts 5 s after the first wait ended, however long the fades took.
    const auto eraStart =
        std::find_if(shown_.begin(), shown_.end(), [](int32_t t) { return t > 5000; });
    ASSERT_NE(eraStart, shown_.end());
    // The first frame after 5000 ms is the start of *ERA. Its coming at 8000 = 3000 + 5000 shows
    // the fades did not push the wait back.
    EXPECT_EQ(*eraStart, 8000);
    // After *ERA the frame equals the bare picture again.
    EXPECT_TRUE(e.surfaces.FrameSurface == Park());  // the text is gone again
    EXPECT_EQ(e.modes.ScreenMode, 0);
}

// Each case builds its own game with a black scene and no picture, so only the text lights pixels.
// The checks read x 200..600, y 200..600. Centred text must sit near (400, 400), left text start
// within 6 px of x 200 and right text end within 6 px of x 600. Text not centred vertically must
// start within 32 rows of y 200.
TEST_F(EndingRollPlay, TextIsPlacedAsCenterSays) {
    struct Case {
        const char* center;
        bool hCentred, vCentred, right;
    } cases[] = {{"*CENTER xy", true, true, false},
                 {"*CENTER", false, false, false},
                 {"*CENTER r", false, false, true}};
    for (const auto& c : cases) {
        TestGame game;
        game.Script("main", "").Script("endroll1", std::string(c.center) + "\nWWWW\n*PUT 0\n");
        TForm1& e = game.Start();
        e.surfaces.SceneSurface.Fill(0, 0, 0);
        PlayEndingRoll(e, "endroll1");
        const Lit lit = LitPixels(e.surfaces.FrameSurface, 200, 200, 400, 400);
        ASSERT_TRUE(lit.Any()) << c.center;
        const int midX = (lit.left + lit.right) / 2, midY = (lit.top + lit.bottom) / 2;
        if (c.hCentred) {
            EXPECT_NEAR(midX, 400, 4) << c.center;
        }
        if (c.vCentred) {
            EXPECT_NEAR(midY, 400, 16) << c.center;
        }
        if (!c.vCentred) {
            EXPECT_LT(lit.top, 200 + 32) << c.center;
        }
        if (c.right) {
            EXPECT_GT(lit.right, 600 - 6) << c.center;
        }
        if (!c.hCentred && !c.right) {
            EXPECT_LT(lit.left, 200 + 6) << c.center;
        }
    }
}

// Close and answer come at 1100 ms, inside the 10000 ms of WAIT 100. OK ends the roll at once,
// before *GRA, while Cancel lets the wait run out and the picture be drawn.
TEST_F(EndingRollPlay, TheCloseQuestionOkEndsItAtOnce) {
    for (const auto answer : {MessageBoxResult::Ok, MessageBoxResult::Cancel}) {
        TestGame game;
        game.Script("main", "")
            .Script("endroll1", "*RESET\n*WAIT 100\n*GRA Aend,0\n")
            .Picture("Aend", Park());
        TForm1& e = game.Start();
        e.surfaces.FrameSurface.Fill(0, 0, 0);
        const uint32_t t0 = e.platform.TickCount();
        InputEvent close, reply;
        close.kind = InputEvent::Kind::Close;
        close.time = reply.time = t0 + 1100;
        reply.kind = InputEvent::Kind::Answer;
        reply.answer = answer;
        game.Platform().SetInput({close, reply});
        PlayEndingRoll(e, "endroll1");
        // Neither answer leaves the roll paused.
        EXPECT_FALSE(e.roll.pause);
        const bool ok = answer == MessageBoxResult::Ok;
        // OK ends it as it is given, in the middle of the wait; Cancel lets the wait run out.
        EXPECT_EQ(TicksBetween(t0, e.platform.TickCount()), ok ? 1100 : 10000);
        // The frame equals the picture only when the roll reached *GRA, which happens only after
        // Cancel.
        EXPECT_EQ(e.surfaces.FrameSurface == Park(), !ok);
        EXPECT_EQ(e.modes.ScreenMode, kScreenPlay);
    }
}

// A script name that is not loaded shows no frame and leaves the clock where it was.
TEST_F(EndingRollPlay, AMissingScriptDoesNothing) {
    TForm1& e = Start("");
    PlayEndingRoll(e, "noroll");
    EXPECT_TRUE(shown_.empty());
    EXPECT_EQ(e.platform.TickCount(), t0_);
}

// Boxes spanning the whole int32 range, and one whose left lies past its right, must be taken in
// without failing. The test asks only that the roll runs to its end and leaves screen mode 0.
TEST_F(EndingRollPlay, BoxesWithCornersAtTheEndsOfTheRangeHoldNothing) {
    TForm1& e = Start(
        "*WIN -2147483648,-2147483648,2147483647,2147483647\nWWWW\n*PUT 1\n"
        "*WIN 2147483647,0,-2147483648,600\nWWWW\n*PUT 0\n*ERA 1\n");
    PlayEndingRoll(e, "endroll1");
    EXPECT_EQ(e.modes.ScreenMode, 0);
}

}  // namespace
}  // namespace tavrin::testing

/*
 * Checks ParseInputScript, which turns a text script of timed input lines into InputEvent values
 * sorted by time, and its error messages. Also checks ParseCommandLine option handling and
 * rejection. Each script line has the form "@time command arguments". Comment lines and blank
 * lines are skipped. Errors begin with "line N:".
 */
#include <gtest/gtest.h>

#include "app/command_line.h"
#include "platform/headless/input_script.h"

namespace tavrin {
namespace {

TEST(InputScript, ParsesEveryEventKind) {
    // The script mixes a comment line, a blank line, a CRLF-ended line and times out of order. Its
    // seventeen "@" lines must give exactly seventeen events.
    const auto events = ParseInputScript(
        "# a comment\n"
        "\n"
        "@500 click 10 20\n"
        "@100 click 1 2 right\n"
        "@600 down 3 4 middle\r\n"
        "@700 up 3 4 middle\n"
        "@800 move 5 6\n"
        "@900 wheel -120\n"
        "@1000 key Return\n"
        "@1000 keydown Shift\n"
        "@1100 keyup Shift\n"
        "@1200 toolbar SpeedButton3\n"
        "@1300 answer cancel\n"
        "@1400 dialog TForm3 RadioGroup6=1 Edit1=abc ok\n"
        "@1500 screenshot out.png\n"
        "@1600 state out.json\n"
        "@1700 close\n"
        "@1800 toolbar-track TrackBar1 7\n"
        "@1900 menu 登録\n");
    ASSERT_TRUE(events) << events.error();
    ASSERT_EQ(events->size(), 17u);
    const auto& e = *events;
    EXPECT_EQ(e[0].time, 100u);  // sorted by time
    // The @100 line comes first after sorting and keeps its explicit right button.
    EXPECT_EQ(e[0].button, MouseButton::Right);
    EXPECT_EQ(e[1].kind, InputEvent::Kind::Click);
    // The @500 click names no button, so it defaults to left.
    EXPECT_EQ(e[1].button, MouseButton::Left);
    // The CRLF ending does not stick to the last token, so "middle" still parses.
    EXPECT_EQ(e[2].button, MouseButton::Middle);
    EXPECT_EQ(e[5].delta, -120);
    EXPECT_EQ(e[6].key, Key::Return);
    EXPECT_EQ(e[7].kind, InputEvent::Kind::KeyDown);  // same time keeps file order
    EXPECT_EQ(e[9].name, "SpeedButton3");
    EXPECT_EQ(e[10].answer, MessageBoxResult::Cancel);
    // Dialog fields are kept as the raw tokens after the form name, including the final "ok".
    EXPECT_EQ(e[11].fields, (std::vector<std::string>{"RadioGroup6=1", "Edit1=abc", "ok"}));
    EXPECT_EQ(e[14].kind, InputEvent::Kind::Close);
    EXPECT_EQ(e[15].kind, InputEvent::Kind::ToolbarTrack);
    EXPECT_EQ(e[15].name, "TrackBar1");
    EXPECT_EQ(e[15].position, 7);
    EXPECT_EQ(e[16].kind, InputEvent::Kind::Menu);
    // A menu name outside ASCII is kept byte for byte as it was written.
    EXPECT_EQ(e[16].name, "登録");
}

TEST(InputScript, BadLinesAreErrorsThatNameTheLine) {
    // Each line breaks one rule: a missing or non-numeric time, a negative or oversized time, an
    // unknown command, a missing or extra argument, an unknown button, key or answer, or a dialog
    // field that is malformed.
    const char* cases[] = {
        "click 1 2",
        "@x click 1 2",
        "@10",
        "@10 jump",
        "@10 click 1",
        "@10 click 1 2 sideways",
        "@10 down 1 2",
        "@10 key Tab",
        "@10 answer maybe",
        "@10 wheel",
        "@10 close now",
        "@10 dialog TForm3 Edit1 ok",
        "@-5 close",
        "@99999999999 close",
        "@10 toolbar-track TrackBar1",
        "@10 toolbar-track TrackBar1 x",
        "@10 focus",
        "@10 focus away",
        "@10 menu",
        "@10 dialog TForm3 RadioGroup6=1 keep",
    };
    for (const char* line : cases) {
        const auto r = ParseInputScript(std::string("# first\n") + line + "\n");
        ASSERT_FALSE(r) << line;
        // rfind with position 0 succeeds only when the message starts with the prefix.
        EXPECT_EQ(r.error().rfind("line 2:", 0), 0u) << r.error();
    }
}

TEST(CommandLine, OptionsAndErrors) {
    // Every option that takes a value is given one, together with --headless, which --until needs.
    const auto ok = ParseCommandLine({"--headless", "--game", "g", "--until", "1000",
                                      "--screenshot", "s.png", "--dump-state", "s.json", "--input",
                                      "in.txt", "--config", "c", "--save-dir", "d"});
    ASSERT_TRUE(ok) << ok.error();
    // The --until value is parsed into an unsigned number.
    EXPECT_EQ(*ok->until, 1000u);
    EXPECT_EQ(ok->paths.gameDir->string(), "g");
    EXPECT_EQ(ok->dumpState->string(), "s.json");
    EXPECT_FALSE(ok->stats);
    // --stats on its own is accepted and sets the flag.
    EXPECT_TRUE(ParseCommandLine({"--stats"})->stats);

    // Frame statistics are the window's.
    const std::vector<std::vector<std::string>> bad = {{"--bogus"},
                                                       {"--game"},
                                                       {"--headless", "--until", "soon"},
                                                       {"--until", "5"},
                                                       {"--stats", "--headless"}};
    // The cases are an unknown option, --game with no value, a non-numeric --until, --until
    // without --headless, and --stats combined with --headless. args[0] only labels each case in
    // the failure message.
    for (const auto& args : bad) EXPECT_FALSE(ParseCommandLine(args)) << args[0];
}

}  // namespace
}  // namespace tavrin

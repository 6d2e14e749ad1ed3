/*
 * Tests the byte-level script searches and the script loader. The searches take a ScriptBytes view
 * of NUL-ended lines, built by Lines and View, and return byte offsets. When nothing is found, the
 * line and block searches return the script's size, FindLabel returns -1 and FindByte returns its
 * start offset. The loader tests use TestGame archives to show which archive wins, what a load
 * resets, and that a refused load leaves the current script as it was.
 */
#include <gtest/gtest.h>

#include <string>

#include "script/script_loader.h"
#include "core/script/script_text.h"
#include "test_game.h"

namespace tavrin::testing {
namespace {

// Script bytes from lines: each line NUL-terminated, as a loaded script holds them.
std::string Lines(std::initializer_list<std::string_view> lines) {
    std::string s;
    for (auto l : lines) {
        s += l;
        // Every line gets its NUL, the last one included, unless a test appends unterminated bytes
        // itself.
        s += '\0';
    }
    return s;
}

// The view points into s without copying, so it is only valid while s lives unchanged.
ScriptBytes View(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST(ScriptSearch, LabelsMatchWholeNamesWithoutCaseAndTheFirstWins) {
    const std::string s = Lines({"text", ":Start", "a", ":start", ":startle", "*go START"});
    // FindLabel returns the offset where the line after the label begins: "text" plus NUL is 5
    // bytes, ":Start" plus NUL is 7, so 12.
    const int afterFirst = static_cast<int>(std::string("text").size() + 1 + 7);
    EXPECT_EQ(FindLabel(View(s), "START"), afterFirst);
    // ":startle" is 8 bytes plus its NUL, hence +9 past its start.
    EXPECT_EQ(FindLabel(View(s), "startle"), static_cast<int>(s.find(":startle") + 9));
    // "star" is only a prefix of the labels, and whole names are required.
    EXPECT_EQ(FindLabel(View(s), "star"), -1);
    EXPECT_EQ(FindLabel(View(s), "nowhere"), -1);
    // A colon inside any line counts, as in a block end "}:" name.
    const std::string block = Lines({"{:opt", "}:opt", "x"});
    // "{:opt" and its NUL fill offsets 0 to 5, so 6 shows the first line already matched.
    EXPECT_EQ(FindLabel(View(block), "opt"), 6);
}

TEST(ScriptSearch, LastLineWithoutNulRunsToTheEnd) {
    std::string s = Lines({"a"}) + ":end";
    // The unterminated ":end" runs to the end of the bytes, so the offset after it is the script's
    // size.
    EXPECT_EQ(FindLabel(View(s), "end"), static_cast<int>(s.size()));
    std::array<char, kLineBufferSize> line{};
    // Offset 2 is just past "a" and its NUL, where ":end" begins.
    EXPECT_EQ(FetchLine(View(s), 2, line), static_cast<int>(s.size()));
    EXPECT_STREQ(line.data(), ":end");
}

TEST(ScriptSearch, LineAndBlockSearches) {
    const std::string s = Lines({"x}", "{", "}", "{:Choice(V001==1)", "{:choicelong", "}:CHOICE"});
    const auto v = View(s);
    struct Case {
        const char* what;
        int got;
        int want;
    };
    // The line holding only "}" is found by its surrounding NULs, and the +1 steps past the
    // leading NUL; "x}" has its brace mid-line and must be skipped.
    const int braceLine = static_cast<int>(s.find(std::string("\0}\0", 3)) + 1);
    const Case cases[] = {
        {"line start skips a brace inside a line", FindLineStart(v, 0, '}'), braceLine},
        {"line start from its own offset", FindLineStart(v, braceLine, '}'), braceLine},
        {"line start not found", FindLineStart(v, 0, '='), static_cast<int>(s.size())},
        {"block end by exact name", FindBlockEnd(v, 0, "choice"),
         static_cast<int>(s.find("}:CHOICE"))},
        {"block end needs the whole name", FindBlockEnd(v, 0, "choic"), static_cast<int>(s.size())},
        {"block start by prefix", FindBlockStart(v, 0, "CHOICE"),
         static_cast<int>(s.find("{:Choice"))},
        {"next block start", FindBlockStart(v, static_cast<int>(s.find("{:Choice")) + 1, "choice"),
         static_cast<int>(s.find("{:choicelong"))},
        {"byte found", FindByte(v, 0, '{'), static_cast<int>(s.find('{'))},
        {"byte missing returns from", FindByte(v, 3, '#'), 3},
        {"searches from past the end", FindLineStart(v, 1 << 30, '}'), static_cast<int>(s.size())},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(ScriptSearch, OverlongLinesAreCutToTheLineBuffer) {
    const std::string s = Lines({std::string(5000, 'a'), "next"});
    std::array<char, kLineBufferSize> line{};
    const int next = FetchLine(View(s), 0, line);
    // The copy keeps kLineBufferSize - 1 bytes, leaving room for the NUL, yet the returned 5001 is
    // past the whole 5000-byte line and its NUL, so the next fetch starts at "next".
    EXPECT_EQ(std::string(line.data()).size(), size_t{kLineBufferSize - 1});
    EXPECT_EQ(next, 5001);
}

TEST(LoadScript, RestoresBytesAndPrefersTheSecondArchive) {
    TestGame game;
    game.Script("main", "text\n")
        .Script("chapter", ":a\nfrom data\n")
        .Script("chapter", ":a\nfrom data2\n", ArchiveId::Data2);
    TForm1& e = game.Start();
    // Both values are set first so the load is seen to reset them to 0.
    e.script.readPosition = 3;
    e.vars.S[10] = 7;
    ASSERT_TRUE(LoadScript(e, "Chapter", ScriptTarget::Main));
    // The name asked for as "Chapter" is kept upper-case.
    EXPECT_EQ(e.script.lastLoadedName, "CHAPTER");
    EXPECT_EQ(e.script.readPosition, 0);
    EXPECT_EQ(e.vars.S[10], 0);
    // The first fetch gives ":a" and the second the Data2 text; a third finds no more lines.
    ASSERT_TRUE(FetchNextLine(e.script));
    ASSERT_TRUE(FetchNextLine(e.script));
    EXPECT_STREQ(e.script.LineBuffer.data(), "from data2");
    EXPECT_FALSE(FetchNextLine(e.script));
}

TEST(LoadScript, MissingOrOversizedScriptsChangeNothing) {
    TestGame game;
    // One byte over kScriptBufferSize, so this entry must be refused.
    game.Script("main", "text\n").Entry(ArchiveId::Data, "HUGE", Bytes(kScriptBufferSize + 1, 0));
    TForm1& e = game.Start();
    ASSERT_TRUE(LoadScript(e, "main", ScriptTarget::Main));
    FetchNextLine(e.script);
    // The copy is taken after one fetch, so a reset read position would show as a change.
    const ScriptState before = e.script;
    EXPECT_FALSE(LoadScript(e, "nothere", ScriptTarget::Main));
    EXPECT_FALSE(LoadScript(e, "huge", ScriptTarget::Main));
    EXPECT_EQ(e.script.readPosition, before.readPosition);
    EXPECT_EQ(e.script.scriptSize, before.scriptSize);
    EXPECT_EQ(e.script.lastLoadedName, before.lastLoadedName);
}

TEST(LoadScript, AuxTargetLeavesTheMainScriptAlone) {
    TestGame game;
    game.Script("main", "text\n").Script("map", "{a\n");
    TForm1& e = game.Start();
    ASSERT_TRUE(LoadScript(e, "main", ScriptTarget::Main));
    ASSERT_TRUE(LoadScript(e, "map", ScriptTarget::Aux));
    EXPECT_EQ(e.script.lastLoadedName, "MAIN");
    // The aux bytes hold the line NUL-ended; the length 3 keeps the embedded NUL in the compared
    // string.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(e.script.Aux().data()), e.script.auxSize),
              std::string("{a\0", 3));
}

}  // namespace
}  // namespace tavrin::testing

// The developer panel in a running game: what the panel asks is applied from the timer through
// the interpreter's own functions, the watch list follows the variables, the script selector
// starts scripts, and F5 reloads the current script from its source, keeping the variables and
// resuming at the label it was running under.
#include "devtools/dev_panel.h"

#include <gtest/gtest.h>

#include "app/command_line.h"
#include "core/script/script_text.h"
#include "core/text/sjis.h"
#include "test_game.h"

namespace tavrin {
namespace {

using testing::TempDir;
using testing::TestGame;
using testing::WriteBytes;

Bytes Lines(std::initializer_list<std::string_view> lines) {
    Bytes out;
    for (std::string_view l : lines) {
        out.insert(out.end(), l.begin(), l.end());
        out.push_back(0);
    }
    return out;
}

TEST(DevPanel, OpensOnlyWithTheDevOption) {
    const struct {
        std::vector<std::string> args;
        bool ok;
        bool dev;
    } cases[] = {
        {{}, true, false},
        {{"--dev"}, true, true},
        {{"--dev", "--scripts", "src"}, true, true},
        {{"--check", "g", "--scripts", "src"}, true, false},
        {{"--scripts", "src"}, false, false},
        {{"--dev", "--headless"}, false, false},
    };
    for (const auto& c : cases) {
        const auto cl = ParseCommandLine(c.args);
        ASSERT_EQ(static_cast<bool>(cl), c.ok) << (c.args.empty() ? "" : c.args[0]);
        if (cl) {
            EXPECT_EQ(cl->dev, c.dev);
        }
    }
    TestGame game;
    game.Script("main", "*sleep 0\n");
    TForm1& e = game.Start();
    EXPECT_FALSE(e.dev.enabled);
    game.RunUntil(2000);
    EXPECT_TRUE(e.dev.watches.empty());
}

TEST(DevPanel, RequestsChangeVariablesAndTheWatchListFollowsThem) {
    TestGame game;
    game.Script("main", "!V012=5\n*sleep 0\n");
    TForm1& e = game.Start();
    OpenDevPanel(e, {});
    game.RunUntil(500);
    DevPanelState& d = e.dev;
    d.realTime = true;
    d.requests.push_back({DevRequest::Kind::AddWatch, "v012"});
    d.requests.push_back({DevRequest::Kind::AddWatch, "f003"});
    // F view, page 0: the cell of F003 in the first row.
    d.requests.push_back(DevRequest::Pick(32 + 48 * 3 + 10, 20 + 5, true));
    game.RunUntil(1500);
    EXPECT_TRUE(TestBit(e.vars.F, 3));
    ASSERT_EQ(d.watches.size(), 2u);
    EXPECT_EQ(d.watches[0].name, "V012");
    EXPECT_EQ(d.watches[0].value, "5");
    EXPECT_EQ(d.watches[1].value, "1");
    EXPECT_EQ(game.StoredSettings().ReadInteger("KESTRIA", "WatchCount", 0), 2);
    EXPECT_EQ(game.StoredSettings().ReadText("KESTRIA", "Watch01", ""), "F003");

    // V view, page 0: a right-button pick lowers V012, the edit field then stores a value.
    d.view = VariableView::V;
    d.requests.push_back(DevRequest::Pick(32 + 48 * 2 + 1, 20 + 16 + 1, false));
    game.RunUntil(2000);
    EXPECT_EQ(e.vars.V[12], 4);
    EXPECT_EQ(d.edit, "4");
    d.requests.push_back({DevRequest::Kind::EnterValue, "-300"});
    d.requests.push_back({DevRequest::Kind::EnterValue, "12x"});  // not a number: ignored
    game.RunUntil(3000);
    EXPECT_EQ(e.vars.V[12], -300);
    EXPECT_EQ(d.watches[0].value, "-300");
    d.requests.push_back({DevRequest::Kind::DeleteWatch, "", 0});
    game.RunUntil(3500);
    ASSERT_EQ(d.watches.size(), 1u);
    EXPECT_EQ(d.watches[0].name, "F003");
}

TEST(DevPanel, SelectorListsTheMainArchiveAndStartsThePickedScript) {
    TestGame game;
    game.Script("main", "*call sub\n");
    game.Script("sub", "*sleep 0\n");
    game.Script("chapter", "!V001=7\n*sleep 0\n");
    game.Script("extra", "*end\n", ArchiveId::Data2);  // not in the main script archive
    TForm1& e = game.Start();
    OpenDevPanel(e, {});
    game.RunUntil(500);
    ASSERT_EQ(e.interp.callStack.depth, 1);
    e.dev.requests.push_back({DevRequest::Kind::OpenSelector});
    game.RunUntil(700);
    ASSERT_TRUE(e.dev.selectorOpen);
    EXPECT_EQ(e.dev.selector.Shown(), (std::vector<std::string>{"CHAPTER", "MAIN", "SUB"}));
    e.dev.requests.push_back({DevRequest::Kind::RunScript, "CHAPTER"});
    game.RunUntil(1500);
    EXPECT_EQ(e.script.currentName, "CHAPTER");
    EXPECT_EQ(e.interp.callStack.depth, 0);
    EXPECT_EQ(e.vars.V[1], 7);
}

TEST(DevPanel, ReloadKeepsVariablesAndResumesAtTheLabel) {
    TestGame game;
    game.Script("main", "!V001=1\n:first\n!V002=V002+1\n:second\n!V003=V003+1\n*sleep 0\n");
    TForm1& e = game.Start();
    TempDir sources;
    OpenDevPanel(e, sources.Path());
    game.RunUntil(500);
    ASSERT_EQ(e.vars.V[3], 1);

    // No source yet: nothing changes.
    e.dev.requests.push_back({DevRequest::Kind::ReloadScript});
    game.RunUntil(700);
    EXPECT_NE(e.dev.status.find("no source"), std::string::npos) << e.dev.status;

    WriteBytes(sources.Path() / "MAIN.txt",
               "; edited\n!V001=100\n:first\n!V002=V002+10\n:second\n!V003=V003+100\n*sleep 0\n");
    e.dev.requests.push_back({DevRequest::Kind::ReloadScript});
    game.RunUntil(1500);
    EXPECT_EQ(e.vars.V[1], 1);  // the lines before the label do not run again
    EXPECT_EQ(e.vars.V[2], 1);
    EXPECT_EQ(e.vars.V[3], 101);
    EXPECT_EQ(e.script.currentName, "main");

    // A source that code page 932 cannot hold leaves the script as it was.
    WriteBytes(sources.Path() / "main.txt", "🌙\n");
    WriteBytes(sources.Path() / "MAIN.txt", "🌙\n");
    e.dev.requests.push_back({DevRequest::Kind::ReloadScript});
    game.RunUntil(2000);
    EXPECT_EQ(LineAt(e.script.Main(), 0), "; edited");
}

// With a sources folder every script runs from its edited source however it is reached (a
// chain here, and a script that exists only as a source); one whose source does not read runs
// from the archive. The reload types the page again on a clear window.
TEST(DevPanel, EditedSourcesRunWhereverAScriptIsReached) {
    TestGame game;
    game.Script("main", "*sleep 0\n");
    game.Script("other", "!V001=1\n*chain broken\n");
    game.Script("broken", "!V003=1\n*chain fresh\n");
    TForm1& e = game.Start();
    TempDir sources;
    WriteBytes(sources.Path() / "MAIN.txt", "*chain other\n");
    WriteBytes(sources.Path() / "other.txt", "!V001=2\n*chain broken\n");
    WriteBytes(sources.Path() / "broken.txt", "🌙\n");
    WriteBytes(sources.Path() / "fresh.txt", "!V002=3\n*sleep 0\n");
    OpenDevPanel(e, sources.Path());
    e.dev.requests.push_back({DevRequest::Kind::ReplayScript});
    game.RunUntil(1000);
    EXPECT_EQ(e.vars.V[1], 2);
    EXPECT_EQ(e.vars.V[3], 1);
    EXPECT_EQ(e.vars.V[2], 3);
    EXPECT_EQ(e.script.currentName, "fresh");
}

TEST(DevPanel, ReloadTypesThePageAgainOnAClearWindow) {
    TestGame game;
    game.Script("main", "*win_open\nあいうえお\n*sleep 0\n");
    TForm1& e = game.Start();
    TempDir sources;
    OpenDevPanel(e, sources.Path());
    game.RunUntil(3000);
    ASSERT_GT(e.text.page.charactersOnPage, 0);
    WriteBytes(sources.Path() / "main.txt", "*win_open\n*sleep 0\n");
    e.dev.requests.push_back({DevRequest::Kind::ReloadScript});
    game.RunUntil(4000);
    EXPECT_EQ(e.text.page.charactersOnPage, 0);
    EXPECT_EQ(e.text.page.row, 0);
    EXPECT_EQ(e.text.page.column, 0);
}

TEST(DevPanel, ReloadLooksUpPlainScriptNamesOnly) {
    for (const char* name : {"main", "chapter1", "k_dawn", "a.b"})
        EXPECT_TRUE(PlainScriptName(name)) << name;
    for (const char* name :
         {"", ".", "..", "../main", "sub/main", "..\\main", "/etc/main", "c:main"})
        EXPECT_FALSE(PlainScriptName(name)) << name;

    // A slot names the running script: one that climbs out of the scripts folder is refused
    // even where a file of that name lies.
    TestGame game;
    game.Script("main", "*sleep 0\n");
    TForm1& e = game.Start();
    TempDir root;
    const auto sources = root.Path() / "scripts";
    std::filesystem::create_directories(sources);
    WriteBytes(root.Path() / "outside.txt", "!V001=5\n");
    OpenDevPanel(e, sources);
    e.script.currentName = "../outside";
    EXPECT_FALSE(ReloadScriptFromSource(e));
    EXPECT_NE(e.dev.status.find("not a plain file name"), std::string::npos) << e.dev.status;
}

TEST(DevPanel, LabelBeforeAPosition) {
    const Bytes script = Lines({":a", "text", ":b", "*go a", "", ":c"});
    const struct {
        int offset;
        std::optional<std::string> label;
    } cases[] = {
        {0, "a"}, {3, "a"}, {8, "b"}, {11, "b"}, {17, "b"}, {18, "c"}, {1000, "c"},
    };
    for (const auto& c : cases) EXPECT_EQ(LabelBefore(script, c.offset), c.label) << c.offset;
    EXPECT_EQ(LabelBefore(Lines({"text", ":a"}), 0), std::nullopt);
}

}  // namespace
}  // namespace tavrin

// Choosing a game: the list of games played lately, why a folder cannot be played, the folder
// browser's listing, and where the program looks for its game and its movie decoder.
#include "core/resources/game_folders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

#include "app/command_line.h"
#include "app/game_choice.h"
#include "app/paths.h"
#include "platform/movie/movie_module.h"
#include "core/resources/file_io.h"
#include "test_game.h"

namespace tavrin::testing {
namespace {

namespace fs = std::filesystem;

TEST(RecentGames, ParsedFromLinesAndRecordedMostRecentFirst) {
    const std::string kLongLine(70000, 'x');
    struct Case {
        const char* text;
        std::vector<fs::path> games;
    } cases[] = {
        {"", {}},
        {"/a\n/b\n", {"/a", "/b"}},
        {"/a\r\n\n/b", {"/a", "/b"}},    // CRLF, a blank line, no final line break
        {"relative\n/a\n/a\n", {"/a"}},  // relative paths and repeats passed over
        {"/\xe9\xbb\x84\xe6\x98\x8f\n", {"/\xe9\xbb\x84\xe6\x98\x8f"}},
        {kLongLine.c_str(), {}},  // one long relative line
    };
    for (const auto& c : cases) EXPECT_EQ(ParseRecentGames(c.text), c.games) << c.text;

    std::string many;
    for (int i = 0; i < 30; ++i) many += "/g" + std::to_string(i) + "\n";
    EXPECT_EQ(ParseRecentGames(many).size(), kMaxRecentGames);

    std::vector<fs::path> list = {"/a", "/b", "/c"};
    EXPECT_EQ(WithRecentGame(list, "/b"), (std::vector<fs::path>{"/b", "/a", "/c"}));
    EXPECT_EQ(WithRecentGame(list, "/d").front(), "/d");
    EXPECT_EQ(WithRecentGame(list, "rel"), list);
    EXPECT_EQ(WithRecentGame(list, "/x\ny"), list);  // the file could not hold it
    for (int i = 0; i < 20; ++i) list = WithRecentGame(list, "/n" + std::to_string(i));
    EXPECT_EQ(list.size(), kMaxRecentGames);
    EXPECT_EQ(list.front(), "/n19");
    EXPECT_EQ(ParseRecentGames(FormatRecentGames(list)), list);
}

TEST(RecentGames, TheFileIsMadeInTheSettingsFolderAndKeepsItsOrder) {
    TempDir dir;
    const fs::path file = dir.Path() / "new" / "folder" / kRecentGamesFile;
    EXPECT_TRUE(ReadRecentGames(file).empty());
    ASSERT_TRUE(RecordRecentGame(file, "/games/one"));
    ASSERT_TRUE(RecordRecentGame(file, "/games/two"));
    ASSERT_TRUE(RecordRecentGame(file, "/games/one"));
    EXPECT_EQ(ReadRecentGames(file), (std::vector<fs::path>{"/games/one", "/games/two"}));
}

TEST(GameFolders, AFolderWithoutAGameSaysWhy) {
    TempDir dir;
    fs::create_directories(dir.Path() / "game");
    WriteBytes(dir.Path() / "game" / "QZ_DATA.TVN", "x");
    fs::create_directories(dir.Path() / "empty");
    WriteBytes(dir.Path() / "file", "x");
    struct Case {
        fs::path folder;
        const char* reason;  // a part of the sentence; null when the folder holds a game
    } cases[] = {
        {dir.Path() / "game", nullptr},  // the archive found without regard to case
        {dir.Path() / "empty", "holds no game"},
        {dir.Path() / "file", "is not a folder"},
        {dir.Path() / "missing", "There is no folder"},
    };
    for (const auto& c : cases) {
        const std::string problem = GameFolderProblem(c.folder, "qz_data.tvn");
        if (!c.reason) {
            EXPECT_EQ(problem, "") << c.folder;
            continue;
        }
        EXPECT_NE(problem.find(c.reason), std::string::npos) << problem;
        EXPECT_NE(problem.find(c.folder.string()), std::string::npos) << problem;
    }
}

TEST(GameFolders, TheBrowserListsSubfoldersByNameAndMarksGames) {
    TempDir dir;
    for (const char* name : {"b", "a", ".hidden", "game"})
        fs::create_directories(dir.Path() / name);
    WriteBytes(dir.Path() / "game" / "qz_data.tvn", "x");
    WriteBytes(dir.Path() / "c.txt", "x");
    const auto folders = ListSubfolders(dir.Path(), "qz_data.tvn");
    ASSERT_TRUE(folders) << folders.error();
    ASSERT_EQ(folders->size(), 3u);
    EXPECT_EQ((*folders)[0].name, "a");
    EXPECT_EQ((*folders)[1].name, "b");
    EXPECT_EQ((*folders)[2].name, "game");
    EXPECT_FALSE((*folders)[0].holdsGame);
    EXPECT_TRUE((*folders)[2].holdsGame);
    EXPECT_FALSE(ListSubfolders(dir.Path() / "missing", "qz_data.tvn"));
}

TEST(GameFolders, TheDefaultGameIsBesideTheProgramOrInItsBuildOrInstalledPlace) {
    TempDir dir;
    const fs::path bin = dir.Path() / "prefix" / "bin";
    fs::create_directories(bin);
    EXPECT_FALSE(DefaultGameDir(bin));
    // The installed demo, found from the program's folder wherever the prefix is.
    const fs::path demo = dir.Path() / "prefix" / "share" / "games" / "tavrin" / "demo";
    fs::create_directories(demo);
    WriteBytes(demo / "qz_data.tvn", "x");
    EXPECT_EQ(DefaultGameDir(bin), demo);
    // Its folder belongs to the installation: saves go to the player's data folder even where
    // the installed folder could be written.
    const Paths installed = ResolvePaths(PathOptions(), bin);
    EXPECT_EQ(installed.gameDir, demo);
    EXPECT_NE(installed.saveDir, demo);
    EXPECT_EQ(installed.saveDir.filename(), "demo");
    // A build folder's demo is game/ beside the program.
    fs::create_directories(bin / "game");
    WriteBytes(bin / "game" / "qz_data.tvn", "x");
    EXPECT_EQ(DefaultGameDir(bin), bin / "game");
    // A game shipped beside the program comes first.
    WriteBytes(bin / "qz_data.tvn", "x");
    EXPECT_EQ(DefaultGameDir(bin), bin);
    // A file named as the game (opened with the program) names its folder.
    PathOptions options;
    options.gameDir = demo / "qz_data.tvn";
    EXPECT_EQ(ResolvePaths(options, bin).gameDir, demo);
}

TEST(GameFolders, TheMovieModuleIsBesideTheProgramOrInTheInstalledModuleFolder) {
    const auto candidates = MovieModuleCandidates("/opt/x/bin");
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[0], "/opt/x/bin/tavrin-movie.so");
    EXPECT_EQ(candidates[1], "/opt/x/lib/tavrin/tavrin-movie.so");
}

TEST(CommandLine, APlainArgumentIsTheGameFolder) {
    const auto plain = ParseCommandLine({"/games/one"});
    ASSERT_TRUE(plain) << plain.error();
    EXPECT_EQ(*plain->paths.gameDir, "/games/one");
    const auto dashed = ParseCommandLine({"--config", "c", "--", "-odd name"});
    ASSERT_TRUE(dashed) << dashed.error();
    EXPECT_EQ(*dashed->paths.gameDir, "-odd name");
    EXPECT_TRUE(ParseCommandLine({"--choose"})->choose);
    const std::vector<std::vector<std::string>> bad = {
        {"/a", "/b"}, {"--game", "/a", "/b"}, {"/a", "--game", "/b"},
        {""},         {"--choose", "/a"},     {"--choose", "--headless"}};
    for (const auto& args : bad) EXPECT_FALSE(ParseCommandLine(args)) << args[0];
}

// PATH for the length of a test: the desktop's chooser is looked up there.
class ScopedPath {
  public:
    explicit ScopedPath(const fs::path& dir) {
        if (const char* old = std::getenv("PATH")) old_ = old;
        setenv("PATH", dir.c_str(), 1);
    }
    ~ScopedPath() { setenv("PATH", old_.c_str(), 1); }

  private:
    std::string old_;
};

void WriteProgram(const fs::path& file, const std::string& script) {
    WriteBytes(file, "#!/bin/sh\n" + script);
    chmod(file.c_str(), 0755);
}

ExternalFolderPicker::State Finish(DesktopFolderPicker& picker, fs::path& chosen) {
    ExternalFolderPicker::State state;
    do state = picker.Poll(chosen);
    while (state == ExternalFolderPicker::State::Open);
    return state;
}

TEST(DesktopFolderPicker, AsksZenityOrKdialogAndReadsTheirAnswer) {
    TempDir dir;
    const fs::path bin = dir.Path() / "bin";
    fs::create_directories(bin);
    ScopedPath path(bin);
    DesktopFolderPicker picker;
    EXPECT_FALSE(picker.Open("Choose", "/home/p"));  // neither on PATH: the browser serves

    // kdialog serves when zenity is missing; its arguments name the start folder.
    WriteProgram(bin / "kdialog", "[ \"$3\" = --getexistingdirectory ] && echo \"$4/garden\"\n");
    fs::path chosen;
    ASSERT_TRUE(picker.Open("Choose", "/home/p"));
    EXPECT_EQ(Finish(picker, chosen), ExternalFolderPicker::State::Chosen);
    EXPECT_EQ(chosen, "/home/p/garden");

    struct Case {
        const char* script;
        ExternalFolderPicker::State state;
        const char* folder;
    } cases[] = {
        {"echo /games/\xe9\xbb\x84\n", ExternalFolderPicker::State::Chosen, "/games/\xe9\xbb\x84"},
        {"exit 1\n", ExternalFolderPicker::State::Cancelled, ""},  // cancelled
        {"echo /games/x; exit 5\n", ExternalFolderPicker::State::Cancelled, ""},
        {"printf '/a\\n/b\\n'\n", ExternalFolderPicker::State::Cancelled, ""},  // not one folder
        {"kill -9 $$\n", ExternalFolderPicker::State::Cancelled, ""},
    };
    for (const auto& c : cases) {
        WriteProgram(bin / "zenity", c.script);
        chosen.clear();
        ASSERT_TRUE(picker.Open("Choose", "/home/p")) << c.script;
        EXPECT_EQ(Finish(picker, chosen), c.state) << c.script;
        EXPECT_EQ(chosen, c.folder) << c.script;
    }

    // A chooser still open when the game chooser closes is ended with it.
    WriteProgram(bin / "zenity", "exec /bin/sleep 600\n");
    ASSERT_TRUE(picker.Open("Choose", "/home/p"));
    EXPECT_EQ(picker.Poll(chosen), ExternalFolderPicker::State::Open);
    picker.Close();
    EXPECT_EQ(picker.Poll(chosen), ExternalFolderPicker::State::Cancelled);
}

}  // namespace
}  // namespace tavrin::testing

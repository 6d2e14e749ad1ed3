// The command-line programs as people use them: tvntool's verbs and tavrin's headless mode.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "core/resources/animation_entry.h"
#include "core/resources/archive.h"
#include "core/resources/file_io.h"
#include "core/resources/packed_picture.h"
#include "core/resources/png_io.h"
#include "sanitizer.h"
#include "test_game.h"
#include "test_paths.h"

namespace tavrin::testing {
namespace {

struct CommandRun {
    int status;
    std::string out;
    std::string err;
};

// Runs a shell command line, capturing both streams.
CommandRun Shell(const std::string& command, const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    const auto outFile = dir / "stdout.txt";
    const auto errFile = dir / "stderr.txt";
    const std::string full = command + " >" + outFile.string() + " 2>" + errFile.string();
    const int raw = std::system(full.c_str());
    auto text = [](const std::filesystem::path& p) {
        const auto b = ReadWholeFile(p);
        return b ? std::string(b->begin(), b->end()) : std::string();
    };
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text(outFile), text(errFile)};
}

std::string Q(const std::filesystem::path& p) {
    return "'" + p.string() + "'";
}

TEST(Tvntool, PacksListsAndExtractsScripts) {
    TempDir dir;
    WriteBytes(dir.Path() / "main.txt", ":start\n>語り手\n夕暮れの庭。\n\\\n");
    WriteBytes(dir.Path() / "chapter1.txt", "text\n");
    const auto archive = dir.Path() / "qz_data.tvn";
    const std::string tool = TVNTOOL_BINARY;
    ASSERT_EQ(Shell(tool + " pack " + Q(archive) + " --layout S " + Q(dir.Path() / "main.txt") +
                        " " + Q(dir.Path() / "chapter1.txt"),
                    dir.Path())
                  .status,
              0);
    const CommandRun list = Shell(tool + " list " + Q(archive), dir.Path());
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out, "main\t52\t30\nchapter1\t82\t5\n");  // names as stored

    const auto out = dir.Path() / "main.out";
    ASSERT_EQ(
        Shell(tool + " extract " + Q(archive) + " main " + Q(out) + " --decode", dir.Path()).status,
        0);
    const auto text = ReadWholeFile(out);
    EXPECT_EQ(std::string(text->begin(), text->end()), ":start\n>語り手\n夕暮れの庭。\n\\\n");

    // Raw extraction gives the stored (negated) bytes.
    ASSERT_EQ(Shell(tool + " extract " + Q(archive) + " CHAPTER1 " + Q(out), dir.Path()).status, 0);
    EXPECT_EQ(*ReadWholeFile(out), (Bytes{0x8C, 0x9B, 0x88, 0x8C, 0x00}));
}

TEST(Tvntool, PacksPngAsPackedPicturesAndDecodesThemBack) {
    TempDir dir;
    Surface picture(37, 21);
    for (int y = 0; y < 21; ++y)
        for (int i = 0; i < 37 * 3; ++i) picture.Row(y)[i] = static_cast<uint8_t>(i * y + i / 3);
    ASSERT_TRUE(WritePngFile(picture, dir.Path() / "Abg01.png"));
    WriteBytes(dir.Path() / "photo.jpg", "\xFF\xD8 stored as it is");
    const auto archive = dir.Path() / "qz_gra.tvn";
    const std::string tool = TVNTOOL_BINARY;
    ASSERT_EQ(Shell(tool + " pack " + Q(archive) + " --layout M " + Q(dir.Path() / "Abg01.png") +
                        " " + Q(dir.Path() / "photo.jpg"),
                    dir.Path())
                  .status,
              0);
    // The stored entry is a packed picture; --decode gives the PNG's pixels back.
    const auto raw = dir.Path() / "abg01.raw";
    ASSERT_EQ(Shell(tool + " extract " + Q(archive) + " ABG01 " + Q(raw), dir.Path()).status, 0);
    EXPECT_EQ(DecodePackedPicture(*ReadWholeFile(raw))->picture, picture);
    const auto png = dir.Path() / "abg01.png";
    ASSERT_EQ(Shell(tool + " extract " + Q(archive) + " abg01 " + Q(png) + " --decode", dir.Path())
                  .status,
              0);
    EXPECT_EQ(*DecodePng(*ReadWholeFile(png)), picture);
    ASSERT_EQ(Shell(tool + " extract " + Q(archive) + " PHOTO " + Q(raw), dir.Path()).status, 0);
    const auto jpg = ReadWholeFile(raw);
    EXPECT_EQ(std::string(jpg->begin(), jpg->end()), "\xFF\xD8 stored as it is");
}

TEST(Tvntool, SizesComparesEachPictureWithItsPng) {
    TempDir dir;
    const Surface picture = Surface(64, 8);  // black: packs far below its PNG
    ASSERT_TRUE(WritePngFile(picture, dir.Path() / "Ablack.png"));
    const std::string tool = TVNTOOL_BINARY;
    const CommandRun run = Shell(tool + " sizes " + Q(dir.Path() / "Ablack.png"), dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string png = std::to_string(ReadWholeFile(dir.Path() / "Ablack.png")->size());
    const std::string packed = std::to_string(EncodePackedPicture(picture)->size());
    EXPECT_NE(run.out.find("Ablack.png\t64\t8\t" + png + "\t" + packed + "\t"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("total\t\t\t" + png + "\t" + packed), std::string::npos) << run.out;
    EXPECT_EQ(Shell(tool + " sizes " + Q(dir.Path() / "none.png"), dir.Path()).status, 1);
}

TEST(Tvntool, ReportsErrorsPeopleCanFix) {
    TempDir dir;
    WriteBytes(dir.Path() / "bad.txt", "fine\nemoji 😀 here\n");
    const std::string tool = TVNTOOL_BINARY;
    const CommandRun bad = Shell(
        tool + " pack " + Q(dir.Path() / "x.tvn") + " --layout S " + Q(dir.Path() / "bad.txt"),
        dir.Path());
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("bad.txt: line 2"), std::string::npos) << bad.err;
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "x.tvn"));

    EXPECT_EQ(Shell(tool + " frobnicate", dir.Path()).status, 2);
    EXPECT_EQ(Shell(tool + " list " + Q(dir.Path() / "none.tvn"), dir.Path()).status, 1);
    EXPECT_EQ(Shell(tool + " pack " + Q(dir.Path() / "x.tvn") + " --layout Q", dir.Path()).status,
              2);
}

TEST(Tvntool, ExtractingAnAnimationCopiesAPictureOnceHoweverManyFramesShowIt) {
    // One 300 KB picture shown by 50,000 frames: an entry of 1 MB that, copied per frame,
    // would ask for 15 GB. Extracted under a 1 GB address-space limit.
    TempDir dir;
    AnimationSource s;
    s.period = 40;
    s.frames.push_back({0, 0, 0, Bytes(300000, 0x5A), -1});
    for (int i = 1; i < 50000; ++i) s.frames.push_back({0, 0, 0, {}, 0});
    const auto entry = BuildAnimationEntry(s);
    ASSERT_TRUE(entry);
    const auto archive = BuildArchive(IndexLayout::M, std::vector<ArchiveMember>{{"LAMP", *entry}});
    ASSERT_TRUE(archive);
    ASSERT_TRUE(WriteFileAtomic(dir.Path() / "qz_anim.tvn", *archive));
    const auto out = dir.Path() / "lamp";
    const std::string limit = kAddressSanitizer ? "" : "ulimit -v 1000000; ";
    const CommandRun run =
        Shell(limit + std::string(TVNTOOL_BINARY) + " extract " + Q(dir.Path() / "qz_anim.tvn") +
                  " LAMP " + Q(out) + " --decode",
              dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(out))
        files += e.path().extension() == ".jpg";
    EXPECT_EQ(files, 1u);
    // The folder packs back into the same entry.
    const auto again = dir.Path() / "again.tvn";
    ASSERT_EQ(Shell(std::string(TVNTOOL_BINARY) + " pack " + Q(again) + " --layout M " + Q(out),
                    dir.Path())
                  .status,
              0);
    const auto extracted = dir.Path() / "lamp.bin";
    ASSERT_EQ(Shell(std::string(TVNTOOL_BINARY) + " extract " + Q(again) + " lamp " + Q(extracted),
                    dir.Path())
                  .status,
              0);
    EXPECT_EQ(ReadWholeFile(extracted), *entry);
}

TEST(Headless, WritesTheStateDumpAndTheScreenshot) {
    TestGame game;
    game.Script("main", "text\n");
    game.Write();
    const auto input = game.ConfigDir() / "input.txt";
    WriteBytes(input, "@100 state " + (game.ConfigDir() / "early.json").string() + "\n");
    const std::string cmd = std::string(TAVRIN_BINARY) + " --headless --game " + Q(game.GameDir()) +
                            " --config " + Q(game.ConfigDir()) + " --input " + Q(input) +
                            " --until 1000 --dump-state " + Q(game.ConfigDir() / "s.json") +
                            " --screenshot " + Q(game.ConfigDir() / "s.png");
    const CommandRun run = Shell(cmd, game.ConfigDir());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");

    const auto dump = ReadWholeFile(game.ConfigDir() / "s.json");
    ASSERT_TRUE(dump);
    const auto j = nlohmann::json::parse(dump->begin(), dump->end());
    EXPECT_GE(j["time"].get<int>(), 1000);
    EXPECT_EQ(j["script"]["last_loaded"], "MAIN");
    EXPECT_EQ(j["strings"][0], "山田");
    EXPECT_EQ(j["V"].size(), 1000u);
    EXPECT_EQ(j["modes"]["ScreenMode"], 0);
    const auto early = ReadWholeFile(game.ConfigDir() / "early.json");
    ASSERT_TRUE(early);
    EXPECT_LT(nlohmann::json::parse(early->begin(), early->end())["time"].get<int>(), 200);

    const auto png = ReadWholeFile(game.ConfigDir() / "s.png");
    ASSERT_TRUE(png);
    const auto shot = DecodePng(*png);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->Width(), 800);
    EXPECT_EQ(shot->Height(), 600);
}

TEST(Headless, BadCommandLinesAndInputScriptsAreRefusedWithAReason) {
    TempDir dir;
    WriteBytes(dir.Path() / "in.txt", "@10 click 1\n");
    const std::string bin = TAVRIN_BINARY;
    const CommandRun unknown = Shell(bin + " --frobnicate", dir.Path());
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("usage:"), std::string::npos);
    const CommandRun badInput =
        Shell(bin + " --headless --game " + Q(dir.Path()) + " --input " + Q(dir.Path() / "in.txt"),
              dir.Path());
    EXPECT_EQ(badInput.status, 2);
    EXPECT_NE(badInput.err.find("line 1"), std::string::npos) << badInput.err;
}

TEST(Headless, WhereNamesTheGameSaveAndSettingsPaths) {
    TestGame game;
    game.Script("main", "text\n");
    game.Write();
    const CommandRun run = Shell(std::string(TAVRIN_BINARY) + " --where --game " +
                                     Q(game.GameDir()) + " --config " + Q(game.ConfigDir()),
                                 game.ConfigDir());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "game\t" + game.GameDir().string() + "\nsaves\t" + game.GameDir().string() +
                           "\nsettings\t" + (game.ConfigDir() / "settings.ini").string() + "\n");
    // The folder as a plain argument, or a file in it (a file manager's "open with").
    for (const auto& named : {game.GameDir(), game.GameDir() / "qz_data.tvn"}) {
        const CommandRun plain = Shell(std::string(TAVRIN_BINARY) + " --where --config " +
                                           Q(game.ConfigDir()) + " " + Q(named),
                                       game.ConfigDir());
        EXPECT_EQ(plain.status, 0) << plain.err;
        EXPECT_EQ(plain.out, run.out) << named;
    }
}

}  // namespace
}  // namespace tavrin::testing

// The command-line programs as people use them: tvntool's verbs and tavrin's headless mode.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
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

// A new writer's first steps: tvntool new, then its build script packs the game, checks it and
// replays its play-through headless to the game's end with its expectations; the game passes
// the checker on its own too.
TEST(Tvntool, NewWritesAStarterGameThatBuildsChecksAndPlaysToItsEnd) {
    TempDir dir;
    const std::string tool = TVNTOOL_BINARY;
    const auto game = dir.Path() / "mygame";
    const CommandRun made = Shell(tool + " new " + Q(game), dir.Path() / "run");
    ASSERT_EQ(made.status, 0) << made.err;
    const CommandRun built = Shell(
        "TVNTOOL=" + Q(TVNTOOL_BINARY) + " TAVRIN=" + Q(TAVRIN_BINARY) + " " + Q(game / "build.sh"),
        dir.Path() / "run");
    ASSERT_EQ(built.status, 0) << built.out << built.err;
    for (const char* archive : {"qz_data.tvn", "qz_gra.tvn", "qz_wav1.tvn", "qz_bgm.tvn"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(game / "game" / archive)) << archive;
    }
    const CommandRun check =
        Shell(std::string(TAVRIN_BINARY) + " --check " + Q(game / "game"), dir.Path() / "run");
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_EQ(check.out, "");

    // A folder that holds something is never written into.
    const CommandRun again = Shell(tool + " new " + Q(game), dir.Path() / "run");
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("not an empty folder"), std::string::npos) << again.err;
}

// Every character code page 932 lacks is named in one run, by file, line and column; the
// look-alikes it stores instead are warnings and the script packs with them.
TEST(Tvntool, NamesEveryCharacterCodePage932LacksAndWarnsOfLookAlikes) {
    TempDir dir;
    const std::string tool = TVNTOOL_BINARY;
    WriteBytes(dir.Path() / "main.txt", "Café\n〜\n☃ and ☃\n");
    const CommandRun bad = Shell(tool + " pack " + Q(dir.Path() / "qz_data.tvn") + " --layout S " +
                                     Q(dir.Path() / "main.txt"),
                                 dir.Path() / "run");
    EXPECT_EQ(bad.status, 1);
    const std::string file = (dir.Path() / "main.txt").string();
    EXPECT_EQ(bad.err, "tvntool: warning: " + file +
                           ": line 2, column 1: '〜' U+301C is stored as '～' U+FF5E\n"
                           "tvntool: " +
                           file +
                           ": line 1, column 4: 'é' U+00E9 cannot be written in code page 932\n"
                           "tvntool: " +
                           file +
                           ": line 3, column 1: '☃' U+2603 cannot be written in code page 932\n"
                           "tvntool: " +
                           file +
                           ": line 3, column 7: '☃' U+2603 cannot be written in code page 932\n");
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "qz_data.tvn"));

    WriteBytes(dir.Path() / "main.txt", "〜\n");
    const CommandRun alike = Shell(tool + " pack " + Q(dir.Path() / "qz_data.tvn") +
                                       " --layout S " + Q(dir.Path() / "main.txt"),
                                   dir.Path() / "run");
    EXPECT_EQ(alike.status, 0) << alike.err;
    EXPECT_NE(alike.err.find("warning"), std::string::npos);
}

// Where tvntool's output goes: "-" and /dev/stdout are standard output, a FIFO or a device is
// written into, and nothing that is not a regular file is replaced or followed to replace one.
TEST(Tvntool, WritesIntoStandardOutputFifosAndDevicesAndReplacesOnlyFiles) {
    TempDir dir;
    const auto d = dir.Path();
    const std::string tool = TVNTOOL_BINARY;
    WriteBytes(d / "main.txt", "text\n");
    ASSERT_EQ(Shell(tool + " pack " + Q(d / "qz_data.tvn") + " --layout S " + Q(d / "main.txt"),
                    d / "run")
                  .status,
              0);
    const std::string entry("\x8C\x9B\x88\x8C\x00", 5);  // "text\n" as stored
    WriteBytes(d / "victim", "victim");
    std::filesystem::create_symlink(d / "victim", d / "to-file");
    std::filesystem::create_directories(d / "folder");
    ASSERT_EQ(mkfifo((d / "fifo").c_str(), 0600), 0);

    struct Case {
        std::string out;     // the OUT argument
        std::string around;  // shell before the command
        int status;
        std::string stdoutText;
        const char* says;
    };
    const Case cases[] = {
        {"-", "", 0, entry, ""},
        {"/dev/stdout", "", 0, entry, ""},
        {"/dev/null", "", 0, "", ""},
        {Q(d / "fifo"), "cat " + Q(d / "fifo") + " & ", 0, entry, ""},
        {Q(d / "to-file"), "", 1, "", "symbolic link to a file"},
        {Q(d / "folder"), "", 1, "", "folder"},
    };
    for (const Case& c : cases) {
        const CommandRun run = Shell("{ " + c.around + tool + " extract " + Q(d / "qz_data.tvn") +
                                         " main " + c.out + "; status=$?; wait; exit $status; }",
                                     d / "run");
        EXPECT_EQ(run.status, c.status) << c.out << ": " << run.err;
        EXPECT_EQ(run.out, c.stdoutText) << c.out;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.out << ": " << run.err;
    }
    EXPECT_EQ(ReadWholeFile(d / "victim"), (Bytes{'v', 'i', 'c', 't', 'i', 'm'}));
    EXPECT_TRUE(std::filesystem::is_symlink(d / "to-file"));
    EXPECT_TRUE(std::filesystem::is_fifo(d / "fifo"));
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
    EXPECT_FALSE(std::filesystem::exists(d / "run" / "-"));

    // A whole archive to standard output is the archive a file would hold.
    const CommandRun packed = Shell(tool + " pack - --layout S " + Q(d / "main.txt"), d / "run");
    ASSERT_EQ(packed.status, 0) << packed.err;
    const auto file = ReadWholeFile(d / "qz_data.tvn");
    EXPECT_EQ(packed.out, std::string(file->begin(), file->end()));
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

// A 4x2 PNG with alpha: the left half opaque, the right half from clear to half seen.
Bytes PngWithTransparency() {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 4;
    image.height = 2;
    image.format = PNG_FORMAT_BGRA;
    const uint8_t pixels[2][16] = {
        {10, 20, 30, 255, 11, 21, 31, 255, 12, 22, 32, 0, 13, 23, 33, 128},
        {14, 24, 34, 255, 15, 25, 35, 255, 16, 26, 36, 64, 17, 27, 37, 0},
    };
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, nullptr);
    Bytes out(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, pixels, 0, nullptr);
    out.resize(size);
    return out;
}

// Transparency is never dropped unseen: a character picture's becomes its mask; its own mask
// file wins with a word; any other picture with transparent pixels is refused and told how.
TEST(Tvntool, TurnsACharacterPicturesTransparencyIntoItsMask) {
    TempDir dir;
    const std::string tool = TVNTOOL_BINARY;
    const Bytes png = PngWithTransparency();
    WriteBytes(dir.Path() / "Bhero.png", std::string(png.begin(), png.end()));
    WriteBytes(dir.Path() / "Aroom.png", std::string(png.begin(), png.end()));
    const auto archive = dir.Path() / "qz_gra.tvn";

    CommandRun run =
        Shell(tool + " pack " + Q(archive) + " --layout M " + Q(dir.Path() / "Bhero.png"),
              dir.Path() / "run");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("Mhero"), std::string::npos) << run.err;
    ArchiveSlot slot;
    slot.fileName = "qz_gra.tvn";
    LoadArchiveIndex(slot, dir.Path());
    ASSERT_EQ(slot.Count(), 2);
    const auto mask = DecodePackedPicture(*ReadEntry(slot, FindEntry(slot, "MHERO")));
    ASSERT_TRUE(mask);
    const uint8_t expected[2][4] = {{255, 255, 0, 128}, {255, 255, 64, 0}};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            for (int b = 0; b < 3; ++b) {
                EXPECT_EQ(mask->picture.Row(y)[3 * x + b], expected[y][x]) << x << "," << y;
            }
        }
    }
    // The colours under transparent pixels are kept as drawn.
    const auto hero = DecodePackedPicture(*ReadEntry(slot, FindEntry(slot, "BHERO")));
    ASSERT_TRUE(hero);
    EXPECT_EQ(hero->picture.Row(0)[6], 12);

    // A mask of its own is packed as given.
    Surface own(4, 2);
    ASSERT_TRUE(WritePngFile(own, dir.Path() / "Mhero.png"));
    run = Shell(tool + " pack " + Q(archive) + " --layout M " + Q(dir.Path() / "Bhero.png") + " " +
                    Q(dir.Path() / "Mhero.png"),
                dir.Path() / "run");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("transparency is not used"), std::string::npos) << run.err;
    ArchiveSlot again;
    again.fileName = "qz_gra.tvn";
    LoadArchiveIndex(again, dir.Path());
    EXPECT_EQ(again.Count(), 2);

    // A background cannot carry transparency: refused, with what to do.
    run = Shell(tool + " pack " + Q(dir.Path() / "qz_gra2.tvn") + " --layout M " +
                    Q(dir.Path() / "Aroom.png"),
                dir.Path() / "run");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("transparent pixels"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "qz_gra2.tvn"));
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

// A headless run of a one-script game, with the input script and options given; the state dump
// at the end goes to end.json in the game's config folder.
struct HeadlessRun {
    CommandRun run;
    nlohmann::json end;
};
HeadlessRun RunHeadless(TestGame& game, const std::string& input, const std::string& options) {
    game.Write();
    const auto dir = game.ConfigDir();
    WriteBytes(dir / "input.txt", input);
    const CommandRun run =
        Shell("cd " + Q(dir) + " && " + TAVRIN_BINARY + " --headless --game " + Q(game.GameDir()) +
                  " --config . --input input.txt --dump-state end.json " + options,
              dir);
    const auto dump = ReadWholeFile(dir / "end.json");
    return {run, dump ? nlohmann::json::parse(dump->begin(), dump->end(), nullptr, false)
                      : nlohmann::json()};
}

// A CI trusts the exit status: a screenshot or state dump that cannot be written fails the run
// and names the file.
TEST(Headless, AFileThatCannotBeWrittenFailsTheRun) {
    struct Case {
        const char* input;
        const char* options;
        const char* says;
    };
    const Case cases[] = {
        {"@100 screenshot nowhere/a.png\n", "", "input line 1: the screenshot was not written"},
        {"\n@100 state nowhere/a.json\n", "", "input line 2: the state dump was not written"},
        {"", "--screenshot nowhere/a.png", "cannot write nowhere/a.png"},
        {"", "--dump-state nowhere/a.json", "cannot write the state dump nowhere/a.json"},
    };
    for (const Case& c : cases) {
        TestGame game;
        game.Script("main", "text\n");
        const HeadlessRun r = RunHeadless(game, c.input, std::string("--until 500 ") + c.options);
        EXPECT_EQ(r.run.status, 1) << c.input << c.options << r.run.err;
        EXPECT_NE(r.run.err.find(c.says), std::string::npos) << r.run.err;
    }
}

// Events the run ended without are named, whether --until came first or the game closed.
TEST(Headless, ReportsTheEventsARunEndedWithout) {
    TestGame game;
    game.Script("main", "text\n");
    const HeadlessRun cut = RunHeadless(game,
                                        "@500 state early.json\n"
                                        "@1000 click 1 1\n"
                                        "# a comment\n"
                                        "@2500 screenshot late.png\n",
                                        "--until 1000");
    EXPECT_EQ(cut.run.status, 0) << cut.run.err;
    EXPECT_EQ(cut.run.err,
              "tavrin: 2 input events were not delivered: they are at or after --until 1000\n"
              "tavrin: input line 2: @1000 click\n"
              "tavrin: input line 4: @2500 screenshot\n");

    TestGame closing;
    closing.Script("main", "text\n");
    const HeadlessRun closed =
        RunHeadless(closing, "@300 close\n@400 state after.json\n", "--until 5000");
    EXPECT_EQ(closed.run.status, 0) << closed.run.err;
    EXPECT_NE(closed.run.err.find("1 input event was not delivered: the game ended at"),
              std::string::npos)
        << closed.run.err;
    EXPECT_NE(closed.run.err.find("input line 2: @400 state"), std::string::npos);
}

// Without --until, a game waiting for the player with no events left ends a minute of game time
// after it last moved, with status 2; pauses, voices and effects that end by themselves are not
// waiting.
TEST(Headless, AGameLeftWaitingForThePlayerEndsAfterAMinuteOfGameTime) {
    struct Case {
        const char* script;
        const char* input;
        const char* options;
        int status;
        int endsFrom, endsBefore;  // the end dump's time
    };
    const Case cases[] = {
        // A click wait.
        {"text\n\\\n", "", "", 2, 60000, 60500},
        // The page turned by a click at 30 s, then the script's end waits.
        {"text\n\\\n!V001=1\n", "@30000 click 400 300\n", "", 2, 90000, 90500},
        // A pause of 90 s is the game's own; then it asks to quit, which the run answers.
        {"*sleep 90000\n*exitgame\n", "", "", 0, 90000, 90500},
        // --until sets the end.
        {"text\n\\\n", "", "--until 100000", 0, 100000, 100100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        TestGame game;
        game.Script("main", c.script);
        const HeadlessRun r = RunHeadless(game, c.input, c.options);
        EXPECT_EQ(r.run.status, c.status) << r.run.err;
        ASSERT_TRUE(r.end.is_object());
        EXPECT_GE(r.end["time"].get<int>(), c.endsFrom);
        EXPECT_LT(r.end["time"].get<int>(), c.endsBefore);
        const bool saysIdle = r.run.err.find(
                                  "waited for input for 60 s of game time with no "
                                  "input events left") != std::string::npos;
        EXPECT_EQ(saysIdle, c.status == 2) << r.run.err;
    }
}

// --expect checks the expectation lines of a file (the input script itself, here) against the
// dumps the run wrote, the end dump included, and fails the run with each miss by its line.
TEST(Headless, ExpectLinesAreCheckedAgainstTheDumpsOfTheRun) {
    const std::string events = "@200 state early.json\n";
    const std::string holding =
        "# expect early.json /script/current \"main\"\n"
        "# expect end.json /V/1 7\n"
        "# expect-text end.json 夕暮れ\n";
    TestGame game;
    game.Script("main", "!V001=7\n夕暮れの庭。\n");
    const HeadlessRun held = RunHeadless(game, holding + events, "--until 3000 --expect input.txt");
    EXPECT_EQ(held.run.status, 0) << held.run.err;

    TestGame missing;
    missing.Script("main", "!V001=7\n夕暮れの庭。\n");
    const HeadlessRun failed = RunHeadless(missing,
                                           holding +
                                               "# expect end.json /V/1 8\n"
                                               "# expect-text early.json 朝\n"
                                               "# expect later.json /V/1 7\n" +
                                               events,
                                           "--until 3000 --expect input.txt");
    EXPECT_EQ(failed.run.status, 1);
    EXPECT_EQ(failed.run.err,
              "input.txt:4: end.json /V/1 is 7, not 8\n"
              "input.txt:5: the text page of early.json shows no \"朝\"\n"
              "input.txt:6: no state dump later.json was written\n"
              "tavrin: 3 of 6 expectations not met\n");

    // A file without expectations, or with a malformed one, stops the run before it starts.
    TestGame bad;
    bad.Script("main", "text\n");
    const HeadlessRun none = RunHeadless(bad, events, "--until 300 --expect input.txt");
    EXPECT_EQ(none.run.status, 2);
    EXPECT_NE(none.run.err.find("has no \"# expect\""), std::string::npos) << none.run.err;
    TestGame malformed;
    malformed.Script("main", "text\n");
    const HeadlessRun wrong =
        RunHeadless(malformed, "# expect early.json /V/1\n", "--until 300 --expect input.txt");
    EXPECT_EQ(wrong.run.status, 2);
    EXPECT_NE(wrong.run.err.find("input.txt: line 1: expect needs"), std::string::npos)
        << wrong.run.err;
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

// The save folder, the config folder and the game's archives filled with what a damaged disk, a
// killed process or someone else who can write there leaves behind, met by the real program:
// each case starts
// tavrin headless under a 1 GB address-space limit, works the save, load or organise screen
// over the planted file, and checks that the program ended normally, used no more memory than
// a slot justifies and left every file as it should.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "core/resources/archive.h"
#include "core/resources/file_io.h"
#include "core/saves/save_folder.h"
#include "sanitizer.h"
#include "test_game.h"
#include "test_paths.h"

namespace tavrin::testing {
namespace {
namespace fs = std::filesystem;

// 8 GiB (8 << 30 bytes). Files are made this long with resize_file, which on the usual filesystems
// leaves a hole rather than using disk.
constexpr uint64_t kSparseSize = uint64_t{8} << 30;
// Far above what the engine needs headless (under 200 MB), far below a picture of 16384².
constexpr int kAddressSpaceKb = 1000000;

// Where the list rows and the organise grid's cells are on the game screen.
constexpr int kRowX = 100;
// Row centres on the list screen: row 1 at y 139, each next row 19 lower, e.g. row 2 at 158.
int RowY(int row) {
    return 130 + 19 * (row - 1) + 9;
}
struct Cell {
    int x, y;
};
Cell CellCentre(int slot) {
    const int j = (slot - 1) / 20, i = (slot - 1) % 20;
    return {208 * j + 105 * (i % 2) + 10 + 24, 42 * (i / 2) + 152 + 20};
}
constexpr Cell kCopyButton{376, 40};

// The game, save and config folders of one run; Slot(n) is slot n's file under the save folder's
// "save" subfolder.
struct Folders {
    fs::path game, saves, config;
    fs::path Slot(int n) const { return saves / "save" / SlotFileName(n); }
};

// Creates the parent folders and an empty file, then extends it to 8 GiB without writing data.
void Sparse(const fs::path& file) {
    fs::create_directories(file.parent_path());
    WriteBytes(file, "");
    fs::resize_file(file, kSparseSize);
}

// An archive of one entry whose index claims nearly 4 GiB, the file made that long (sparse).
void ArchiveOfAHugeEntry(const fs::path& file, const std::string& name) {
    // A valid one-member archive is built first, so only the size field needs changing.
    const ArchiveMember member{name, Bytes{'x'}};
    auto bytes = BuildArchive(IndexLayout::M, std::span(&member, 1));
    ASSERT_TRUE(bytes);
    // The record's offset and size end one byte (the entry) before the file does.
    const uint32_t offset = ReadLe32(*bytes, bytes->size() - 9).value_or(0);
    const uint32_t size = 0xFFFFFF00u - offset;
    for (int k = 0; k < 4; ++k)
        (*bytes)[bytes->size() - 5 + k] = static_cast<uint8_t>(size >> 8 * k);
    WriteBytes(file, std::string(bytes->begin(), bytes->end()));
    // Extending the file to offset + size puts the entry wholly inside the file, so a check
    // against the file's length alone would pass it.
    fs::resize_file(file, uint64_t{offset} + size);
}

// A whole slot of the test game's script.
void WholeSlot(const Folders& f, int slot) {
    // A slot written through SaveFolder itself, naming the main script, so loading meets a
    // well-formed slot beside the planted files.
    SlotFile s;
    s.header = "2026/01/01 00:00:00  planted";
    s.names.lastLoadedScript = "main";
    s.names.currentScript = "main";
    ASSERT_TRUE(SaveFolder(f.saves).WriteSlot(slot, s));
}

// A PNG of a few hundred bytes whose header claims 16384 x 16384 pixels.
std::string HugeHeaderPng() {
    // Computes the CRC each PNG chunk carries, one bit at a time. 0u - (c & 1) is all ones when
    // the low bit is set and zero otherwise, so the polynomial is XORed in without a branch.
    auto crc = [](std::string_view bytes) {
        uint32_t c = 0xFFFFFFFF;
        for (unsigned char b : bytes) {
            c ^= b;
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
        }
        return ~c;
    };
    // PNG stores integers big-endian, most significant byte first.
    auto be32 = [](uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 8), static_cast<char>(v)};
    };
    // The length counts the data only; the CRC covers the type and the data.
    auto chunk = [&](std::string_view type, const std::string& data) {
        const std::string body = std::string(type) + data;
        return be32(static_cast<uint32_t>(data.size())) + body + be32(crc(body));
    };
    const std::string header = be32(16384) + be32(16384) + std::string("\x08\x02\x00\x00\x00", 5);
    // A zlib stream of one stored block of 200 zero bytes: far too few rows.
    std::string idat = std::string("\x78\x01\x01\xC8\x00\x37\xFF", 7) + std::string(200, '\0');
    // The data chunk holds far fewer rows than the header's height, so the picture ends early.
    return std::string("\x89PNG\r\n\x1A\n", 8) + chunk("IHDR", header) + chunk("IDAT", idat) +
           chunk("IEND", "");
}

// One scenario: a main script, a function planting files before the run, timed input lines, and a
// check that gets the run's stderr text.
struct HostileCase {
    const char* name;
    const char* script;                         // the test game's main script
    std::function<void(const Folders&)> plant;  // before the run
    std::string input;                          // events, "@ms event ..." lines
    std::function<void(const Folders&, const std::string& err)> check;  // after it
};

// At(300, "click 100 139") gives "@300 click 100 139\n".
std::string At(int ms, const std::string& event) {
    return "@" + std::to_string(ms) + " " + event + "\n";
}
// The button name is appended only when given, e.g. "down 34 214 left".
std::string Xy(const char* event, int x, int y, const char* button = nullptr) {
    std::string s = std::string(event) + " " + std::to_string(x) + " " + std::to_string(y);
    return button ? s + " " + button : s;
}
// Copies slot from to slot to on the organise screen.
std::string OrganiseCopy(int from, int to) {
    // Clicks the copy button at 300 ms and moves over the source cell at 400. It then drags with
    // the left button: down on the source at 450, a move to the target at 500, and up at 550.
    const Cell a = CellCentre(from), b = CellCentre(to);
    return At(300, Xy("click", kCopyButton.x, kCopyButton.y)) + At(400, Xy("move", a.x, a.y)) +
           At(450, Xy("down", a.x, a.y, "left")) + At(500, Xy("move", b.x, b.y)) +
           At(550, Xy("up", b.x, b.y, "left"));
}

std::vector<HostileCase> Cases() {
    return {
        {"an archive index claiming 300 million entries in a sparse file", "*gra Ahuge 0\n",
         [](const Folders& f) {
             // 300,000,000 and 16 are the first two little-endian words, followed only by the hole
             // up to 8 GiB; the program must refuse the count rather than allocate for it.
             Bytes header;
             AppendLe32(header, 300'000'000);
             AppendLe32(header, 16);
             WriteBytes(f.game / "qz_gra.tvn", std::string(header.begin(), header.end()));
             fs::resize_file(f.game / "qz_gra.tvn", kSparseSize);
         },
         "",
         [](const Folders&, const std::string& err) {
             EXPECT_NE(err.find("more than any archive's; archive ignored"), std::string::npos)
                 << err;
         }},
        {"picture and sound entries claiming 4 GiB in sparse archives",
         "*gra Ahuge 0\n*se SE_HUGE\n",
         [](const Folders& f) {
             // Both entries claim nearly 4 GiB inside files of that length; the program must
             // report each and go on instead of reading it.
             ArchiveOfAHugeEntry(f.game / "qz_gjp.tvn", "Ahuge");
             ArchiveOfAHugeEntry(f.game / "qz_se0.tvn", "SE_HUGE");
         },
         "",
         [](const Folders&, const std::string& err) {
             EXPECT_NE(err.find("picture Ahuge: entry in qz_gjp.tvn too large"), std::string::npos)
                 << err;
             EXPECT_NE(err.find("sound SE_HUGE not played: its entry in qz_se0.tvn is too large"),
                       std::string::npos)
                 << err;
         }},
        {"symbolic link at the temporary's name", "*save\n",
         [](const Folders& f) {
             // A file outside the "save" subfolder that a save following the planted link would
             // overwrite.
             WriteBytes(f.saves / "victim.txt", "keep me");
             fs::create_directories(f.saves / "save");
             // The program's process id is the shell's: the run is exec'd from it.
             WriteBytes(
                 f.saves / "plant.sh",
                 "ln -s ../victim.txt \"" + (f.saves / "save").string() + "/save01.dat.tmp$$\"\n");
         },
         At(300, Xy("click", kRowX, RowY(1))),
         [](const Folders& f, const std::string&) {
             // The victim must keep its content, and slot 1 must end as a regular file of a slot's
             // size rather than as the link.
             const auto victim = ReadWholeFile(f.saves / "victim.txt");
             ASSERT_TRUE(victim);
             EXPECT_EQ(std::string(victim->begin(), victim->end()), "keep me");
             EXPECT_FALSE(fs::is_symlink(f.Slot(1)));
             EXPECT_EQ(RegularFileSize(f.Slot(1)), kSlotFileSize);
         }},
        {"a folder in a slot's place", "*load\n",
         [](const Folders& f) { fs::create_directories(f.Slot(1)); },
         At(300, Xy("move", kRowX, RowY(1))) + At(400, Xy("click", kRowX, RowY(1))),
         [](const Folders& f, const std::string&) { EXPECT_TRUE(fs::is_directory(f.Slot(1))); }},
        {"FIFOs in the places of a slot, a thumbnail and the system data", "*load\n",
         [](const Folders& f) {
             // Opening a FIFO for reading blocks until a writer appears, and none does here, so
             // the run ends normally only if the program does not read them as files.
             fs::create_directories(f.saves / "save");
             ASSERT_EQ(mkfifo(f.Slot(1).c_str(), 0600), 0);
             // A real slot 2, so hovering over row 2 reaches its FIFO thumbnail.
             WholeSlot(f, 2);
             ASSERT_EQ(mkfifo((f.saves / "save" / "save02.png").c_str(), 0600), 0);
             ASSERT_EQ(mkfifo((f.saves / "save0.dat").c_str(), 0600), 0);
         },
         At(300, Xy("move", kRowX, RowY(2))) + At(400, Xy("click", kRowX, RowY(1))),
         [](const Folders& f, const std::string&) {
             // The slot's FIFO is left in place, while save0.dat ends as a regular file of
             // system-data size.
             EXPECT_EQ(fs::status(f.Slot(1)).type(), fs::file_type::fifo);
             EXPECT_EQ(RegularFileSize(f.saves / "save0.dat"), kSystemDataSize);
         }},
        {"an 8 GiB sparse slot copied on the organise screen", "*naviload 2\n",
         [](const Folders& f) { Sparse(f.Slot(2)); }, OrganiseCopy(2, 3),
         [](const Folders& f, const std::string&) {
             // Copying a slot that large must fail without creating slot 3 and without shrinking
             // slot 2.
             EXPECT_FALSE(fs::exists(f.Slot(3)));
             EXPECT_EQ(fs::file_size(f.Slot(2)), kSparseSize);
         }},
        {"an 8 GiB sparse thumbnail, save0.dat and kaiso.dat", "*load\n",
         [](const Folders& f) {
             // Hovering over row 1 reads its 8 GiB thumbnail; the system data must still be
             // rewritten at its proper size.
             WholeSlot(f, 1);
             Sparse(f.saves / "save" / "save01.png");
             Sparse(f.saves / "save0.dat");
             Sparse(f.saves / "kaiso.dat");
         },
         At(300, Xy("move", kRowX, RowY(1))),
         [](const Folders& f, const std::string&) {
             EXPECT_EQ(RegularFileSize(f.saves / "save0.dat"), kSystemDataSize);
         }},
        {"a thumbnail whose header claims 16384 x 16384", "*load\n",
         [](const Folders& f) {
             // Hovering over rows 1, 2 and 1 loads the thumbnail twice. The check is empty because
             // the run's exit status and stderr, under the memory limit, are the test.
             WholeSlot(f, 1);
             WriteBytes(f.saves / "save" / "save01.png", HugeHeaderPng());
         },
         At(300, Xy("move", kRowX, RowY(1))) + At(400, Xy("move", kRowX, RowY(2))) +
             At(500, Xy("move", kRowX, RowY(1))),
         [](const Folders&, const std::string&) {}},
        {"an 8 GiB sparse settings.ini", "*gameclr\n",
         [](const Folders& f) { Sparse(f.config / "settings.ini"); }, "",
         [](const Folders& f, const std::string& err) {
             // The defaults are used while the file keeps its 8 GiB.
             EXPECT_NE(err.find("the defaults"), std::string::npos) << err;
             EXPECT_EQ(fs::file_size(f.config / "settings.ini"), kSparseSize);
         }},
        {"the system data cannot be written", "*gameclr\n",
         [](const Folders& f) { fs::create_directories(f.saves / "save0.dat"); }, "",
         [](const Folders&, const std::string& err) {
             // The error must name save0.dat, never a slot 0.
             EXPECT_NE(err.find("cannot write save0.dat"), std::string::npos) << err;
             EXPECT_EQ(err.find("slot 0"), std::string::npos) << err;
         }},
        {"temporaries left by killed saves", "*gameclr\n",
         [](const Folders& f) {
             // 4194304 is the largest process id Linux gives, so these processes cannot run.
             for (const char* name :
                  {"save/save01.dat.tmp4194399", "save/save07.png.tmp4194399",
                   "save/SAVE99.DAT.tmp4194400", "save0.dat.tmp4194399", "kaiso.dat.tmp99999999"})
                 WriteBytes(f.saves / name, "half a file");
             // Names that must survive: pid 1 always exists and "x" is no number. notes.txt and
             // other.dat are not save files, and save00 and the one-digit save1 are not slot
             // names.
             for (const char* name : {"save/save01.dat.tmp1", "save/save01.dat.tmpx",
                                      "save/notes.txt.tmp4194399", "save/save00.dat.tmp4194399",
                                      "other.dat.tmp4194399", "save/save1.dat.tmp4194399"})
                 WriteBytes(f.saves / name, "not ours");
             // A folder bearing a stale temporary's name is also left alone.
             fs::create_directories(f.saves / "save" / "save05.dat.tmp4194399");
         },
         "",
         [](const Folders& f, const std::string&) {
             // Stale temporaries of slots, thumbnails, system data and kaiso.dat must be gone, the
             // upper-case name included.
             for (const char* name :
                  {"save/save01.dat.tmp4194399", "save/save07.png.tmp4194399",
                   "save/SAVE99.DAT.tmp4194400", "save0.dat.tmp4194399", "kaiso.dat.tmp99999999"})
                 EXPECT_FALSE(fs::exists(f.saves / name)) << name;
             for (const char* name :
                  {"save/save01.dat.tmp1", "save/save01.dat.tmpx", "save/notes.txt.tmp4194399",
                   "save/save00.dat.tmp4194399", "other.dat.tmp4194399",
                   "save/save1.dat.tmp4194399", "save/save05.dat.tmp4194399"})
                 EXPECT_TRUE(fs::exists(f.saves / name)) << name;
         }},
    };
}

// Single quotes make sh take spaces and $ in a path literally.
std::string Quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

TEST(HostileSaveFolder, TheProgramEndsNormallyAndLeavesEveryFileAsItShould) {
    for (const HostileCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        TestGame game;
        game.Script("main", c.script);
        game.Write();
        TempDir work;
        const Folders f{game.GameDir(), work.Path() / "saves", game.ConfigDir()};
        fs::create_directories(f.saves);
        c.plant(f);
        // A failed ASSERT inside plant only returns from that lambda, so the failure is checked
        // here; returning ends the whole test and skips the remaining cases.
        if (::testing::Test::HasFatalFailure()) return;
        const auto input = work.Path() / "input.txt";
        WriteBytes(input, c.input);
        const auto err = work.Path() / "stderr.txt";
        const auto plant = f.saves / "plant.sh";
        const auto run = work.Path() / "run.sh";
        // run.sh limits address space unless ASan is on. It sources plant.sh when present, so that
        // $$ is the pid exec then hands to tavrin. It then runs the program headless for 2000 ms
        // with stderr captured in a file.
        WriteBytes(run,
                   (kAddressSanitizer ? std::string()
                                      : "ulimit -v " + std::to_string(kAddressSpaceKb) + "\n") +
                       (fs::exists(plant) ? ". " + Quoted(plant) + "\n" : std::string()) + "exec " +
                       TAVRIN_BINARY + " --headless --game " + Quoted(f.game) + " --save-dir " +
                       Quoted(f.saves) + " --config " + Quoted(f.config) + " --input " +
                       Quoted(input) + " --until 2000 2>" + Quoted(err) + "\n");
        // std::system returns the shell's wait status, and since the shell execs tavrin, that
        // status is tavrin's own.
        const int raw = std::system(("sh " + Quoted(run) + " </dev/null >/dev/null").c_str());
        const auto errBytes = ReadWholeFile(err);
        const std::string errText = errBytes ? std::string(errBytes->begin(), errBytes->end()) : "";
        // WIFEXITED being false means the run was ended by a signal, such as an abort.
        ASSERT_TRUE(WIFEXITED(raw)) << errText;
        EXPECT_EQ(WEXITSTATUS(raw), 0) << errText;
        EXPECT_EQ(errText.find("terminate"), std::string::npos) << errText;
        c.check(f, errText);
    }
}

// tvntool reads whole entries to copy or decode them; one whose index claims nearly 4 GiB ends
// with a message and status 1 when memory runs out, never in an abort.
TEST(HostileArchive, TvntoolEndsWithAMessageWhenAnEntryIsLargerThanMemory) {
    // Without ulimit -v memory never runs out, so the case cannot be made under ASan.
    if (kAddressSanitizer) GTEST_SKIP() << "the address-space limit cannot hold under ASan";
    TempDir work;
    ArchiveOfAHugeEntry(work.Path() / "qz_gjp.tvn", "Ahuge");
    for (const std::string verb : {"extract", "extract --decode", "unpack"}) {
        SCOPED_TRACE(verb);
        const auto err = work.Path() / "stderr.txt";
        // unpack takes the whole archive; the other verbs take the entry name Ahuge.
        const std::string target = verb == "unpack" ? "" : " Ahuge";
        const auto run = work.Path() / "run.sh";
        WriteBytes(run, "ulimit -v " + std::to_string(kAddressSpaceKb) + "\nexec " +
                            TVNTOOL_BINARY + " " + verb + " " + Quoted(work.Path() / "qz_gjp.tvn") +
                            target + " " + Quoted(work.Path() / "out") + " 2>" + Quoted(err) +
                            "\n");
        const int raw = std::system(("sh " + Quoted(run) + " </dev/null >/dev/null").c_str());
        const auto errBytes = ReadWholeFile(err);
        const std::string errText = errBytes ? std::string(errBytes->begin(), errBytes->end()) : "";
        ASSERT_TRUE(WIFEXITED(raw)) << errText;
        // Status 1 with the message shows the failed allocation was caught and reported.
        EXPECT_EQ(WEXITSTATUS(raw), 1) << errText;
        EXPECT_NE(errText.find("not enough memory"), std::string::npos) << errText;
    }
}

}  // namespace
}  // namespace tavrin::testing

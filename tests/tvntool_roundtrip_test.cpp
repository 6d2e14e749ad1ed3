// What a translator does with tvntool: unpack an archive into a folder, change files, pack the
// folder back. Scripts and JPEG entries come back byte for byte, packed pictures pixel for
// pixel, sound within the codecs' error with its loop point, and every name as it was stored.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/resources/archive.h"
#include "core/resources/file_io.h"
#include "core/resources/packed_picture.h"
#include "core/sound/wady.h"
#include "test_game.h"
#include "test_paths.h"
#include "core/text/sjis.h"

namespace tavrin::testing {
namespace {
namespace fs = std::filesystem;

#ifdef TAVRIN_DEMO_BUILD_DIR
// The demo game's folder inside the build tree; when the build does not define it, the path stays
// empty and the demo test skips.
const fs::path kDemoDir = fs::path(TAVRIN_DEMO_BUILD_DIR) / "game";
#else
const fs::path kDemoDir;
#endif

// Runs the tool through the shell with its error output discarded. The arguments must already be
// quoted with Q. It returns the exit code, or -1 when the process did not exit normally.
int Tvntool(const std::string& arguments) {
    // std::system returns a wait status, not the exit code, so the result is decoded with
    // WIFEXITED and WEXITSTATUS.
    const int raw =
        std::system((std::string(TVNTOOL_BINARY) + " " + arguments + " 2>/dev/null").c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// Single quotes make the shell pass a path that contains spaces as one argument.
std::string Q(const fs::path& p) {
    return "'" + p.string() + "'";
}

// Reads the archive's index from the archive's own folder. A missing archive only fails an EXPECT,
// so later checks on the empty slot report the failure too.
ArchiveSlot Open(const fs::path& file, IndexLayout layout) {
    ArchiveSlot slot;
    slot.fileName = file.filename().string();
    slot.layout = layout;
    LoadArchiveIndex(slot, file.parent_path());
    EXPECT_TRUE(slot.Present()) << file;
    return slot;
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Keeps the list's settings and its first `entries` entry lines: a quicker round trip over the
// archives whose encoders take their time.
void KeepFirstEntries(const fs::path& list, size_t entries) {
    // The list is read whole and then rewritten, so lines that are dropped disappear from the file
    // itself.
    std::istringstream in(ReadText(list));
    std::string kept;
    size_t seen = 0;
    for (std::string line; std::getline(in, line);) {
        // An entry line has a tab and does not start with '#'. The tab test runs first, so an
        // empty line never reaches line[0].
        const bool entry = line.find('\t') != std::string::npos && line[0] != '#';
        // seen counts every entry line. With entries = 4, the entries seen as 0 to 3 are kept, and
        // the fifth and every later one are dropped.
        if (entry && seen++ >= entries) continue;
        kept += line + "\n";
    }
    WriteBytes(list, kept);
}

// Compares only the common length. For example, reference samples of 1000 with an error of 10 each
// give a ratio of 10000, which is 40 dB. Identical samples return 200 dB, which is above every
// minimum used in the cases.
double SnrDb(const std::vector<int16_t>& reference, const std::vector<int16_t>& decoded) {
    double signal = 0, noise = 0;
    for (size_t i = 0; i < reference.size() && i < decoded.size(); ++i) {
        signal += double(reference[i]) * reference[i];
        const double d = double(reference[i]) - decoded[i];
        noise += d * d;
    }
    return noise == 0 ? 200 : 10 * std::log10(signal / noise);
}

enum class Compare { Bytes, Pixels, Sound };

TEST(TvntoolRoundTrip, DemoArchivesComeBackFromUnpackAndPack) {
    if (kDemoDir.empty()) GTEST_SKIP() << "the demo game is not part of this build";
    // entries is nonzero only for the Pixels and Sound cases, which also use codec and minSnr. A
    // Bytes case ignores both.
    const struct {
        const char* archive;
        IndexLayout layout;
        Compare compare;
        size_t entries;  // 0: all
        WadyCodec codec;
        double minSnr;
    } cases[] = {
        {"qz_data.tvn", IndexLayout::S, Compare::Bytes, 0, WadyCodec::Ramp, 0},
        {"qz_gjp.tvn", IndexLayout::M, Compare::Bytes, 0, WadyCodec::Ramp, 0},
        {"qz_gra.tvn", IndexLayout::M, Compare::Pixels, 4, WadyCodec::Ramp, 0},
        {"qz_bgm.tvn", IndexLayout::M, Compare::Sound, 1, WadyCodec::Step, 30},
        {"qz_wav1.tvn", IndexLayout::M, Compare::Sound, 3, WadyCodec::Ramp, 20},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        const fs::path original = kDemoDir / c.archive;
        // The unpacked folder and the repacked archive both live in the temporary folder, so the
        // demo archive is never overwritten.
        const fs::path folder = dir.Path() / (std::string(c.archive) + ".d");
        const fs::path repacked = dir.Path() / c.archive;
        ASSERT_EQ(Tvntool("unpack " + Q(original) + " " + Q(folder)), 0);
        if (c.entries) KeepFirstEntries(folder / "tvnpack.txt", c.entries);
        ASSERT_EQ(Tvntool("pack " + Q(repacked) + " " + Q(folder)), 0);
        // A byte-for-byte check only makes sense for untrimmed lists. A trimmed archive is shorter
        // than the original.
        if (c.compare == Compare::Bytes) {
            EXPECT_EQ(ReadWholeFile(repacked), ReadWholeFile(original));
            continue;
        }
        const ArchiveSlot before = Open(original, c.layout);
        const ArchiveSlot after = Open(repacked, c.layout);
        // The trimmed list keeps the first entries in order, so entry i of the repacked archive
        // must match entry i of the original.
        ASSERT_EQ(static_cast<size_t>(after.Count()), c.entries);
        EXPECT_EQ(after.nameWidth, before.nameWidth);
        for (int i = 0; i < after.Count(); ++i) {
            const auto k = static_cast<size_t>(i);
            EXPECT_EQ(after.storedNames[k], before.storedNames[k]);
            const auto a = ReadEntry(before, i);
            const auto b = ReadEntry(after, i);
            ASSERT_TRUE(a && b);
            if (c.compare == Compare::Pixels) {
                const auto pa = DecodePackedPicture(*a);
                const auto pb = DecodePackedPicture(*b);
                ASSERT_TRUE(pa && pb);
                ASSERT_EQ(pb->picture.Width(), pa->picture.Width());
                ASSERT_EQ(pb->picture.Height(), pa->picture.Height());
                for (int y = 0; y < pa->picture.Height(); ++y) {
                    // Each row holds three bytes per pixel, so 3 * width bytes cover the whole
                    // row.
                    ASSERT_TRUE(std::equal(pa->picture.Row(y),
                                           pa->picture.Row(y) + 3 * pa->picture.Width(),
                                           pb->picture.Row(y)))
                        << after.storedNames[k] << " row " << y;
                }
            } else {
                // Both entries are decoded with the same codec, because the encoder is lossy. They
                // are compared by signal-to-noise ratio, not bytes.
                const auto sa = DecodeWadyEntry(*a, c.codec);
                const auto sb = DecodeWadyEntry(*b, c.codec);
                ASSERT_TRUE(sa && sb);
                EXPECT_EQ(sb->format, sa->format);
                ASSERT_EQ(sb->samples.size(), sa->samples.size());
                EXPECT_GE(SnrDb(sa->samples, sb->samples), c.minSnr) << after.storedNames[k];
                // The loop point comes from the header and must survive exactly, not just within
                // the codec's error.
                EXPECT_EQ(ParseWadyHeader(*b)->loopStart, ParseWadyHeader(*a)->loopStart);
            }
        }
    }
}

TEST(TvntoolRoundTrip, ATranslatorChangesAScriptAndRepacks) {
    TestGame game;
    game.Script("Main", ":start\n夕暮れの庭。\n\\\n").Script("sub", "*end\n");
    game.Write();
    TempDir dir;
    const fs::path folder = dir.Path() / "scripts";
    const fs::path archive = game.GameDir() / "qz_data.tvn";
    ASSERT_EQ(Tvntool("unpack " + Q(archive) + " " + Q(folder)), 0);
    EXPECT_EQ(ReadText(folder / "Main.txt"), ":start\n夕暮れの庭。\n\\\n");
    WriteBytes(folder / "Main.txt", ":start\nThe garden at dusk.\n\\\n");
    // Packing writes over the archive that was unpacked, as a translator would.
    ASSERT_EQ(Tvntool("pack " + Q(archive) + " " + Q(folder)), 0);
    const ArchiveSlot slot = Open(archive, IndexLayout::S);
    ASSERT_EQ(slot.Count(), 2);
    EXPECT_EQ(slot.storedNames[0], "Main");  // the name and the order as stored
    EXPECT_EQ(slot.storedNames[1], "sub");
    // The expected entry holds each script line followed by a zero byte, and then the whole buffer
    // is passed through NegateBytes.
    Bytes expected;
    for (std::string_view l : {":start", "The garden at dusk.", "\\"}) {
        expected.insert(expected.end(), l.begin(), l.end());
        expected.push_back(0);
    }
    NegateBytes(expected);
    // The lookup uses "MAIN" while the stored name is "Main", so FindEntry finds the entry despite
    // the case difference.
    EXPECT_EQ(ReadEntry(slot, FindEntry(slot, "MAIN")), expected);
}

TEST(TvntoolRoundTrip, NamesThatCouldLeaveTheFolderStayInsideIt) {
    TestGame game;
    // These names have parent steps, a slash, a bare "..", and "tvnpack", which could clash with
    // the list's own name.
    for (const char* name : {"../up", "a/b", "..", "tvnpack"}) {
        game.Entry(ArchiveId::Se1, name, Bytes{1, 2, 3});
    }
    game.Write();
    TempDir dir;
    const fs::path folder = dir.Path() / "out";
    ASSERT_EQ(Tvntool("unpack " + Q(game.GameDir() / "qz_se1.tvn") + " " + Q(folder)), 0);
    // No file named up.bin appears beside the folder, so "../up" did not climb out of it.
    EXPECT_FALSE(fs::exists(dir.Path() / "up.bin"));
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(folder)) {
        // Every item must be a regular file, so "a/b" created no subfolder.
        EXPECT_TRUE(e.is_regular_file()) << e.path();
        ++files;
    }
    EXPECT_EQ(files, 5u);  // four entries and the list
    // Packing back restores the names exactly as they were stored.
    const fs::path repacked = dir.Path() / "qz_se1.tvn";
    ASSERT_EQ(Tvntool("pack " + Q(repacked) + " " + Q(folder)), 0);
    // The repacked archive must equal the archive that TestGame wrote, byte for byte.
    EXPECT_EQ(ReadWholeFile(repacked), ReadWholeFile(game.GameDir() / "qz_se1.tvn"));

    // A list may only name files of its own folder.
    for (const char* bad : {"x\t../secret.bin", "x\t/etc/passwd", "x\tsub/y.bin", "\tfile.bin",
                            "x\tfile.bin\tloop=abc"}) {
        // Each list holds a layout line and one bad entry: a parent path, an absolute path, a
        // subfolder, an empty name, or a loop value that is not a number. pack must refuse each of
        // them with exit code 1.
        WriteBytes(folder / "tvnpack.txt", std::string("layout M\n") + bad + "\n");
        EXPECT_EQ(Tvntool("pack " + Q(repacked) + " " + Q(folder)), 1) << bad;
    }
}

}  // namespace
}  // namespace tavrin::testing

// tvntool and animation entries: a folder of frames packs into an entry, and the entry extracts
// back into a folder that packs into the same bytes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/resources/animation_entry.h"
#include "core/resources/archive.h"
#include "core/resources/file_io.h"
#include "core/resources/jpeg_io.h"
#include "core/sound/wav_file.h"
#include "test_game.h"
#include "test_paths.h"

namespace tavrin::testing {
namespace {

// Runs tvntool through the shell with its error output discarded. It returns std::system's raw
// status, so the tests only compare it with zero.
int Tool(const std::string& arguments) {
    return std::system((std::string(TVNTOOL_BINARY) + " " + arguments + " 2>/dev/null").c_str());
}

// Single quotes keep paths with spaces as one shell argument.
std::string Q(const std::filesystem::path& p) {
    return "'" + p.string() + "'";
}

// Reads the archive's layout M index from the archive's own folder. It returns empty bytes when
// the name is missing or the read fails, so a comparison with an expected entry fails instead of
// throwing.
Bytes EntryOf(const std::filesystem::path& archive, std::string_view name) {
    ArchiveSlot slot;
    slot.fileName = archive.filename().string();
    slot.layout = IndexLayout::M;
    LoadArchiveIndex(slot, archive.parent_path());
    const int index = FindEntry(slot, name);
    if (index < 0) return {};
    return ReadEntry(slot, index).value_or(Bytes{});
}

TEST(AnimationFolders, PackThenExtractThenPackGivesTheSameEntry) {
    TempDir dir;
    const auto lamp = dir.Path() / "lamp";
    for (int i = 0; i < 3; ++i) {
        Surface s(16, 12);
        s.Fill(static_cast<uint8_t>(40 * i), 100, 200);
        WriteBytes(lamp / ("f" + std::to_string(i) + ".jpg"), "");
        ASSERT_TRUE(WriteFileAtomic(lamp / ("f" + std::to_string(i) + ".jpg"), *EncodeJpeg(s)));
    }
    // 2205 samples at 22050 Hz, mono, is a tenth of a second at a steady level of 300.
    const std::vector<int16_t> tone(2205, 300);
    ASSERT_TRUE(WriteFileAtomic(lamp / "flicker.wav", EncodeWav(PcmFormat{1, 22050}, tone)));
    // Each frame line gives the file, kind, x and y; f1.jpg, as kind 1 at (4, -2), is the one the
    // checks below look for.
    WriteBytes(lamp / "anim.txt",
               "# the lantern\nperiod 66\nsize 16 12\nsound flicker.wav\n"
               "frame f0.jpg 0 0 0\nframe f1.jpg 1 4 -2\nframe f2.jpg 2 0 0\n");
    const auto first = dir.Path() / "qz_anim.tvn";
    ASSERT_EQ(Tool("pack " + Q(first) + " --layout M " + Q(lamp)), 0);
    // The entry is looked up under the name LAMP; its bytes are the reference for the repack at
    // the end.
    const Bytes entry = EntryOf(first, "LAMP");
    const auto parsed = ParseAnimationEntry(entry, entry.size());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->period, 66u);
    ASSERT_EQ(parsed->frames.size(), 3u);
    EXPECT_EQ(parsed->frames[1].kind, 1);
    EXPECT_EQ(parsed->frames[1].x, 4);
    EXPECT_EQ(parsed->frames[1].y, -2);
    EXPECT_GT(parsed->soundLength, 0u);

    const auto back = dir.Path() / "out" / "lamp";
    // With --decode the sound comes out as sound.wav rather than flicker.wav. Packing that folder
    // must still give the same entry bytes.
    ASSERT_EQ(Tool("extract " + Q(first) + " LAMP " + Q(back) + " --decode"), 0);
    EXPECT_TRUE(std::filesystem::exists(back / "anim.txt"));
    EXPECT_TRUE(std::filesystem::exists(back / "sound.wav"));
    const auto second = dir.Path() / "out" / "qz_anim.tvn";
    ASSERT_EQ(Tool("pack " + Q(second) + " --layout M " + Q(back)), 0);
    EXPECT_EQ(EntryOf(second, "LAMP"), entry);

    // A list naming a file outside its folder is refused.
    WriteBytes(back / "anim.txt", "period 50\nframe ../f0.jpg 0 0 0\n");
    // The list now names ../f0.jpg, outside the folder, so pack must exit with a non-zero status.
    EXPECT_NE(Tool("pack " + Q(dir.Path() / "bad.tvn") + " --layout M " + Q(back)), 0);
}

}  // namespace
}  // namespace tavrin::testing

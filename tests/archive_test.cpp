/*
 * Checks the archive code against byte layouts written out by hand. BuildArchive produces an
 * archive for layout M or S, ParseIndex reads its index back, and the lookup tests load whole sets
 * of archives from a game folder. Those tests check search order, shadowing and case-blind names,
 * and reads from damaged or shrunken files. Negation of bytes is checked at the end.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/resources/archive.h"
#include "test_game.h"

namespace tavrin::testing {
namespace {

// Builds an archive and reports any refusal as a test failure; an empty vector stands in for the
// failed result so the test goes on.
Bytes Archive(IndexLayout layout, std::vector<ArchiveMember> members, uint32_t width = 0) {
    auto bytes = BuildArchive(layout, members, width);
    EXPECT_TRUE(bytes) << bytes.error();
    return bytes ? *bytes : Bytes{};
}

void Write(const std::filesystem::path& file, const Bytes& bytes) {
    WriteBytes(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

TEST(ArchiveIndex, LayoutMRecordsSitWhereTheFormatPutsThem) {
    // N = 2, W = 12: the index occupies bytes 0..47; the second record's name starts at 28,
    // its offset at 40 and its size at 44.
    const Bytes file = Archive(IndexLayout::M, {{"a", {1, 2, 3}}, {"bb", {4, 5}}}, 12);
    // Layout M trace: an 8-byte header, then N records of W + 8 bytes (name, offset, size), so 8 +
    // 2 * 20 = 48 bytes of index. The second record starts at 28, and member data starts right
    // after the index.
    ASSERT_GE(file.size(), 48u);
    // The name width is stored at byte 4 of the header.
    EXPECT_EQ(LoadLe32(&file[4]), 12u);
    EXPECT_EQ(std::memcmp(&file[28], "bb\0", 3), 0);
    EXPECT_EQ(LoadLe32(&file[40]), 48u + 3u);
    EXPECT_EQ(LoadLe32(&file[44]), 2u);
    const auto index = ParseIndex(file, IndexLayout::M, file.size());
    ASSERT_TRUE(index);
    ASSERT_EQ(index->records.size(), 2u);
    // Names are stored as given but come back upper-cased from the index.
    EXPECT_EQ(index->records[1].name, "BB");
    // 48 for the index plus the 3 bytes of member "a".
    EXPECT_EQ(index->records[1].offset, 51u);
}

TEST(ArchiveIndex, LayoutSRecordsSitWhereTheFormatPutsThem) {
    // N = 2: bytes 0..51, the second record's offset at byte 44.
    const Bytes file = Archive(IndexLayout::S, {{"main", {9}}, {"sub", {8, 7}}});
    // The one byte of "main" sits at 52, so "sub" starts at 53.
    EXPECT_EQ(LoadLe32(&file[44]), 52u + 1u);
    EXPECT_EQ(LoadLe32(&file[48]), 2u);
    const auto index = ParseIndex(file, IndexLayout::S, file.size());
    ASSERT_TRUE(index);
    EXPECT_EQ(index->records[0].name, "MAIN");
}

TEST(ArchiveIndex, DamagedIndexesNeverReadOutsideTheFile) {
    // W = 8 gives 16-byte records: record 0's name fills bytes 8..15, its offset is at 16 and its
    // size at 20, which is where the cases below write.
    const Bytes good = Archive(IndexLayout::M, {{"a", {1, 2, 3}}, {"b", {4}}}, 8);
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        bool archiveUsable;
        size_t recordsKept;
    };
    // Damage to the header's count or width makes the whole index unusable. Damage inside record 0
    // drops only that record and keeps the other one.
    const Case cases[] = {
        {"count larger than the file", 0, 1000000, false, 0},
        {"huge count and width overflow", 0, 0xFFFFFFFFu, false, 0},
        {"name width past the end", 4, 0xFFFFFFF0u, false, 0},
        {"offset past the end", 8 + 8, 5000, true, 1},
        {"size past the end", 8 + 12, 0xFFFFFFFFu, true, 1},
        {"name without NUL", 8, 0x41414141u, true, 1},
    };
    for (const Case& c : cases) {
        Bytes file = good;
        StoreLe32(&file[c.at], c.value);
        if (c.at == 8) StoreLe32(&file[12], 0x41414141u);  // fill the whole 8-byte name field
        const auto index = ParseIndex(file, IndexLayout::M, file.size());
        EXPECT_EQ(index.ok(), c.archiveUsable) << c.what;
        if (index) {
            EXPECT_EQ(index->records.size(), c.recordsKept) << c.what;
        }
    }
    // Two bytes cannot hold a layout S header.
    EXPECT_FALSE(ParseIndex(Bytes{1, 0}, IndexLayout::S, 2)) << "header cut short";
}

TEST(ArchiveLookup, OrdersShadowingAndCase) {
    TestGame game;
    // Each archive order takes the first archive that holds the name, in any case: Data2 hides
    // Data's story, Gjp hides Gra's bg01, and Wav1 hides Se0's chime.
    game.Script("story", "from data\n")
        .Script("Story", "from data2\n", ArchiveId::Data2)
        .Script("only1", "x\n")
        .Entry(ArchiveId::Gra, "bg01", {1})
        .Entry(ArchiveId::Gjp, "BG01", {2})
        .Entry(ArchiveId::Se0, "chime", {3})
        .Entry(ArchiveId::Wav1, "CHIME", {4})
        .Entry(ArchiveId::Wav5, "hidden", {5});
    game.Write();
    Archives archives;
    LoadScriptIndexes(archives, game.GameDir());
    LoadMediaIndexes(archives, game.GameDir());

    struct Case {
        std::span<const ArchiveId> order;
        const char* name;
        std::optional<ArchiveId> from;
    };
    const Case cases[] = {
        {kScriptOrder, "STORY", ArchiveId::Data2},
        {kScriptOrder, "only1", ArchiveId::Data},
        {kScriptOrder, "OnLy1", ArchiveId::Data},
        {kPictureOrder, "Bg01", ArchiveId::Gjp},
        {kSoundOrder, "chime", ArchiveId::Wav1},
        {kSoundOrder, "hidden", std::nullopt},  // voice file 5 is indexed but not searched
        {kScriptOrder, "missing", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto ref = FindInOrder(archives, c.order, c.name);
        EXPECT_EQ(ref.has_value(), c.from.has_value()) << c.name;
        if (ref && c.from) {
            EXPECT_EQ(ref->archive, *c.from) << c.name;
        }
    }
    // Wav5's entry is loaded into its slot even though the sound order never reaches it.
    EXPECT_EQ(archives[ArchiveId::Wav5].Count(), 1);
    const auto ref = FindInOrder(archives, kPictureOrder, "bg01");
    // The picture order resolves bg01 to Gjp, so the bytes read are Gjp's {2} and not Gra's {1}.
    EXPECT_EQ(ReadEntry(archives[ref->archive], ref->index), (Bytes{2}));
}

TEST(ArchiveLookup, ArchiveFileNamesAreFoundInAnyCase) {
    TempDir dir;
    // The loader finds archive files whose names differ from the expected case.
    Write(dir.Path() / "QZ_GRA.TVN", Archive(IndexLayout::M, {{"x", {7}}}));
    Archives archives;
    LoadMediaIndexes(archives, dir.Path());
    EXPECT_EQ(FindEntry(archives[ArchiveId::Gra], "X"), 0);
}

TEST(ArchiveLookup, DamagedArchiveIsAbsentAndAShortenedFileFailsReads) {
    TempDir dir;
    Bytes file = Archive(IndexLayout::M, {{"x", {7, 8, 9}}});
    // A count of 99 in a file with one member makes the index unusable, so Gra reports itself
    // absent while the Gra2 file next to it still loads.
    StoreLe32(file.data(), 99);
    Write(dir.Path() / "qz_gra.tvn", file);
    const Bytes second = Archive(IndexLayout::M, {{"y", {1, 2, 3, 4}}});
    Write(dir.Path() / "qz_gra2.tvn", second);
    Archives archives;
    LoadMediaIndexes(archives, dir.Path());
    EXPECT_FALSE(archives[ArchiveId::Gra].Present());
    ASSERT_EQ(FindEntry(archives[ArchiveId::Gra2], "y"), 0);
    // The file shrinks after its index was read: the read fails instead of returning junk.
    Write(dir.Path() / "qz_gra2.tvn", Bytes(second.begin(), second.end() - 2));
    EXPECT_FALSE(ReadEntry(archives[ArchiveId::Gra2], 0));
}

TEST(ArchiveWriter, RefusesNamesThatDoNotFit) {
    // Sixteen characters are refused in layout S while fifteen fit. In layout M a name as long as
    // the width (4) is refused.
    EXPECT_FALSE(
        BuildArchive(IndexLayout::S, std::vector<ArchiveMember>{{"sixteen_chars_xx", {}}}));
    EXPECT_TRUE(BuildArchive(IndexLayout::S, std::vector<ArchiveMember>{{"fifteen_chars_x", {}}}));
    EXPECT_FALSE(BuildArchive(IndexLayout::M, std::vector<ArchiveMember>{{"abcd", {}}}, 4));
}

// Each byte becomes its two's-complement negative: 0x01 becomes 0xFF, 0x41 becomes 0xBF, and 0x00
// and 0x80 map to themselves. Applying it twice gives back the input.
TEST(Negation, MapsEveryByteToItsNegativeAndBack) {
    Bytes b = {0x00, 0x01, 0x80, 0xFF, 0x41};
    NegateBytes(b);
    EXPECT_EQ(b, (Bytes{0x00, 0xFF, 0x80, 0x01, 0xBF}));
    NegateBytes(b);
    EXPECT_EQ(b, (Bytes{0x00, 0x01, 0x80, 0xFF, 0x41}));
}

}  // namespace
}  // namespace tavrin::testing

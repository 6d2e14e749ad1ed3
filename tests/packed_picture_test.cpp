/*
 * Tests the packed picture format at three levels. The dictionary and run-length stages are fed
 * hand-built streams and their output is compared byte by byte. Whole entries, built by Entry with
 * a hand-made header, go through DecodePackedPicture, and the encoder is checked by round trips
 * and by random damage to its output. Finally, pictures are looked up through archives that the
 * PictureArchives fixture writes to a temporary folder, which checks which archive wins for a name
 * and how broken entries are handled.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/resources/archive.h"
#include "core/resources/file_io.h"
#include "core/resources/jpeg_io.h"
#include "core/resources/packed_picture.h"
#include "core/resources/picture_loader.h"
#include "test_pictures.h"

namespace tavrin {
namespace {

// Each int is cut to its low byte, so this is meant for values from 0 to 255.
Bytes B(std::initializer_list<int> v) {
    Bytes out;
    for (int x : v) out.push_back(static_cast<uint8_t>(x));
    return out;
}

Bytes Repeat(uint8_t v, size_t n) {
    return Bytes(n, v);
}

Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The header is laid out as two zero bytes, the flags, the bytes per pixel, the stream length and
// intermediate length as LE32, then width and height as LE16, for 16 bytes in all. The stream
// follows it. The stream length always comes from the stream actually appended, so a test that
// wants a false length must overwrite it afterwards.
Bytes Entry(uint8_t flags, uint8_t bpp, int width, int height, const Bytes& stream,
            uint32_t intermediate = 0) {
    Bytes e = {0, 0, flags, bpp};
    AppendLe32(e, static_cast<uint32_t>(stream.size()));
    AppendLe32(e, intermediate);
    AppendLe16(e, static_cast<uint16_t>(width));
    AppendLe16(e, static_cast<uint16_t>(height));
    return Concat(e, stream);
}

struct StageCase {
    const char* what;
    Bytes in;
    size_t outLength;
    Bytes expected;  // the bytes written; fewer than outLength when the stage stopped early
};

// The output starts filled with 0xEE, so the loop at the end can show that no byte past the
// returned count was touched. Expected lengths of the long-match cases count the one literal 'z'
// that comes before the match; for example, 0xFD copies 256 and gives 257 bytes.
TEST(PackedPicture, DictionaryStageCodeForms) {
    const StageCase cases[] = {
        {"plain literals", B({0x00, 'a', 'b', 'c'}), 3, B({'a', 'b', 'c'})},
        {"short match distance 1 length 4 repeats the byte", B({0x40, 'x', 0x02}), 5,
         Repeat('x', 5)},
        {"short match distance 32 length 2",
         Concat(B({0x00, 0, 1, 2, 3, 4, 5, 6, 7, 0x00}),
                Concat(Bytes{8, 9, 10, 11, 12, 13, 14, 15}, B({0x00}))),
         16, B({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})},
        {"literal run of 9", Concat(B({0x80, 0x03}), Repeat(7, 9)), 9, Repeat(7, 9)},
        {"literal run of 40", Concat(B({0x80, 0x7F}), Repeat(5, 40)), 40, Repeat(5, 40)},
        {"middle match distance 3 length 3", B({0x10, 'a', 'b', 'c', 0x80, 0x20}), 6,
         B({'a', 'b', 'c', 'a', 'b', 'c'})},
        {"middle match distance 20 uses both code bytes",
         Concat(Concat(B({0xC0, 0x2F}),
                       B({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19})),
                B({0x81, 0x30})),
         30, B({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 1, 2})},
        {"long match 0xFD copies 256", B({0x40, 'z', 0xC0, 0x00, 0xFD}), 300, Repeat('z', 257)},
        {"long match 0xFC copies 255", B({0x40, 'z', 0xC0, 0x00, 0xFC}), 300, Repeat('z', 256)},
        {"long match 0xFE copies 1024", B({0x40, 'z', 0xC0, 0x00, 0xFE}), 2000, Repeat('z', 1025)},
        {"long match 0xFF copies 4096", B({0x40, 'z', 0xC0, 0x00, 0xFF}), 5000, Repeat('z', 4097)},
        {"a match past the output's end is cut there", B({0x40, 'z', 0xC0, 0x00, 0xFF}), 10,
         Repeat('z', 10)},
        {"a literal run past the output's end is cut there", Concat(B({0x80, 0x03}), Repeat(7, 9)),
         4, Repeat(7, 4)},
        {"the ninth item takes a fresh control byte", B({0x00, 1, 2, 3, 4, 5, 6, 7, 8, 0x80, 0x02}),
         12, B({1, 2, 3, 4, 5, 6, 7, 8, 8, 8, 8, 8})},
        {"a match reaching before the start stops the stage", B({0x40, 'a', 0x06}), 10, B({'a'})},
        {"running out of input stops the stage", B({0x00, 'a', 'b'}), 10, B({'a', 'b'})},
        {"a code byte cut short stops the stage", B({0x40, 'a', 0xC0, 0x00}), 10, B({'a'})},
        {"empty input", B({}), 4, B({})},
    };
    for (const auto& c : cases) {
        Bytes out(c.outLength, 0xEE);
        const size_t made = DecodeDictionaryStage(c.in, out);
        ASSERT_EQ(made, c.expected.size()) << c.what;
        EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<ptrdiff_t>(made)), c.expected)
            << c.what;
        for (size_t i = made; i < out.size(); ++i) ASSERT_EQ(out[i], 0xEE) << c.what;
    }
}

// Unlike the dictionary test, this one does not check the bytes past the returned count. In the
// "whole units" case a 4-byte unit fits once into 7 bytes, and the next item's three literals fill
// the other 3.
TEST(PackedPicture, RunLengthStage) {
    const StageCase cases[] = {
        {"literal", B({0x02, 'a', 'b', 'c'}), 3, B({'a', 'b', 'c'})},
        {"byte run", B({0x80, 0x04, 'x'}), 5, Repeat('x', 5)},
        {"three-byte unit", B({0xC0, 0x01, 1, 2, 3}), 6, B({1, 2, 3, 1, 2, 3})},
        {"longest count", B({0x9F, 0xFF, 9}), 8192, Repeat(9, 8192)},
        {"a run past the end is cut to whole units that fit", B({0xC0, 0x63, 1, 2, 3}), 6,
         B({1, 2, 3, 1, 2, 3})},
        {"whole units, then the rest from the next item",
         B({0xE0, 0x63, 1, 2, 3, 4, 0x02, 7, 8, 9}), 7, B({1, 2, 3, 4, 7, 8, 9})},
        {"running out of input stops", B({0x05, 1, 2}), 6, B({1, 2})},
        {"a run without its unit stops", B({0x80, 0x04}), 6, B({})},
    };
    for (const auto& c : cases) {
        Bytes out(c.outLength, 0xEE);
        const size_t made = DecodeRunLengthStage(c.in, out);
        ASSERT_EQ(made, c.expected.size()) << c.what;
        EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<ptrdiff_t>(made)), c.expected)
            << c.what;
    }
}

// Per byte: 10+1 gives 11, 20+2 gives 22, and 30+250 is 280, which modulo 256 is the 24 checked.
TEST(PackedPicture, ColourDeltaRunsAcrossRowEnds) {
    // 1x2 picture, flag 0x80: the second row's pixel adds the first row's.
    const Bytes entry = Entry(kPackedColourDelta, 3, 1, 2, B({0x00, 10, 20, 30, 1, 2, 250}));
    const auto decoded = DecodePackedPicture(entry);
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->damaged);
    const Surface& p = decoded->picture;
    EXPECT_EQ(Bytes(p.Row(0), p.Row(0) + 3), B({10, 20, 30}));
    EXPECT_EQ(Bytes(p.Row(1), p.Row(1) + 3), B({11, 22, 24}));  // 30 + 250 wraps to 24
}

TEST(PackedPicture, WholeEntries) {
    // A 1x1 picture replaces whatever the target was.
    const auto one = DecodePackedPicture(Entry(0, 3, 1, 1, B({0x00, 1, 2, 3})));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->picture.Width(), 1);
    EXPECT_EQ(one->picture.Height(), 1);
    EXPECT_EQ(Bytes(one->picture.Row(0), one->picture.Row(0) + 3), B({1, 2, 3}));

    // Without flag 0x40 the intermediate length is ignored.
    const auto ignored = DecodePackedPicture(Entry(0, 3, 1, 1, B({0x00, 1, 2, 3}), 0xFFFFFFFF));
    ASSERT_TRUE(ignored);
    EXPECT_FALSE(ignored->damaged);

    // Run-length stage behind the dictionary stage: a 2x1 row of one colour.
    const auto rle =
        DecodePackedPicture(Entry(kPackedRunLength, 3, 2, 1, B({0x00, 0xC0, 0x01, 5, 6, 7}), 5));
    ASSERT_TRUE(rle);
    EXPECT_FALSE(rle->damaged);
    EXPECT_EQ(Bytes(rle->picture.Row(0), rle->picture.Row(0) + 6), B({5, 6, 7, 5, 6, 7}));

    // A stream cut short shows what was decoded and black after it.
    const auto cut = DecodePackedPicture(Entry(0, 3, 2, 1, B({0x00, 9, 9, 9, 9})));
    ASSERT_TRUE(cut);
    EXPECT_TRUE(cut->damaged);
    EXPECT_EQ(Bytes(cut->picture.Row(0), cut->picture.Row(0) + 6), B({9, 9, 9, 9, 0, 0}));

    // A bytes-per-pixel value below 3 leaves the rest of each row black, inside the buffer.
    const auto thin = DecodePackedPicture(Entry(0, 1, 2, 1, B({0x00, 4, 5})));
    ASSERT_TRUE(thin);
    EXPECT_EQ(Bytes(thin->picture.Row(0), thin->picture.Row(0) + 6), B({4, 5, 0, 0, 0, 0}));

    // Refused: no header; more than 64 MiB of pixels; a huge intermediate length is bounded.
    EXPECT_FALSE(DecodePackedPicture(B({0, 0, 0, 3, 0, 0})));
    // 8192x4096x3 is 100,663,296 bytes, over the 67,108,864 of 64 MiB, so it is refused.
    // 2048x2048x3 is 12,582,912 bytes and is accepted, but it is damaged because the stream holds
    // one byte.
    EXPECT_FALSE(DecodePackedPicture(Entry(0, 3, 8192, 4096, B({0}))));
    EXPECT_TRUE(DecodePackedPicture(Entry(0, 3, 2048, 2048, B({0})))->damaged);
    // With the run-length flag set, an intermediate length of 0xFFFFFFFF still gives a picture and
    // does not make the decode fail.
    EXPECT_TRUE(DecodePackedPicture(Entry(kPackedRunLength, 3, 1, 1, B({0}), 0xFFFFFFFF)));
}

// Every picture is packed with each of the four option sets and must decode undamaged and equal to
// the original. This covers a 1x1 picture, an odd width and a 1-pixel-wide picture 700 rows tall.
TEST(PackedPicture, EncoderRoundTripsEveryKindOfPicture) {
    struct Case {
        const char* what;
        Surface picture;
    };
    Surface uniform(64, 9);
    uniform.Fill(1, 2, 3);
    Case cases[] = {
        {"1x1", testpics::RandomPicture(1, 1, 1)},
        {"odd width random", testpics::RandomPicture(37, 11, 2)},
        {"uniform", uniform},
        {"drawn background", testpics::DrawnBackground(321, 203)},
        {"noisy photograph", testpics::NoisyPhoto(203, 97)},
        {"tall thin", testpics::DrawnBackground(1, 700)},
    };
    const PackOptions optionSets[] = {
        {true, true, 48}, {false, false, 48}, {true, false, 4}, {false, true, 1}};
    for (const auto& c : cases) {
        for (const auto& options : optionSets) {
            const auto entry = EncodePackedPicture(c.picture, options);
            ASSERT_TRUE(entry) << c.what;
            const auto decoded = DecodePackedPicture(*entry);
            ASSERT_TRUE(decoded) << c.what;
            EXPECT_FALSE(decoded->damaged) << c.what;
            EXPECT_TRUE(decoded->picture == c.picture) << c.what;
        }
    }
}

// The flat picture is 1,440,000 bytes of pixels and must pack into under 2000. Byte 2 of an entry
// is the flags byte, as laid out by Entry. In the ramp, each pixel's three bytes are equal and
// step by one from the pixel before, so the colour-delta flag is expected to be chosen.
TEST(PackedPicture, EncoderUsesTheStagesThatPay) {
    // A flat picture packs to almost nothing; a gradient wants the colour-delta filter.
    Surface flat(800, 600);
    flat.Fill(10, 200, 30);
    const auto flatEntry = EncodePackedPicture(flat);
    ASSERT_TRUE(flatEntry);
    EXPECT_LT(flatEntry->size(), 2000u);

    Surface ramp(800, 60);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 800 * 3; ++x) ramp.Row(y)[x] = static_cast<uint8_t>(x / 3 + y);
    const auto rampEntry = EncodePackedPicture(ramp);
    ASSERT_TRUE(rampEntry);
    EXPECT_TRUE((*rampEntry)[2] & kPackedColourDelta);
    EXPECT_EQ(DecodePackedPicture(*rampEntry)->picture, ramp);
}

// Seeding with 99 makes every run damage the entry the same way. Each round overwrites 1 to 8
// bytes after the header. Every third round cuts the entry to a random length, which can fall
// below the header size, and every fifth round overwrites the flags byte. Only entries shorter
// than the header may be refused; every other entry must still decode at the 40x30 size in its
// header.
TEST(PackedPicture, DamagedEntriesStayInBounds) {
    // Flip, cut and overwrite bytes of a real entry; every result decodes to a picture of the
    // header's size (ASan watches the buffers).
    const Bytes good = *EncodePackedPicture(testpics::DrawnBackground(40, 30));
    Rng rng;
    rng.Seed(99);
    for (int round = 0; round < 300; ++round) {
        Bytes bad = good;
        const int edits = 1 + rng.Next() % 8;
        for (int i = 0; i < edits; ++i)
            bad[kPackedHeaderSize + static_cast<size_t>(rng.Next()) % (bad.size() - 16)] =
                static_cast<uint8_t>(rng.Next());
        // The new length is from 0 to size-1, so at least one byte is always cut.
        if (round % 3 == 0) bad.resize(static_cast<size_t>(rng.Next()) % bad.size());
        if (round % 5 == 0) bad[2] = static_cast<uint8_t>(rng.Next());
        const auto decoded = DecodePackedPicture(bad);
        if (bad.size() < kPackedHeaderSize) {
            EXPECT_FALSE(decoded);
            continue;
        }
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->picture.Width(), 40);
        EXPECT_EQ(decoded->picture.Height(), 30);
    }
}

// Picture archives in a temporary game folder.
class PictureArchives : public ::testing::Test {
  protected:
    // The process id in the folder name keeps test processes that run at once out of each other's
    // files; TearDown deletes the folder with everything in it.
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("tavrin_pictures_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    static Surface Solid(uint8_t b, uint8_t g, uint8_t r) {
        Surface s(3, 2);
        s.Fill(b, g, r);
        return s;
    }
    void Write(ArchiveId id, std::vector<ArchiveMember> members) {
        ASSERT_TRUE(WriteFileAtomic(dir_ / std::string(ArchiveFileName(id)),
                                    *BuildArchive(IndexLayout::M, members)));
    }
    static ArchiveMember Packed(const char* name, const Surface& s) {
        return {name, *EncodePackedPicture(s)};
    }
    // Each slot gets its file name and layout from its ArchiveId before LoadMediaIndexes reads the
    // indexes from the folder.
    Archives Load() {
        Archives a;
        for (int i = 0; i < kArchiveCount; ++i) {
            a.slots[static_cast<size_t>(i)].fileName =
                std::string(ArchiveFileName(static_cast<ArchiveId>(i)));
            a.slots[static_cast<size_t>(i)].layout = ArchiveLayout(static_cast<ArchiveId>(i));
        }
        LoadMediaIndexes(a, dir_);
        return a;
    }
    std::filesystem::path dir_;
};

// ABG is in Gra, Gra2 and Gra3, and Gra3's colour is the one expected. AJ is both a packed 3x2
// entry in Gra3 and a 16x16 JPEG in Gjp, and the 16 width shows the JPEG is taken. Names are
// matched without regard to case.
TEST_F(PictureArchives, LookupOrderAndCase) {
    Surface jpegPicture(16, 16);
    jpegPicture.Fill(0, 0, 255);
    Write(ArchiveId::Gra, {Packed("ABG", Solid(1, 1, 1)), Packed("BONLY1", Solid(4, 4, 4))});
    Write(ArchiveId::Gra2, {Packed("ABG", Solid(2, 2, 2))});
    Write(ArchiveId::Gra3,
          {Packed("ABG", Solid(3, 3, 3)), Packed("AJ", Solid(3, 3, 3)), {"BROKEN", B({1, 2, 3})}});
    Write(ArchiveId::Gjp, {{"AJ", *EncodeJpeg(jpegPicture, 95)}, {"BADJPEG", B({0xFF, 0xD8, 1})}});
    const Archives a = Load();

    Surface s;
    ASSERT_TRUE(LoadPictureFrom(a, "abg", s));
    EXPECT_EQ(s, Solid(3, 3, 3));
    ASSERT_TRUE(LoadPictureFrom(a, "BOnly1", s));
    EXPECT_EQ(s, Solid(4, 4, 4));
    ASSERT_TRUE(LoadPictureFrom(a, "aj", s));
    EXPECT_EQ(s.Width(), 16);
    EXPECT_NEAR(s.Row(8)[2], 255, 3);  // JPEG: red stays red, in BGR order
    EXPECT_NEAR(s.Row(8)[0], 0, 3);

    // Missing names and undecodable entries leave the target as it was.
    const Surface before = s;
    // BADJPEG and BROKEN exist in the archives but fail to decode, and like a missing name they
    // return false without touching s.
    EXPECT_FALSE(LoadPictureFrom(a, "ANOPE", s));
    EXPECT_FALSE(LoadPictureFrom(a, "BADJPEG", s));
    EXPECT_FALSE(LoadPictureFrom(a, "BROKEN", s));
    EXPECT_EQ(s, before);
}

// The LE32 at offset 4 is the stream length, and it is raised from 7 to 12. A 3x1 picture needs 9
// bytes, the entry's own stream supplies 6 of them, and the last three must come out 0, not NEXT's
// bytes. The stderr capture checks that the loader reports the entry as damaged.
TEST_F(PictureArchives, AHeaderNeverReadsPastItsOwnEntry) {
    // Two literals of a 3x1 picture, but the header claims 5 more stream bytes: they would be
    // the next entry's bytes, and show as the third pixel.
    Bytes shortEntry = Entry(0, 3, 3, 1, B({0x00, 1, 2, 3, 4, 5, 6}));
    StoreLe32(shortEntry.data() + 4, 12);
    Write(ArchiveId::Gra, {{"SHORT", shortEntry}, {"NEXT", B({70, 80, 90, 100, 110})}});
    const Archives a = Load();

    Surface s;
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(LoadPictureFrom(a, "SHORT", s));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("damaged entry"), std::string::npos);
    ASSERT_EQ(s.Width(), 3);
    EXPECT_EQ(Bytes(s.Row(0), s.Row(0) + 9), B({1, 2, 3, 4, 5, 6, 0, 0, 0}));
}

}  // namespace
}  // namespace tavrin

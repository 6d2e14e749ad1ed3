#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>

#include "graphics/screen.h"
#include "memory_ceiling.h"
#include "core/resources/packed_picture.h"
#include "core/saves/save_folder.h"
#include "script/script_loader.h"
#include "sound/channels.h"
#include "core/sound/wady.h"
#include "core/sound/wady_encoder.h"
#include "test_game.h"

namespace tavrin {
namespace {

using testing::MemoryCeiling;
using testing::TestGame;

constexpr size_t kMiB = size_t{1} << 20;

// A damaged header's lengths never make a decoder ask for much more than the picture or sound
// it describes.
TEST(BoundedMemory, DamagedLengthsAllocateWhatTheDataCanProduce) {
    // An 800x600 packed picture with the run-length flag, an intermediate length of 4 GiB and
    // 3 MB of zeros in its stream.
    Bytes picture = {0, 0, kPackedRunLength, 3};
    const uint32_t streamSize = 3'000'000;
    AppendLe32(picture, streamSize);
    AppendLe32(picture, 0xFFFFFFFFu);
    AppendLe16(picture, 800);
    AppendLe16(picture, 600);
    picture.resize(picture.size() + streamSize, 0);

    // A 1,820-byte effect whose header claims 256 MiB of PCM.
    Bytes effect(kWadyHeaderSize, 0);
    std::memcpy(effect.data(), "WADY", 4);
    StoreLe32(effect.data() + 20, 0x10000000u);
    effect[32] = 1;
    effect[34] = 1;
    StoreLe32(effect.data() + 36, 22050);
    effect[46] = 16;
    AppendLe32(effect, 0);
    AppendLe32(effect, 0x7FFFFFFF);
    AppendLe16(effect, 0);
    effect.resize(1820, 0x0E);  // two-byte codes of 256 samples each

    const struct {
        const char* what;
        std::function<bool()> decode;
        size_t ceiling;
    } cases[] = {
        {"packed picture", [&] { return static_cast<bool>(DecodePackedPicture(picture)); },
         16 * kMiB},
        {"ramp effect", [&] { return static_cast<bool>(DecodeRampEntry(effect)); }, 2 * kMiB},
    };
    for (const auto& c : cases) {
        MemoryCeiling ceiling(c.ceiling);
        bool decoded = false;
        EXPECT_NO_THROW(decoded = c.decode()) << c.what;
        EXPECT_TRUE(decoded) << c.what;
        EXPECT_LE(MemoryCeiling::LargestRequest(), c.ceiling) << c.what;
    }
}

// Without the memory for a resource, the game goes on without it and says so once on stderr.
TEST(BoundedMemory, AnAllocationFailureLosesOnlyTheResource) {
    TestGame game;
    Surface big(1024, 1024);
    big.Fill(10, 20, 30);
    std::vector<int16_t> long_tone(8000 * 120);
    for (size_t i = 0; i < long_tone.size(); ++i) long_tone[i] = static_cast<int16_t>(i * 37);
    std::string longScript;
    while (longScript.size() < 100'000) longScript += "; a comment line that fills the script\n";
    game.Script("main", "*end\n")
        .Script("long", longScript + "*end\n")
        .Picture("BIG", big)
        .Entry(ArchiveId::Se0, "SE_LONG", *EncodeRampEntry(long_tone, {1, 8000}))
        .Entry(ArchiveId::Bgm, "M01", *EncodeStepEntry(long_tone, {2, 44100}));
    TForm1& e = game.Start();
    SoundStart(e);
    SaveFolder saves(game.ConfigDir() / "saves");
    ASSERT_TRUE(saves.WriteSlot(1, SlotFile{}));

    const struct {
        const char* what;
        std::function<bool()> loaded;
        const char* says;
    } cases[] = {
        {"picture",
         [&] {
             Surface target(2, 2);
             const bool found = LoadPicture(e, "BIG", target);
             EXPECT_EQ(target.Width(), 2);
             return found;
         },
         "tavrin: picture BIG: "},
        {"sound",
         [&] {
             PlayByName(e, "SE_LONG");
             return game.Platform().Audio().HasBuffer(kEffectChannel);
         },
         "tavrin: sound "},
        {"music",
         [&] {
             return StartMusic(e, e.archives[ArchiveId::Bgm].path,
                               e.archives[ArchiveId::Bgm].offsets[0]) == 0;
         },
         "tavrin: music not played: "},
        {"script", [&] { return LoadScript(e, "long", ScriptTarget::Aux); },
         "tavrin: script LONG: "},
        {"save", [&] { return saves.ReadSlot(1).state == SlotState::Present; }, "tavrin: "},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStderr();
        bool loaded = true;
        {
            MemoryCeiling ceiling(64 * 1024);
            EXPECT_NO_THROW(loaded = c.loaded()) << c.what;
        }
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(loaded) << c.what;
        EXPECT_EQ(said.rfind(c.says, 0), 0u) << c.what << ": " << said;
        EXPECT_NE(said.find("not enough memory"), std::string::npos) << c.what << ": " << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << c.what << ": " << said;
    }
    // With the memory back, the same resources load.
    Surface target;
    EXPECT_TRUE(LoadPicture(e, "BIG", target));
    EXPECT_EQ(target, big);
    EXPECT_TRUE(LoadScript(e, "long", ScriptTarget::Aux));
    EXPECT_EQ(saves.ReadSlot(1).state, SlotState::Present);
}

// A file in a slot's place or in the system data's that is far larger than those files are is
// damaged or read in part: never read whole.
TEST(BoundedMemory, OversizedSaveFilesAreNotReadWhole) {
    testing::TempDir dir;
    SaveFolder saves(dir.Path());
    ASSERT_TRUE(saves.WriteSlot(1, SlotFile{}));
    SystemData data;
    data.readMarks[0] = 0x5A;
    ASSERT_TRUE(saves.WriteSystemData(data));
    for (const char* name : {"save/save01.dat", "save0.dat"}) {
        std::filesystem::resize_file(dir.Path() / name, 512 * kMiB);  // sparse
    }
    MemoryCeiling ceiling(16 * kMiB);
    EXPECT_NO_THROW(EXPECT_EQ(saves.ReadSlot(1).state, SlotState::Damaged));
    std::optional<SystemData> read;
    EXPECT_NO_THROW(read = saves.ReadSystemData());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->readMarks[0], 0x5A);
}

}  // namespace
}  // namespace tavrin

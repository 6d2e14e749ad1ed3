#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>

#include "core/resources/file_io.h"
#include "core/resources/output_file.h"
#include "core/saves/save_folder.h"
#include "sanitizer.h"
#include "test_game.h"

namespace tavrin::testing {
namespace {
namespace fs = std::filesystem;

// A slot whose every V word and header name one tag, so a test can tell which save a file is
// and whether it is whole.
std::unique_ptr<SlotFile> TaggedSlot(int32_t tag) {
    auto s = std::make_unique<SlotFile>();
    s->header = "tag " + std::to_string(tag);
    s->V.fill(tag);
    s->historyFullScreen.fill(tag);
    return s;
}

// The tag of a slot's file; -1 when missing, -2 when damaged or not one whole save.
int32_t TagOf(const SaveFolder& folder, int slot) {
    const SlotRead r = folder.ReadSlot(slot);
    if (r.state == SlotState::Empty) return -1;
    if (!r.file) return -2;
    const int32_t tag = r.file->V[0];
    for (int32_t v : r.file->V) {
        if (v != tag) return -2;
    }
    if (r.file->historyFullScreen[19] != tag || r.file->header != "tag " + std::to_string(tag)) {
        return -2;
    }
    return tag;
}

void WriteRaw(const fs::path& p, size_t size, uint8_t fill = 0) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << std::string(size, static_cast<char>(fill));
}

TEST(SaveFolder, SlotFilesAreFoundWhateverTheCaseOfTheirNames) {
    TempDir dir;
    SaveFolder folder(dir.Path());
    WriteRaw(dir.Path() / "SAVE" / "SAVE01.DAT", 0);
    ASSERT_TRUE(
        WriteFileAtomic(dir.Path() / "SAVE" / "SAVE01.DAT", SerialiseSlotFile(*TaggedSlot(5))));
    EXPECT_EQ(TagOf(folder, 1), 5);
    EXPECT_EQ(folder.Probe(1).header, "tag 5");

    // A save replaces the file it found instead of adding a second one beside it.
    ASSERT_TRUE(folder.WriteSlot(1, *TaggedSlot(6)));
    ASSERT_TRUE(folder.WriteSlot(2, *TaggedSlot(7)));
    ASSERT_TRUE(folder.MoveSlot(2, 3));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Path() / "SAVE")) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"SAVE01.DAT", "save03.dat"}));
    EXPECT_FALSE(fs::exists(dir.Path() / "save"));
    EXPECT_EQ(TagOf(folder, 1), 6);
    EXPECT_EQ(TagOf(folder, 3), 7);
}

TEST(SaveFolder, DamagedSlotsAreToldApartFromEmptyOnes) {
    TempDir dir;
    SaveFolder folder(dir.Path());
    ASSERT_TRUE(folder.WriteSlot(1, *TaggedSlot(1)));
    WriteRaw(dir.Path() / "save" / "save02.dat", kSlotFileSize - 1);
    WriteRaw(dir.Path() / "save" / "save03.dat", kSlotFileSize + 1);
    WriteRaw(dir.Path() / "save" / "save04.dat", 0);
    fs::create_directories(dir.Path() / "save" / "save05.dat");
    struct Case {
        int slot;
        SlotState state;
    };
    for (const Case c :
         {Case{1, SlotState::Present}, Case{2, SlotState::Damaged}, Case{3, SlotState::Damaged},
          Case{4, SlotState::Damaged}, Case{5, SlotState::Damaged}, Case{6, SlotState::Empty},
          Case{0, SlotState::Empty}, Case{100, SlotState::Empty}}) {
        EXPECT_EQ(folder.Probe(c.slot).state, c.state) << c.slot;
        const SlotRead r = folder.ReadSlot(c.slot);
        EXPECT_EQ(r.state, c.state) << c.slot;
        EXPECT_EQ(r.file.has_value(), c.state == SlotState::Present) << c.slot;
    }
    // A folder standing where a slot file belongs cannot be saved over.
    EXPECT_FALSE(folder.WriteSlot(5, *TaggedSlot(5)));
    EXPECT_TRUE(fs::is_directory(dir.Path() / "save" / "save05.dat"));
}

TEST(SaveFolder, AutomaticSavesMoveUpOneSlot) {
    struct Case {
        const char* name;
        std::vector<int> present;  // slots holding a save tagged with its own number
        std::vector<std::pair<int, int>> expected;  // slot, tag (-1 none) after the shift
    };
    const Case cases[] = {
        {"none yet", {}, {{61, -1}, {62, -1}}},
        {"three", {61, 62, 63}, {{61, -1}, {62, 61}, {63, 62}, {64, 63}, {65, -1}}},
        // The run ends at the first gap; saves beyond it stay where they are.
        {"a gap", {61, 62, 64}, {{61, -1}, {62, 61}, {63, 62}, {64, 64}, {65, -1}}},
        // All twenty: the oldest (80) goes, the rest move up.
        {"all twenty",
         {61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80},
         {{61, -1}, {62, 61}, {70, 69}, {79, 78}, {80, 79}}},
        // Nineteen with 79 missing: 80 is beyond the run and stays.
        {"79 missing",
         {61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 80},
         {{61, -1}, {62, 61}, {79, 78}, {80, 80}}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        SaveFolder folder(dir.Path());
        for (int slot : c.present) ASSERT_TRUE(folder.WriteSlot(slot, *TaggedSlot(slot)));
        ASSERT_TRUE(folder.WriteSlot(60, *TaggedSlot(60)));
        EXPECT_TRUE(folder.ShiftAutoSaves()) << c.name;
        for (const auto& [slot, tag] : c.expected) {
            EXPECT_EQ(TagOf(folder, slot), tag) << c.name << " slot " << slot;
        }
        EXPECT_EQ(TagOf(folder, 60), 60) << "player slots are never touched";
    }
}

TEST(SaveFolder, OrganisingNeverOverwritesOrLosesAFile) {
    enum Op { Move, Swap, Copy, Delete };
    struct Case {
        const char* name;
        Op op;
        bool secondExists;
        bool ok;
        int32_t first, second;  // tags of slots 1 and 2 afterwards
    };
    const Case cases[] = {
        {"move to empty", Move, false, true, -1, 1},
        {"move onto a save", Move, true, false, 1, 2},
        {"swap", Swap, true, true, 2, 1},
        {"swap with nothing", Swap, false, false, 1, -1},
        {"copy to empty", Copy, false, true, 1, 1},
        {"copy onto a save", Copy, true, false, 1, 2},
        {"delete", Delete, true, true, -1, 2},
    };
    for (const Case& c : cases) {
        TempDir dir;
        SaveFolder folder(dir.Path());
        ASSERT_TRUE(folder.WriteSlot(1, *TaggedSlot(1)));
        if (c.secondExists) {
            ASSERT_TRUE(folder.WriteSlot(2, *TaggedSlot(2)));
        }
        bool ok = false;
        switch (c.op) {
            case Move:
                ok = folder.MoveSlot(1, 2);
                break;
            case Swap:
                ok = folder.SwapSlots(1, 2);
                break;
            case Copy:
                ok = folder.CopySlot(1, 2);
                break;
            case Delete:
                ok = folder.DeleteSlot(1);
                break;
        }
        EXPECT_EQ(ok, c.ok) << c.name;
        EXPECT_EQ(TagOf(folder, 1), c.first) << c.name;
        EXPECT_EQ(TagOf(folder, 2), c.second) << c.name;
        // Nothing but slot files is left in the folder.
        for (const auto& entry : fs::directory_iterator(dir.Path() / "save")) {
            EXPECT_EQ(entry.path().filename().string().rfind("save", 0), 0u)
                << c.name << ": " << entry.path();
        }
    }
}

TEST(SaveFolder, AFailedWriteLeavesTheOldFileAndNoDebris) {
    TempDir dir;
    SaveFolder folder(dir.Path());
    ASSERT_TRUE(folder.WriteSlot(1, *TaggedSlot(1)));
    // A full disk: the child may write only a few kilobytes.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        SaveFolder f(dir.Path());
        const bool slotWritten = f.WriteSlot(1, *TaggedSlot(2));
        const bool dataWritten = f.WriteSystemData(SystemData{});
        _exit(slotWritten || dataWritten ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a write to a full disk must report failure";
    EXPECT_EQ(TagOf(folder, 1), 1);
    EXPECT_FALSE(folder.ReadSystemData());
    size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(dir.Path() / "save")) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 1u);

    // A save folder that cannot be created (a file holds its name), and a save directory that
    // is itself a file.
    TempDir other;
    WriteRaw(other.Path() / "save", 10);
    SaveFolder blocked(other.Path());
    EXPECT_FALSE(blocked.WriteSlot(1, *TaggedSlot(1)));
    EXPECT_EQ(blocked.Probe(1).state, SlotState::Empty);
    SaveFolder noRoot(other.Path() / "save" / "deeper");
    EXPECT_FALSE(noRoot.WriteSlot(1, *TaggedSlot(1)));
    EXPECT_FALSE(noRoot.WriteSystemData(SystemData{}));
}

TEST(SaveFolder, AReadOnlyFolderRefusesSavesAndKeepsItsFiles) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    TempDir dir;
    SaveFolder folder(dir.Path());
    ASSERT_TRUE(folder.WriteSlot(1, *TaggedSlot(1)));
    fs::permissions(dir.Path() / "save", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(folder.WriteSlot(1, *TaggedSlot(2)));
    EXPECT_FALSE(folder.WriteSlot(2, *TaggedSlot(2)));
    EXPECT_FALSE(folder.CopySlot(1, 3));
    fs::permissions(dir.Path() / "save", fs::perms::owner_all);
    EXPECT_EQ(TagOf(folder, 1), 1);
}

// A writer killed at any moment leaves every file either as it was or as it was being written,
// never a mix and never missing.
TEST(SaveFolder, AKilledWriterLeavesOldOrNewFilesNeverAMix) {
    TempDir dir;
    constexpr int kRuns = 40;
    constexpr int kGenerationsPerRun = 1000000;
    std::mt19937 rng(1234);
    std::map<int, int32_t> last;  // slot (0 for save0.dat) -> tag seen after the previous run
    for (int run = 1; run <= kRuns; ++run) {
        int progress[2];
        ASSERT_EQ(pipe(progress), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(progress[0]);
            SaveFolder f(dir.Path());
            for (int32_t gen = run * kGenerationsPerRun;; ++gen) {
                f.WriteSlot(1, *TaggedSlot(gen));
                SystemData d;
                d.readMarks.fill(static_cast<uint8_t>(gen));
                d.E.fill(static_cast<uint8_t>(gen));
                f.WriteSystemData(d);
                f.ShiftAutoSaves();
                f.WriteSlot(61, *TaggedSlot(gen));
                const char tick = 1;
                if (write(progress[1], &tick, 1) != 1) _exit(0);
            }
        }
        close(progress[1]);
        // Let the writer finish a few saves, then kill it after a random stretch of work.
        const int ticks = 1 + static_cast<int>(rng() % 3);
        for (int i = 0; i < ticks; ++i) {
            char tick;
            ASSERT_EQ(read(progress[0], &tick, 1), 1);
        }
        volatile uint32_t spin = 0;
        for (uint32_t i = rng() % 3000000; i > 0; --i) spin = spin + i;
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        close(progress[0]);

        SaveFolder folder(dir.Path());
        const int32_t runFirst = run * kGenerationsPerRun;
        auto oldOrNew = [&](int key, int32_t tag) {
            const bool isOld = last.count(key) && last[key] == tag;
            const bool isNew = tag >= runFirst && tag < runFirst + kGenerationsPerRun;
            return isOld || isNew;
        };
        const int32_t slot1 = TagOf(folder, 1);
        ASSERT_TRUE(oldOrNew(1, slot1)) << "run " << run << ": slot 1 holds " << slot1;
        last[1] = slot1;

        const std::optional<SystemData> data = folder.ReadSystemData();
        ASSERT_TRUE(data) << "run " << run;
        const auto bytes = ReadWholeFile(dir.Path() / "save0.dat");
        ASSERT_TRUE(bytes);
        ASSERT_EQ(bytes->size(), kSystemDataSize) << "run " << run;
        // E and the read marks carry the generation; the seen bits stay clear.
        for (size_t i = 0; i < bytes->size(); ++i) {
            const uint8_t expected = i < 128 || i >= 640 ? (*bytes)[0] : 0;
            ASSERT_EQ((*bytes)[i], expected) << "run " << run << ": save0.dat mixed at " << i;
        }

        // The automatic saves are whole, newest first; a kill during the shift may leave a gap.
        int32_t previous = INT32_MAX;
        for (int slot = kFirstAutoSaveSlot; slot <= kLastAutoSaveSlot; ++slot) {
            const int32_t tag = TagOf(folder, slot);
            ASSERT_NE(tag, -2) << "run " << run << ": slot " << slot << " is damaged";
            if (tag == -1) continue;
            ASSERT_LT(tag, previous) << "run " << run << ": slot " << slot;
            previous = tag;
        }
    }
    EXPECT_EQ(TagOf(SaveFolder(dir.Path()), 1) / kGenerationsPerRun, kRuns);
}

// Runs f in a child whose address space is limited to limitMb: a read that asks for more than
// its format justifies fails the child (bad_alloc ends it) instead of passing on a large machine.
template <class F>
int InLimitedChild(size_t limitMb, F f) {
    const pid_t child = fork();
    if (child == 0) {
        const rlimit limit{limitMb << 20, limitMb << 20};
        if (!kAddressSanitizer) setrlimit(RLIMIT_AS, &limit);
        _exit(f() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void Sparse(const fs::path& file, uint64_t size) {
    WriteRaw(file, 0);
    fs::resize_file(file, size);
}

TEST(SaveFolder, HugeFilesAreNeverReadWhole) {
    constexpr uint64_t k8GiB = uint64_t{8} << 30;
    TempDir dir;
    SaveFolder folder(dir.Path());
    ASSERT_TRUE(folder.WriteSlot(1, *TaggedSlot(1)));
    Sparse(dir.Path() / "save" / "save02.dat", k8GiB);
    Sparse(dir.Path() / "save" / "save01.png", k8GiB);
    Sparse(dir.Path() / "save0.dat", k8GiB);
    // A thumbnail, a slot copied on the organise screen, the system data: each read stays
    // within what its file can hold, far under the child's 256 MB.
    EXPECT_EQ(InLimitedChild(256,
                             [&] {
                                 SaveFolder f(dir.Path());
                                 return !f.ReadThumbnail(1) && !f.CopySlot(2, 3) &&
                                        f.ReadSystemData().has_value() &&
                                        f.ReadSlot(2).state == SlotState::Damaged;
                             }),
              0);
    EXPECT_FALSE(folder.SlotExists(3));
    // A damaged slot of any size is not copied as a slot, however small.
    WriteRaw(dir.Path() / "save" / "save04.dat", 100);
    EXPECT_FALSE(folder.CopySlot(4, 5));
    EXPECT_FALSE(folder.SlotExists(5));
    EXPECT_TRUE(folder.CopySlot(1, 6));
    EXPECT_EQ(TagOf(folder, 6), 1);
}

TEST(SaveFolder, ALinkPlantedAtATemporaryNameRedirectsNothing) {
    TempDir dir;
    SaveFolder folder(dir.Path());
    ASSERT_TRUE(folder.WriteSlot(1, *TaggedSlot(1)));
    const fs::path victim = dir.Path() / "victim.txt";
    WriteRaw(victim, 7, 'v');
    const std::string pid = std::to_string(getpid());
    for (const fs::path& file : {dir.Path() / "save" / "save01.dat", dir.Path() / "save0.dat",
                                 dir.Path() / "save" / "save02.dat"}) {
        fs::path temp = file;
        temp += ".tmp" + pid;
        fs::create_symlink(victim, temp);
    }
    ASSERT_TRUE(folder.WriteSlot(1, *TaggedSlot(2)));
    ASSERT_TRUE(folder.WriteSystemData(SystemData{}));
    ASSERT_TRUE(folder.CopySlot(1, 2));
    EXPECT_EQ(fs::file_size(victim), 7u);
    EXPECT_FALSE(fs::is_symlink(dir.Path() / "save" / "save01.dat"));
    EXPECT_EQ(TagOf(folder, 1), 2);
    EXPECT_EQ(TagOf(folder, 2), 2);
    EXPECT_EQ(RegularFileSize(dir.Path() / "save0.dat"), kSystemDataSize);
}

TEST(SaveFolder, StaleTemporariesOfOurOwnNamesAreRemovedAndNothingElse) {
    TempDir dir;
    SaveFolder folder(dir.Path());
    ASSERT_TRUE(folder.WriteSlot(1, *TaggedSlot(1)));
    const fs::path save = dir.Path() / "save";
    // 4194304 is the largest process id Linux gives, so these processes cannot run.
    const std::vector<fs::path> stale = {
        save / "save01.dat.tmp4194399", save / "SAVE12.PNG.tmp4194399",
        dir.Path() / "save0.dat.tmp99999999", dir.Path() / "KAISO.DAT.tmp4194400"};
    const std::vector<fs::path> kept = {
        save / "save01.dat.tmp1",  // process 1 always runs
        save / ("save01.dat.tmp" + std::to_string(getpid())),
        save / "save01.dat.tmpx",
        save / "save01.dat.tmp",
        save / "save00.dat.tmp4194399",  // no slot 0
        save / "save100.dat.tmp4194399",
        save / "notes.txt.tmp4194399",
        save / "save0.dat.tmp4194399",  // the system data lies beside the folder, not in it
        dir.Path() / "save01.dat.tmp4194399",
        dir.Path() / "settings.ini.tmp4194399"};
    for (const auto& p : stale) WriteRaw(p, 10);
    for (const auto& p : kept) WriteRaw(p, 10);
    fs::create_directories(save / "save03.dat.tmp4194399");
    folder.RemoveStaleTemporaries();
    for (const auto& p : stale) EXPECT_FALSE(fs::exists(p)) << p;
    for (const auto& p : kept) EXPECT_TRUE(fs::exists(p)) << p;
    EXPECT_TRUE(fs::is_directory(save / "save03.dat.tmp4194399"));
    EXPECT_EQ(TagOf(folder, 1), 1);
}

TEST(FileIo, WholeFileReadsAreBoundedAndNeverWaitOnAFifo) {
    TempDir dir;
    WriteRaw(dir.Path() / "ten", 10, 'x');
    ASSERT_EQ(mkfifo((dir.Path() / "fifo").c_str(), 0600), 0);
    fs::create_directories(dir.Path() / "folder");
    struct Case {
        const char* name;
        uint64_t limit;
        bool read;
        ReadError why;
    };
    for (const Case& c :
         {Case{"ten", 10, true, ReadError::None}, Case{"ten", 9, false, ReadError::TooLarge},
          Case{"fifo", 100, false, ReadError::NotAFile},
          Case{"folder", 100, false, ReadError::NotAFile},
          Case{"missing", 100, false, ReadError::Missing}}) {
        ReadError why = ReadError::Failed;
        EXPECT_EQ(ReadWholeFile(dir.Path() / c.name, c.limit, &why).has_value(), c.read)
            << c.name << " " << c.limit;
        EXPECT_EQ(why, c.why) << c.name << " " << c.limit;
    }
    EXPECT_FALSE(ReadFileRange(dir.Path() / "fifo", 0, 0));
    EXPECT_EQ(RegularFileSize(dir.Path() / "ten"), 10u);
    EXPECT_FALSE(RegularFileSize(dir.Path() / "fifo"));
}

// An output path that is not a regular file is written into (a FIFO, a device) or refused, never
// replaced; a symbolic link is never followed to replace a file.
TEST(FileIo, OutputsNeverReplaceWhatIsNotARegularFile) {
    TempDir dir;
    const fs::path d = dir.Path();
    WriteRaw(d / "old", 3, 'o');
    WriteRaw(d / "victim", 7, 'v');
    fs::create_symlink(d / "victim", d / "to-file");
    fs::create_symlink(d / "gone", d / "to-nothing");
    fs::create_symlink("/dev/null", d / "to-null");
    fs::create_directories(d / "folder");
    fs::create_symlink(d / "folder", d / "to-folder");
    ASSERT_EQ(mkfifo((d / "fifo").c_str(), 0600), 0);
    fs::create_symlink(d / "fifo", d / "to-fifo");
    // A reader on the FIFO, so that writing into it does not wait.
    const int reader = ::open((d / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);

    struct Case {
        fs::path path;
        OutputPlace place;
        const char* why;  // part of the refusal
    };
    const Case cases[] = {
        {d / "new", OutputPlace::NewFile, ""},
        {d / "old", OutputPlace::NewFile, ""},
        {"/dev/null", OutputPlace::WriteInto, ""},
        {d / "to-null", OutputPlace::WriteInto, ""},
        {d / "fifo", OutputPlace::WriteInto, ""},
        {d / "to-fifo", OutputPlace::WriteInto, ""},
        {d / "to-file", OutputPlace::Refused, "symbolic link to a file"},
        {d / "to-nothing", OutputPlace::Refused, "symbolic link to nothing"},
        {d / "folder", OutputPlace::Refused, "folder"},
        {d / "to-folder", OutputPlace::Refused, "symbolic link"},
        {"-", OutputPlace::StandardOutput, ""},
    };
    const std::string data = "four";
    const ByteSpan bytes(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    for (const Case& c : cases) {
        const OutputTarget t = OutputTargetOf(c.path);
        EXPECT_EQ(t.place, c.place) << c.path;
        EXPECT_NE(t.why.find(c.why), std::string::npos) << c.path << ": " << t.why;
        if (c.place == OutputPlace::StandardOutput) continue;
        std::string why;
        EXPECT_EQ(WriteOutputFile(c.path, bytes, why), c.place != OutputPlace::Refused)
            << c.path << ": " << why;
    }
    EXPECT_EQ(ReadWholeFile(d / "new"), Bytes(data.begin(), data.end()));
    EXPECT_EQ(ReadWholeFile(d / "old"), Bytes(data.begin(), data.end()));
    EXPECT_EQ(ReadWholeFile(d / "victim"), Bytes(7, 'v'));
    EXPECT_TRUE(fs::is_symlink(d / "to-file"));
    EXPECT_TRUE(fs::is_symlink(d / "to-nothing"));
    EXPECT_FALSE(fs::exists(d / "gone"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_TRUE(fs::is_fifo(d / "fifo"));
    char got[16] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 8);  // written twice: directly and by its link
    EXPECT_EQ(std::string(got, 8), "fourfour");
    ::close(reader);
}

}  // namespace
}  // namespace tavrin::testing

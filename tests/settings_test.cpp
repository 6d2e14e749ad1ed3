/*
 * Tests the settings store and the settings file the game keeps. The store tests cover the
 * defaults when the file is missing, the full-screen default on narrow screens, and names that
 * ignore case. They also cover damaged input, failed writes that keep the old file, and rewriting
 * only the lines that changed. The remaining tests start a game through TestGame and check several
 * behaviours: a surname survives a restart, a failing write is reported once on stderr, leftover
 * temporaries of dead processes are removed at start, and a file too large to be settings is
 * ignored. Several tests make a write fail by putting a directory at the temporary path, which is
 * the settings path plus ".tmp" plus the process id.
 */
#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

#include <filesystem>

#include "core/resources/file_io.h"
#include "core/settings/settings.h"
#include "core/settings/settings_store.h"
#include "shell/startup.h"
#include "test_game.h"
#include "core/text/sjis.h"

namespace tavrin::testing {
namespace {

// A file that cannot be read yields "<missing>", so a later find fails its expectation instead of
// dereferencing an empty result.
std::string FileText(const std::filesystem::path& p) {
    const auto b = ReadWholeFile(p);
    return b ? std::string(b->begin(), b->end()) : std::string("<missing>");
}

TEST(SettingsStore, MissingFileReadsAsEveryDefault) {
    TempDir dir;
    SettingsStore store;
    store.Load(dir.Path() / "nothing.ini");
    // A width of 1920 is above the narrow-screen limit, so SMode reads as 0 here.
    const SettingsMirror m = ReadSettingsMirror(store, 1920);
    EXPECT_EQ(m.FontName, Sjis("ＭＳ 明朝"));
    EXPECT_EQ(m.PlayerName, Sjis("山田"));
    EXPECT_EQ(m.PlayerName2, Sjis("太郎"));
    EXPECT_EQ(m.Seen, 1);
    EXPECT_EQ(m.BreakonSelect, 1);
    EXPECT_EQ(m.CVABORT, 1);
    EXPECT_EQ(m.Vol2, -800);
    EXPECT_EQ(m.Vol4, -800);
    EXPECT_EQ(m.TXBG_A, 90);
    EXPECT_EQ(m.SE[4], 1);
    EXPECT_EQ(m.SMode, 0);
    const InstallationValues inst = ReadInstallationValues(store, "/games/x");
    EXPECT_EQ(inst.CDDir, "NULL");
    // The given directory gets a backslash appended.
    EXPECT_EQ(inst.GameDir, "/games/x\\");
    EXPECT_EQ(inst.CDDA_DRV, "NUL");  // the first three characters of CDDir
}

TEST(SettingsStore, NarrowScreensStartFullScreenUnlessANonzeroModeIsStored) {
    struct Case {
        const char* stored;
        int width;
        int want;
    };
    // At width 600 an absent or zero SMode reads as 2, while a stored 1 stays 1. At 601 and wider,
    // both absence and a stored 0 read as 0, so 600 is the last narrow width.
    const Case cases[] = {
        {nullptr, 600, 2}, {"0", 600, 2}, {"1", 600, 1}, {nullptr, 601, 0}, {"0", 1024, 0}};
    for (const Case& c : cases) {
        SettingsStore store;
        // Writing "0" explicitly is a separate case from writing nothing, which is why stored is a
        // pointer that may be null.
        if (c.stored) store.WriteInteger(kSettingsSection, "SMode", std::stoi(c.stored));
        EXPECT_EQ(ReadSettingsMirror(store, c.width).SMode, c.want)
            << (c.stored ? c.stored : "none") << " at " << c.width;
    }
}

TEST(SettingsStore, NamesIgnoreCaseAndValuesRoundTripThroughTheFile) {
    TempDir dir;
    // The "sub" directory does not exist yet, so Save has to create it.
    const auto file = dir.Path() / "sub" / "settings.ini";
    SettingsStore store;
    store.WriteInteger("KESTRIA", "FONTBold", 1);
    store.WriteInteger("kestria", "fontbold", 2);  // the same value
    store.WriteText("KESTRIA", "PlayerName", Sjis("佐藤"));
    store.WriteInteger("KESTRIA", "Vol3", -3000);
    ASSERT_TRUE(store.Save(file));

    SettingsStore again;
    again.Load(file);
    EXPECT_EQ(again.ReadInteger("KESTRIA", "FONTBOLD", 0), 2);
    EXPECT_EQ(again.ReadText("Kestria", "playername", ""), Sjis("佐藤"));
    EXPECT_EQ(again.ReadInteger("KESTRIA", "VOL3", 0), -3000);
    EXPECT_NE(FileText(file).find("PlayerName=佐藤"), std::string::npos);
    EXPECT_EQ(FileText(file).find("fontbold"), std::string::npos);
}

TEST(SettingsStore, DamagedLinesAndValuesFallBackToDefaults) {
    SettingsStore store;
    // Each line tests one kind of damage: a line with no '=', a key before any section, CRLF
    // endings, a non-numeric value, a number too large for an int, an empty name, spaces around
    // the name and value, an unclosed section header, and stray high bytes.
    store.Parse(
        "garbage without equals\n"
        "FONTSIZE=18\n"  // before any section: ignored
        "[KESTRIA]\r\n"
        "Delay=fast\r\n"
        "Wave=99999999999999\n"
        "=5\n"
        "BGM = 1 \n"
        "[KESTRIA\n"
        "\xFF\xFE=\x01\n");
    EXPECT_EQ(store.ReadInteger("KESTRIA", "FONTSIZE", 21), 21);
    EXPECT_EQ(store.ReadInteger("KESTRIA", "Delay", 0), 0);
    EXPECT_EQ(store.ReadInteger("KESTRIA", "Wave", 0), 0);
    // Surrounding spaces are trimmed, so " 1 " reads as 1.
    EXPECT_EQ(store.ReadInteger("KESTRIA", "BGM", 0), 1);
}

TEST(SettingsStore, TextValuesCannotAddLines) {
    SettingsStore store;
    // The newline is dropped when the value is written, so the text after it stays part of
    // PlayerName rather than becoming its own SMode line.
    store.WriteText("KESTRIA", "PlayerName", "a\nSMode=1");
    SettingsStore again;
    again.Parse(store.Serialise());
    EXPECT_FALSE(again.Has("KESTRIA", "SMode"));
    EXPECT_EQ(again.ReadText("KESTRIA", "PlayerName", ""), "aSMode=1");
}

TEST(SettingsStore, AFailedWriteKeepsTheOldFile) {
    TempDir dir;
    const auto file = dir.Path() / "settings.ini";
    SettingsStore store;
    store.WriteInteger("KESTRIA", "Clear", 1);
    ASSERT_TRUE(store.Save(file));
    // A directory where the temporary file would go makes the write fail half-way.
    std::filesystem::create_directories(dir.Path() /
                                        ("settings.ini.tmp" + std::to_string(getpid())));
    store.WriteInteger("KESTRIA", "Clear", 2);
    // Save reports the failure, and the previous contents stay in place.
    EXPECT_FALSE(store.Save(file));
    EXPECT_NE(FileText(file).find("Clear=1"), std::string::npos);
}

TEST(SettingsStore, SurnameWrittenToTheStoreSurvivesARestart) {
    TestGame game;
    game.Script("main", "text\n");
    TForm1& e = game.Start();
    SettingsStore store = e.settingsFile.Open();
    store.WriteText(kSettingsSection, "PlayerName", Sjis("鈴木"));
    ASSERT_TRUE(e.settingsFile.Write(store));

    HeadlessPlatform platform;
    TForm1 restarted(platform, game.GamePaths());
    FormCreate(restarted);
    EXPECT_EQ(restarted.vars.StringSlot(0), Sjis("鈴木"));
}

TEST(SettingsFailure, IsToldOnceWhenItHappensAndKeepsWhatWasWritten) {
    TestGame game;
    // The sleep lets the first name reach the file by 200 ms; the two later names are written
    // after the temporary path has been blocked.
    game.Script("main", "*string 0 佐藤\n*sleep 300\n*string 0 鈴木\n*string 0 高橋\n");
    TForm1& e = game.Start();
    game.RunUntil(200);
    ASSERT_NE(FileText(e.settingsFile.Path()).find("佐藤"), std::string::npos);
    // A folder where the temporary file would go makes every later write fail.
    std::filesystem::create_directories(e.settingsFile.Path().string() + ".tmp" +
                                        std::to_string(getpid()));
    ::testing::internal::CaptureStderr();
    game.RunUntil(1000);
    const std::string err = ::testing::internal::GetCapturedStderr();
    const std::string told = "cannot write the settings to " + e.settingsFile.Path().string();
    const size_t first = err.find(told);
    EXPECT_NE(first, std::string::npos) << err;
    // Both later writes fail, but the search past the first message must find no second one.
    EXPECT_EQ(err.find(told, first + 1), std::string::npos) << err;
    // The in-memory value still follows the script even though the file cannot be updated.
    EXPECT_EQ(e.vars.StringSlot(0), Sjis("高橋"));
    EXPECT_NE(FileText(e.settingsFile.Path()).find("PlayerName=佐藤"), std::string::npos);
}

TEST(SettingsStore, WritingBackChangesOnlyTheLinesOfWrittenValues) {
    TempDir dir;
    const auto file = dir.Path() / "settings.ini";
    const std::string before =
        "; kept as the player wrote it\n"
        "[Other]\n"
        "Clear=7\n"
        "\n"
        "[kestria]\n"
        "clear = 1\n"
        "Delay=0\n"
        "a damaged line\n"
        "CLEAR=2\n"
        "\n"
        "[Last]\n"
        "x=1";
    WriteBytes(file, before);
    SettingsStore store;
    store.Load(file);
    // Within a section, "clear = 1" and "CLEAR=2" are the same name, and the later line wins.
    EXPECT_EQ(store.ReadInteger("KESTRIA", "Clear", 0), 2);  // the last of a repeated name
    // Writing the value a key already holds does not count as a change.
    store.WriteInteger("KESTRIA", "Delay", 0);               // what it already holds
    EXPECT_FALSE(store.HasChanges());
    store.WriteInteger("KESTRIA", "Clear", 3);
    store.WriteText("KESTRIA", "PlayerName", Sjis("佐藤"));
    store.WriteInteger("New", "Value", 5);
    ASSERT_TRUE(store.Save(file));
    // Both spellings of Clear are rewritten in place as clear=3 and CLEAR=3, keeping their case
    // but losing the spaces around '='. The new key goes after the last line of its section and
    // before the blank line. The new section is appended after a blank line, and the unterminated
    // "x=1" gains a newline.
    EXPECT_EQ(FileText(file),
              "; kept as the player wrote it\n"
              "[Other]\n"
              "Clear=7\n"
              "\n"
              "[kestria]\n"
              "clear=3\n"
              "Delay=0\n"
              "a damaged line\n"
              "CLEAR=3\n"
              "PlayerName=佐藤\n"
              "\n"
              "[Last]\n"
              "x=1\n"
              "\n"
              "[New]\n"
              "Value=5\n");

    // Nothing written since: nothing to write.
    std::filesystem::remove(file);
    // With nothing changed since the last save, Save succeeds without creating the file.
    EXPECT_TRUE(store.Save(file));
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(SettingsFile, StartClearsTheTemporariesOfKilledWritesAndOnlyThose) {
    TestGame game;
    game.Script("main", "*gameclr\n");
    const auto config = game.ConfigDir();
    // 4194304 is the largest process id Linux gives, so these processes cannot run.
    const std::vector<std::string> stale = {"settings.ini.tmp4194399", "settings.ini.tmp99999999"};
    // These are kept: a running process, a suffix that is not a number, an empty suffix, another
    // file's temporary, and digits followed by other characters.
    const std::vector<std::string> kept = {"settings.ini.tmp1",  // process 1 always runs
                                           "settings.ini.tmpx", "settings.ini.tmp",
                                           "other.ini.tmp4194399", "settings.ini.tmp4194399x"};
    for (const auto& name : stale) WriteBytes(config / name, "half a file");
    for (const auto& name : kept) WriteBytes(config / name, "not ours");
    game.Start();
    game.RunUntil(500);
    for (const auto& name : stale) EXPECT_FALSE(std::filesystem::exists(config / name)) << name;
    for (const auto& name : kept) EXPECT_TRUE(std::filesystem::exists(config / name)) << name;
    // The *gameclr in the script leaves Clear=1 in the stored file.
    EXPECT_EQ(game.StoredSettings().ReadInteger(kSettingsSection, "Clear", 0), 1);
    // The game's own temporary does not outlive its writes either.
    EXPECT_FALSE(std::filesystem::exists(config / ("settings.ini.tmp" + std::to_string(getpid()))));
}

TEST(SettingsFile, AFileTooLargeToBeSettingsIsToldLeftAloneAndTheDefaultsUsed) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
    };
    const std::vector<Case> cases = {
        {"20 MiB of blank lines",
         [](const std::filesystem::path& f) {
             // 20 << 20 newlines is 20 MiB, placed after a valid FONTSIZE line.
             WriteBytes(f, "[KESTRIA]\nFONTSIZE=30\n" + std::string(20 << 20, '\n'));
         }},
        {"an 8 GiB sparse file",
         [](const std::filesystem::path& f) {
             WriteBytes(f, "[KESTRIA]\nFONTSIZE=30\n");
             // 8 << 30 bytes is 8 GiB, most of it past the written text.
             std::filesystem::resize_file(f, uint64_t{8} << 30);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestGame game;
        game.Script("main", "*string 0 佐藤\n*gameclr\n");
        game.Write();
        const auto file = game.ConfigDir() / "settings.ini";
        c.make(file);
        const auto sizeBefore = std::filesystem::file_size(file);
        ::testing::internal::CaptureStderr();
        TForm1& e = game.Start();
        game.RunUntil(500);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("the defaults"), std::string::npos) << err;
        // FONTSIZE=30 from the file is not used; the default of 21 applies.
        EXPECT_EQ(e.settings.FONTSIZE, 21);
        // What the game wrote lasts for the run and the file stays as it was.
        EXPECT_EQ(e.settingsFile.Open().ReadInteger(kSettingsSection, "Clear", 0), 1);
        // An unchanged size shows that no save replaced the oversized file.
        EXPECT_EQ(std::filesystem::file_size(file), sizeBefore);
    }
}

}  // namespace
}  // namespace tavrin::testing

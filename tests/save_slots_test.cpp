/*
 * Tests slot files end to end: state round trips, the exact 143378-byte slot layout, hand-built
 * files, damaged and wild files, failed saves, automatic and quick saves, and system data.
 * SaveGame builds a game in which main calls part, part waits on a spoken line, and main then
 * types another page. State() compares engine state through the state dump with its clock removed.
 * Tests either write slot files through SaveSlot and inspect them, or write the bytes themselves
 * and call LoadSlot. Automatic saves rotate through slots 61..80, with the newest at 61.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "play_fixture.h"
#include "core/resources/file_io.h"
#include "screens/save_load.h"
#include "screens/save_slots.h"
#include "screens/system.h"
#include "shell/startup.h"
#include "shell/state_dump.h"
#include "test_game.h"
#include "test_pictures.h"
#include "core/text/sjis.h"

namespace tavrin::testing {
namespace {
namespace fs = std::filesystem;

// A story that calls into a second script, shows a background and types a page, then waits.
constexpr const char* kMain =
    "*title 第一章\n"
    "!V001=7\n"
    "!F010=1\n"
    "*gra Abg 0\n"
    "*call part\n"
    "!V002=2\n"
    "次のページ。\n"
    "\\\n";
// Sets T0100 and waits on a line. After the click it sets V001 to 8 and its *end returns to main,
// just after the call.
constexpr const char* kPart =
    "!T0100=1\n"
    "「こんにちは」\n"
    "\\\n"
    "!V001=8\n"
    "*end\n";

struct SaveGame {
    TestGame game;
    TForm1& Start(std::string_view main = kMain) {
        game.Script("main", main)
            .Script("part", kPart)
            .Script("main2", "タイトル\n")
            .Picture("Abg", testpics::DrawnBackground(800, 600));
        return game.Start();
    }
    TForm1& E() { return game.Engine(); }
    HeadlessPlatform& P() { return game.Platform(); }
    // Runs until the script waits for a click.
    void RunToWait() {
        // The 5000-tick cap keeps a script that never waits from hanging the test; the assertion
        // then fails it.
        const uint32_t limit = P().TickCount() + 5000;
        while (E().modes.WaitKind == kWaitNone && P().TickCount() < limit) {
            game.RunUntil(P().TickCount() + 30);
        }
        ASSERT_NE(E().modes.WaitKind, kWaitNone);
    }
    void Click() {
        PBMouseDown(E(), MouseButton::Left, 400, 300);
        PBMouseUp(E(), MouseButton::Left, 400, 300);
        // 400 ticks give the click time to take effect before the test checks anything.
        game.RunUntil(P().TickCount() + 400);
    }
    // The state dump without the clock.
    nlohmann::ordered_json State() {
        nlohmann::ordered_json d = BuildStateDump(E());
        // Two dumps taken at different ticks would differ only in "time", so dropping it lets
        // whole states compare equal.
        d.erase("time");
        return d;
    }
    SaveFolder Folder() { return SaveFolderOf(E()); }
};

TEST(SaveAndLoad, ALoadReturnsToTheSavedPageWithTheSameState) {
    SaveGame g;
    TForm1& e = g.Start();
    // The first wait comes inside part, on 「こんにちは」.
    g.RunToWait();
    ASSERT_EQ(e.script.currentName, "part");
    const nlohmann::ordered_json saved = g.State();
    const Surface frame = e.surfaces.FrameSurface;
    SaveSlot(e, 1, false);
    ASSERT_EQ(g.Folder().Probe(1).state, SlotState::Present);
    EXPECT_NE(g.Folder().Probe(1).header.find(Sjis("第一章")), std::string::npos);

    // The click runs part on to V001=8 and *end, then main types its second page and waits again.
    g.Click();
    g.RunToWait();
    ASSERT_EQ(e.vars.V[1], 8);
    ASSERT_EQ(e.script.currentName, "main");

    LoadSlot(e, 1);
    // The dump must match the one taken before saving, field for field.
    EXPECT_EQ(g.State(), saved);
    EXPECT_TRUE(e.surfaces.FrameSurface == frame) << "the saved page shows again";
    // And the game goes on from there as it did the first time.
    g.Click();
    g.RunToWait();
    EXPECT_EQ(e.vars.V[1], 8);
    EXPECT_EQ(e.vars.V[2], 2);
}

// A slot written after a scripted game holds its values at the documented offsets.
TEST(SaveAndLoad, TheSlotFileHoldsEachValueAtItsOffset) {
    SaveGame g;
    TForm1& e = g.Start();
    g.RunToWait();
    e.vars.SetStringSlot(3, Sjis("かぎ"));
    SaveSlot(e, 2, false);
    const auto bytes = ReadWholeFile(*g.Folder().FindSlot(2));
    ASSERT_TRUE(bytes);
    // Any other size would shift every offset below.
    ASSERT_EQ(bytes->size(), 143378u);
    // Reads a little-endian 32-bit word at a byte offset.
    auto word = [&](size_t offset) {
        return static_cast<int32_t>(LoadLe32(bytes->data() + offset));
    };
    // Reads up to the first zero byte, so each field must be zero-terminated inside the file.
    auto text = [&](size_t offset) {
        return std::string(reinterpret_cast<const char*>(bytes->data() + offset));
    };
    struct Word {
        const char* field;
        size_t offset;
        int32_t expected;
    };
    // Variables V and S are 4-byte words: V001 sits at 1280+1*4 and S026 at 5280+26*4. The
    // interpreter's words start at 17570.
    const Word words[] = {
        {"V001", 1280 + 4, 7},
        {"S026 (auto advance off in the file)", 5280 + 26 * 4, 0},
        {"call depth", 17570, 1},
        {"window open", 17570 + 40, 1},
        {"wait kind", 17570 + 52, 1},
        {"interpreter enabled", 17570 + 92, 1},
        {"script size", 17570 + 108, e.script.scriptSize},
        {"resume offset", 17570 + 104, e.script.readPosition},
        {"line start", 17570 + 100, e.script.lineStart},
        {"text row", 17570 + 72, e.text.page.row},
        {"log count", 17570 + 84, e.text.log.count},
    };
    for (const Word& w : words) EXPECT_EQ(word(w.offset), w.expected) << w.field;
    struct Text {
        const char* field;
        size_t offset;
        std::string expected;
    };
    // Script names sit in 30-byte steps from 89874, and string slots are 32 bytes each from 90898.
    const Text texts[] = {
        {"caller's script", 89874, "main"},          {"current script", 89874 + 270, "part"},
        {"last loaded script", 89874 + 300, "PART"}, {"background", 89874 + 330, "Abg"},
        {"$3", 90898 + 3 * 32, Sjis("かぎ")},        {"header title", 21, Sjis("第一章")},
    };
    for (const Text& t : texts)
        EXPECT_EQ(text(t.offset).substr(0, t.expected.size()), t.expected) << t.field;
    // The page's characters are searched in a 2000-byte window starting at 91538 instead of being
    // read at a fixed cell.
    const std::string page(reinterpret_cast<const char*>(bytes->data() + 91538), 2000);
    EXPECT_NE(page.find(Sjis("「こんにちは」")), std::string::npos) << "the page's characters";
    // Flags pack eight to a byte with the lowest bit first: 10 is 8+2, so F010 is byte 1, bit 2.
    EXPECT_EQ((*bytes)[128 + 1], 0x04) << "F010 is bit 2 of byte 1";
    EXPECT_EQ((*bytes)[16320 + 12], 0x10) << "T0100 is bit 4 of byte 12";
    // The header's fifth byte must be a slash.
    EXPECT_EQ(text(0).substr(4, 1), "/");
}

// A file written by another program from the layout alone loads here.
TEST(SaveAndLoad, ASlotBuiltFromTheLayoutLoads) {
    SaveGame g;
    TForm1& e = g.Start();
    g.RunToWait();
    // The buffer is zero-filled and exactly the slot size, so every field not written here loads
    // as zero or an empty string.
    Bytes b(143378, 0);
    auto put = [&](size_t offset, int32_t v) {
        StoreLe32(b.data() + offset, static_cast<uint32_t>(v));
    };
    auto text = [&](size_t offset, const std::string& s) {
        std::memcpy(b.data() + offset, s.data(), s.size());
    };
    text(0, "2001/02/03 04:05:06  from elsewhere");
    b[128] = 0x01;                // F000
    put(1280 + 4 * 500, -12345);  // V500
    put(5280 + 4 * 23, 1);        // S023: the left character shown
    // 9999 = 1249*8+7, so T9999 is the top bit of byte 1249.
    b[16320 + 1249] = 0x80;       // T9999
    put(17570, 1);                // call depth 1
    // The return offset points at "!V002=2" in main's code-page-932 bytes, the line right after
    // *call.
    const int32_t back = static_cast<int32_t>(Sjis(kMain).find("!V002=2"));
    put(17570 + 4, back);  // return offset into MAIN, after its "call"
    put(17570 + 40, 1);    // window open
    put(17570 + 52, 1);    // waiting for a click
    put(17570 + 68, 4);    // text column
    put(17570 + 72, 1);    // text row
    put(17570 + 92, 1);    // interpreter enabled
    put(17570 + 96, 1);    // need next line
    // Resuming at "!V001=8" makes the next click continue part just after its wait.
    const int32_t resume = static_cast<int32_t>(Sjis(kPart).find("!V001=8"));
    put(17570 + 104, resume);
    text(89874, "MAIN");
    text(89874 + 270, "part");
    text(89874 + 300, "PART");
    text(89874 + 330, "ABG");
    text(90898 + 5 * 32, "five");
    text(91538 + 100, "row one");
    // Slot n lives in the "save" folder as a two-digit file name, here save07.dat.
    fs::create_directories(e.paths.saveDir / "save");
    ASSERT_TRUE(WriteFileAtomic(e.paths.saveDir / "save" / "save07.dat", b));
    LoadSlot(e, 7);
    EXPECT_EQ(e.vars.V[500], -12345);
    EXPECT_TRUE(TestBit(e.vars.F, 0));
    EXPECT_TRUE(TestBit(e.vars.T, 9999));
    EXPECT_EQ(e.vars.StringSlot(5), "five");
    EXPECT_EQ(e.interp.callStack.depth, 1);
    EXPECT_EQ(e.interp.callStack.entries[0].scriptName, "MAIN");
    EXPECT_EQ(e.interp.callStack.entries[0].returnOffset, back);
    EXPECT_EQ(e.script.currentName, "part");
    EXPECT_EQ(e.script.readPosition, resume);
    EXPECT_EQ(e.surfaces.PictureNameSlots[kSlotBackground], "ABG");
    EXPECT_EQ(e.text.page.row, 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(e.text.page.chars[1].data()), 7),
              "row one");
    EXPECT_EQ(e.modes.SaveLoadScreen, kSaveLoadClosed);
    // The click goes on at the resume offset: V001 becomes 8 and "end" returns to MAIN.
    g.Click();
    g.RunToWait();
    EXPECT_EQ(e.vars.V[1], 8);
    EXPECT_EQ(e.vars.V[2], 2);
    EXPECT_EQ(e.script.currentName, "MAIN");
}

TEST(SaveAndLoad, DamagedSlotsAreRefusedAndChangeNothing) {
    SaveGame g;
    TForm1& e = g.Start();
    g.RunToWait();
    // Slot 3 is too short, slot 4 is a folder and slot 5 is missing; each load must leave the
    // state unchanged.
    fs::create_directories(e.paths.saveDir / "save");
    std::ofstream(e.paths.saveDir / "save" / "save03.dat", std::ios::binary)
        << std::string(1000, 'x');
    fs::create_directories(e.paths.saveDir / "save" / "save04.dat");
    const nlohmann::ordered_json before = g.State();
    for (int slot : {3, 4, 5}) {
        LoadSlot(e, slot);
        EXPECT_EQ(g.State(), before) << "slot " << slot;
    }
    EXPECT_FALSE(e.modes.ModalBusy);
}

// Any bytes of the right size load without harm: every number that indexes engine state is held
// inside its range, and the game keeps running.
TEST(SaveAndLoad, WildValuesInASlotAreHeldInRange) {
    SaveGame g;
    TForm1& e = g.Start();
    g.RunToWait();
    fs::create_directories(e.paths.saveDir / "save");
    // All three fills give every word a large or negative value; 0x80 and 0xFF both make each word
    // negative.
    for (const uint8_t fill : {uint8_t{0xFF}, uint8_t{0x7F}, uint8_t{0x80}}) {
        Bytes b(143378, fill);
        // Five bytes copy "PART" with its terminating zero.
        std::memcpy(b.data() + 89874 + 300, "PART", 5);  // a script that exists
        ASSERT_TRUE(WriteFileAtomic(e.paths.saveDir / "save" / "save09.dat", b));
        LoadSlot(e, 9);
        EXPECT_GE(e.interp.callStack.depth, 0);
        // The call depth stays within 0..9, the row within 0..19, the log count within 1000, and
        // the read position within the script.
        EXPECT_LE(e.interp.callStack.depth, 9);
        EXPECT_LE(e.script.readPosition, e.script.scriptSize);
        EXPECT_GE(e.text.page.row, 0);
        EXPECT_LT(e.text.page.row, 20);
        EXPECT_LT(e.text.log.count, 1001);
        EXPECT_FALSE(e.modes.ModalBusy);
        // Running on and clicking shows that the game still plays after each load.
        g.game.RunUntil(g.P().TickCount() + 500);
        g.Click();
    }
}

TEST(SaveAndLoad, AFailedSaveSaysSoAndTouchesNoOtherSlot) {
    SaveGame g;
    TForm1& e = g.Start();
    g.RunToWait();
    SaveSlot(e, 1, false);
    // A file where the slot folder should be: nothing can be saved.
    const fs::path folder = e.paths.saveDir / "save";
    // The real folder is set aside and a plain file takes its place, so saving to slot 2 cannot
    // create its file.
    fs::rename(folder, e.paths.saveDir / "kept");
    std::ofstream(folder) << "not a folder";
    const Surface screen = e.platform.PaintBox();
    SaveSlot(e, 2, false);
    EXPECT_FALSE(e.modes.ModalBusy);
    EXPECT_TRUE(e.platform.PaintBox() == screen) << "the notice gives the screen back";
    // The folder is restored before probing, so the checks see slot 1 from before the failure.
    fs::remove(folder);
    fs::rename(e.paths.saveDir / "kept", folder);
    EXPECT_EQ(g.Folder().Probe(1).state, SlotState::Present);
    EXPECT_EQ(g.Folder().Probe(2).state, SlotState::Empty);
}

TEST(SaveAndLoad, TheSurnameComesFromTheSettings) {
    SaveGame g;
    g.game.Setting("PlayerName", "鈴木");
    TForm1& e = g.Start();
    g.RunToWait();
    SaveSlot(e, 1, false);
    // StringSlot(0) after a load takes the current setting, not the name saved in the slot or the
    // value in the slot.
    e.settings.PlayerName = Sjis("山田");
    e.vars.SetStringSlot(0, Sjis("別人"));
    LoadSlot(e, 1);
    EXPECT_EQ(e.vars.StringSlot(0), Sjis("山田"));
    // S[6] must read 0 after this load and 1 after the next one.
    EXPECT_EQ(e.vars.S[6], 0);
    e.settings.PlayerName = Sjis("佐藤");
    LoadSlot(e, 1);
    EXPECT_EQ(e.vars.StringSlot(0), Sjis("佐藤"));
    EXPECT_EQ(e.vars.S[6], 1);
}

TEST(SaveAndLoad, ChoicesSaveAutomaticallyAndResumeAtTheChoice) {
    SaveGame g;
    TForm1& e = g.Start("!V001=1\n*select\n{東\n!V001=2\n{西\n!V001=3\n}\n");
    // Twenty older automatic saves are already there.
    SaveFolder folder = g.Folder();
    {
        SlotFile old;
        // Twenty older automatic saves fill slots 61..80.
        for (int slot = 61; slot <= 80; ++slot) {
            old.header = "old " + std::to_string(slot);
            ASSERT_TRUE(folder.WriteSlot(slot, old));
        }
    }
    while (e.modes.ChoiceMode == kChoiceNone && g.P().TickCount() < 3000) {
        g.game.RunUntil(g.P().TickCount() + 30);
    }
    ASSERT_EQ(e.modes.ChoiceMode, kChoiceWindow);
    // The save made at the choice went into slot 61 and shifted each older one up a slot: 61 moved
    // to 62, 79 to 80, and "old 80" is gone.
    EXPECT_EQ(folder.Probe(62).header, "old 61");
    EXPECT_EQ(folder.Probe(80).header, "old 79");
    const SlotRead newest = folder.ReadSlot(61);
    ASSERT_TRUE(newest.file);
    // The resume offset is the start of the *select line, not the position after it, so loading
    // shows the choice again.
    EXPECT_EQ(newest.file->interpreter[kWordResumeOffset], e.script.lineStart)
        << "a save during a choice resumes at the choice command";

    // Loading it puts the same choice up again.
    e.vars.V[1] = 99;
    LoadSlot(e, 61);
    EXPECT_EQ(e.vars.V[1], 1);
    // The 8000-tick cap is wider than the 3000 above because the clock has already moved on.
    while (e.modes.ChoiceMode == kChoiceNone && g.P().TickCount() < 8000) {
        g.game.RunUntil(g.P().TickCount() + 30);
    }
    EXPECT_EQ(e.modes.ChoiceMode, kChoiceWindow);

    // S028 turns automatic saving off.
    e.vars.S[28] = 1;
    AutoSave(e);
    // Reaching the choice a second time saved again, pushing the first automatic save from 61 to
    // 62. With S[28] set, AutoSave must leave slot 62 as it is.
    EXPECT_EQ(folder.Probe(62).header, newest.file->header);
}

TEST(SaveAndLoad, SystemDataAccumulateAcrossLoadsAndReachTheSettings) {
    SaveGame g;
    TForm1& e = g.Start();
    g.RunToWait();
    // This slot is written before the E flag, CG bit, read mark and G[3] are set.
    SaveSlot(e, 1, false);  // no E flags, CG or read marks yet
    SetBit(e.vars.E, 5);
    SetBit(e.vars.cg, 7);
    e.vars.SetReadMark(42);
    e.vars.G[3] = 33;
    SyncSystemData(e);
    // Loading the older slot keeps those four, so they are held outside the slot file.
    LoadSlot(e, 1);
    EXPECT_TRUE(TestBit(e.vars.E, 5));
    EXPECT_TRUE(TestBit(e.vars.cg, 7));
    EXPECT_TRUE(e.vars.ReadMark(42));
    const auto data = ReadWholeFile(e.paths.saveDir / "save0.dat");
    ASSERT_TRUE(data);
    EXPECT_EQ(data->size(), 10880u);
    // 0x20 is bit 5 alone, the E flag set above, in the same lowest-bit-first order as the slot's
    // flags.
    EXPECT_EQ((*data)[0], 0x20);
    // G[3] is also stored in the settings under the key GV03.
    EXPECT_EQ(g.game.StoredSettings().ReadInteger(kSettingsSection, "GV03", 0), 33);
    const auto lists = ReadWholeFile(e.paths.saveDir / "kaiso.dat");
    ASSERT_TRUE(lists);
    EXPECT_EQ(lists->size(), 2640u);
}

TEST(SaveAndLoad, QuickSlotTakesTheQuickSaveAndLoadsAfterTheConfirmation) {
    SaveGame g;
    TForm1& e = g.Start();
    g.RunToWait();
    e.vars.S[26] = 4;  // auto advance on
    QuickSave(e);
    // QuickSave turns auto-advance off by clearing S[26].
    EXPECT_EQ(e.vars.S[26], 0);
    EXPECT_EQ(g.Folder().Probe(kQuickSlot).state, SlotState::Present);
    e.vars.V[1] = 50;
    AskConfirm(e, Sjis("クイックロードしますか？"), kActionQuickLoad);
    // (310,200) is the same Yes position used on the save screen; confirming restores V[1] to 7,
    // the value at the quick save.
    ConfirmHover(e, 310, 200);
    ConfirmClick(e, MouseButton::Left);
    EXPECT_EQ(e.vars.V[1], 7);
}

TEST(SaveAndLoad, TitleStoresTheSceneTitle) {
    SaveGame g;
    TForm1& e = g.Start("*title " + std::string(70, 'x') + "\n\\\n");
    g.RunToWait();
    // A 70-byte title is kept as its first 63 bytes in string slot 9.
    EXPECT_EQ(e.vars.StringSlot(9), std::string(63, 'x'));
}

}  // namespace
}  // namespace tavrin::testing

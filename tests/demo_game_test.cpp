// The bundled demo game as a whole: the script checker finds nothing in it, the generator draws
// the system pictures in the layouts the engine reads, and the scripts survive packing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "devtools/script_checker.h"
#include "core/resources/archive.h"
#include "core/resources/file_io.h"
#include "core/resources/png_io.h"
#include "core/resources/script_codec.h"
#include "test_paths.h"
#include "core/text/sjis.h"
#include "core/text/text_page.h"

namespace fs = std::filesystem;

namespace tavrin {
namespace {

#ifdef TAVRIN_DEMO_SOURCE_DIR
const fs::path kSourceDir = TAVRIN_DEMO_SOURCE_DIR;
const fs::path kBuildDir = TAVRIN_DEMO_BUILD_DIR;
#else
const fs::path kSourceDir;
const fs::path kBuildDir;
#endif

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::vector<std::string> ReadLines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
    }
    return lines;
}

// The demo's script sources and the pictures its generator drew, names upper-cased.
struct Game {
    std::map<std::string, std::vector<std::string>> scripts;  // name -> lines
    std::set<std::string> pictures;
};

Game LoadGame() {
    Game g;
    for (const auto& e : fs::directory_iterator(kSourceDir / "scripts")) {
        if (e.path().extension() == ".txt") {
            g.scripts[Upper(e.path().stem().string())] = ReadLines(e.path());
        }
    }
    for (const auto& rel : ReadLines(kBuildDir / "game-assets" / "assets.list")) {
        const fs::path p(rel);
        const std::string kind = p.parent_path().string();
        if (kind == "pictures" || kind == "jpeg") g.pictures.insert(Upper(p.stem().string()));
    }
    return g;
}

class DemoGame : public ::testing::Test {
  protected:
    void SetUp() override {
        if (kSourceDir.empty()) GTEST_SKIP() << "the demo game is not part of this build";
    }
};

TEST_F(DemoGame, ScriptCheckerFindsNothing) {
    // Every name the scripts use exists, every jump lands, every page fits its text layer.
    const auto game = ReadGameForCheck(kBuildDir / "game");
    ASSERT_TRUE(game) << game.error();
    for (const Finding& f : CheckGame(*game)) ADD_FAILURE() << FormatFinding(f);
}

TEST_F(DemoGame, SystemPicturesHaveTheLayoutsTheEngineReads) {
    struct Case {
        const char* name;
        int width, height;  // 0: any
    } cases[] = {
        {"sys_sw", 0, 96},       {"sys_sw2", 0, 96},    {"sys_qbtn", 184, 110},
        {"sys_clickw", 360, 50}, {"sys_gaiji", 48, 24}, {"sys_tw0", 800, 360},
        {"sys_tips", 0, 0},
    };
    std::map<std::string, Surface> loaded;
    for (const Case& c : cases) {
        const auto bytes =
            ReadWholeFile(kBuildDir / "game-assets" / "pictures" / (std::string(c.name) + ".png"));
        ASSERT_TRUE(bytes) << c.name;
        auto picture = DecodePng(*bytes);
        ASSERT_TRUE(picture) << c.name;
        if (c.width) {
            EXPECT_EQ(picture->Width(), c.width) << c.name;
        }
        if (c.height) {
            EXPECT_EQ(picture->Height(), c.height) << c.name;
        }
        loaded[c.name] = std::move(*picture);
    }
    // Option texts longer than 27 bytes switch to the wide button: it must be wider.
    EXPECT_GT(loaded["sys_sw2"].Width(), loaded["sys_sw"].Width());
    EXPECT_GE(loaded["sys_sw"].Width(), 12 * 27 + 32);
    // The pop-up is colour over coverage: two halves.
    EXPECT_EQ(loaded["sys_tips"].Height() % 2, 0);
    // The two picture glyphs are white on black coverage, both drawn.
    const Surface& gaiji = loaded["sys_gaiji"];
    EXPECT_EQ(gaiji.Row(12)[3 * 12], 255);       // the middle of the filled diamond
    EXPECT_EQ(gaiji.Row(12)[3 * (24 + 12)], 0);  // the hole of the open one
    EXPECT_EQ(gaiji.Row(0)[0], 0);
}

// The settings' "ボイス" button plays the voice "TON1145" by name.
TEST_F(DemoGame, HasTheTestVoiceTheSettingsPlay) {
    const auto written = ReadLines(kBuildDir / "game-assets" / "assets.list");
    EXPECT_NE(std::find(written.begin(), written.end(), "voices/TON1145.wav"), written.end());
}

TEST_F(DemoGame, CharactersHaveSoftMasksOfTheirOwnSize) {
    const Game g = LoadGame();
    int characters = 0;
    for (const std::string& name : g.pictures) {
        if (name[0] != 'B') continue;
        ++characters;
        const fs::path dir = kBuildDir / "game-assets" / "pictures";
        // The files keep the case the generator gave them; find them without regard to case.
        const auto imageFile = FindFileNoCase(dir, name + ".PNG");
        const auto maskFile = FindFileNoCase(dir, "M" + name.substr(1) + ".PNG");
        ASSERT_TRUE(imageFile && maskFile) << name;
        const auto image = DecodePng(*ReadWholeFile(*imageFile));
        const auto mask = DecodePng(*ReadWholeFile(*maskFile));
        ASSERT_TRUE(image && mask) << name;
        EXPECT_EQ(image->Width(), mask->Width()) << name;
        EXPECT_EQ(image->Height(), 600) << name;  // mirroring assumes 600 rows
        EXPECT_EQ(mask->Height(), 600) << name;
        bool transparent = false, opaque = false, soft = false;
        for (int y = 0; y < mask->Height(); ++y) {
            for (int x = 0; x < mask->Width(); ++x) {
                const uint8_t v = mask->Row(y)[3 * x];
                transparent |= v == 0;
                opaque |= v == 255;
                soft |= v > 40 && v < 215;
            }
        }
        EXPECT_TRUE(transparent && opaque && soft) << name;
    }
    EXPECT_GE(characters, 6);
}

TEST_F(DemoGame, ScriptArchiveHoldsEveryScriptAsWritten) {
    ArchiveSlot slot;
    slot.fileName = "qz_data.tvn";
    slot.layout = IndexLayout::S;
    LoadArchiveIndex(slot, kBuildDir / "game");
    ASSERT_TRUE(slot.Present());
    const Game g = LoadGame();
    for (const auto& [name, lines] : g.scripts) {
        const int index = FindEntry(slot, name);
        ASSERT_GE(index, 0) << name;
        const auto entry = ReadEntry(slot, index);
        ASSERT_TRUE(entry) << name;
        std::string source;
        for (const auto& l : lines) source += l + "\n";
        EXPECT_EQ(DecodeScriptEntry(*entry), source) << name;
    }
}

}  // namespace
// The title's and the extras' menus are no choices of the story: they take no automatic save,
// so visits to the title never push the story's saves out; the story's choices save again.
TEST_F(DemoGame, TheTitleMenuTakesNoAutomaticSave) {
    const fs::path out = fs::path(TAVRIN_TESTS_OUTPUT_DIR) / "demo-title-autosave";
    fs::remove_all(out);
    fs::create_directories(out);
    {
        std::ofstream input(out / "input.txt");
        input << "@3400 click 400 60\n@4500 state title.json\n@4700 move 400 114\n"
                 "@5100 click 400 114\n@5551 dialog TForm2 ok\n@6000 state story.json\n";
    }
    const std::string command = "cd '" + out.string() + "' && '" + TAVRIN_BINARY +
                                "' --headless --game '" + (kBuildDir / "game").string() +
                                "' --config config --save-dir save --input input.txt "
                                "--until 6200 >log.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    auto state = [&](const char* file) {
        const auto bytes = ReadWholeFile(out / file);
        return bytes ? nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false)
                     : nlohmann::json();
    };
    const auto title = state("title.json");
    ASSERT_TRUE(title.is_object());
    EXPECT_EQ(title["modes"]["ChoiceMode"], 1);
    EXPECT_EQ(title["S"][28], 1);
    EXPECT_FALSE(fs::exists(out / "save" / "save" / "save61.dat"));
    const auto story = state("story.json");
    ASSERT_TRUE(story.is_object());
    EXPECT_EQ(story["S"][28], 0);
}

}  // namespace tavrin

// Recorded play-throughs of the demo game: each tests/demo/NAME.input is a headless input script
// that plays the demo from the start; the screenshots it takes are compared exactly with
// tests/demo/golden/NAME/, and its "# expect" lines are checked against the state dumps it
// writes. See golden.h for what happens when a frame differs and how to renew the goldens.
//
// Lines the test reads in an input script (the engine skips them as comments):
//   # until MS                          run the engine until this virtual time
//   # expect FILE.json /json/pointer VALUE   VALUE is JSON: 3, true, "ENDING"; end.json is
//                                       the state when the run stops
//   # expect-text FILE.json TEXT        some row of the text page contains TEXT
//   # same A.json B.json                two state dumps agree in everything but the time
//   # game FOLDER                       the demo folder of the build to play: game (the
//                                       default) or game-en, the demo with its English patch
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "core/resources/file_io.h"
#include "core/resources/png_io.h"
#include "golden.h"
#include "test_paths.h"

namespace fs = std::filesystem;

namespace tavrin::testing {
namespace {

Surface Filled(int w, int h, uint8_t v) {
    Surface s(w, h);
    s.Fill(v, v, v);
    return s;
}

TEST(Golden, ComparesFramesExactlyAndBoxesTheDifference) {
    const Surface base = Filled(8, 6, 40);
    EXPECT_FALSE(CompareFrames(base, base));

    Surface changed = base;
    changed.Row(2)[3 * 5 + 1] = 41;  // one byte of one pixel
    changed.Row(4)[3 * 1] = 0;
    const auto d = CompareFrames(base, changed);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->pixels, 2);
    EXPECT_EQ(d->left, 1);
    EXPECT_EQ(d->top, 2);
    EXPECT_EQ(d->right, 6);
    EXPECT_EQ(d->bottom, 5);

    // A frame of another size differs where either frame lacks pixels.
    const auto sized = CompareFrames(base, Filled(8, 5, 40));
    ASSERT_TRUE(sized);
    EXPECT_EQ(sized->pixels, 8);
    EXPECT_EQ(sized->top, 5);

    const Surface picture = DiffPicture(base, changed);
    const uint8_t* red = picture.Row(2) + 3 * 5;
    EXPECT_EQ(red[0], 0);
    EXPECT_EQ(red[1], 0);
    EXPECT_EQ(red[2], 255);
    EXPECT_EQ(picture.Row(0)[0], 40 / 3);  // the rest dimmed
}

TEST(Golden, AMismatchFailsAndLeavesADiffPictureBesideTheScreenshot) {
    // This test sets the renewal switch itself; run it as if the switch were off.
    const char* renewing = std::getenv("TAVRIN_UPDATE_GOLDENS");
    const std::string saved = renewing ? renewing : "";
    unsetenv("TAVRIN_UPDATE_GOLDENS");
    const fs::path dir = fs::temp_directory_path() / "tavrin-golden-test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path golden = dir / "golden" / "frame.png";
    const fs::path shot = dir / "frame.png";
    ASSERT_TRUE(WritePngFile(Filled(4, 4, 10), shot));

    EXPECT_FALSE(MatchesGolden(shot, golden));  // no golden yet
    fs::create_directories(golden.parent_path());
    ASSERT_TRUE(WritePngFile(Filled(4, 4, 10), golden));
    EXPECT_TRUE(MatchesGolden(shot, golden));
    EXPECT_FALSE(fs::exists(dir / "frame.diff.png"));

    Surface other = Filled(4, 4, 10);
    other.Row(3)[3 * 3 + 2] = 200;
    ASSERT_TRUE(WritePngFile(other, shot));
    const auto result = MatchesGolden(shot, golden);
    EXPECT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("1 pixels"), std::string::npos)
        << result.message();
    const auto diff = ReadWholeFile(dir / "frame.diff.png");
    ASSERT_TRUE(diff);
    const auto diffPicture = DecodePng(*diff);
    ASSERT_TRUE(diffPicture);
    EXPECT_EQ(diffPicture->Row(3)[3 * 3 + 2], 255);

    // Renewing the goldens takes the new frame.
    setenv("TAVRIN_UPDATE_GOLDENS", "1", 1);
    EXPECT_TRUE(MatchesGolden(shot, golden));
    unsetenv("TAVRIN_UPDATE_GOLDENS");
    EXPECT_TRUE(MatchesGolden(shot, golden));
    fs::remove_all(dir);
    if (renewing) setenv("TAVRIN_UPDATE_GOLDENS", saved.c_str(), 1);
}

#ifdef TAVRIN_DEMO_SOURCE_DIR

struct PlayThrough {
    std::string name;
    fs::path input;
    std::string game = "game";
    uint32_t until = 0;
    std::vector<std::string> screenshots;
    struct Expect {
        std::string file, pointer, value;
        bool text = false;
    };
    std::vector<Expect> expects;
    std::vector<std::pair<std::string, std::string>> same;
};

PlayThrough ReadPlayThrough(const fs::path& input) {
    PlayThrough p;
    p.name = input.stem().string();
    p.input = input;
    std::ifstream in(input);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string first, second;
        words >> first;
        if (first == "#") {
            words >> second;
            std::string rest;
            if (second == "until") {
                words >> p.until;
            } else if (second == "expect") {
                PlayThrough::Expect e;
                words >> e.file >> e.pointer;
                std::getline(words >> std::ws, e.value);
                p.expects.push_back(e);
            } else if (second == "game") {
                words >> p.game;
            } else if (second == "same") {
                std::string a, b;
                words >> a >> b;
                p.same.emplace_back(a, b);
            } else if (second == "expect-text") {
                PlayThrough::Expect e;
                e.text = true;
                words >> e.file;
                std::getline(words >> std::ws, e.value);
                p.expects.push_back(e);
            }
        } else if (!first.empty() && first[0] == '@') {
            std::string event, file;
            words >> event >> file;
            if (event == "screenshot") p.screenshots.push_back(file);
        }
    }
    return p;
}

std::vector<fs::path> PlayThroughInputs() {
    std::vector<fs::path> inputs;
    const fs::path dir = fs::path(TAVRIN_TESTS_SOURCE_DIR) / "demo";
    if (!fs::exists(dir)) return inputs;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().extension() == ".input") inputs.push_back(e.path());
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

// Runs a play-through's input on the demo in `out` (the working folder, where its screenshots
// and state files land); `options` are added to the command line. Answers the exit status.
int RunPlayThrough(const PlayThrough& p, const fs::path& out, const std::string& options,
                   const std::string& environment = "") {
    fs::remove_all(out);
    fs::create_directories(out);
    // The program checks the expectation lines too, as a writer's CI runs them.
    const std::string expect =
        p.expects.empty() && p.same.empty() ? "" : " --expect '" + p.input.string() + "'";
    const std::string command = "cd '" + out.string() + "' && " + environment + " '" +
                                TAVRIN_BINARY + "' --headless --game '" + TAVRIN_DEMO_BUILD_DIR +
                                "/" + p.game + "' --config '" + (out / "config").string() +
                                "' --save-dir '" + (out / "save").string() + "' --input '" +
                                p.input.string() + "' --until " + std::to_string(p.until) +
                                " --dump-state end.json --screenshot end.png" + expect + " " +
                                options + " >'" + (out / "log.txt").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadLog(const fs::path& out) {
    const auto bytes = ReadWholeFile(out / "log.txt");
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

class DemoPlayThrough : public ::testing::TestWithParam<fs::path> {};

TEST_P(DemoPlayThrough, ReplaysToTheRecordedFramesAndState) {
    const PlayThrough p = ReadPlayThrough(GetParam());
    ASSERT_GT(p.until, 0u) << p.input << " needs a '# until MS' line";
    // What the play-through writes stays in this build's folder, which may not be the one that
    // made the demo.
    const fs::path out = fs::path(TAVRIN_TESTS_OUTPUT_DIR) / "demo-playthrough" / p.name;
    ASSERT_EQ(RunPlayThrough(p, out, ""), 0) << ReadLog(out);

    const fs::path goldens = fs::path(TAVRIN_TESTS_SOURCE_DIR) / "demo" / "golden" / p.name;
    for (const std::string& shot : p.screenshots) {
        EXPECT_TRUE(MatchesGolden(out / shot, goldens / shot));
    }
    for (const auto& e : p.expects) {
        const auto bytes = ReadWholeFile(out / e.file);
        ASSERT_TRUE(bytes) << "no state file " << e.file;
        const auto state = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
        ASSERT_FALSE(state.is_discarded()) << e.file;
        if (e.text) {
            bool found = false;
            for (const auto& row : state["text_page"]["rows"]) {
                found |= row.get<std::string>().find(e.value) != std::string::npos;
            }
            EXPECT_TRUE(found) << e.file << " shows no text \"" << e.value << "\"";
            continue;
        }
        const nlohmann::json::json_pointer pointer(e.pointer);
        ASSERT_TRUE(state.contains(pointer)) << e.file << " has no " << e.pointer;
        EXPECT_EQ(state[pointer], nlohmann::json::parse(e.value)) << e.file << " " << e.pointer;
    }
    for (const auto& [a, b] : p.same) {
        nlohmann::json states[2];
        for (int i = 0; i < 2; ++i) {
            const auto bytes = ReadWholeFile(out / (i == 0 ? a : b));
            ASSERT_TRUE(bytes) << "no state file " << (i == 0 ? a : b);
            states[i] = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
            states[i].erase("time");
        }
        for (const auto& [key, value] : states[0].items()) {
            EXPECT_EQ(value, states[1][key]) << a << " and " << b << " differ in " << key;
        }
    }
}

#ifdef TAVRIN_TESTS_HAVE_SDL
// The same play-throughs presented through the window's drawing, on SDL's offscreen driver and
// the headless clock: every shot is read back from the window and must equal its golden frame,
// and the window check compares every present with the engine's screen (the run fails, naming
// the first present that differs).
class WindowPlayThrough : public ::testing::TestWithParam<std::tuple<fs::path, std::string>> {};

TEST_P(WindowPlayThrough, PresentsEveryRecordedFrame) {
    const auto& [input, renderer] = GetParam();
    const PlayThrough p = ReadPlayThrough(input);
    ASSERT_GT(p.until, 0u);
    const fs::path out =
        fs::path(TAVRIN_TESTS_OUTPUT_DIR) / "window-playthrough" / renderer / p.name;
    const int status = RunPlayThrough(p, out, "--present " + renderer, "SDL_VIDEODRIVER=offscreen");
    const std::string log = ReadLog(out);
    if (status != 0 && renderer == "accelerated" &&
        log.find("cannot present through a window") != std::string::npos) {
        GTEST_SKIP() << "no accelerated renderer here: " << log;
    }
    ASSERT_EQ(status, 0) << log;
    EXPECT_EQ(log.find("window check"), std::string::npos) << log;
    const fs::path goldens = fs::path(TAVRIN_TESTS_SOURCE_DIR) / "demo" / "golden" / p.name;
    for (const std::string& shot : p.screenshots) {
        // Renewing goldens is the engine's screen's business, never the window's.
        EXPECT_TRUE(MatchesGolden(out / shot, goldens / shot, /*mayRenew=*/false));
    }
}

// The accelerated renderer draws and reads back the whole window at every present; on a
// machine without a graphics card (llvmpipe) a long play-through takes minutes. It runs the
// short play-throughs that hold the movie, the title's fade, typing, clicks during typing, the
// backlog and the page history; the software renderer runs them all.
std::vector<fs::path> AcceleratedPlayThroughInputs() {
    std::vector<fs::path> inputs;
    for (const fs::path& input : PlayThroughInputs()) {
        const std::string name = input.stem().string();
        if (name == "opening" || name == "opening_escape" || name == "backlog") {
            inputs.push_back(input);
        }
    }
    return inputs;
}

std::string WindowPlayThroughName(
    const ::testing::TestParamInfo<std::tuple<fs::path, std::string>>& info) {
    return std::get<0>(info.param).stem().string() + "_" + std::get<1>(info.param);
}

INSTANTIATE_TEST_SUITE_P(RecordedWindow, WindowPlayThrough,
                         ::testing::Combine(::testing::ValuesIn(PlayThroughInputs()),
                                            ::testing::Values(std::string("software"))),
                         WindowPlayThroughName);
INSTANTIATE_TEST_SUITE_P(RecordedWindowAccelerated, WindowPlayThrough,
                         ::testing::Combine(::testing::ValuesIn(AcceleratedPlayThroughInputs()),
                                            ::testing::Values(std::string("accelerated"))),
                         WindowPlayThroughName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(WindowPlayThrough);
#endif

INSTANTIATE_TEST_SUITE_P(Recorded, DemoPlayThrough, ::testing::ValuesIn(PlayThroughInputs()),
                         [](const ::testing::TestParamInfo<fs::path>& info) {
                             return info.param.stem().string();
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(DemoPlayThrough);

#endif

}  // namespace
}  // namespace tavrin::testing

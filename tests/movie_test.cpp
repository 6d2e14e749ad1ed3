// Movies: the file name rules, the decoder module's loader, decoding on the virtual clock and
// the "movie " command.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "platform/movie/ffmpeg_movie.h"
#include "platform/movie/frame_times.h"
#include "platform/movie/movie_module.h"
#include "screens/movie.h"
#include "test_game.h"
#include "test_paths.h"

namespace tavrin::testing {
namespace {

namespace fs = std::filesystem;

// Only names that stay inside the game folder resolve: either separator, any letter case and a
// trailing blank are accepted, while a parent step that leaves the folder, a root, a drive letter
// or an empty name gives nothing.
TEST(MovieFiles, NamesStayInsideTheGameFolder) {
    TempDir dir;
    fs::create_directories(dir.Path() / "movie");
    WriteBytes(dir.Path() / "movie" / "op.mpg", "x");
    struct Case {
        const char* name;
        const char* found;  // relative to the folder; null when refused
    } cases[] = {
        {"op.mpg", "op.mpg"},
        {"movie/op.mpg", "movie/op.mpg"},
        {"movie\\OP.MPG ", "movie/op.mpg"},  // either separator, any case, trailing blank
        {"./movie/op.mpg", "movie/op.mpg"},
        {"../op.mpg", nullptr},
        {"movie/../../op.mpg", nullptr},
        {"/etc/passwd", nullptr},
        {"\\op.mpg", nullptr},
        {"C:op.mpg", nullptr},
        {"c:\\movie\\op.mpg", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        // The result is compared with the folder joined to the expected name, so the spelling on
        // disk comes back, op.mpg for OP.MPG.
        const auto file = ResolveMovieFile(dir.Path(), c.name);
        if (!c.found) {
            EXPECT_FALSE(file) << c.name;
            continue;
        }
        ASSERT_TRUE(file) << c.name;
        EXPECT_EQ(*file, dir.Path() / c.found) << c.name;
    }
}

TEST(MovieModule, TheFirstModuleFoundIsLoadedWhenItIsOfThisVersion) {
    TempDir dir;
    const fs::path missing = dir.Path() / "missing.so";
    const fs::path text = dir.Path() / "text.so";
    WriteBytes(text, std::string(4096, 'x'));
    const fs::path stale = TAVRIN_STALE_MOVIE_MODULE;
    // At least one default candidate must exist on disk; it serves as the loadable module, and the
    // test stops otherwise.
    const auto candidates = MovieModuleCandidates();
    const auto built = std::find_if(candidates.begin(), candidates.end(),
                                    [](const fs::path& p) { return fs::exists(p); });
    ASSERT_NE(built, candidates.end());
    const fs::path real = *built;
    struct Case {
        std::vector<fs::path> paths;
        bool loads;
        const char* reason;  // a part of the error when it does not load
    } cases[] = {
        {{missing, real}, true, ""},
        {{real, text}, true, ""},
        {{}, false, "not found"},
        {{missing}, false, "missing.so"},
        {{text}, false, "text.so"},
        {{stale}, false, "version"},
        // A damaged module beside the program is reported, not passed over.
        {{missing, text, real}, false, "text.so"},
    };
    // A module is loaded once, so every successful case must give the first case's pointer.
    const TavrinMovieModule* first = nullptr;
    for (const auto& c : cases) {
        std::string error;
        // Paths are tried in order: a missing file is passed over, but one that exists and will
        // not load, or is of another version, ends the search with its name or the word version in
        // the error.
        const TavrinMovieModule* module = LoadMovieModule(c.paths, error);
        const std::string name = c.paths.empty() ? "none" : c.paths.front().filename().string();
        EXPECT_EQ(module != nullptr, c.loads) << name << ": " << error;
        if (!module) {
            EXPECT_NE(error.find(c.reason), std::string::npos) << name << ": " << error;
            continue;
        }
        EXPECT_EQ(module->version, kMovieModuleVersion);
        // Loaded once: a second load gives the same module.
        if (!first) first = module;
        EXPECT_EQ(module, first);
    }
}

// The movie of tests/movies/write_test_movie.cpp: 10 solid frames at 25 a second, frame i of
// grey 20 + 20i, 400x200 (wider than the screen), with a quiet tone.
constexpr int kFrames = 10;
// Ten frames of 40 ms end at 400 ms.
constexpr int kRate = 25;  // 40 ms a frame

void WriteTestMovie(const fs::path& file) {
    fs::copy_file(TAVRIN_TEST_MOVIE, file, fs::copy_options::overwrite_existing);
}

// Frame i is grey 20 + 20i, so subtracting 10 before dividing by 20 maps greys 110 to 129 to frame
// 5, allowing for decoding error; only the first byte of the pixel is read.
int FrameOf(const Surface& s, int x, int y) {
    return (s.Row(y)[3 * x] - 10) / 20;
}

TEST(MovieDecoder, FramesComeAtTheirTimesLetterboxed) {
    TempDir dir;
    WriteTestMovie(dir.Path() / "m.mpg");
    std::string error;
    auto movie = MovieDecoder::Open(dir.Path() / "m.mpg", error);
    ASSERT_TRUE(movie) << error;
    // Stereo 44.1 kHz for ten frames at 25 a second is 0.4 s, 35280 samples, allowed to be off by
    // 4608.
    EXPECT_NEAR(static_cast<double>(movie->Audio().size()), 2.0 * 44100 * kFrames / kRate,
                2 * 1152 * 2);
    Surface panel;
    EXPECT_TRUE(movie->ShowFrameAt(0, panel));
    ASSERT_EQ(panel.Width(), 800);
    ASSERT_EQ(panel.Height(), 600);
    EXPECT_EQ(FrameOf(panel, 400, 300), 0);
    // 2:1 in 4:3: bars of 100 rows above and below.
    EXPECT_EQ(panel.Row(50)[3 * 400], 0);
    EXPECT_EQ(panel.Row(550)[3 * 400], 0);
    EXPECT_FALSE(movie->ShowFrameAt(39, panel));  // nothing new before 40 ms
    EXPECT_TRUE(movie->ShowFrameAt(200, panel));  // frames 1..4 pass unseen
    EXPECT_EQ(FrameOf(panel, 400, 300), 5);
    EXPECT_FALSE(movie->EndedAt(200));
    // 360 ms is frame 360 / 40 = 9, the last; EndedAt turns true only at 400, once that frame has
    // had its 40 ms.
    movie->ShowFrameAt(360, panel);
    EXPECT_EQ(FrameOf(panel, 400, 300), 9);
    EXPECT_FALSE(movie->EndedAt(380));
    movie->ShowFrameAt(400, panel);
    EXPECT_TRUE(movie->EndedAt(400));
}

TEST(MovieFrameTimes, StampsAreTrustedOnlyWhileTheyMoveLikeAMovie) {
    constexpr std::optional<int64_t> kNone;
    struct Case {
        const char* what;
        std::vector<std::optional<int64_t>> stamps;
        std::vector<uint32_t> shownAt;
    };
    const Case cases[] = {
        {"steady", {0, 40, 80, 120}, {0, 40, 80, 120}},
        {"first frame late", {120, 160}, {120, 160}},
        {"first stamp absurd", {3'600'000, 3'600'040}, {0, 40}},
        {"first stamp negative", {-500, -460}, {0, 40}},
        {"a held still", {0, 40, 2040, 2080}, {0, 40, 2040, 2080}},
        {"leap ahead once", {0, 40, 40'080, 120}, {0, 40, 80, 120}},
        {"leap ahead for good", {0, 40, 40'080, 40'120, 40'160}, {0, 40, 80, 120, 160}},
        {"stamp goes back", {0, 40, 80, 0, 160}, {0, 40, 80, 120, 160}},
        {"no stamps", {kNone, kNone, kNone}, {0, 40, 80}},
        {"a stamp missing", {0, kNone, 80, 120}, {0, 40, 80, 120}},
        {"stamps at the ends of the range", {INT64_MAX, INT64_MIN, INT64_MAX}, {0, 40, 80}},
    };
    for (const Case& c : cases) {
        MovieFrameTimes times;
        std::vector<uint32_t> shown;
        // Next takes a frame's stamp, or none, and the frame length, and returns the ms to show it
        // at; the cases expect a plausible first stamp kept as the start, an absurd or negative
        // one replaced by 0, a missing or backward stamp or any leap ahead closed up to 40 ms
        // after the last, and a two-second hold kept.
        for (const auto& stamp : c.stamps) shown.push_back(times.Next(stamp, 40));
        EXPECT_EQ(shown, c.shownAt) << c.what;
    }
}

// A file whose frames from the sixth on are stamped 40 s late plays in about its real length.
TEST(MovieDecoder, ALeapInTheStampsDoesNotHoldThePicture) {
    TempDir dir;
    fs::copy_file(TAVRIN_TEST_MOVIE_LEAP, dir.Path() / "m.mpg");
    std::string error;
    auto movie = MovieDecoder::Open(dir.Path() / "m.mpg", error);
    ASSERT_TRUE(movie) << error;
    Surface panel;
    uint32_t ms = 0;
    int frames = 0, last = -1;
    // Steps of 20 ms, capped at 60 s so a movie that never ends still stops the loop; each frame
    // shown must be later than the last.
    while (!movie->EndedAt(ms) && ms < 60'000) {
        if (movie->ShowFrameAt(ms += 20, panel)) {
            ++frames;
            EXPECT_GT(FrameOf(panel, 400, 300), last) << ms;
            last = FrameOf(panel, 400, 300);
        }
    }
    EXPECT_TRUE(movie->EndedAt(ms));
    // Ten 40 ms frames end near 400 ms; held for the 40 s leap the loop would run far past 440.
    EXPECT_LE(ms, 440u);
    EXPECT_EQ(frames, kFrames);
    EXPECT_EQ(last, kFrames - 1);
}

TEST(MovieDecoder, DamagedFilesAreRefusedWithAReason) {
    TempDir dir;
    WriteTestMovie(dir.Path() / "good.mpg");
    std::ifstream in(dir.Path() / "good.mpg", std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(in)), {});
    std::string noise(20000, '\0');
    uint32_t x = 12345;
    // The top byte of a linear congruential sequence fills the noise, so the same bytes come every
    // run.
    for (char& c : noise) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    WriteBytes(dir.Path() / "noise.mpg", noise);
    WriteBytes(dir.Path() / "cut.mpg", good.substr(0, 100));
    WriteBytes(dir.Path() / "half.mpg", good.substr(0, good.size() / 2));
    WriteBytes(dir.Path() / "empty.mpg", "");
    fs::create_directories(dir.Path() / "folder.mpg");
    // Noise, an empty file, a folder and a missing file must each fail with a reason.
    for (const char* name : {"noise.mpg", "empty.mpg", "folder.mpg", "none.mpg"}) {
        std::string error;
        EXPECT_FALSE(MovieDecoder::Open(dir.Path() / name, error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
    // A cut file is refused or plays what it holds and ends.
    for (const char* name : {"cut.mpg", "half.mpg"}) {
        std::string error;
        auto movie = MovieDecoder::Open(dir.Path() / name, error);
        // A refused cut file passes; one that opens must end within 5000 ms of 40 ms steps.
        if (!movie) continue;
        Surface panel;
        uint32_t ms = 0;
        while (!movie->EndedAt(ms) && ms < 5000) movie->ShowFrameAt(ms += 40, panel);
        EXPECT_TRUE(movie->EndedAt(ms)) << name;
    }
}

class MoviePlay : public ::testing::Test {
  protected:
    // The movie is copied after the game is written and before it starts, so op.mpg is in the game
    // folder for every test.
    TForm1& Start(std::string_view main) {
        game_.Script("main", main);
        game_.Write();
        WriteTestMovie(game_.GameDir() / "op.mpg");
        return game_.Start();
    }
    TestGame game_;
};

TEST_F(MoviePlay, TheMovieCoversTheScreenWithSoundUntilItEnds) {
    TForm1& e = Start("");
    HeadlessPlatform& p = game_.Platform();
    p.PaintBox().Fill(1, 2, 3);
    const uint32_t t0 = p.TickCount();
    // Sleeps up to t0 plus ms on the virtual clock, lets the game handle its messages, and reads
    // which frame is shown.
    auto at = [&](uint32_t ms) {
        p.Sleep(t0 + ms - p.TickCount());
        p.PumpMessages();
        return FrameOf(p.Shown(), 400, 300);
    };
    // The command ends the step and leaves the movie playing modally, with the toolbar locked and
    // its sound in kMovieSoundBuffer.
    EXPECT_EQ(CommandMovie(e, {0, "*movie op.mpg", "op.mpg"}), CommandResult::EndStep);
    ASSERT_TRUE(MovieShown(e));
    EXPECT_TRUE(e.modes.ModalBusy);
    EXPECT_TRUE(e.system.ToolbarLock);
    EXPECT_TRUE(p.Audio().IsPlaying(kMovieSoundBuffer));
    EXPECT_EQ(FrameOf(p.Shown(), 400, 300), 0);
    EXPECT_EQ(p.PaintBox().Row(300)[3 * 400], 1);  // the game screen stays under the panel
    // 130 ms is frame 130 / 40 = 3, and 370 ms is frame 9.
    EXPECT_EQ(at(130), 3);
    EXPECT_EQ(at(370), 9);
    EndMovieIfStopped(e);  // still playing: nothing happens
    EXPECT_TRUE(MovieShown(e));
    at(400);
    // At 400 ms the movie has ended, so this call removes it, shows the game screen again and
    // frees the sound buffer.
    EndMovieIfStopped(e);
    EXPECT_FALSE(MovieShown(e));
    EXPECT_EQ(p.Shown().Row(300)[3 * 400], 1);
    EXPECT_FALSE(e.modes.ModalBusy);
    EXPECT_FALSE(e.system.ToolbarLock);
    EXPECT_FALSE(p.Audio().HasBuffer(kMovieSoundBuffer));
}

TEST_F(MoviePlay, TheScriptGoesOnWhenTheTimerSeesTheMovieEnded) {
    TForm1& e = Start("*movie op.mpg\n*calc V001=1\n");
    // The script waits at the movie: at 300 ms it still plays and V001 is still 0; by 2000 ms it
    // has ended and the next line has run.
    game_.RunUntil(300);
    EXPECT_TRUE(MovieShown(e));
    EXPECT_EQ(e.vars.V[1], 0);
    game_.RunUntil(2000);
    EXPECT_FALSE(MovieShown(e));
    EXPECT_EQ(e.vars.V[1], 1);
}

TEST_F(MoviePlay, AClickEscapeOrTheCloseQuestionEndsIt) {
    TForm1& e = Start("");
    HeadlessPlatform& p = game_.Platform();
    auto event = [&](InputEvent::Kind kind) {
        InputEvent ev;
        ev.kind = kind;
        // Stamped 100 ms ahead so the Sleep(100) below brings it due; the Key case sends Escape,
        // and the Answer after Close replies Cancel.
        ev.time = p.TickCount() + 100;
        ev.key = Key::Escape;
        ev.answer = MessageBoxResult::Cancel;
        return ev;
    };
    for (const auto kind :
         {InputEvent::Kind::Click, InputEvent::Kind::Key, InputEvent::Kind::Close}) {
        CommandMovie(e, {0, "*movie op.mpg", "op.mpg"});
        ASSERT_TRUE(MovieShown(e));
        std::vector<InputEvent> input{event(kind)};
        if (kind == InputEvent::Kind::Close) input.push_back(event(InputEvent::Kind::Answer));
        p.SetInput(input);
        p.Sleep(100);
        p.PumpMessages();
        EXPECT_FALSE(MovieShown(e));
        EXPECT_FALSE(e.modes.ModalBusy);
        EXPECT_FALSE(p.Audio().HasBuffer(kMovieSoundBuffer));
        // What ended the movie does nothing more: Escape's key press is no right click that
        // hides the window.
        EXPECT_EQ(e.modes.ScreenMode, kScreenPlay) << static_cast<int>(kind);
    }
    // The close question was asked once the movie had ended; Cancel kept the game.
    EXPECT_EQ(p.MessageBoxes().size(), 1u);
    EXPECT_FALSE(p.Closed());
}

TEST_F(MoviePlay, AMovieThatCannotBePlayedIsPassedOver) {
    // These files are written after the game starts but before it runs, so each movie line fails
    // at open or at its name (../op.mpg leaves the game folder though op.mpg is there), and the
    // script still reaches the calc.
    TForm1& e = Start("*movie noise.mpg\n*movie folder.mpg\n*movie ../op.mpg\n*calc V001=1\n");
    WriteBytes(game_.GameDir() / "noise.mpg", std::string(5000, '\x47'));
    fs::create_directories(game_.GameDir() / "folder.mpg");
    game_.RunUntil(500);
    EXPECT_EQ(e.vars.V[1], 1);
    EXPECT_FALSE(MovieShown(e));
    EXPECT_FALSE(e.modes.ModalBusy);
}

}  // namespace
}  // namespace tavrin::testing

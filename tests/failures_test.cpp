// What a player meets when something is wrong: damaged games, signals, a second start.
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/single_instance.h"
#include "core/resources/file_io.h"
#include "core/saves/save_format.h"
#include "test_game.h"
#include "test_paths.h"
#include "core/text/sjis.h"

// Runs the engine binary as a child process and checks what the player sees when a game cannot
// start, when a signal ends a running game, and when the same game folder is started twice. Engine
// starts the child with posix_spawn, sending stdout to /dev/null and stderr to a file. Tests then
// poll that file, or files the game writes, through WaitUntil until the exit status is read. The
// damaged-game cases are data-driven: each entry breaks a freshly written game folder and names
// the stderr text it expects. The single-instance tests set XDG_RUNTIME_DIR in this process only
// while computing lock paths, then restore it, because child processes get their own value through
// the env list.
extern char** environ;

namespace tavrin::testing {
namespace {

namespace fs = std::filesystem;

// An unreadable or missing file gives an empty string, so polling before the file exists simply
// finds no match.
std::string FileText(const fs::path& p) {
    const auto b = ReadWholeFile(p);
    return b ? std::string(b->begin(), b->end()) : std::string();
}

int CountOf(const std::string& text, const std::string& part) {
    int n = 0;
    // The next search starts one past the last hit, so overlapping hits count: "aaa" holds "aa"
    // twice.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The engine as a child process with its stderr in a file. Killed at the end if still running.
class Engine {
  public:
    // The child's environment is this process's environment followed by the extra entries in env.
    Engine(const std::vector<std::string>& args, const std::vector<std::string>& env,
           fs::path errFile)
        : errFile_(std::move(errFile)) {
        std::vector<std::string> argv{TAVRIN_BINARY};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> envv;
        for (char** v = environ; *v; ++v) envv.emplace_back(*v);
        envv.insert(envv.end(), env.begin(), env.end());
        // posix_spawn takes char* arrays, so the lambda points into the strings themselves; argv
        // and envv must outlive the spawn call, and the trailing nullptr ends each array.
        auto pointers = [](std::vector<std::string>& list) {
            std::vector<char*> out;
            for (auto& s : list) out.push_back(s.data());
            out.push_back(nullptr);
            return out;
        };
        auto argp = pointers(argv);
        auto envp = pointers(envv);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Truncating the stderr file means each run's text starts empty, so exact comparisons
        // against it hold.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, errFile_.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // On failure pid_ stays -1 and Started() reports false.
        if (posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, argp.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    // A child already reaped through Ended() has status_ set and is not killed or waited for
    // again.
    ~Engine() {
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    bool Started() const { return pid_ > 0; }
    // Once the child has been reaped, no signal is sent.
    void Signal(int signal) {
        if (!Ended()) kill(pid_, signal);
    }
    // Polls until ready() holds or the process ends; false after about 30 s.
    template <typename Ready>
    bool WaitUntil(Ready ready) {
        // 3000 polls of 10 ms make about 30 s. A true result can also mean the process ended, so
        // callers that need it alive check Ended() afterwards.
        for (int i = 0; i < 3000; ++i) {
            if (ready() || Ended()) return true;
            const timespec tenMs{0, 10'000'000};
            nanosleep(&tenMs, nullptr);
        }
        return false;
    }
    // With WNOHANG, waitpid returns 0 while the child runs. The status is cached so it is read
    // only once: exit(1) gives 1, and a death by SIGKILL (9) gives 137.
    bool Ended() {
        if (status_) return true;
        int raw = 0;
        if (waitpid(pid_, &raw, WNOHANG) != pid_) return false;
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        return true;
    }
    // The exit status (128 + the signal for a process killed by one); -1 after 30 s.
    int Wait() {
        // The predicate is never true, so this polls until the child ends. On timeout WaitUntil
        // returns false and the result is -1.
        return WaitUntil([] { return false; }) && Ended() ? *status_ : -1;
    }
    std::string Err() const { return FileText(errFile_); }

  private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    fs::path errFile_;
};

// A font file fontconfig knows that has no Japanese characters.
std::optional<fs::path> LatinFontFile() {
    // Lists scalable fonts with their file and language set, and keeps the first one whose set
    // does not cover "ja". A font with no language set is accepted. The result is nullopt if
    // fontconfig cannot start or no font qualifies.
    if (FcInit() != FcTrue) return std::nullopt;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcObjectSet* fields = FcObjectSetBuild(FC_FILE, FC_LANG, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, fields);
    std::optional<fs::path> found;
    for (int i = 0; fonts && i < fonts->nfont && !found; ++i) {
        FcChar8* file = nullptr;
        FcLangSet* langs = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
        if (FcPatternGetLangSet(fonts->fonts[i], FC_LANG, 0, &langs) == FcResultMatch &&
            FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) !=
                FcLangDifferentLang) {
            continue;
        }
        found = fs::path(reinterpret_cast<const char*>(file));
    }
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(fields);
    FcPatternDestroy(pattern);
    return found;
}

// A fontconfig setup that sees only one Latin font.
std::string LatinOnlyFontconfig(const fs::path& dir) {
    const auto font = LatinFontFile();
    fs::create_directories(dir / "fonts");
    if (font) fs::copy_file(*font, dir / "fonts" / font->filename());
    WriteBytes(dir / "fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig><dir>" +
                                       (dir / "fonts").string() + "</dir><cachedir>" +
                                       (dir / "cache").string() + "</cachedir></fontconfig>\n");
    return "FONTCONFIG_FILE=" + (dir / "fonts.conf").string();
}

// One damaged-game case: name becomes the test name suffix, damage breaks the folder, and
// stderrPart is the text expected on stderr.
struct DamagedGame {
    const char* name;
    // Makes the game folder's trouble; answers extra environment for the run.
    std::string (*damage)(TestGame& game);
    // It begins with a lowercase letter on the stderr line; the test also looks for it without its
    // first character after the box line, where it starts with a capital.
    const char* stderrPart;
};

void Resize(const fs::path& file, uintmax_t size) {
    fs::resize_file(file, size);
}

// Only NoJapaneseFont returns an environment entry; every other case returns an empty string.
const DamagedGame kDamagedGames[] = {
    {"EmptyFolder", [](TestGame&) { return std::string(); }, "there is no qz_data.tvn in"},
    {"ZeroLengthArchive",
     [](TestGame& g) {
         Resize(g.GameDir() / "qz_data.tvn", 0);
         return std::string();
     },
     "qz_data.tvn: the file is empty."},
    {"ArchiveCutInsideTheIndex",
     [](TestGame& g) {
         // 20 bytes ends before the two-entry index of 4 + 2 × 24 = 52 bytes is complete.
         Resize(g.GameDir() / "qz_data.tvn", 20);
         return std::string();
     },
     "qz_data.tvn: the index claims more than the file holds."},
    {"ArchiveCutInsideTheScripts",
     [](TestGame& g) {
         // The index (4 + 2 x 24 bytes) survives; "main", stored last, does not.
         Resize(g.GameDir() / "qz_data.tvn", 60);
         return std::string();
     },
     "the script \"main\" is not in qz_data.tvn."},
    {"RandomBytes",
     [](TestGame& g) {
         // A fixed seed makes the 4096 bytes the same on every run; each byte is bits 16 to 23 of
         // the generator state.
         std::string noise(4096, '\0');
         uint32_t state = 12345;
         for (char& c : noise) {
             state = state * 22695477u + 1u;
             c = static_cast<char>(state >> 16);
         }
         WriteBytes(g.GameDir() / "qz_data.tvn", noise);
         return std::string();
     },
     "qz_data.tvn: the index claims more than the file holds."},
    {"NoMainScript",
     [](TestGame& g) {
         // The archive holds only a member named "OTHER", so it is well formed but lacks "main".
         const ArchiveMember other{"OTHER", {'t', 'x', 0}};
         const auto archive = BuildArchive(IndexLayout::S, {&other, 1});
         WriteBytes(g.GameDir() / "qz_data.tvn", std::string(archive->begin(), archive->end()));
         return std::string();
     },
     "the script \"main\" is not in qz_data.tvn."},
    {"NoJapaneseFont",
     [](TestGame& g) { return LatinOnlyFontconfig(g.ConfigDir() / "fontconfig"); },
     "no installed font has Japanese characters (looked for IPAMincho"},
};

class DamagedGames : public ::testing::TestWithParam<DamagedGame> {};

// Each case ends by itself (no --until), says what is wrong in the box and on stderr, and exits
// with status 1.
TEST_P(DamagedGames, TellThePlayerAndExitWithStatusOne) {
    TestGame game;
    const DamagedGame& c = GetParam();
    // EmptyFolder gets no scripts; the others get the two-script archive whose sizes the
    // truncation cases rely on.
    if (std::string(c.name) != "EmptyFolder") {
        game.Script("other", "text\n").Script("main", "text\n");
    }
    game.Write();
    // Both folders are created explicitly because EmptyFolder writes nothing, and damage writes
    // into them.
    fs::create_directories(game.GameDir());
    fs::create_directories(game.ConfigDir());
    const std::string env = c.damage(game);
    std::vector<std::string> envs;
    if (!env.empty()) envs.push_back(env);
    Engine engine(
        {"--headless", "--game", game.GameDir().string(), "--config", game.ConfigDir().string()},
        envs, game.ConfigDir() / "stderr.txt");
    ASSERT_TRUE(engine.Started());
    // A run that hangs gives -1 after 30 s and fails here, instead of stalling the suite.
    EXPECT_EQ(engine.Wait(), 1);
    const std::string err = engine.Err();
    // The headline must appear exactly once, not once per reporting path.
    EXPECT_EQ(CountOf(err, "tavrin: the game cannot start: "), 1) << err;
    EXPECT_NE(err.find(c.stderrPart), std::string::npos) << err;
    // The box carries the same detail under its headline.
    EXPECT_EQ(CountOf(err, "tavrin: message box"), 1) << err;
    // (as a sentence of its own, with a capital)
    EXPECT_NE(err.find(std::string(c.stderrPart).substr(1), err.find("tavrin: message box")),
              std::string::npos)
        << err;
}

// Test names come from the name field, so each name must be unique and a valid identifier.
INSTANTIATE_TEST_SUITE_P(Cases, DamagedGames, ::testing::ValuesIn(kDamagedGames),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs in process. The only script is "prologue", so "main" is missing and the start fails within
// 1000 virtual ms.
TEST(StartFailure, TheBoxKeepsTheEngineHeadlineAndAddsTheDetail) {
    TestGame game;
    game.Script("prologue", "text\n");
    game.Start();
    game.RunUntil(1000);
    EXPECT_TRUE(game.Platform().Closed());
    EXPECT_EQ(game.Engine().exitStatus, 1);
    ASSERT_EQ(game.Platform().MessageBoxes().size(), 1u);
    const auto& box = game.Platform().MessageBoxes()[0];
    EXPECT_EQ(box.caption, "Error!");
    // The first line is the Shift JIS headline. If the text had no newline, find would give npos
    // and the whole text would be compared.
    EXPECT_EQ(box.text.substr(0, box.text.find('\n')), Sjis("ゲームデータを読み込めません。"));
    EXPECT_NE(box.text.find("\nThe script \"main\" is not in qz_data.tvn."), std::string::npos);
}

// A game that runs until the signal comes: its state at virtual 100 ms says it is up.
struct RunningGame {
    TestGame game;
    fs::path ready;
    fs::path finalState;

    RunningGame() {
        fs::create_directories(game.ConfigDir());
        // Sets flag 5 of E, stores the surname in string 0, then loops on 300 ms sleeps forever,
        // so only a signal ends the game.
        game.Script("main", "!E005=1\n*string 0 佐藤\n:loop\n*sleep 300\n*go loop\n");
        game.Write();
        ready = game.ConfigDir() / "ready.json";
        finalState = game.ConfigDir() / "final.json";
        // At virtual 100 ms the engine dumps its state to ready; that file appearing is how tests
        // know the game is up.
        WriteBytes(game.ConfigDir() / "input.txt", "@100 state " + ready.string() + "\n");
    }
    std::vector<std::string> HeadlessArgs() const {
        return {"--headless",
                "--game",
                game.GameDir().string(),
                "--config",
                game.ConfigDir().string(),
                "--input",
                (game.ConfigDir() / "input.txt").string(),
                "--dump-state",
                finalState.string()};
    }
};

// The parameter is the signal number to send.
class EndSignals : public ::testing::TestWithParam<int> {};

TEST_P(EndSignals, EndAHeadlessGameCleanlyWithoutTheCloseQuestion) {
    RunningGame run;
    Engine engine(run.HeadlessArgs(), {}, run.game.ConfigDir() / "stderr.txt");
    ASSERT_TRUE(engine.Started());
    // WaitUntil also returns true if the engine died early, so the next line separates a ready
    // game from a crash.
    ASSERT_TRUE(engine.WaitUntil([&] { return fs::exists(run.ready); }));
    ASSERT_FALSE(engine.Ended()) << engine.Err();
    engine.Signal(GetParam());
    // Exit status 0 rather than 128 + the signal shows the engine handled the signal instead of
    // being killed by it.
    EXPECT_EQ(engine.Wait(), 0) << engine.Err();
    const std::string err = engine.Err();
    EXPECT_NE(err.find("received; the game has ended"), std::string::npos) << err;
    EXPECT_EQ(err.find("message box"), std::string::npos) << err;
    // The shutdown ran: the dump at close was written, and the settings hold the surname.
    EXPECT_NE(FileText(run.finalState).find("\"V\""), std::string::npos);
    EXPECT_NE(FileText(run.game.ConfigDir() / "settings.ini").find("PlayerName=佐藤"),
              std::string::npos);
    // The system data were synchronised: the flag the script set is in save0.dat.
    Variables expected;
    SetBit(expected.E, 5);
    const std::string data = FileText(run.game.GameDir() / "save0.dat");
    EXPECT_EQ(
        ParseSystemData(ByteSpan(reinterpret_cast<const uint8_t*>(data.data()), data.size())).E,
        SystemDataOf(expected).E);
}

// Test names use glibc's abbreviation for each signal.
INSTANTIATE_TEST_SUITE_P(Signals, EndSignals, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

#ifdef TAVRIN_TESTS_HAVE_SDL
// Without --headless the engine uses SDL's offscreen video and dummy audio. A private
// XDG_RUNTIME_DIR keeps its lock file apart from other runs. With no input file, readiness is read
// from settings.ini instead.
TEST(EndSignalsWindowed, SigtermEndsTheGameCleanly) {
    RunningGame run;
    const fs::path runtime = run.game.ConfigDir() / "runtime";
    fs::create_directories(runtime);
    Engine engine(
        {"--game", run.game.GameDir().string(), "--config", run.game.ConfigDir().string()},
        {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
         "XDG_RUNTIME_DIR=" + runtime.string()},
        run.game.ConfigDir() / "stderr.txt");
    ASSERT_TRUE(engine.Started());
    // The surname is written by the script's first line: the game is running.
    const fs::path settings = run.game.ConfigDir() / "settings.ini";
    ASSERT_TRUE(
        engine.WaitUntil([&] { return FileText(settings).find("佐藤") != std::string::npos; }));
    ASSERT_FALSE(engine.Ended()) << engine.Err();
    engine.Signal(SIGTERM);
    EXPECT_EQ(engine.Wait(), 0) << engine.Err();
    EXPECT_NE(engine.Err().find("SIGTERM received; the game has ended"), std::string::npos)
        << engine.Err();
}
#endif

// XDG_RUNTIME_DIR is set here so SingleInstanceLockFile computes the same path the child will
// compute from its env list.
TEST(SingleInstance, TheSameGameIsRefusedAndAnotherOneStarts) {
    TempDir dir;
    const fs::path runtime = dir.Path() / "runtime";
    const fs::path gameA = dir.Path() / "game a";
    const fs::path gameB = dir.Path() / "game b";
    fs::create_directories(runtime);
    fs::create_directories(gameA);
    fs::create_directories(gameB);
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string savedValue = saved ? saved : "";
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const fs::path lockFile = SingleInstanceLockFile(gameA);
    // The same folder however it is spelled.
    EXPECT_EQ(SingleInstanceLockFile(gameA.string() + "/"), lockFile);
    // The ".." through game b still resolves to game a's lock file.
    EXPECT_EQ(SingleInstanceLockFile(dir.Path() / "game b" / ".." / "game a"), lockFile);
    EXPECT_NE(SingleInstanceLockFile(gameB), lockFile);
    // The variable is restored before any child starts, because children get their value through
    // the env list.
    if (saved) {
        setenv("XDG_RUNTIME_DIR", savedValue.c_str(), 1);
    } else {
        unsetenv("XDG_RUNTIME_DIR");
    }

    // Hold game A's lock the way a running engine does.
    const int fd = open(lockFile.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    // LOCK_NB makes the test fail at once if the lock is somehow taken, instead of blocking.
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    const std::vector<std::string> env{"XDG_RUNTIME_DIR=" + runtime.string(),
                                       "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};
    Engine second({"--game", gameA.string(), "--config", dir.Path().string()}, env,
                  dir.Path() / "a.txt");
    const std::string refusal = "tavrin: the game in " + gameA.string() + " is already running\n";
    // Comparing for equality rather than searching means the refusal must be the only stderr
    // output.
    ASSERT_TRUE(second.WaitUntil([&] { return second.Err() == refusal; })) << second.Err();
    // The player is told in a box, which waits for an answer; nobody gives one here.
    const timespec moment{0, 300'000'000};
    nanosleep(&moment, nullptr);
    // Still running after 300 ms means something is waiting for the player rather than exiting.
    EXPECT_FALSE(second.Ended()) << "no box waited for the player: " << second.Err();
    second.Signal(SIGTERM);
    // Ending the refused start by signal gives 1, not 143, and adds nothing to stderr.
    EXPECT_EQ(second.Wait(), 1);
    EXPECT_EQ(second.Err(), refusal);
    // Game B passes the lock and shows that its folder is empty; nobody answers the box, so a
    // signal ends it.
    Engine other({"--game", gameB.string(), "--config", dir.Path().string()}, env,
                 dir.Path() / "b.txt");
    // Game B's folder is empty, so reaching the missing-archive message proves it got past the
    // lock.
    ASSERT_TRUE(other.WaitUntil(
        [&] { return other.Err().find("there is no qz_data.tvn in") != std::string::npos; }));
    other.Signal(SIGTERM);
    EXPECT_EQ(other.Wait(), 1);
    EXPECT_EQ(other.Err().find("already running"), std::string::npos) << other.Err();
    // Closing releases game A's lock, and only after both runs.
    close(fd);
}

TEST(SingleInstance, ALinkPlantedAtTheLockFilesNameIsNeverFollowed) {
    TempDir dir;
    const fs::path runtime = dir.Path() / "runtime";
    fs::create_directories(runtime);
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string savedValue = saved ? saved : "";
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const fs::path game = dir.Path() / "game";
    fs::create_directories(game);
    const fs::path victim = dir.Path() / "victim";
    // victim does not exist, so the link dangles; opening the link with O_CREAT would create
    // victim.
    fs::create_symlink(victim, SingleInstanceLockFile(game));
    // The link is refused: the game starts (nothing tells that it runs already) and the file
    // the link names is never created.
    EXPECT_TRUE(AcquireSingleInstanceLock(game));
    EXPECT_FALSE(fs::exists(victim));
    // The saved value is restored so later tests see the original environment.
    if (saved) {
        setenv("XDG_RUNTIME_DIR", savedValue.c_str(), 1);
    } else {
        unsetenv("XDG_RUNTIME_DIR");
    }
}

}  // namespace
}  // namespace tavrin::testing

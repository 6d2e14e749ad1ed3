/*
 * Program entry: parses the arguments, then runs the script checker, opens the window that picks a
 * game, prints the resolved folders, or plays the game headless or in a window. Play is shared by
 * both ways of playing: it builds the engine, wires events, runs the main loop and tears it down.
 * The headless path wraps it with state-dump capture, an idle watch, an optional presenting window
 * and expectation checks. Exit statuses follow UsageText: 0 for success, 1 when the game or its
 * output failed, 2 for a bad command line or input, or a game left waiting.
 */
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/end_signals.h"
#include "app/game_choice.h"
#include "app/single_instance.h"
#include "core/resources/file_io.h"
#include "core/resources/png_io.h"
#include "core/text/sjis.h"
#include "devtools/dev_panel.h"
#include "devtools/script_checker.h"
#include "platform/headless/expectations.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/input_script.h"
#include "shell/engine.h"
#include "shell/events.h"
#include "shell/frame_loop.h"
#include "shell/idle_watch.h"
#include "shell/startup.h"
#include "shell/state_dump.h"
#ifdef TAVRIN_HAVE_SDL
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/sdl_presenter.h"
#endif

namespace fs = std::filesystem;
using namespace tavrin;

namespace {

// /proc/self/exe names the running executable even when started through a link; when it cannot be
// read, argv0 is made absolute against the current folder instead.
fs::path ExecutableDir(const char* argv0) {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) exe = fs::absolute(argv0, ec);
    return exe.parent_path();
}

// A headless run's platform and what it keeps of the game: the state dumps it wrote (for
// --expect) and the watch that ends a game waiting for the player with no events left.
struct HeadlessRun {
    // A reference: the platform is owned by RunHeadless and outlives the run.
    HeadlessPlatform& platform;
    StateDumps dumps;
    ProgressWatch watch;
};

// Runs the game until the window closes; atClose sees the final state before the engine shuts
// down (the music stops and the sound buffers are freed). Answers the exit status: 0, or 1 when
// the game could not run. A developer build shows the developer panel beside the game screen.
int Play(Platform& platform, const Paths& paths, HeadlessRun* headless = nullptr,
         const std::function<void(TForm1&)>& atClose = {},
         const std::optional<fs::path>& devScripts = {}, bool dev = false) {
    // The engine lives on the heap for the whole call; the lambdas below capture the reference to
    // it.
    const auto owned = std::make_unique<TForm1>(platform, paths);
    TForm1& engine = *owned;
    EngineEventSink sink(engine);
    platform.SetEvents(&sink);
    if (headless) {
        // Each state dump the game asks for is kept in dumps before it is written, so --expect can
        // check it even when the write fails.
        headless->platform.SetStateWriter([&engine, headless](const std::string& file) {
            const auto dump = BuildStateDump(engine);
            headless->dumps.Keep(file, dump);
            return WriteStateDump(dump, file);
        });
        // When the game sits idle past the limit, the watch decides whether it has moved on since
        // it was last asked.
        headless->platform.SetIdleLimit(
            kHeadlessIdleLimitMs, [&engine, headless] { return headless->watch.MovedOn(engine); });
    }
    FormCreate(engine);
    if (dev) OpenDevPanel(engine, devScripts.value_or(fs::path()));
    RunMainLoop(engine);
    // atClose runs before FormDestroy so screenshots and dumps see the final screen and state.
    if (atClose) atClose(engine);
    FormDestroy(engine);
    // The writer and idle callbacks capture the engine, so they are cleared before it is destroyed
    // on return.
    if (headless) {
        headless->platform.SetStateWriter({});
        headless->platform.SetIdleLimit(0, {});
    }
    platform.SetEvents(nullptr);
    // A lost display overrides the exit status with 1; a signal number only prints a note and
    // keeps the engine's own status.
    const int reason = EndRequest::Reason();
    if (reason == EndRequest::kDisplayLost) {
        std::fprintf(stderr, "tavrin: the display is gone; the game has ended\n");
        return 1;
    }
    if (reason != 0) {
        std::fprintf(stderr, "tavrin: %s received; the game has ended\n", EndSignalName(reason));
    }
    return engine.exitStatus;
}

// Names the input events a run ended without: a play-through that was cut short says so.
void ReportUndelivered(const HeadlessPlatform& platform, uint32_t now) {
    const auto& left = platform.Undelivered();
    if (left.empty()) return;
    const auto until = platform.Until();
    // With --until 5000 and the game at 5000 ms the events are at or after --until; with no
    // --until, or the game ending earlier, the message names the time the game ended.
    const std::string why = until && now >= *until
                                ? "they are at or after --until " + std::to_string(*until)
                                : "the game ended at " + std::to_string(now) + " ms";
    std::fprintf(stderr, "tavrin: %zu input event%s not delivered: %s\n", left.size(),
                 left.size() == 1 ? " was" : "s were", why.c_str());
    // At most five events are listed: eight left gives five lines and "... and 3 more".
    constexpr size_t kListed = 5;
    for (size_t i = 0; i < left.size() && i < kListed; ++i) {
        std::fprintf(stderr, "tavrin: input line %d: @%u %.*s\n", left[i].line, left[i].time,
                     static_cast<int>(EventWord(left[i].kind).size()),
                     EventWord(left[i].kind).data());
    }
    if (left.size() > kListed) {
        std::fprintf(stderr, "tavrin: ... and %zu more\n", left.size() - kListed);
    }
}

// Reads the expectation lines of --expect; false (with the reason on stderr) when it cannot.
bool ReadExpectations(const fs::path& file, std::vector<Expectation>& out) {
    const auto bytes = ReadWholeFile(file);
    if (!bytes) {
        std::fprintf(stderr, "tavrin: cannot read the expectations %s\n", file.c_str());
        return false;
    }
    auto list = ParseExpectations(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!list) {
        std::fprintf(stderr, "tavrin: %s: %s\n", file.c_str(), list.error().c_str());
        return false;
    }
    // A file with no expectation lines is refused, since the run would otherwise pass without
    // checking anything.
    if (list->empty()) {
        std::fprintf(stderr,
                     "tavrin: %s has no \"# expect\", \"# expect-text\" or \"# same\" line\n",
                     file.c_str());
        return false;
    }
    out = std::move(*list);
    return true;
}

// Each expectation that does not hold, by its line; true when all hold.
bool CheckExpectations(const fs::path& file, const std::vector<Expectation>& list,
                       const StateDumps& dumps) {
    // Every expectation is checked rather than stopping at the first failure, so all failing lines
    // are reported.
    size_t failed = 0;
    for (const Expectation& x : list) {
        const std::string why = CheckExpectation(x, dumps);
        if (why.empty()) continue;
        ++failed;
        std::fprintf(stderr, "%s:%d: %s\n", file.c_str(), x.line, why.c_str());
    }
    if (failed != 0) {
        std::fprintf(stderr, "tavrin: %zu of %zu expectations not met\n", failed, list.size());
    }
    return failed == 0;
}

int RunHeadless(const CommandLine& cl, const Paths& paths) {
    HeadlessPlatform platform;
    std::vector<Expectation> expectations;
    // Expectations and the input script are read before the game starts, so a bad file ends with 2
    // without playing.
    if (cl.expect && !ReadExpectations(*cl.expect, expectations)) return 2;
    if (cl.input) {
        const auto bytes = ReadWholeFile(*cl.input);
        if (!bytes) {
            std::fprintf(stderr, "tavrin: cannot read the input script %s\n", cl.input->c_str());
            return 2;
        }
        auto events = ParseInputScript(
            std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        if (!events) {
            std::fprintf(stderr, "tavrin: %s: %s\n", cl.input->c_str(), events.error().c_str());
            return 2;
        }
        platform.SetInput(std::move(*events));
    }
    if (cl.until) platform.SetUntil(*cl.until);
    std::unique_ptr<ScreenPresenter> presenter;
    if (cl.present) {
#ifdef TAVRIN_HAVE_SDL
        std::string error;
        // cl.present was already checked to be software or accelerated, so the fallback is not
        // reached for a value ParseCommandLine accepted.
        const auto choice = ParseRendererChoice(*cl.present).value_or(RendererChoice::Software);
        // The presenter's clock is the headless platform's game time, not wall time.
        presenter = CreateSdlScreenPresenter(
            choice, [&platform] { return platform.TickCount(); }, error);
        if (!presenter) {
            std::fprintf(stderr, "tavrin: cannot present through a window: %s\n", error.c_str());
            return 1;
        }
        platform.SetPresenter(presenter.get());
#else
        std::fprintf(stderr, "tavrin: this build has no window support\n");
        return 1;
#endif
    }
    HeadlessRun run{platform, {}, {}};
    bool ok = true;
    // Each write is on the left of "&& ok", so it still happens after an earlier failure has
    // cleared ok.
    const int status = Play(platform, paths, &run, [&](TForm1& engine) {
        if (cl.screenshot) {
            const Surface shot = presenter ? presenter->PresentedScreen() : platform.PaintBox();
            ok = WritePngFile(shot, *cl.screenshot) && ok;
        }
        if (cl.dumpState) {
            const auto dump = BuildStateDump(engine);
            run.dumps.Keep(cl.dumpState->string(), dump);
            ok = WriteStateDump(dump, *cl.dumpState) && ok;
        }
    });
    // The presenter is detached before it is destroyed when RunHeadless returns.
    platform.SetPresenter(nullptr);
    ReportUndelivered(platform, platform.TickCount());
    if (platform.WriteFailures() != 0) {
        std::fprintf(stderr, "tavrin: %d screenshot or state event%s could not be written\n",
                     platform.WriteFailures(), platform.WriteFailures() == 1 ? "" : "s");
        ok = false;
    }
    // Expectations are checked and reported even when the game's status is returned next; the
    // status comes first, then the idle end, then the presenting window's check, then ok.
    if (cl.expect) ok = CheckExpectations(*cl.expect, expectations, run.dumps) && ok;
    if (status != 0) return status;
    if (platform.EndedIdle()) {
        std::fprintf(stderr,
                     "tavrin: the game waited for input for %u s of game time with no input "
                     "events left; the run ended at %u ms (--until MS ends a run at a set "
                     "time)\n",
                     kHeadlessIdleLimitMs / 1000, platform.TickCount());
        return 2;
    }
    // A window that showed something else than the engine drew fails the run.
    if (presenter && !presenter->CheckPassed()) return 1;
    return ok ? 0 : 1;
}

// The script checker: findings on stdout, exit 0 clean, 1 with findings, 2 unreadable.
int RunCheck(const CommandLine& cl) {
    auto game = ReadGameForCheck(*cl.check);
    if (!game) {
        std::fprintf(stderr, "tavrin: %s\n", game.error().c_str());
        return 2;
    }
    std::vector<Finding> findings;
    // Findings from reading the script sources come first, then the checker's; SortFindings puts
    // them in one order.
    if (cl.scripts) findings = OverlayScriptSources(*game, *cl.scripts);
    for (Finding& f : CheckGame(*game)) findings.push_back(std::move(f));
    SortFindings(findings);
    for (const Finding& f : findings) std::printf("%s\n", FormatFinding(f).c_str());
    if (!findings.empty()) {
        std::fprintf(stderr, "tavrin: %zu finding%s\n", findings.size(),
                     findings.size() == 1 ? "" : "s");
    }
    return findings.empty() ? 0 : 1;
}

#ifdef TAVRIN_HAVE_SDL
SdlOptions WindowOptions(const CommandLine& cl) {
    // TAVRIN_WINDOW_CHECK=1: every present is compared with the engine's screen (a debug mode).
    const char* check = std::getenv("TAVRIN_WINDOW_CHECK");
    // TAVRIN_WINDOW_CHECK must be exactly "1"; any other value leaves the check off.
    SdlOptions options{.stats = cl.stats, .windowCheck = check && std::string_view(check) == "1"};
    const char* renderer = std::getenv("TAVRIN_RENDERER");
    // When ParseRendererChoice rejects the value, options.renderer keeps its default and a note
    // goes to stderr.
    if (auto choice = ParseRendererChoice(renderer ? renderer : "")) {
        options.renderer = *choice;
    } else {
        std::fprintf(stderr,
                     "tavrin: TAVRIN_RENDERER is software or accelerated, not %s; choosing by "
                     "the display\n",
                     renderer);
    }
    return options;
}

// A second start of a running game: the player, who may have started it from a menu and seen
// nothing, is told in a box of the window's own look.
void TellAlreadyRunning(const CommandLine& cl, const fs::path& gameDir) {
    std::string error;
    auto platform = CreateSdlPlatform(error, WindowOptions(cl));
    if (!platform) return;
    // Both lines are converted to CP932 for the message box; if the line with the folder name
    // cannot be converted, a shorter English line without it is used.
    const std::string text = Utf8ToCp932("このゲームはすでに起動しています。").value_or("") + "\n" +
                             Utf8ToCp932("The game in " + gameDir.string() + " is already running.")
                                 .value_or("The game is already running.");
    platform->MessageBox(text, "Tamsefel", MessageBoxKind::Ok, MessageBoxIcon::Information);
}
#endif

int RunWindowed([[maybe_unused]] const CommandLine& cl, const Paths& paths) {
    // A second start of the same game folder fails the lock and exits with 1.
    if (!AcquireSingleInstanceLock(paths.gameDir)) {
        std::fprintf(stderr, "tavrin: the game in %s is already running\n", paths.gameDir.c_str());
#ifdef TAVRIN_HAVE_SDL
        TellAlreadyRunning(cl, paths.gameDir);
#endif
        return 1;
    }
    // Recorded only after the lock is held, so a refused second start leaves the recent list
    // alone.
    NoteGamePlayed(paths);
#ifdef TAVRIN_HAVE_SDL
    std::string error;
    auto platform = CreateSdlPlatform(error, WindowOptions(cl));
    // When the window cannot open, control falls through to the headless hint and status 1.
    if (platform) return Play(*platform, paths, nullptr, {}, cl.scripts, cl.dev);
    std::fprintf(stderr, "tavrin: cannot open a window: %s\n", error.c_str());
#else
    std::fprintf(stderr, "tavrin: this build has no window support\n");
#endif
    std::fprintf(stderr,
                 "tavrin: without a display, run the game headless, for example:\n"
                 "  tavrin --headless --game %s --until 10000 --screenshot shot.png "
                 "--dump-state state.json\n",
                 paths.gameDir.c_str());
    return 1;
}

#ifdef TAVRIN_HAVE_SDL
// The window that picks a game (with none found, or with --choose): true with the folder in cl;
// false when the player picked none, with the exit status in status.
bool ChooseGame(CommandLine& cl, const fs::path& exeDir, int& status) {
    // The paths are resolved here only to find the settings folder that holds the recent list.
    GameChooserOptions options =
        GameChooserContents(ResolvePaths(cl.paths, exeDir), exeDir, cl.choose);
    DesktopFolderPicker picker;
    options.picker = &picker;
    const auto chosen = RunGameChooser(options);
    if (!chosen) {
        std::fprintf(stderr,
                     "tavrin: no game was found, and the window that picks one cannot open: %s\n"
                     "tavrin: name the game's folder: tavrin GAMEDIR\n",
                     chosen.error().c_str());
        status = 1;
        return false;
    }
    status = 0;
    // A chooser closed without a pick leaves status 0, so the program ends without an error.
    if (!*chosen) return false;
    cl.paths.gameDir = **chosen;
    return true;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    InstallEndSignals();
    // argv[0] is left out, so ParseCommandLine sees only the options and the game folder.
    const std::vector<std::string> args(argv + 1, argv + argc);
    auto cl = ParseCommandLine(args);
    if (!cl) {
        std::fprintf(stderr, "tavrin: %s\n%s", cl.error().c_str(), UsageText());
        return 2;
    }
    if (cl->help) {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    // The checker runs before any folders are resolved and needs nothing beside the executable.
    if (cl->check) return RunCheck(*cl);
    const fs::path exeDir = ExecutableDir(argv[0]);
#ifdef TAVRIN_HAVE_SDL
    // The chooser opens when asked for, or when no folder was named and none is found beside the
    // executable; never for --headless or --where.
    const bool noGame = !cl->paths.gameDir && !DefaultGameDir(exeDir);
    if (!cl->headless && !cl->where && (cl->choose || noGame)) {
        int status = 0;
        if (!ChooseGame(*cl, exeDir, status)) return status;
    }
#endif
    const Paths paths = ResolvePaths(cl->paths, exeDir);
    if (cl->where) {
        std::printf("game\t%s\nsaves\t%s\nsettings\t%s\n", paths.gameDir.c_str(),
                    paths.saveDir.c_str(), paths.settingsFile.c_str());
        return 0;
    }
    // The folder picked in the chooser is in cl by now, so paths reflect it in both ways of
    // playing.
    return cl->headless ? RunHeadless(*cl, paths) : RunWindowed(*cl, paths);
}

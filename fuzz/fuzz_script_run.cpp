// Loads arbitrary bytes as the script "main" (and as "sub", so that calls and chains find a
// script) and runs idle rounds and timer ticks on the headless backend's virtual clock. Each
// input's work is bounded by rounds and by virtual time: transitions, effects and waits spend
// virtual time with every frame they draw, so a script of effects ends as soon as one that only
// computes.
//
// Built twice: fuzz_script_run plays the script in a game of scripts only;
// fuzz_script_run_demo (TAVRIN_FUZZ_DEMO_MEDIA) plays it among the demo's pictures and sounds,
// taken from the game folder that TAVRIN_FUZZ_DEMO_DIR names (a normal build's game/).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "core/resources/archive.h"
#include "core/resources/file_io.h"
#include "shell/engine.h"
#include "shell/frame_loop.h"
#include "sound/channels.h"

namespace {

using namespace tavrin;

constexpr int kRounds = 1500;
constexpr uint32_t kVirtualMs = 30000;

#ifdef TAVRIN_FUZZ_DEMO_MEDIA
// Links the demo's media archives into the game folder.
void AddDemoMedia(const std::filesystem::path& dir) {
    const char* demo = std::getenv("TAVRIN_FUZZ_DEMO_DIR");
    std::error_code ec;
    if (demo == nullptr || !std::filesystem::is_directory(demo, ec)) {
        std::fprintf(stderr, "TAVRIN_FUZZ_DEMO_DIR names no game folder: scripts only\n");
        return;
    }
    for (const auto& entry : std::filesystem::directory_iterator(demo, ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".tvn" || name.rfind("qz_data", 0) == 0) continue;
        std::filesystem::create_symlink(std::filesystem::absolute(entry.path()), dir / name, ec);
    }
}
#endif

const std::filesystem::path& GameDir() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() /
                 ("tavrin-fuzz-script-" + std::to_string(getpid()));
        std::filesystem::remove_all(d);
        std::filesystem::create_directories(d);
#ifdef TAVRIN_FUZZ_DEMO_MEDIA
        AddDemoMedia(d);
#endif
        return d;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kScriptBufferSize) return 0;
    Bytes entry(data, data + size);
    NegateBytes(entry);
    const std::vector<ArchiveMember> members = {{"MAIN", entry}, {"SUB", entry}};
    const auto archive = BuildArchive(IndexLayout::S, members);
    if (!archive || !WriteFileAtomic(GameDir() / "qz_data.tvn", *archive)) return 0;

    HeadlessPlatform platform;
    const Paths paths{GameDir(), GameDir(), GameDir() / "settings.ini", {}};
    TForm1 e(platform, paths);
    LoadScriptIndexes(e.archives, paths.gameDir);
#ifdef TAVRIN_FUZZ_DEMO_MEDIA
    LoadMediaIndexes(e.archives, paths.gameDir);
    SoundStart(e);
#endif
    e.script.currentName = "main";
    if (!LoadScript(e, "main", ScriptTarget::Main)) return 0;
    for (int round = 0; round < kRounds && !platform.Closed() && platform.TickCount() < kVirtualMs;
         ++round) {
        ApplicationIdle(e);
        if (round % 2 == 0) Timer1Timer(e);
        // A click now and then ends pauses that wait for one.
        if (round % 100 == 99) e.interp.sleepCountdown = 0;
    }
    return 0;
}

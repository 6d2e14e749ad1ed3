// Loads arbitrary bytes as the script "main" (and as "sub", so that calls and chains find a
// script) and runs a few thousand idle rounds and timer ticks on the headless backend's virtual
// clock.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "resources/archive.h"
#include "resources/file_io.h"
#include "shell/engine.h"
#include "shell/frame_loop.h"

namespace {

using namespace tavrin;

constexpr int kRounds = 3000;

const std::filesystem::path& GameDir() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() /
                 ("tavrin-fuzz-script-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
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
    const Paths paths{GameDir(), GameDir(), GameDir() / "settings.ini"};
    TForm1 e(platform, paths);
    LoadScriptIndexes(e.archives, paths.gameDir);
    e.script.currentName = "main";
    if (!LoadScript(e, "main", ScriptTarget::Main)) return 0;
    for (int round = 0; round < kRounds && !platform.Closed(); ++round) {
        ApplicationIdle(e);
        if (round % 2 == 0) Timer1Timer(e);
        // A click now and then ends pauses that wait for one.
        if (round % 100 == 99) e.interp.sleepCountdown = 0;
    }
    return 0;
}

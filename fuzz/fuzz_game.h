// A game of archives written for one fuzz input, and the engine run on it headless on the
// virtual clock, as the program runs a script: the glue around the readers is fuzzed with them.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "core/resources/archive.h"
#include "core/resources/file_io.h"
#include "script/script_loader.h"
#include "shell/engine.h"
#include "shell/frame_loop.h"

namespace tavrin::fuzzing {

// The fuzzer process's own game folder, made empty once.
inline const std::filesystem::path& GameDir(const char* target) {
    static const std::filesystem::path dir = [target] {
        auto d = std::filesystem::temp_directory_path() /
                 (std::string("tavrin-") + target + "-" + std::to_string(getpid()));
        std::filesystem::remove_all(d);
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// A script entry as the archives store it: the bytes negated.
inline ArchiveMember ScriptMember(std::string name, ByteSpan text) {
    Bytes entry(text.begin(), text.end());
    NegateBytes(entry);
    return {std::move(name), std::move(entry)};
}

inline ArchiveMember ScriptMember(std::string name, std::string_view text) {
    return ScriptMember(std::move(name),
                        ByteSpan(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

inline bool WriteGameArchive(const std::filesystem::path& dir, ArchiveId id,
                             const std::vector<ArchiveMember>& members) {
    const auto archive = BuildArchive(ArchiveLayout(id), members);
    return archive && WriteFileAtomic(dir / std::string(ArchiveFileName(id)), *archive);
}

// Runs the script "main" of the game in dir for at most rounds idle rounds and ms of virtual
// time, with a timer tick every other round and a click now and then.
inline void RunMain(const std::filesystem::path& dir, int rounds, uint32_t ms) {
    HeadlessPlatform platform;
    const Paths paths{dir, dir, dir / "settings.ini", {}};
    TForm1 e(platform, paths);
    LoadScriptIndexes(e.archives, paths.gameDir);
    LoadMediaIndexes(e.archives, paths.gameDir);
    e.script.currentName = "main";
    if (!LoadScript(e, "main", ScriptTarget::Main)) return;
    for (int round = 0; round < rounds && !platform.Closed() && platform.TickCount() < ms;
         ++round) {
        ApplicationIdle(e);
        if (round % 2 == 0) Timer1Timer(e);
        if (round % 100 == 99) e.interp.sleepCountdown = 0;
    }
}

}  // namespace tavrin::fuzzing

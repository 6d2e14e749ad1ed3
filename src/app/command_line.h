#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/paths.h"
#include "core/common/result.h"

namespace tavrin {

struct CommandLine {
    PathOptions paths;
    bool where = false;
    bool headless = false;
    bool help = false;
    // --choose: the window that picks a game, even when a game would be found without it.
    bool choose = false;
    std::optional<std::filesystem::path> input;
    std::optional<uint32_t> until;
    std::optional<std::filesystem::path> screenshot;
    std::optional<std::filesystem::path> dumpState;
    // --expect FILE: the "# expect", "# expect-text" and "# same" lines of FILE are checked
    // against the state dumps the headless run wrote.
    std::optional<std::filesystem::path> expect;
    // --present RENDERER (software or accelerated): a headless run also presents every frame
    // through the window's drawing, checks each present against the engine's screen and takes
    // its screenshots from the window.
    std::optional<std::string> present;
    // --check GAMEDIR: run the script checker over that game instead of playing.
    std::optional<std::filesystem::path> check;
    // --dev: the developer panel beside the game screen.
    bool dev = false;
    // --stats: the window prints frame statistics to stderr (the first frame's cost, then each
    // second presents and CPU).
    bool stats = false;
    // --scripts DIR: UTF-8 script sources: the checker reads them in place of the archived
    // scripts, and the developer panel reloads the current script from them (F5).
    std::optional<std::filesystem::path> scripts;
};

Result<CommandLine> ParseCommandLine(const std::vector<std::string>& args);
const char* UsageText();

}  // namespace tavrin

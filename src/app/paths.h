#pragma once

#include <filesystem>
#include <optional>

#include "shell/paths.h"

namespace tavrin {

struct PathOptions {
    std::optional<std::filesystem::path> gameDir;
    std::optional<std::filesystem::path> configDir;
    std::optional<std::filesystem::path> saveDir;
};

// The game played when none is named: the executable's folder when it holds the script archive
// (a game shipped with the program), else the demo game of a build folder (game/ beside the
// program) or of an installed prefix (share/games/tavrin/demo beside bin/); nothing when none
// of them holds a game.
std::optional<std::filesystem::path> DefaultGameDir(const std::filesystem::path& executableDir);

// Game: --game (a file names its folder), else DefaultGameDir, else the executable's folder
// (which then reports the missing data).
// Saves: --save-dir, else the game folder when writable, else $XDG_DATA_HOME/duskfern/<game>;
// never in an installed demo's folder (even one root may write to), which belongs to the
// installation and is removed with it.
// Settings: --config/settings.ini, else $XDG_CONFIG_HOME/duskfern/settings.ini.
Paths ResolvePaths(const PathOptions& options, const std::filesystem::path& executableDir);

}  // namespace tavrin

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

// Game: --game, else the executable's folder when it holds the script archive, else the bundled
// demo game, else the executable's folder (which then reports the missing data).
// Saves: --save-dir, else the game folder when writable, else $XDG_DATA_HOME/duskfern/<game>.
// Settings: --config/settings.ini, else $XDG_CONFIG_HOME/duskfern/settings.ini.
Paths ResolvePaths(const PathOptions& options, const std::filesystem::path& executableDir);

}  // namespace tavrin

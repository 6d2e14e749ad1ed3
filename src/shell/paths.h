#pragma once

#include <filesystem>
#include <optional>

namespace tavrin {

// Where the engine finds its game and keeps its saves and settings.
struct Paths {
    std::filesystem::path gameDir;
    std::filesystem::path saveDir;
    std::filesystem::path settingsFile;
    // The interface catalogs installed with the program (LANG.po); empty: none.
    std::filesystem::path catalogDir;
};

// The file name of the script archive whose absence stops the game.
inline constexpr char kRequiredArchive[] = "qz_data.tvn";

}  // namespace tavrin

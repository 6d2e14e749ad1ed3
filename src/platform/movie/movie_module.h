#pragma once

// Finding and loading the movie decoder module (see movie_module_abi.h).

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/movie/movie_module_abi.h"

namespace tavrin {

// Where the module may be, in order: beside the program (a build folder, or a game shipped with
// the program), then the installed module folder relative to the program's folder (bin/ and
// lib/tavrin/ of one prefix, so a prefix moved elsewhere still finds it). Nothing else: neither
// the environment nor the game folder has a say in which code is loaded, and an installed
// program never looks into the build folder it came from.
std::vector<std::filesystem::path> MovieModuleCandidates(const std::filesystem::path& programDir);
// The candidates for the running program, found through /proc/self/exe; none when that fails.
std::vector<std::filesystem::path> MovieModuleCandidates();

// Loads the module from the first candidate that exists and checks its version. Null, with the
// reason in error, when none exists, it cannot be loaded or it is of another version. A module
// loaded is never unloaded.
const TavrinMovieModule* LoadMovieModule(std::span<const std::filesystem::path> candidates,
                                         std::string& error);

// This process's module: loaded on the first call; later calls give the same module, or the
// same reason why there is none.
const TavrinMovieModule* SharedMovieModule(std::string& error);

}  // namespace tavrin

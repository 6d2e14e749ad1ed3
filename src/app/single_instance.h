#pragma once

#include <filesystem>
#include <string>

namespace tavrin {

// The lock file that stands for one game folder: in the user's runtime folder (else /tmp),
// named for the user and the folder's canonical path, so two games run side by side while the
// same game cannot start twice.
std::filesystem::path SingleInstanceLockFile(const std::filesystem::path& gameDir);

// Holds an exclusive lock on the game's lock file for the life of the process. False when
// another windowed instance of the same game already holds it.
bool AcquireSingleInstanceLock(const std::filesystem::path& gameDir);

}  // namespace tavrin

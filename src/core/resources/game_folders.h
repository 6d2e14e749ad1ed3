#pragma once

// Game folders as the player chooses them: the list of recently played games kept in the
// settings folder, why a folder cannot be played, and the subfolders a folder browser shows.

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/result.h"

namespace tavrin {

inline constexpr size_t kMaxRecentGames = 10;
// The list's file name in the settings folder.
inline constexpr char kRecentGamesFile[] = "recent-games";

// The list's text: one absolute folder per line, the most recently played first. Empty lines,
// relative paths and repeats are passed over, and only the first kMaxRecentGames are kept, so a
// damaged file reads as a shorter list.
std::vector<std::filesystem::path> ParseRecentGames(std::string_view text);
std::string FormatRecentGames(std::span<const std::filesystem::path> games);
// The list with game first (moved up when it was there already), cut to kMaxRecentGames. A
// folder the file cannot hold (relative, or with a line break in its name) leaves it unchanged.
std::vector<std::filesystem::path> WithRecentGame(std::vector<std::filesystem::path> games,
                                                  const std::filesystem::path& game);

// The list in a file; empty when the file is missing or unreadable.
std::vector<std::filesystem::path> ReadRecentGames(const std::filesystem::path& file);
// Puts game first in the file's list, replacing the file atomically (its folder is made when
// missing); false when it cannot be written.
bool RecordRecentGame(const std::filesystem::path& file, const std::filesystem::path& game);

// Why a folder cannot be played, in a sentence for the player; empty when it holds the archive
// every game has (requiredArchive, found without regard to case).
std::string GameFolderProblem(const std::filesystem::path& dir, std::string_view requiredArchive);

struct FolderEntry {
    std::string name;
    bool holdsGame = false;
};
// The subfolders of dir for a folder browser, sorted by name, hidden ones (a leading dot) left
// out, each marked when it holds requiredArchive; the reason when dir cannot be read.
Result<std::vector<FolderEntry>> ListSubfolders(const std::filesystem::path& dir,
                                                std::string_view requiredArchive);

}  // namespace tavrin

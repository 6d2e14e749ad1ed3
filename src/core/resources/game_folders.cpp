/*
 * Keeps the recent-games list as text, one absolute folder per line, and judges and lists folders
 * by whether they hold a required archive. ReadRecentGames parses a file's bytes, WithRecentGame
 * moves a game to the front, FormatRecentGames turns the list back into text and RecordRecentGame
 * chains the three, replacing the file through WriteFileAtomic. Storable is the one filter used by
 * parsing, formatting and adding, so a path that cannot survive as a single line never enters the
 * list. GameFolderProblem and ListSubfolders both look for the archive with FindFileNoCase.
 */
#include "core/resources/game_folders.h"

#include <algorithm>
#include <system_error>

#include "core/resources/file_io.h"

namespace tavrin {
namespace fs = std::filesystem;
namespace {

// Absolute and without CR or LF: a line break in a name would split it into two lines on the next
// read.
bool Storable(const fs::path& game) {
    const std::string& s = game.native();
    return game.is_absolute() && s.find_first_of("\r\n") == std::string::npos;
}

}  // namespace

// The limit counts kept entries, not lines read. Example: "/a\r\n\n/a\nb\n/c" gives /a and /c: the
// blank line, the repeated /a and the relative b are passed over.
std::vector<fs::path> ParseRecentGames(std::string_view text) {
    std::vector<fs::path> games;
    while (!text.empty() && games.size() < kMaxRecentGames) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // With no newline left, the rest is the last line and text becomes empty, which ends the
        // loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // One trailing CR is dropped so that CRLF files read the same.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const fs::path game{std::string(line)};
        if (line.empty() || !Storable(game)) continue;
        if (std::find(games.begin(), games.end(), game) == games.end()) games.push_back(game);
    }
    return games;
}

// Every kept path ends with a newline, so each line written parses back as the same path.
std::string FormatRecentGames(std::span<const fs::path> games) {
    std::string text;
    for (const fs::path& game : games) {
        if (!Storable(game)) continue;
        text += game.native();
        text += '\n';
    }
    return text;
}

std::vector<fs::path> WithRecentGame(std::vector<fs::path> games, const fs::path& game) {
    if (!Storable(game)) return games;
    // Erasing before inserting leaves game exactly once; with ten others already listed the list
    // reaches eleven and the oldest is cut.
    std::erase(games, game);
    games.insert(games.begin(), game);
    if (games.size() > kMaxRecentGames) games.resize(kMaxRecentGames);
    return games;
}

// Uses the default kWholeFileLimit; any read failure reads as an empty list.
std::vector<fs::path> ReadRecentGames(const fs::path& file) {
    const auto bytes = ReadWholeFile(file);
    if (!bytes) return {};
    return ParseRecentGames(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

bool RecordRecentGame(const fs::path& file, const fs::path& game) {
    const std::string text = FormatRecentGames(WithRecentGame(ReadRecentGames(file), game));
    std::error_code ec;
    // The error code is not looked at; the result comes from the write alone.
    fs::create_directories(file.parent_path(), ec);
    return WriteFileAtomic(file,
                           ByteSpan(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// Checks run in order (exists, is a folder, can be listed, holds the archive) and the first that
// fails gives the sentence. fs::status follows symbolic links.
std::string GameFolderProblem(const fs::path& dir, std::string_view requiredArchive) {
    std::error_code ec;
    const fs::file_status status = fs::status(dir, ec);
    if (!fs::exists(status)) return "There is no folder " + dir.string() + ".";
    if (!fs::is_directory(status)) return dir.string() + " is not a folder.";
    // Opened only to learn whether the folder can be listed; it is never advanced.
    fs::directory_iterator it(dir, ec);
    if (ec) return "The folder " + dir.string() + " cannot be read: " + ec.message() + ".";
    if (!FindFileNoCase(dir, requiredArchive)) {
        return "The folder " + dir.string() + " holds no game: a game's folder holds " +
               std::string(requiredArchive) + " beside its other archives.";
    }
    return {};
}

Result<std::vector<FolderEntry>> ListSubfolders(const fs::path& dir,
                                                std::string_view requiredArchive) {
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) return Error{dir.string() + ": " + ec.message()};
    std::vector<FolderEntry> folders;
    // An error on opening or on any step fails the whole listing rather than returning part of it.
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return Error{dir.string() + ": " + ec.message()};
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        // An entry whose type cannot be read is passed over; is_directory follows links, so a link
        // to a folder is listed.
        if (name.empty() || name[0] == '.' || !it->is_directory(typeError)) continue;
        folders.push_back({name, FindFileNoCase(it->path(), requiredArchive).has_value()});
    }
    std::sort(folders.begin(), folders.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return folders;
}

}  // namespace tavrin

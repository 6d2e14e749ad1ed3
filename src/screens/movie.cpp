/*
 * Plays a game's movie on a script command. CommandMovie passes its argument to PlayMovie, which
 * turns the name into a file under the game folder with ResolveMovieFile. PlayMovie opens the file
 * through the platform's MoviePlayer and raises the kMovie hold on ModalBusy and ToolbarLock while
 * the movie plays. EndMovie stops and closes the player and lowers both holds. A PlayMovie that
 * got past Open therefore needs a matching EndMovie, and EndMovieIfStopped issues it once playback
 * has run out while the panel is still shown.
 */
#include "screens/movie.h"

#include <cstdio>
#include <string>

#include "screens/toolbar.h"
#include "shell/engine.h"
#include "core/text/sjis.h"

namespace tavrin {

std::optional<std::filesystem::path> ResolveMovieFile(const std::filesystem::path& gameDir,
                                                      std::string_view name) {
    // Trailing spaces, carriage returns and tabs from a script line are trimmed, so "op.mpg\r"
    // becomes "op.mpg".
    while (!name.empty() && (name.back() == ' ' || name.back() == '\r' || name.back() == '\t'))
        name.remove_suffix(1);
    // Absolute names and names with a drive letter such as "C:" are refused, so the file stays
    // under gameDir.
    if (name.empty() || name.front() == '/' || name.front() == '\\') return std::nullopt;
    if (name.size() >= 2 && name[1] == ':') return std::nullopt;
    std::filesystem::path relative;
    size_t at = 0;
    // Splits on either slash and skips empty and "." parts, so "movie\\.\\op.mpg" becomes
    // movie/op.mpg. Any ".." refuses the whole name. The <= lets a name ending in a separator
    // close with an empty part.
    while (at <= name.size()) {
        size_t end = name.find_first_of("/\\", at);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view part = name.substr(at, end - at);
        if (part == "..") return std::nullopt;
        if (!part.empty() && part != ".") relative /= std::string(part);
        at = end + 1;
    }
    // A name made only of separators and dots names no file.
    if (relative.empty()) return std::nullopt;
    std::filesystem::path file = gameDir / relative;
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) return file;
    // Games copied from Windows media come in any case.
    const std::filesystem::path dir = file.parent_path();
    const std::string wanted = file.filename().string();
    // Only the last component is matched with SjisEqualNoCase; folder names must already match. An
    // unreadable folder gives an empty loop.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (SjisEqualNoCase(entry.path().filename().string(), wanted)) return entry.path();
    }
    // When nothing matches, the unmatched path is still returned and Open decides.
    return file;
}

bool MovieShown(TForm1& e) {
    return e.platform.Movies().PanelShown();
}

void PlayMovie(TForm1& e, std::string_view name) {
    const auto file = ResolveMovieFile(e.paths.gameDir, name);
    if (!file) {
        std::fprintf(stderr, "tavrin: movie name refused: %s\n", Cp932ToUtf8(name).c_str());
        return;
    }
    MoviePlayer& movies = e.platform.Movies();
    {
        // Opening reads the file's headers; input meanwhile waits like during a movie.
        HeldFlag::Scope busy(e.modes.ModalBusy);
        // The scope lowers its hold when the block ends, whether Open succeeds or fails. On
        // failure nothing else changes.
        if (!movies.Open(*file)) return;
    }
    e.modes.ModalBusy.Raise(HeldFlag::kMovie);
    e.system.ToolbarLock.Raise(HeldFlag::kMovie);
    RefreshToolbar(e);
    movies.Play(e.settings.Vol2);
    e.platform.Refresh();
}

void EndMovie(TForm1& e) {
    MoviePlayer& movies = e.platform.Movies();
    // Without a shown panel nothing is held, so a second call does nothing.
    if (!movies.PanelShown()) return;
    movies.Stop();
    movies.Close();
    e.modes.ModalBusy.Lower(HeldFlag::kMovie);
    e.system.ToolbarLock.Lower(HeldFlag::kMovie);
    RefreshToolbar(e);
    e.platform.Refresh();
}

void EndMovieIfStopped(TForm1& e) {
    MoviePlayer& movies = e.platform.Movies();
    if (movies.PanelShown() && !movies.Playing()) EndMovie(e);
}

CommandResult CommandMovie(TForm1& e, const CommandCall& call) {
    PlayMovie(e, call.argument);
    return CommandResult::EndStep;
}

}  // namespace tavrin

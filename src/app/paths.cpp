#include "app/paths.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "core/resources/file_io.h"

namespace tavrin {
namespace fs = std::filesystem;
namespace {

fs::path EnvDir(const char* variable, const char* homeRelative) {
    if (const char* v = std::getenv(variable); v && *v) return v;
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/tmp") / homeRelative;
}

bool HoldsGame(const fs::path& dir) {
    return FindFileNoCase(dir, kRequiredArchive).has_value();
}

bool Writable(const fs::path& dir) {
    return access(dir.c_str(), W_OK) == 0;
}

fs::path Absolute(const fs::path& p) {
    std::error_code ec;
    fs::path abs = fs::absolute(p, ec);
    return ec ? p : abs.lexically_normal();
}

// The demo of an installed prefix: shared data of the installation, never a place for saves.
fs::path InstalledDemoDir(const fs::path& executableDir) {
    return Absolute(executableDir / TAVRIN_DEMO_FROM_BIN);
}

// The interface catalogs: locale/ beside a program run from its build folder, else those of
// the installed prefix.
fs::path CatalogDir(const fs::path& executableDir) {
    std::error_code ec;
    const fs::path beside = executableDir / "locale";
    if (fs::is_directory(beside, ec)) return Absolute(beside);
    return Absolute(executableDir / TAVRIN_LOCALE_FROM_BIN);
}

}  // namespace

std::optional<fs::path> DefaultGameDir(const fs::path& executableDir) {
    if (HoldsGame(executableDir)) return executableDir;
    for (const fs::path& candidate :
         {Absolute(executableDir / "game"), InstalledDemoDir(executableDir)}) {
        if (HoldsGame(candidate)) return candidate;
    }
    return std::nullopt;
}

Paths ResolvePaths(const PathOptions& options, const fs::path& executableDir) {
    Paths paths;
    if (options.gameDir) {
        paths.gameDir = Absolute(*options.gameDir);
        // A file opened with the program (an archive of the game) names the game's folder.
        std::error_code ec;
        if (fs::is_regular_file(paths.gameDir, ec)) paths.gameDir = paths.gameDir.parent_path();
    } else {
        paths.gameDir = DefaultGameDir(executableDir).value_or(executableDir);
    }
    if (options.saveDir) {
        paths.saveDir = Absolute(*options.saveDir);
    } else if (Writable(paths.gameDir) && paths.gameDir != InstalledDemoDir(executableDir)) {
        paths.saveDir = paths.gameDir;
    } else {
        paths.saveDir =
            EnvDir("XDG_DATA_HOME", ".local/share") / "duskfern" / paths.gameDir.filename();
    }
    const fs::path configDir = options.configDir
                                   ? Absolute(*options.configDir)
                                   : EnvDir("XDG_CONFIG_HOME", ".config") / "duskfern";
    paths.settingsFile = configDir / "settings.ini";
    paths.catalogDir = CatalogDir(executableDir);
    return paths;
}

}  // namespace tavrin

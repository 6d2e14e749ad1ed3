/*
 * Backs the window that picks a game: gathers its lists, records games that were played, and runs
 * the desktop's folder dialog as a child process. DesktopFolderPicker::Open spawns zenity or
 * kdialog with its standard output on a non-blocking pipe. Poll, called repeatedly, drains that
 * pipe and reaps the child without waiting, turning a zero exit with one non-empty line into the
 * chosen folder. Close kills and reaps a child still running; Open calls it first, so one picker
 * runs at most one dialog.
 */
#include "app/game_choice.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "app/paths.h"
#include "core/resources/game_folders.h"

extern char** environ;

namespace tavrin {
namespace fs = std::filesystem;
namespace {

fs::path RecentGamesFile(const Paths& paths) {
    return paths.settingsFile.parent_path() / kRecentGamesFile;
}

fs::path HomeFolder() {
    const char* home = std::getenv("HOME");
    // An unset or empty HOME falls back to the root folder.
    return home && *home ? fs::path(home) : fs::path("/");
}

// The program's full path when it is on PATH, else nothing.
std::optional<fs::path> OnPath(std::string_view program) {
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "";
    while (!dirs.empty()) {
        const size_t end = dirs.find(':');
        const std::string_view dir = dirs.substr(0, end);
        dirs = end == std::string_view::npos ? std::string_view() : dirs.substr(end + 1);
        // Relative entries, and the empty entry that means the current folder, are skipped.
        if (dir.empty() || dir[0] != '/') continue;  // never the current folder
        const fs::path candidate = fs::path(dir) / program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

}  // namespace

GameChooserOptions GameChooserContents(const Paths& paths, const fs::path& executableDir,
                                       bool askedFor) {
    GameChooserOptions options;
    options.notice = askedFor ? "Choose the game to play."
                              : "No game was found beside the program. Choose the game to play.";
    options.demo = DefaultGameDir(executableDir);
    options.recent = ReadRecentGames(RecentGamesFile(paths));
    // The demo is taken out of the recent list so it is not offered twice.
    if (options.demo) std::erase(options.recent, *options.demo);
    options.browseStart = HomeFolder();
    return options;
}

void NoteGamePlayed(const Paths& paths) {
    // Only folders where GameFolderProblem finds nothing wrong with the required archive are
    // recorded.
    if (!GameFolderProblem(paths.gameDir, kRequiredArchive).empty()) return;
    // The list only helps the chooser; a settings folder that cannot be written costs nothing.
    RecordRecentGame(RecentGamesFile(paths), paths.gameDir);
}

bool DesktopFolderPicker::Open(const std::string& title, const fs::path& start) {
    Close();
    std::vector<std::string> args;
    if (const auto zenity = OnPath("zenity")) {
        // The trailing slash makes zenity open the folder itself rather than its parent.
        args = {zenity->string(), "--file-selection", "--directory", "--title=" + title,
                "--filename=" + (start / "").string()};
    } else if (const auto kdialog = OnPath("kdialog")) {
        args = {kdialog->string(), "--title", title, "--getexistingdirectory", start.string()};
    } else {
        return false;
    }
    int fds[2];
    // Both ends are close-on-exec; the copy dup2 makes as the child's stdout does not carry that
    // flag, so the child keeps stdout while the original pipe descriptors close at exec.
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // argv[0] is the full path found by OnPath, since posix_spawn does not search PATH; environ
    // passes the display settings on to the dialog.
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its write end, so once the child exits the read end reports end-of-file
    // instead of waiting on a writer that is still open.
    close(fds[1]);
    if (failed != 0) {
        close(fds[0]);
        return false;
    }
    // Non-blocking, so Drain returns when no output is waiting instead of stalling the caller that
    // polls.
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    child_ = pid;
    output_ = fds[0];
    answer_.clear();
    return true;
}

// Reads until no data is waiting, end-of-file or an error; only EINTR is retried.
void DesktopFolderPicker::Drain() {
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(output_, buffer, sizeof buffer);
        if (n > 0) {
            answer_.append(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return;
    }
}

ExternalFolderPicker::State DesktopFolderPicker::Poll(fs::path& chosen) {
    // No dialog running, never opened or already finished, reads as cancelled.
    if (child_ < 0) return State::Cancelled;
    Drain();
    int status = 0;
    const pid_t done = waitpid(child_, &status, WNOHANG);
    // Zero from WNOHANG means the child is still running.
    if (done == 0) return State::Open;
    // A second drain collects output written between the first drain and the exit.
    Drain();
    child_ = -1;
    close(output_);
    output_ = -1;
    // A trailing newline is stripped: "/home/p/game\n" becomes "/home/p/game"; a newline still
    // inside afterwards means more than one line and counts as no choice.
    while (!answer_.empty() && (answer_.back() == '\n' || answer_.back() == '\r'))
        answer_.pop_back();
    // Zero with a folder named is a choice; anything else (cancel, closed, failed) is none.
    if (done < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || answer_.empty() ||
        answer_.find('\n') != std::string::npos)
        return State::Cancelled;
    chosen = fs::path(answer_);
    return State::Chosen;
}

// SIGTERM then a blocking waitpid, so no finished child is left unreaped.
void DesktopFolderPicker::Close() {
    if (child_ >= 0) {
        kill(child_, SIGTERM);
        waitpid(child_, nullptr, 0);
        child_ = -1;
    }
    if (output_ >= 0) {
        close(output_);
        output_ = -1;
    }
}

}  // namespace tavrin

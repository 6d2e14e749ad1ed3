#pragma once

// What the program needs to let the player pick a game: the chooser's lists, the desktop's
// own folder chooser, and the list of games played lately.

#include <sys/types.h>

#include <filesystem>
#include <string>

#include "platform/sdl/game_chooser.h"
#include "shell/paths.h"

namespace tavrin {

// The chooser's contents: the games played lately (from the settings folder), the installed
// demo, the home folder to browse from, and the first line, which says why it opened.
GameChooserOptions GameChooserContents(const Paths& paths,
                                       const std::filesystem::path& executableDir, bool askedFor);

// Puts the game first in the list of games played lately, when its folder holds a game.
void NoteGamePlayed(const Paths& paths);

// The desktop's folder chooser through zenity, or kdialog, whichever is found on PATH first.
class DesktopFolderPicker final : public ExternalFolderPicker {
  public:
    DesktopFolderPicker() = default;
    ~DesktopFolderPicker() override { Close(); }
    DesktopFolderPicker(const DesktopFolderPicker&) = delete;
    DesktopFolderPicker& operator=(const DesktopFolderPicker&) = delete;

    bool Open(const std::string& title, const std::filesystem::path& start) override;
    State Poll(std::filesystem::path& chosen) override;
    void Close() override;

  private:
    void Drain();
    pid_t child_ = -1;
    int output_ = -1;
    std::string answer_;
};

}  // namespace tavrin

#pragma once

// The window that picks a game folder when the program is started with none (from the desktop's
// menu, say) or with --choose: the games played recently, the demo, and a way to pick any
// folder, through the desktop's own folder chooser when there is one, else a folder browser of
// our own. A folder that holds no game is refused in the window, with the reason.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/common/result.h"

namespace tavrin {

// A folder chooser outside the program (the desktop portal's, zenity's), which runs while the
// game chooser keeps drawing.
class ExternalFolderPicker {
  public:
    virtual ~ExternalFolderPicker() = default;
    // Opens the chooser; false when none can be opened (then the built-in browser serves).
    virtual bool Open(const std::string& title, const std::filesystem::path& start) = 0;
    enum class State { Open, Chosen, Cancelled };
    // Whether the player is still choosing; Chosen puts the folder in chosen.
    virtual State Poll(std::filesystem::path& chosen) = 0;
    // Closes a chooser still open (the game chooser's window was closed).
    virtual void Close() = 0;
};

struct GameChooserOptions {
    // Why the window opened, on its first line.
    std::string notice;
    // The games played lately, the most recent first.
    std::vector<std::filesystem::path> recent;
    // The demo game, when one is installed.
    std::optional<std::filesystem::path> demo;
    // The built-in browser's first folder.
    std::filesystem::path browseStart;
    ExternalFolderPicker* picker = nullptr;
};

// Runs the window until the player picks a folder that holds a game (the answer) or closes it
// (nothing); an error when no window can be opened.
Result<std::optional<std::filesystem::path>> RunGameChooser(const GameChooserOptions& options);

}  // namespace tavrin

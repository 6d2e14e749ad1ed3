#pragma once

// "movie ": a movie file of the game folder played on the panel over the game screen; a click,
// Escape, the timer's end check or the close question ends it.

#include <filesystem>
#include <optional>
#include <string_view>

#include "core/script/command_call.h"

namespace tavrin {

struct TForm1;

// The file a script's movie name stands for: inside the game folder only. A name that climbs
// out (".."), is absolute or carries a drive letter is refused. The last part of the name is
// matched without regard to case, as archive names are.
std::optional<std::filesystem::path> ResolveMovieFile(const std::filesystem::path& gameDir,
                                                      std::string_view name);

// Opens and starts the movie; the script holds (ModalBusy) until it ends.
void PlayMovie(TForm1& e, std::string_view name);
// Ends the movie the way a click on its panel does; nothing when none is shown.
void EndMovie(TForm1& e);
// The timer's check: a movie that has stopped playing ends.
void EndMovieIfStopped(TForm1& e);
bool MovieShown(TForm1& e);
CommandResult CommandMovie(TForm1& e, const CommandCall& call);

}  // namespace tavrin

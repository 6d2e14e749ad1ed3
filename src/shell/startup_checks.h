#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/resources/archive.h"

namespace tavrin {

struct TForm1;

// The process's exit status when the game cannot run.
inline constexpr int kExitCannotRun = 1;

// Ends a start that cannot go on, telling the player why: a stop box with the headline over the
// detail (what is wrong and what to do), the detail once on stderr, and the window closes on the
// next idle round without a question; the process then exits with kExitCannotRun. Texts are
// UTF-8.
void StopAtStart(TForm1& e, std::string_view headlineUtf8, std::string_view captionUtf8,
                 std::string_view detailUtf8);

// What keeps the game from running, for the player: nothing when all is well.
// The script archive: absent, or present with an index the engine could not use (before the
// indexes are loaded, only absence is seen).
std::optional<std::string> ScriptArchiveProblem(const Archives& archives,
                                                const std::filesystem::path& gameDir);
// The script "main" after it failed to load: missing from the script archives or unreadable.
std::string MainScriptProblem(const Archives& archives);
// No installed font has Japanese glyphs.
std::optional<std::string> JapaneseFontProblem();

}  // namespace tavrin

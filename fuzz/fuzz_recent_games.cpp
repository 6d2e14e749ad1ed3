// The list of games played lately, as the settings folder holds it: parsed, a game recorded,
// written and parsed again; the list must come back the same and never grow past its limit.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/resources/game_folders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto games = tavrin::ParseRecentGames(text);
    const auto more = tavrin::WithRecentGame(games, "/games/new");
    if (more.size() > tavrin::kMaxRecentGames || more.front() != "/games/new") __builtin_trap();
    if (tavrin::ParseRecentGames(tavrin::FormatRecentGames(more)) != more) __builtin_trap();
    return 0;
}

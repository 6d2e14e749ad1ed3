#pragma once

#include <filesystem>
#include <string>

namespace tvntool {

// "tvntool new DIR": writes a starter game's sources into DIR (which must not exist or be
// empty): its scripts, pictures (a background, a character with its mask and every system
// picture the engine draws with), a voice and a music track, a build script that packs them
// into DIR/game and checks the game, a play-through the headless mode replays with its
// expectations, and a README that says what each file is. Answers an error, or nothing.
std::string WriteStarterGame(const std::filesystem::path& dir);

}  // namespace tvntool

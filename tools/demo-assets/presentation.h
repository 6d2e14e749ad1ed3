#pragma once

// The demo's timed presentation: the opening movie, the lantern's flickering animation and the
// fireflies' sprite sheet. Each is made from pictures and music the generator has already made,
// so the movie shows the title picture and the animation fits the lantern scene exactly.

#include <filesystem>
#include <string>
#include <vector>

#include "core/graphics/surface.h"
#include "movie_writer.h"
#include "pictures.h"
#include "sound_synth.h"

namespace demo {

// Where the lantern animation lies on the lantern scene "Aev01", and its frame size.
inline constexpr int kLanternX = 300;
inline constexpr int kLanternY = 130;
inline constexpr int kLanternWidth = 200;
inline constexpr int kLanternHeight = 220;

// The fireflies' sprite sheet "Sfly": the image above, its mask below.
Picture FireflySheet();

// Writes the animation folder of the lantern (numbered JPEG frames, anim.txt, sound.wav) that
// tvntool packs into one animation entry. scene: the lantern scene. An empty text on success.
std::string WriteLanternAnimation(const tavrin::Surface& scene, const std::filesystem::path& dir);

// Four seconds of the title picture: a slow pan out of black and back into it, with the
// beginning of the title music (music: mono at kMusicRate).
MovieRecipe OpeningMovie(const tavrin::Surface& title, const Sound& music);

}  // namespace demo

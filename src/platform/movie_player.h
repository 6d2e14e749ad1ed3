#pragma once

#include <cstdint>
#include <filesystem>

#include "core/graphics/surface.h"

namespace tavrin {

// The sound device buffer a movie's sound plays on (one the engine's channels leave free).
inline constexpr int kMovieSoundBuffer = 7;

// Movie playback over the game screen: a panel of the game screen's size that shows the movie
// instead of the paint box while it is shown. The platform decodes frames as its clock passes
// their times (the headless backend on its virtual clock), and plays the sound track on one
// buffer of its sound device.
class MoviePlayer {
  public:
    virtual ~MoviePlayer() = default;

    // Opens a movie file; false, with one line on stderr, when it cannot be opened or holds no
    // video that can be decoded.
    virtual bool Open(const std::filesystem::path& file) = 0;
    // Shows the panel with the first frame and starts the movie at the clock's current time;
    // the sound plays at this volume (hundredths of a decibel).
    virtual void Play(int32_t volume) = 0;
    // True from Play until the last frame's time has passed or Stop.
    virtual bool Playing() = 0;
    virtual void Stop() = 0;
    // Hides the panel and frees the movie.
    virtual void Close() = 0;
    virtual bool PanelShown() const = 0;
    // What the panel shows.
    virtual const Surface& Panel() const = 0;
};

}  // namespace tavrin

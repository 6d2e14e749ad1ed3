#pragma once

#include <cstdint>
#include <string>

namespace tavrin {

struct TForm1;

// How long a headless run without --until lets a game wait for the player once the input
// script has no events left: then the run ends with a message and status 2, where it would
// otherwise wait for a click forever. Virtual milliseconds, so it costs a second or two of real
// time.
inline constexpr uint32_t kHeadlessIdleLimitMs = 60000;

// Tells whether the game moved on by itself since the last look: the script stepped, or
// something runs that ends by itself (a transition or effect, a roll, a movie, a pause the
// script asked for, a voice the page waits for). A game that does none of these waits for the
// player: a click wait, a choice, a menu, a screen of the game system.
class ProgressWatch {
  public:
    bool MovedOn(const TForm1& e);

  private:
    std::string script_;
    int32_t readPosition_ = -1;
    int32_t callDepth_ = -1;
};

}  // namespace tavrin

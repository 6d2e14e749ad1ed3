#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace tavrin {

// How every blocking sequence (transitions, effects, fades, blinks, shakes, notices) waits: on
// the platform clock only, with pending input handled while it waits, so the window stays alive
// and the headless clock replays the same frames every run.

// Whole periods since the last mark: a frame that comes late makes the sequence drop frames
// instead of slowing it down.
class FrameClock {
  public:
    explicit FrameClock(Platform& platform) : platform_(platform), base_(platform.TickCount()) {}
    // Counts the periods from now.
    void Reset() { base_ = platform_.TickCount(); }
    // Handles pending input, then waits for the next period boundary. Answers how many periods
    // passed (at least 1); a period below 1 ms paces nothing.
    int WaitPeriod(int periodMs);

  private:
    Platform& platform_;
    uint32_t base_;
};

// Waits until the platform clock reads deadline (at once when it has passed), handling input
// at least every kLongestSleepMs and once more at the end.
void WaitUntilTick(Platform& platform, uint32_t deadline);
// Waits ms milliseconds the same way.
void WaitFor(Platform& platform, uint32_t ms);

inline constexpr uint32_t kLongestSleepMs = 10;

}  // namespace tavrin

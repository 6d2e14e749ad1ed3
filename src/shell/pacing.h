#pragma once

#include <cstdint>
#include <functional>

#include "core/common/ticks.h"
#include "platform/platform.h"

namespace tavrin {

// How every blocking sequence (transitions, effects, animations, rolls, fades, blinks, shakes,
// notices) and the idle round wait: on the platform clock only, with input handled as it falls
// due, so the window stays alive and the headless clock replays the same frames every run, each
// scripted event (input, screenshot, state dump) met at its own virtual time. Nothing else in
// the engine sleeps.

// The most periods one wait reports. A sequence steps a level by count × step; with this cap
// the product stays far inside int for any step below 2^14 however long the machine stalled,
// and every sequence has long ended after that many periods anyway.
inline constexpr int kMostPeriods = 1 << 16;

// How many whole periods a wait covers when it starts elapsedMs after the last period boundary:
// one when the boundary has not passed (or the clock reads behind it), else the periods that
// passed plus the one waited for, at most kMostPeriods. periodMs is at least 1.
int PeriodsToWait(int32_t elapsedMs, int periodMs);

// Whole periods since the last mark: a frame that comes late makes the sequence drop frames
// instead of slowing it down.
class FrameClock {
  public:
    explicit FrameClock(Platform& platform) : platform_(platform), base_(platform.TickCount()) {}
    // Counts the periods from now.
    void Reset() { base_ = platform_.TickCount(); }
    // Handles pending input, then waits for the next period boundary. Answers how many periods
    // passed (PeriodsToWait); a period below 1 ms paces nothing.
    int WaitPeriod(int periodMs);

  private:
    Platform& platform_;
    uint32_t base_;
};

// Waits until the platform clock reads deadline (at once when it has passed). Pending input is
// handled first, then each event as it falls due before the deadline (the real window looks
// every kInputPollMs; the headless clock wakes at each scripted event's own time). An event due
// at the deadline itself waits for the next wait or the main loop, so it comes after whatever
// the sequence draws at that moment: the screen at any time shows everything due by then.
void WaitUntilTick(Platform& platform, uint32_t deadline);
// Waits ms milliseconds the same way.
void WaitFor(Platform& platform, uint32_t ms);
// Waits like WaitUntilTick but returns as soon as stop() answers true; stop is asked after
// input was handled and at the deadline. Answers whether it was stopped.
bool WaitUntilTickOr(Platform& platform, uint32_t deadline, const std::function<bool()>& stop);

}  // namespace tavrin

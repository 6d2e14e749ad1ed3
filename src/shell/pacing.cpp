#include "shell/pacing.h"

#include <algorithm>

namespace tavrin {

int PeriodsToWait(int32_t elapsedMs, int periodMs) {
    if (elapsedMs < periodMs) return 1;
    return std::min(elapsedMs / periodMs, kMostPeriods - 1) + 1;
}

int FrameClock::WaitPeriod(int periodMs) {
    platform_.PumpMessages();
    const uint32_t now = platform_.TickCount();
    if (periodMs < 1) {
        base_ = now;
        return 1;
    }
    // A clock read behind the mark counts from where it reads now: waiting for the mark would
    // wait as long as the clock stepped back.
    const int32_t elapsed = TicksBetween(base_, now);
    if (elapsed < 0) base_ = now;
    const int periods = PeriodsToWait(std::max(elapsed, 0), periodMs);
    // The next boundary after now, also past a stall longer than the periods reported.
    const auto period = static_cast<uint32_t>(periodMs);
    base_ += (static_cast<uint32_t>(std::max(elapsed, 0)) / period + 1) * period;
    WaitUntilTick(platform_, base_);
    return periods;
}

bool WaitUntilTickOr(Platform& platform, uint32_t deadline, const std::function<bool()>& stop) {
    platform.PumpMessages();
    for (;;) {
        if (stop()) return true;
        const int32_t left = TicksBetween(platform.TickCount(), deadline);
        if (left <= 0) return false;
        platform.SleepUntilInput(static_cast<uint32_t>(left));
        if (TicksBetween(platform.TickCount(), deadline) <= 0) return stop();
        platform.PumpMessages();
    }
}

void WaitUntilTick(Platform& platform, uint32_t deadline) {
    WaitUntilTickOr(platform, deadline, [] { return false; });
}

void WaitFor(Platform& platform, uint32_t ms) {
    WaitUntilTick(platform, platform.TickCount() + ms);
}

}  // namespace tavrin

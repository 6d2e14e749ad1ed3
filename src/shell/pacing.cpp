#include "shell/pacing.h"

#include <algorithm>

namespace tavrin {

int FrameClock::WaitPeriod(int periodMs) {
    platform_.PumpMessages();
    if (periodMs < 1) {
        base_ = platform_.TickCount();
        return 1;
    }
    const auto period = static_cast<uint32_t>(periodMs);
    const uint32_t elapsed = platform_.TickCount() - base_;
    const uint32_t n = elapsed < period ? 1 : elapsed / period + 1;
    platform_.Sleep(n * period - elapsed);
    base_ += n * period;
    return static_cast<int>(std::min<uint32_t>(n, INT32_MAX));
}

void WaitUntilTick(Platform& platform, uint32_t deadline) {
    for (;;) {
        platform.PumpMessages();
        // Signed difference: the clock wraps after 49 days.
        const auto left = static_cast<int32_t>(deadline - platform.TickCount());
        if (left <= 0) return;
        platform.Sleep(std::min(static_cast<uint32_t>(left), kLongestSleepMs));
    }
}

void WaitFor(Platform& platform, uint32_t ms) {
    WaitUntilTick(platform, platform.TickCount() + ms);
}

}  // namespace tavrin

#pragma once

#include <cstdint>

namespace tavrin {

struct TForm1;

// Idle rounds last at least this long.
inline constexpr uint32_t kIdleRoundMs = 30;

// One idle round: at most one interpreter step, padded with a sleep to kIdleRoundMs.
void ApplicationIdle(TForm1& e);
// The 55 ms timer.
void Timer1Timer(TForm1& e);
// Runs the window until it closes: events when there are any, otherwise idle rounds.
void RunMainLoop(TForm1& e);

}  // namespace tavrin

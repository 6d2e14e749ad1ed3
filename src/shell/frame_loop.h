#pragma once

#include <cstdint>

#include "shell/modes.h"

namespace tavrin {

struct TForm1;

// Idle rounds last at least this long.
inline constexpr uint32_t kIdleRoundMs = 30;

// The counters that pace play between the idle handler, the timer and input.
struct FrameState {
    uint32_t timerTicks = 0;    // every Timer1Timer call; drives the click-wait mark
    uint32_t playerInputs = 0;  // every click, key, wheel turn and tool bar use handled
    int32_t clickDebounce = 0;  // set to 10 by a click, counted down per idle round
    int32_t WaitCountdown = 0;  // timer ticks before the next step ("%" pauses)
    int32_t AutoCountdown = 0;  // timer ticks before auto mode ends the current wait
    int32_t movieWatch = 10;    // timer ticks to the next look at the movie player
    bool VoiceWait = false;     // "wait_v_end": the script waits for the voice to stop
    HiddenTextValue HiddenText = kTextShown;  // drama mode's hidden page
};

// Timer ticks auto mode waits at a text stop: longer pages and slower levels wait longer.
// level is S026 (0 auto mode off, 1 the shortest waits .. 10 the longest).
int32_t AutoWaitTicks(int32_t charactersOnPage, int32_t level);

// One timer tick of auto mode's countdown: it never runs out while the voice still plays.
// Answers the new countdown; 0 means the wait ends now.
int32_t AutoCountdownTick(int32_t countdown, bool voicePlaying);

// Ends the current wait as a click would, without the click's other effects.
void Advance(TForm1& e);

// One idle round: at most one interpreter step, padded to kIdleRoundMs. Player input handled
// during the padding ends the round, so whatever it made due (the next page, the rest of a
// typed line, a new screen) runs at once.
void ApplicationIdle(TForm1& e);
// The 55 ms timer.
void Timer1Timer(TForm1& e);
// Runs the window until it closes: events when there are any, otherwise idle rounds. The
// caller runs FormDestroy after it, once it has taken what it wants of the final state.
void RunMainLoop(TForm1& e);

}  // namespace tavrin

#pragma once

// The animation command: JPEG frames from the animation archives drawn straight onto the screen
// at a fixed period, dropping frames rather than slowing down, in the plain and the doubled
// (enlarged) form.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/resources/animation_entry.h"
#include "core/script/command_call.h"

namespace tavrin {

struct TForm1;

// What "anim" reads: the name up to the first comma, x and y as decimals after the next two
// commas and the stop expression after the third (a missing comma reads the same text again).
struct AnimationArguments {
    std::string name;
    int32_t x = 0;
    int32_t y = 0;
    std::string_view stopExpression;
};
AnimationArguments ParseAnimationArguments(std::string_view argument);

// The pacing after a frame, `late` milliseconds after the frame was due: sleep this long, then
// move on by dropped + 1 frames. A frame later than one period drops the frames whose time has
// passed; otherwise the next frame is simply waited for.
struct AnimationPace {
    uint32_t sleepMs = 0;
    uint32_t dropped = 0;
};
AnimationPace PaceAnimation(int64_t late, uint32_t period);

// A partial frame's place: the animation's position plus the frame's own offset. The script
// gives the position, so the sum is kept inside 32 bits (a place that far off draws nothing).
int32_t OffsetPosition(int32_t position, int32_t offset);

// When frame i of the doubled form is due, in milliseconds after the start: its periods are
// kept in thousandths of a millisecond, so the 33 and 15 ms periods of 30 and 66.7 frames a
// second do not drift.
uint32_t DoubledFrameDue(uint64_t i, uint32_t period);

// The frames a catch-up frame at i redraws after `dropped` frames were dropped, in drawing
// order: back from i - 1 over at most `dropped` frames, full frames taken, catch-up frames
// passed over, a partial frame ending the walk.
void CatchUpFrames(std::span<const AnimationFrame> frames, size_t i, uint32_t dropped,
                   std::vector<size_t>& out);

// Sound tracks of this many bytes or more are streamed from the archive instead of loaded.
inline constexpr uint32_t kAnimationStreamedSound = 4000000;

// "anim" and "animq": the step ends after the animation.
void PlayAnimation(TForm1& e, std::string_view argument);
void PlayAnimationDoubled(TForm1& e, std::string_view argument);
CommandResult CommandAnim(TForm1& e, const CommandCall& call);

}  // namespace tavrin

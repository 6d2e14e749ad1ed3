#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "script/script_text.h"

namespace tavrin {

struct TForm1;

inline constexpr int kTransitionCount = 25;  // effects 0..24; higher numbers draw nothing

// Shows FrameSurface on the screen with effect n, paced by the platform clock.
void RunTransition(TForm1& e, int n);

// Frame pacing that drops frames instead of slowing down: sleeps to the next multiple of
// periodMs after the base and answers how many periods that was (at least 1).
void ResetPeriod(TForm1& e);
int WaitPeriod(TForm1& e, int periodMs);
// Sleeps until the tick count reaches deadline (not at all if it has passed), then lets pending
// input run.
void WaitUntilTick(TForm1& e, uint32_t deadline);

// "iris": closes the screen to black.
void IrisCommand(TForm1& e);
// "effect": plays a named sequence of the side script "effect".
void EffectCommand(TForm1& e, std::string_view name);
// "special " kinds 2, 3 and 4 (banded darkening and the sepia fade); false for other kinds.
bool SpecialPictureEffect(TForm1& e, std::string_view argument);
void SepiaFade(TForm1& e);

// One step of a named effect sequence.
struct EffectStep {
    enum class Kind { Wait, Show, Fill, Tint, Negative, Jolt };
    Kind kind = Kind::Wait;
    int duration = 0;  // milliseconds
    uint8_t blue = 0, green = 0, red = 0;
    int weight = 0;  // tint: the colour's share of 256
    int dx = 0, dy = 0;
};
inline constexpr size_t kMaxEffectSteps = 200;
// The steps of the sequence ":name" of an effect script; empty when there is no such sequence.
std::vector<EffectStep> ParseEffectSequence(ScriptBytes script, std::string_view name);

}  // namespace tavrin

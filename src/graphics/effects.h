#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/script/command_call.h"
#include "core/script/script_text.h"

namespace tavrin {

struct TForm1;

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

// The command table's entries of the effects.
// "iris": closes the screen to black.
CommandResult CommandIris(TForm1& e, const CommandCall& call);
// "effect": plays a named sequence of the side script "effect".
CommandResult CommandEffect(TForm1& e, const CommandCall& call);
CommandResult CommandShake(TForm1& e, const CommandCall& call);
CommandResult CommandSpecial(TForm1& e, const CommandCall& call);

}  // namespace tavrin

#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/script/script_text.h"

namespace tavrin {

struct TForm1;

inline constexpr int kTransitionCount = 25;  // effects 0..24; higher numbers draw nothing

// Shows FrameSurface on the screen with effect n, paced by the platform clock.
void RunTransition(TForm1& e, int n);

}  // namespace tavrin

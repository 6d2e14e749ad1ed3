#pragma once

#include "text/typing.h"

namespace tavrin {

// The glossary pop-up over a word of the page: shown while the pointer is on the word's hot
// spot, the frame put back under it when the pointer leaves.
void GlossaryPointerMove(TextContext& c, int x, int y);
void HideGlossaryPopup(TextContext& c);

}  // namespace tavrin

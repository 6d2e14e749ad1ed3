#pragma once

#include "core/graphics/surface_regions.h"
#include "text/typing.h"

namespace tavrin {

// The glossary pop-up over a word of the page: shown while the pointer is on the word's hot
// spot, the frame put back under it when the pointer leaves. Both answer the area of the paint
// box they changed (empty when nothing changed), for the window to show.
ScreenRect GlossaryPointerMove(TextContext& c, int x, int y);
ScreenRect HideGlossaryPopup(TextContext& c);

}  // namespace tavrin

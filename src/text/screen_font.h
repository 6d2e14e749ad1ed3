#pragma once

#include <memory>

#include "core/text/font_rasteriser.h"

namespace tavrin {

struct TForm1;

// The player's font for the screens' own texts: the face and boldness of the settings at a
// size in pixels or points.
FontRequest PlayerFont(const TForm1& e, int size, bool sizeInPixels);

// A screen's own rasteriser, made on first use and set to the request.
FontRasteriser& ScreenFont(std::unique_ptr<FontRasteriser>& font, const FontRequest& request);

}  // namespace tavrin

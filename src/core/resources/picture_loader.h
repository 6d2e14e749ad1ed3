#pragma once

#include <string_view>

#include "core/graphics/surface.h"
#include "core/resources/archive.h"

namespace tavrin {

// Finds a picture by name (without regard to case) in the picture archives, in their lookup
// order, and decodes it into target. False when no archive holds the name, or when a JPEG entry
// cannot be decoded (one line on stderr): target is then untouched. A damaged packed entry is
// shown as far as it decoded (one line on stderr) and counts as found.
bool LoadPictureFrom(const Archives& archives, std::string_view name, Surface& target);

}  // namespace tavrin

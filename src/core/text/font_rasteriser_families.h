#pragma once

#include <string>
#include <vector>

namespace tavrin {

// The families of the installed fonts as a Windows font list would name them: each family once,
// by its Japanese name when it has one, converted to Shift-JIS (families whose names have no
// Shift-JIS form are left out), sorted by their UTF-8 names.
std::vector<std::string> InstalledFontFamiliesSjis();

// The font list a player chooses the message font from: names with a byte of 0x80 or above
// (Japanese names), without the vertical-writing fonts whose names begin with '@', in list
// order.
std::vector<std::string> FilterFontNames(const std::vector<std::string>& namesSjis);

}  // namespace tavrin

#pragma once

#include <string_view>

namespace tavrin {

struct TForm1;

// Sets the scene-seen bits of a script that belongs to the recollection list. The list itself
// is read with the recollection screen; until a game defines one, no script is on it.
void MarkSceneSeen(TForm1& e, std::string_view upperName);

}  // namespace tavrin

#pragma once

#include <string_view>

namespace tavrin {

struct TForm1;

// Sets the scene-seen bits of a script that belongs to the recollection list. The list itself
// is read with the recollection screen; until a game defines one, no script is on it.
void MarkSceneSeen(TForm1& e, std::string_view upperName);

// The recollection screen (ScreenMode 8) and its play lists.
void RecollectionHover(TForm1& e, int x, int y);
void RecollectionClick(TForm1& e, int x, int y, bool right);
// The end of one scene of a play list: the next one starts, or the screen comes back.
void NextRecollectionScene(TForm1& e);

}  // namespace tavrin

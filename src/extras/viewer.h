#pragma once

#include <string_view>

namespace tavrin {

struct TForm1;

// The viewer pages (gallery, scene replay, music room) while they own the screen.
void ViewerFrame(TForm1& e);
void ViewerHover(TForm1& e, int x, int y);
void ViewerClick(TForm1& e, int x, int y, bool right);
// The end of a scene replayed from the viewer or the recollection list: back to where it was
// started from.
void EndReplay(TForm1& e);
// "gra" of a background the gallery lists marks it seen.
void MarkCgSeen(TForm1& e, std::string_view upperName);

}  // namespace tavrin

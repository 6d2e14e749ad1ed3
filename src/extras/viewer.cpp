#include "extras/viewer.h"

#include "shell/engine.h"

namespace tavrin {

void ViewerFrame(TForm1&) {}

void ViewerHover(TForm1&, int, int) {}

void ViewerClick(TForm1&, int, int, bool) {}

// No replay is ever started without the viewer, so there is nothing to return to.
void EndReplay(TForm1& e) {
    e.interp.ReplayFlag = false;
}

// Without a "view" layout no background is listed.
void MarkCgSeen(TForm1&, std::string_view) {}

}  // namespace tavrin

#include "text/backlog.h"

#include "shell/engine.h"

namespace tavrin {

// The list is not drawn on this platform yet: asking for it leaves play as it is, and nothing
// is ever open to close.
void OpenBacklog(TForm1&) {}

void CloseBacklog(TForm1& e) {
    e.modes.BacklogOpen = false;
}

void BacklogHover(TForm1&, int, int) {}

void BacklogClick(TForm1&, int, int) {}

void BacklogScroll(TForm1&, int) {}

void OpenPageHistory(TForm1&) {}

void PageHistoryOlder(TForm1&) {}

void PageHistoryNewer(TForm1&) {}

void LeavePageHistory(TForm1& e) {
    e.modes.ScreenMode = kScreenPlay;
}

}  // namespace tavrin

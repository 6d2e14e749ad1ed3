#include "text/backlog.h"

#include "shell/engine.h"

namespace tavrin {

// Without the list screen, asking for the backlog leaves play as it is.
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

#pragma once

namespace tavrin {

struct TForm1;

// The backlog list: past lines over a darkened scene, with their voices.
void OpenBacklog(TForm1& e);
void CloseBacklog(TForm1& e);
void BacklogHover(TForm1& e, int x, int y);
void BacklogClick(TForm1& e, int x, int y);
void BacklogScroll(TForm1& e, int delta);

// The page history: earlier pages shown as they were.
void OpenPageHistory(TForm1& e);
void PageHistoryOlder(TForm1& e);
void PageHistoryNewer(TForm1& e);
void LeavePageHistory(TForm1& e);

}  // namespace tavrin

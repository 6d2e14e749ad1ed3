#pragma once

namespace tavrin {

struct TForm1;

// The developer panel's watch list, refreshed from the timer.
void RefreshWatchList(TForm1& e);

}  // namespace tavrin

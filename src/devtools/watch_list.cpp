#include "devtools/watch_list.h"

#include "shell/engine.h"

namespace tavrin {

// Nothing is watched outside the developer panel.
void RefreshWatchList(TForm1&) {}

}  // namespace tavrin

#include "devtools/watch_list.h"

#include "devtools/dev_panel.h"
#include "shell/engine.h"

namespace tavrin {

// The watch list lives in the developer panel; without the panel nothing is watched.
void RefreshWatchList(TForm1& e) {
    UpdateWatchValues(e);
}

}  // namespace tavrin

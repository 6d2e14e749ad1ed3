#include "graphics/scroll_roll.h"

#include "shell/engine.h"

namespace tavrin {

// "sroll" is passed over, so no roll is ever running.
void StopScrollRoll(TForm1&) {}

}  // namespace tavrin

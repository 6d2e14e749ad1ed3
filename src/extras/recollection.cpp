#include "extras/recollection.h"

#include "shell/engine.h"

namespace tavrin {

void MarkSceneSeen(TForm1& /*e*/, std::string_view /*upperName*/) {}

void RecollectionHover(TForm1&, int, int) {}

void RecollectionClick(TForm1&, int, int, bool) {}

// No play list is ever started without the screen.
void NextRecollectionScene(TForm1&) {}

}  // namespace tavrin

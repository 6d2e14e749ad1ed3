#include "extras/recollection.h"

#include "shell/engine.h"

namespace tavrin {

void MarkSceneSeen(TForm1& /*e*/, std::string_view /*upperName*/) {}

}  // namespace tavrin

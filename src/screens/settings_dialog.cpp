#include "screens/settings_dialog.h"

#include "shell/engine.h"

namespace tavrin {

// Without the dialog, opening it changes nothing.
void RunSettingsDialog(TForm1&) {}

}  // namespace tavrin

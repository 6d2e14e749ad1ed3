#include "screens/settings_dialog.h"

#include "shell/engine.h"

namespace tavrin {

// The dialog has no controls on this platform yet: opening it changes nothing.
void RunSettingsDialog(TForm1&) {}

}  // namespace tavrin

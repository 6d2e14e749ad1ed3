#pragma once

namespace tavrin {

struct TForm1;

// The "システム設定" dialog: runs it modally and applies what the player changed.
void RunSettingsDialog(TForm1& e);

}  // namespace tavrin

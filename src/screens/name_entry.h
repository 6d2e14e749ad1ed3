#pragma once

#include <string_view>

#include "core/script/command_call.h"

namespace tavrin {

struct TForm1;

// A protagonist's name as the name entry takes it: 1 to 3 full-width characters of Shift-JIS
// (every character a double-byte one), so no half-width letters, digits or kana.
bool ValidPlayerName(std::string_view sjis);

// "名前の変更": shows the surname ($0) and given name ($1) for editing until both are valid.
void RunNameEntry(TForm1& e);

// "setname": the name entry, then S006 tells whether the surname differs from the default.
CommandResult CommandSetname(TForm1& e, const CommandCall& call);

}  // namespace tavrin

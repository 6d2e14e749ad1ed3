#pragma once

#include <string>
#include <vector>

#include "platform/dialog.h"

namespace tavrin {

// Sets a dialog's controls from an input script's "dialog" event: FIELD=VALUE items in order,
// then "ok" (the default button), "cancel" (Escape) or "open" (the dialog stays up, so a later
// event can look at what its changes did while it is still shown). Values are numbers for radio
// groups (the option's index), check boxes (0 or 1), track bars and spin edits; combo boxes take an
// index or an entry's text; edits take UTF-8 text; a button is pressed by any value. Every item
// is checked first: an unknown or hidden field, a value outside the control's range or text
// that has no Shift-JIS form rejects the whole event, and nothing changes. Returns the reason,
// empty on success.
std::string AnswerDialog(Dialog& dialog, const std::vector<std::string>& fields);

}  // namespace tavrin

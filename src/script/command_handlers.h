#pragma once

#include "script/command_table.h"

namespace tavrin {

// The handler that carries out a row of CommandTable, by the row's index; nothing for an index
// outside the table.
CommandHandler HandlerOf(int index);

}  // namespace tavrin

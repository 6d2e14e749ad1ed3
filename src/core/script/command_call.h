#pragma once

// What a command's handler receives and answers. Handlers live in the subsystem that owns what
// they change and see only these; the table that maps keywords to handlers is the
// interpreter's (script/command_table.h).

#include <string_view>

namespace tavrin {

// What a command tells the interpreter step (the values ExecuteCommand returns).
enum class CommandResult {
    Continue = 0,       // run the next line in this step
    EndStep = 1,        // the step ends here
    DispatchAgain = 2,  // LineBuffer now holds another line to dispatch at once
};

// One command line as its handler sees it.
struct CommandCall {
    int index = 0;              // the command table's entry
    std::string_view line;      // the whole line, prefix first, without its NUL
    std::string_view argument;  // from the entry's argument offset (empty if the line is shorter)
};

}  // namespace tavrin

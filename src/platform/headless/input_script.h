#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/result.h"
#include "platform/platform.h"

namespace tavrin {

// One line of a headless input script: "@<virtual ms> <event> <arguments>".
struct InputEvent {
    enum class Kind {
        Click,
        Down,
        Up,
        Move,
        Wheel,
        Key,
        KeyDown,
        KeyUp,
        Toolbar,
        ToolbarTrack,
        Answer,
        Dialog,
        Screenshot,
        State,
        Close,
        Focus,  // the window gains ("in") or loses ("out") the focus
        Menu    // the item of the open context menu with this caption
    };
    uint32_t time = 0;
    Kind kind = Kind::Close;
    int x = 0;
    int y = 0;
    int delta = 0;
    int position = 0;  // toolbar-track; focus: 1 in, 0 out
    MouseButton button = MouseButton::Left;
    Key key = Key::Other;
    MessageBoxResult answer = MessageBoxResult::Ok;
    std::string name;  // tool bar component, dialog name, menu item (UTF-8) or output file
    std::vector<std::string> fields;  // dialog FIELD=VALUE items, then "ok" or "cancel"
    int line = 0;                     // line number in the script, for messages
};

// Parses a whole input script. Blank lines and lines starting with '#' are ignored. The first
// bad line is an error that names its line number. Events are returned in time order (events of
// the same time keep their order in the file).
Result<std::vector<InputEvent>> ParseInputScript(std::string_view text);

// The word an input script writes for an event of this kind ("click", "state", ...).
std::string_view EventWord(InputEvent::Kind kind);

// Key names as the input script writes them (Return, Escape, space, ...).
bool ParseKeyName(std::string_view name, Key& key);

}  // namespace tavrin

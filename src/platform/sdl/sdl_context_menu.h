#pragma once

#include <imgui.h>

#include <string>
#include <vector>

namespace tavrin {

// A context menu over the game screen, drawn with ImGui as a pop-up. The platform fills it and
// sets `waiting`; the menu opens once no mouse button is held (it appears as the button that
// asked for it is let go, which would otherwise close it at once), and `waiting` ends when it
// has closed: an item picked (`picked`), a click elsewhere, or `closeRequest` (Escape, the
// window losing the focus or closing).
struct ContextMenuView {
    std::vector<std::string> itemsUtf8;
    ImVec2 at{};  // top-left corner, in the interface's coordinates
    bool waiting = false;
    bool shown = false;
    bool appearing = false;  // opened in the last frame, which only measured it: draw another
    bool closeRequest = false;
    int picked = -1;

    void Open(ImVec2 where, std::vector<std::string> items) {
        itemsUtf8 = std::move(items);
        at = where;
        waiting = true;
        shown = false;
        appearing = false;
        closeRequest = false;
        picked = -1;
    }
};

// Draws the menu in the current ImGui frame while it is waiting.
void DrawContextMenu(ContextMenuView& menu);

}  // namespace tavrin

/*
 * Draws a ContextMenuView as an ImGui pop-up over several frames: it opens once no button is held,
 * then ends when an item is picked, a click lands elsewhere or closeRequest is set.
 */
#include "platform/sdl/sdl_context_menu.h"

namespace tavrin {
namespace {

constexpr const char* kContextMenuId = "##ContextMenu";

}  // namespace

void DrawContextMenu(ContextMenuView& menu) {
    if (!menu.waiting) return;
    // A close asked for before the pop-up ever opened just drops the request.
    if (menu.closeRequest && !menu.shown) {
        menu.waiting = false;
        return;
    }
    if (!menu.shown) {
        if (ImGui::IsAnyMouseDown()) return;
        ImGui::OpenPopup(kContextMenuId);
        menu.shown = true;
        menu.appearing = true;
    }
    ImGui::SetNextWindowPos(menu.at);
    if (!ImGui::BeginPopup(kContextMenuId)) {
        // Closed by a click elsewhere.
        menu.waiting = false;
        return;
    }
    for (size_t i = 0; i < menu.itemsUtf8.size(); ++i) {
        // The index as ID keeps items with the same caption apart.
        ImGui::PushID(static_cast<int>(i));
        if (ImGui::MenuItem(menu.itemsUtf8[i].c_str())) {
            menu.picked = static_cast<int>(i);
            menu.waiting = false;
        }
        ImGui::PopID();
    }
    if (menu.closeRequest) menu.waiting = false;
    if (!menu.waiting) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

}  // namespace tavrin

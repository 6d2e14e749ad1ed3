#pragma once

#include <imgui.h>

#include <optional>
#include <string>

#include "platform/platform.h"

namespace tavrin {

// The look of the window's own interface: a light, flat desktop style with the tool bar's speed
// buttons and message boxes drawn the way players know them from desktop programs.
void ApplyInterfaceStyle();

// A flat speed button: no frame until the pointer is over it, raised while hovered, sunk while
// pressed; a disabled caption is grey and embossed; the keyboard's button is raised and framed.
// True on a click of an enabled button.
bool FlatButton(const char* id, const std::string& captionUtf8, ImVec2 size, bool enabled,
                bool highlighted, bool focused = false);

// A message box shown as one window centred on `centre`.
struct MessageBoxView {
    std::string textUtf8;
    std::string captionUtf8;
    MessageBoxKind kind = MessageBoxKind::Ok;
    MessageBoxIcon icon = MessageBoxIcon::None;
    std::string okUtf8 = "OK";
    std::string cancelUtf8 = "キャンセル";
    std::optional<MessageBoxResult> answer;
};

// Draws the box; a click on one of its buttons sets its answer. `depth` keeps nested boxes apart;
// only the top box (`active`) takes clicks.
void DrawMessageBox(MessageBoxView& box, int depth, ImVec2 centre, bool active);

}  // namespace tavrin

#pragma once

#include <functional>
#include <string_view>

#include "devtools/dev_panel.h"

namespace tavrin {

// The developer panel's column to the right of the game screen, and the rows the window gains
// below it so that the variable editor's table fits under the watch list.
inline constexpr int kDevPanelWidth = 540;
inline constexpr int kDevPanelExtraHeight = 170;

// Draws the panel (its buttons, the watch list, the variable editor and the script selector)
// into the column that starts at x = left, and leaves what the developer did as requests in
// the state. Call between ImGui::NewFrame and ImGui::Render.
void DrawDevPanel(DevPanelState& panel, float left, float height);

// Every text the panel shows now (UTF-8), for the interface font to hold its characters: the
// Japanese captions and the script names of the selector would otherwise show as "?".
void ForEachDevPanelText(const DevPanelState& panel,
                         const std::function<void(std::string_view)>& want);

}  // namespace tavrin

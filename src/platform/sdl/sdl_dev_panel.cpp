/*
 * Draws the developer panel with ImGui once per frame and never acts on what the developer does;
 * each button, pick or edit becomes a DevRequest queued in the shared DevPanelState for the caller
 * to handle. DrawDevPanel places a fixed column, then draws the watch list, the variable editor
 * (only while editorOpen is set) and the script selector modal (only while selectorOpen is set).
 * The variable table is an invisible button with text drawn over it, and a click on it is reported
 * as a Pick request at coordinates relative to the table's top-left corner. Script names and the
 * file mask are kept as Shift-JIS (CP932) and converted to UTF-8 only for display and input.
 * ForEachDevPanelText reports the texts currently on screen so the interface font can hold their
 * glyphs.
 */
#include "platform/sdl/sdl_dev_panel.h"

#include <imgui.h>

#include <array>

#include "core/text/sjis.h"

namespace tavrin {
namespace {

constexpr ImU32 kTableBlue = IM_COL32(0, 0, 255, 255);
constexpr ImU32 kTableText = IM_COL32(255, 255, 255, 255);
constexpr float kGap = 6.0f;
// Shared by the collapsing header and ForEachDevPanelText, so the font is always asked for the
// header's Japanese characters.
constexpr char kEditorHeader[] = "変数エディタ (Flag Editor)";

// Only appends to the queue; nothing in the panel changes game state during the frame.
void Request(DevPanelState& d, DevRequest r) {
    d.requests.push_back(std::move(r));
}

// The editor's table as a picture of its own size: white text on blue, each cell at the place
// the picking arithmetic expects it.
void DrawTable(DevPanelState& d) {
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    // Accepts both left and right clicks, so a right click on the table activates it too.
    ImGui::InvisibleButton("##table",
                           {static_cast<float>(kTableWidth), static_cast<float>(kTableHeight)},
                           ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
    // IsItemActivated is true only on the frame the press starts, so holding the button queues one
    // Pick rather than one per frame.
    if (ImGui::IsItemActivated()) {
        const ImVec2 m = ImGui::GetIO().MousePos;
        // The click is made relative to the table. For example, a left click at screen (110, 250)
        // with origin (100, 200) queues Pick(10, 50, true); a right click passes false.
        Request(d,
                DevRequest::Pick(static_cast<int>(m.x - origin.x), static_cast<int>(m.y - origin.y),
                                 ImGui::IsMouseDown(ImGuiMouseButton_Left)));
    }
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(origin, {origin.x + kTableWidth, origin.y + kTableHeight}, kTableBlue);
    // With no variables loaded only the blue background shows, but a click above has already been
    // queued.
    if (!d.vars) return;
    // lines[0] is the header and each later line is one row of the table.
    const auto lines = VariableTableLines(d.view, VariablePageBase(d.pageItem), *d.vars);
    // The header: the view's tag, then each column's offset over its cells.
    draw->AddText({origin.x, origin.y}, kTableText, lines[0].substr(0, 3).c_str());
    for (int c = 0; c < kVariableColumns; ++c) {
        std::string offset = "+";
        offset += std::to_string(c);
        draw->AddText({origin.x + kTableFirstCellX + kTableCellPitch * c + 24, origin.y},
                      kTableText, offset.c_str());
    }
    for (size_t r = 1; r < lines.size(); ++r) {
        // Row r of lines lands r-1 pitches below the first row, because row 0 is the header.
        const float y = origin.y + kTableFirstRowY + kTableRowPitch * static_cast<float>(r - 1);
        const std::string& line = lines[r];
        // Each row line is a 4-character row label followed by 6-character cells.
        draw->AddText({origin.x, y}, kTableText, line.substr(0, 4).c_str());
        for (int c = 0; c < kVariableColumns; ++c) {
            // Column c starts at byte 4 + 6c; for example, c = 2 covers bytes 10 to 15. A short
            // line stops early and draws fewer cells.
            const size_t at = 4 + 6 * static_cast<size_t>(c);
            if (at >= line.size()) break;
            draw->AddText({origin.x + kTableFirstCellX + kTableCellPitch * c, y}, kTableText,
                          line.substr(at, 6).c_str());
        }
    }
}

void DrawVariableEditor(DevPanelState& d) {
    // When collapsed, neither the table nor the edit field is drawn, so no picks or edits can be
    // queued.
    if (!ImGui::CollapsingHeader(kEditorHeader, ImGuiTreeNodeFlags_DefaultOpen)) {
        return;
    }
    // The label at index i selects VariableView(i), so the order of these labels follows the
    // enum's order. Switching views turns editing off.
    static constexpr std::array<const char*, kVariableViewCount> kViews{"F", "V", "S", "E", "T"};
    ImGui::TextUnformatted("View");
    for (int i = 0; i < kVariableViewCount; ++i) {
        ImGui::SameLine();
        if (ImGui::RadioButton(kViews[static_cast<size_t>(i)], static_cast<int>(d.view) == i)) {
            d.view = static_cast<VariableView>(i);
            d.editEnabled = false;
        }
    }
    ImGui::SameLine(0, 3 * kGap);
    ImGui::TextUnformatted("x100");
    static constexpr std::array<const char*, kVariablePageItems> kPages{"0", "2", "4", "6", "8"};
    for (int i = 0; i < kVariablePageItems; ++i) {
        ImGui::SameLine();
        // Gives each page button its own ID scope, from 100 to 104, so that IDs derived from these
        // short labels stay apart from other items in the window.
        ImGui::PushID(100 + i);
        if (ImGui::RadioButton(kPages[static_cast<size_t>(i)], d.pageItem == i)) d.pageItem = i;
        ImGui::PopID();
    }
    DrawTable(d);
    ImGui::TextUnformatted("edit");
    ImGui::SameLine();
    ImGui::BeginDisabled(!d.editEnabled);
    // ImGui edits a fixed zeroed buffer. Copying at most 31 bytes leaves the terminator in place,
    // so a longer edit text is cut short.
    std::array<char, 32> edit{};
    d.edit.copy(edit.data(), edit.size() - 1);
    ImGui::SetNextItemWidth(120);
    // InputText returns true on every change, so each keystroke queues EnterValue with the whole
    // current text, in addition to the Enter button.
    if (ImGui::InputText("##Edit1", edit.data(), edit.size(), ImGuiInputTextFlags_CharsDecimal)) {
        d.edit = edit.data();
        Request(d, {DevRequest::Kind::EnterValue, d.edit});
    }
    ImGui::SameLine();
    if (ImGui::Button("Enter")) Request(d, {DevRequest::Kind::EnterValue, d.edit});
    ImGui::EndDisabled();
    // picked is filled once a pick has been handled elsewhere; until then no index is shown.
    if (d.picked) {
        ImGui::SameLine();
        ImGui::Text("index %d", *d.picked);
    }
}

void DrawSelector(DevPanelState& d) {
    if (!d.selectorOpen) return;
    ImGui::SetNextWindowSize({300, 360}, ImGuiCond_Appearing);
    // Reopening the popup every frame keeps the modal up for as long as selectorOpen holds.
    // Passing the flag to BeginPopupModal lets its close box clear it.
    ImGui::OpenPopup("ScriptSelector");
    if (!ImGui::BeginPopupModal("ScriptSelector", &d.selectorOpen)) return;
    ImGui::TextUnformatted("FileMask");
    std::array<char, 64> mask{};
    // The mask is held as CP932 and edited as UTF-8 in a 64-byte buffer.
    Cp932ToUtf8(d.selector.Mask()).copy(mask.data(), mask.size() - 1);
    if (ImGui::InputText("##Edit1", mask.data(), mask.size())) {
        // Typed text is kept only if it converts back to CP932; otherwise the mask is unchanged
        // and the next frame shows the old text.
        if (const auto sjis = Utf8ToCp932(mask.data())) d.selector.SetMask(*sjis);
    }
    int& selected = d.selectorSelected;
    const auto& shown = d.selector.Shown();
    // A new mask can shrink the list, so an index past its end is dropped rather than used to
    // index shown.
    if (selected >= static_cast<int>(shown.size())) selected = -1;
    bool run = false;
    if (ImGui::BeginListBox("##ListBox1", {-1, 250})) {
        for (size_t i = 0; i < shown.size(); ++i) {
            const bool isSelected = selected == static_cast<int>(i);
            if (ImGui::Selectable(Cp932ToUtf8(shown[i]).c_str(), isSelected,
                                  ImGuiSelectableFlags_AllowDoubleClick)) {
                selected = static_cast<int>(i);
                // A double click both selects the name and runs it.
                if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) run = true;
            }
        }
        ImGui::EndListBox();
    }
    if (ImGui::Button("Executre") && selected >= 0) run = true;
    ImGui::SameLine();
    if (ImGui::Button("Close")) d.selectorOpen = false;
    // Queues the CP932 name itself, not the UTF-8 label, and closes the selector.
    if (run && selected >= 0) {
        Request(d, {DevRequest::Kind::RunScript, shown[static_cast<size_t>(selected)]});
        d.selectorOpen = false;
    }
    // Covers every way the flag was cleared this frame (Close, run or the close box); this must
    // run between BeginPopupModal and EndPopup.
    if (!d.selectorOpen) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

void DrawWatchList(DevPanelState& d) {
    std::array<char, 16> add{};
    // Watch names are limited to 15 bytes by the buffer. CharsUppercase folds typed letters to
    // upper case.
    d.watchEdit.copy(add.data(), add.size() - 1);
    ImGui::SetNextItemWidth(80);
    if (ImGui::InputText("##WatchEdit1", add.data(), add.size(),
                         ImGuiInputTextFlags_CharsUppercase)) {
        d.watchEdit = add.data();
    }
    ImGui::SameLine();
    // Empty names are never queued; the field is cleared once its text is queued.
    if (ImGui::Button("Add ->") && !d.watchEdit.empty()) {
        Request(d, {DevRequest::Kind::AddWatch, d.watchEdit});
        d.watchEdit.clear();
    }
    int& selected = d.watchSelected;
    ImGui::SameLine();
    // Deletion is by row index, and the selection is cleared so the same index is not deleted
    // twice.
    if (ImGui::Button("Del") && selected >= 0) {
        Request(d, {DevRequest::Kind::DeleteWatch, {}, selected});
        selected = -1;
    }
    ImGui::SameLine();
    // Toggled directly in the state; no request is queued for it.
    ImGui::Checkbox("RealTime Watcher Enable", &d.realTime);
    constexpr ImGuiTableFlags kFlags = ImGuiTableFlags_Borders | ImGuiTableFlags_RowBg |
                                       ImGuiTableFlags_ScrollY | ImGuiTableFlags_SizingStretchSame;
    if (ImGui::BeginTable("ListView1", 3, kFlags, {-1, 110})) {
        ImGui::TableSetupColumn("Name");
        ImGui::TableSetupColumn("Value");
        ImGui::TableSetupColumn("Condition");
        ImGui::TableHeadersRow();
        for (size_t i = 0; i < d.watches.size(); ++i) {
            ImGui::TableNextRow();
            ImGui::TableSetColumnIndex(0);
            // SpanAllColumns makes a click anywhere on the row select it.
            if (ImGui::Selectable(d.watches[i].name.c_str(), selected == static_cast<int>(i),
                                  ImGuiSelectableFlags_SpanAllColumns)) {
                selected = static_cast<int>(i);
            }
            ImGui::TableSetColumnIndex(1);
            ImGui::TextUnformatted(d.watches[i].value.c_str());
        }
        ImGui::EndTable();
    }
}

}  // namespace

// The window is pinned at x = left, spans the full panel width and the given height, and cannot be
// moved, resized or collapsed.
void DrawDevPanel(DevPanelState& d, float left, float height) {
    ImGui::SetNextWindowPos({left, 0.0f});
    ImGui::SetNextWindowSize({static_cast<float>(kDevPanelWidth), height});
    constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                                        ImGuiWindowFlags_NoCollapse |
                                        ImGuiWindowFlags_NoSavedSettings;
    ImGui::Begin("Developer", nullptr, kFlags);
    ImGui::Text("script %s", d.currentScript.c_str());
    if (ImGui::Button("RePlay Script")) Request(d, {DevRequest::Kind::ReplayScript});
    ImGui::SameLine();
    if (ImGui::Button("Flag Editor")) d.editorOpen = true;
    ImGui::SameLine();
    if (ImGui::Button("Script Selector")) Request(d, {DevRequest::Kind::OpenSelector});
    ImGui::SameLine();
    // Reload is only possible once a scripts directory is known.
    ImGui::BeginDisabled(d.scriptsDir.empty());
    if (ImGui::Button("Reload (F5)")) Request(d, {DevRequest::Kind::ReloadScript});
    ImGui::EndDisabled();
    ImGui::SameLine();
    // A button with no action: shown disabled, and its tooltip says so.
    ImGui::BeginDisabled();
    ImGui::Button("Check Seen");
    ImGui::EndDisabled();
    // Disabled items report no hover unless AllowWhenDisabled is passed, so without it the tooltip
    // would never show.
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        ImGui::SetTooltip("has no action");
    if (!d.status.empty()) ImGui::TextUnformatted(d.status.c_str());
    ImGui::Separator();
    DrawWatchList(d);
    ImGui::Separator();
    // Only the Flag Editor button sets editorOpen; nothing in this file clears it.
    if (d.editorOpen) DrawVariableEditor(d);
    DrawSelector(d);
    ImGui::End();
}

void ForEachDevPanelText(const DevPanelState& d,
                         const std::function<void(std::string_view)>& want) {
    // The selector's names are reported only while it is open, because only then are they on
    // screen.
    want(kEditorHeader);
    want(d.currentScript);
    want(d.status);
    if (!d.selectorOpen) return;
    for (const std::string& name : d.selector.Shown()) want(Cp932ToUtf8(name));
}

}  // namespace tavrin

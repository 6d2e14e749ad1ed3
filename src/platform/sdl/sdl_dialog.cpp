#include "platform/sdl/sdl_dialog.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/text/sjis.h"

namespace tavrin {
namespace {

constexpr ImU32 kFrame = IM_COL32(160, 160, 160, 255);
constexpr ImU32 kFace = IM_COL32(240, 240, 240, 255);
constexpr float kRadioRow = 19.0f;
constexpr float kRadioTop = 16.0f;
constexpr size_t kEditBuffer = 256;
constexpr int kLabelMargin = 4;  // dialog units kept free right of a label

std::string Utf8(const std::string& sjis) {
    return Cp932ToUtf8(sjis);
}

// A framed box with its caption set into the top edge.
void Frame(const DialogControl& c, ImVec2 origin, float s) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 a{origin.x + c.x * s, origin.y + c.y * s + 7 * s};
    const ImVec2 b{origin.x + (c.x + c.width) * s, origin.y + (c.y + c.height) * s};
    dl->AddRect(a, b, kFrame);
    if (c.caption.empty()) return;
    const std::string caption = Utf8(c.caption);
    const ImVec2 extent = ImGui::CalcTextSize(caption.c_str());
    const ImVec2 at{a.x + 8 * s, a.y - extent.y / 2};
    dl->AddRectFilled({at.x - 2 * s, at.y}, {at.x + extent.x + 2 * s, at.y + extent.y}, kFace);
    dl->AddText(at, ImGui::GetColorU32(ImGuiCol_Text), caption.c_str());
}

void Place(const DialogControl& c, float s, float top, float dx = 0, float dy = 0) {
    ImGui::SetCursorPos({(c.x + dx) * s, top + (c.y + dy) * s});
}

void DrawRadioGroup(DialogControl& c, ImVec2 origin, float s, float top, bool& changed) {
    Frame(c, origin, s);
    const int n = static_cast<int>(c.items.size());
    // A group too low for a column of options puts them side by side.
    const bool row = c.height < 16 + n * kRadioRow;
    for (int i = 0; i < n; ++i) {
        const float dx = row ? 10.0f + static_cast<float>(i) * (c.width - 16.0f) / n : 10.0f;
        const float dy = row ? kRadioTop : kRadioTop + static_cast<float>(i) * kRadioRow;
        Place(c, s, top, dx, dy);
        ImGui::PushID(i);
        if (ImGui::RadioButton(Utf8(c.items[static_cast<size_t>(i)]).c_str(), c.value == i)) {
            if (c.value != i) changed = true;
            c.value = i;
        }
        ImGui::PopID();
    }
}

// The page and end keys of a track bar that has the focus (TrackBarKeyValue); ImGui moves a
// slider held by the keys along its own axis by the arrows.
bool TrackBarKeys(const DialogControl& c, int& v) {
    static constexpr struct {
        ImGuiKey key;
        TrackBarKey action;
    } kKeys[] = {
        {ImGuiKey_PageUp, TrackBarKey::PageBack},
        {ImGuiKey_PageDown, TrackBarKey::PageOn},
        {ImGuiKey_Home, TrackBarKey::First},
        {ImGuiKey_End, TrackBarKey::Last},
    };
    for (const auto& k : kKeys) {
        if (!ImGui::IsKeyPressed(ImGui::GetKeyIndex(k.key))) continue;
        v = TrackBarKeyValue(c, k.action);
        return true;
    }
    return false;
}

void DrawCombo(DialogControl& c, float s, bool& changed) {
    ImGui::SetNextItemWidth(c.width * s);
    // With no entry chosen the box shows its text (a name that is not in the list).
    const std::string shown = c.value >= 0 && c.value < static_cast<int>(c.items.size())
                                  ? Utf8(c.items[static_cast<size_t>(c.value)])
                                  : Utf8(c.text);
    if (ImGui::BeginCombo("##combo", shown.c_str())) {
        for (size_t i = 0; i < c.items.size(); ++i) {
            const bool selected = static_cast<int>(i) == c.value;
            ImGui::PushID(static_cast<int>(i));
            if (ImGui::Selectable(Utf8(c.items[i]).c_str(), selected)) {
                if (!selected) changed = true;
                c.value = static_cast<int>(i);
            }
            if (selected) ImGui::SetItemDefaultFocus();
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
}

void DrawEdit(DialogControl& c, float s, bool& changed) {
    char buffer[kEditBuffer] = {};
    const std::string now = Utf8(c.text);
    std::memcpy(buffer, now.data(), std::min(now.size(), kEditBuffer - 1));
    ImGui::SetNextItemWidth(c.width * s);
    if (ImGui::InputText("##edit", buffer, sizeof buffer)) {
        // Only text the engine can keep: Shift-JIS that fits the field.
        auto sjis = Utf8ToCp932(buffer);
        if (sjis && (c.maxBytes <= 0 || static_cast<int>(sjis->size()) <= c.maxBytes) &&
            *sjis != c.text) {
            c.text = std::move(*sjis);
            changed = true;
        }
    }
}

void DrawControl(Dialog& d, DialogControl& c, ImVec2 origin, float s, float top,
                 std::vector<DialogAction>& actions) {
    using K = DialogControlKind;
    bool changed = false;
    ImGui::PushID(c.name.c_str());
    switch (c.kind) {
        case K::Label: {
            Place(c, s, top);
            const std::string text = Utf8(c.caption);
            if (c.width > 0) {
                ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + c.width * s);
                ImGui::TextUnformatted(text.c_str());
                ImGui::PopTextWrapPos();
                break;
            }
            // A label laid out for a narrower font than ours is drawn smaller rather than run
            // past the dialog's edge.
            const float room = static_cast<float>(d.width - c.x - kLabelMargin) * s;
            const float wide = ImGui::CalcTextSize(text.c_str()).x;
            const bool shrink = room > 0 && wide > room;
            if (shrink) ImGui::SetWindowFontScale(room / wide);
            ImGui::TextUnformatted(text.c_str());
            if (shrink) ImGui::SetWindowFontScale(1.0f);
            break;
        }
        case K::Group:
            Frame(c, origin, s);
            break;
        case K::RadioGroup:
            DrawRadioGroup(c, origin, s, top, changed);
            break;
        case K::CheckBox: {
            Place(c, s, top);
            bool on = c.value != 0;
            if (ImGui::Checkbox(Utf8(c.caption).c_str(), &on)) {
                c.value = on ? 1 : 0;
                changed = true;
            }
            break;
        }
        case K::TrackBar: {
            Place(c, s, top);
            int v = c.value;
            bool moved = false;
            if (c.vertical) {
                // A vertical bar has its minimum at the top, the slider at the bottom.
                int up = -v;
                moved = ImGui::VSliderInt("##track", {c.width * s, c.height * s}, &up, -c.maximum,
                                          -c.minimum, "");
                v = -up;
            } else {
                ImGui::SetNextItemWidth(c.width * s);
                moved = ImGui::SliderInt("##track", &v, c.minimum, c.maximum, "");
            }
            // A track bar takes no typed number: where ImGui turns a slider reached by Tab or
            // Return into a text field, it stays a slider held by the keys, showing its thumb; the
            // arrows along it then move it.
            if (ImGui::TempInputIsActive(ImGui::GetItemID())) GImGui->TempInputId = 0;
            if (!moved && (ImGui::IsItemFocused() || ImGui::IsItemActive())) {
                moved = TrackBarKeys(c, v);
            }
            if (moved && c.Clamp(v) != c.value) {
                c.value = c.Clamp(v);
                changed = true;
            }
            break;
        }
        case K::SpinEdit: {
            Place(c, s, top);
            ImGui::SetNextItemWidth(c.width * s);
            int v = c.value;
            if (ImGui::InputInt("##spin", &v) && c.Clamp(v) != c.value) {
                c.value = c.Clamp(v);
                changed = true;
            }
            break;
        }
        case K::ComboBox:
            Place(c, s, top);
            DrawCombo(c, s, changed);
            break;
        case K::Edit:
            Place(c, s, top);
            DrawEdit(c, s, changed);
            break;
        case K::Button:
            Place(c, s, top);
            if (ImGui::Button(Utf8(c.caption).c_str(), {c.width * s, c.height * s})) {
                DialogControl* button = &c;
                actions.push_back([&d, button] { d.Pressed(*button); });
            }
            break;
        case K::ColourBox: {
            const ImVec2 a{origin.x + c.x * s, origin.y + c.y * s};
            const ImVec2 b{a.x + c.width * s, a.y + c.height * s};
            const ImU32 colour =
                IM_COL32((c.colour >> 16) & 0xFF, (c.colour >> 8) & 0xFF, c.colour & 0xFF, 255);
            ImGui::GetWindowDrawList()->AddRectFilled(a, b, colour);
            ImGui::GetWindowDrawList()->AddRect(a, b, kFrame);
            break;
        }
    }
    ImGui::PopID();
    if (changed) {
        DialogControl* control = &c;
        actions.push_back([&d, control] { d.Changed(*control); });
    }
}

}  // namespace

void DrawDialog(Dialog& dialog, ImVec2 centre, float scale, bool focus,
                std::vector<DialogAction>& actions) {
    const float titleHeight = ImGui::GetFrameHeight();
    const ImVec2 size{dialog.width * scale, dialog.height * scale + titleHeight};
    ImGui::SetNextWindowPos(centre, ImGuiCond_Always, {0.5f, 0.5f});
    ImGui::SetNextWindowSize(size);
    // Focused as it opens; later frames leave the focus to its controls and their pop-ups.
    if (focus) ImGui::SetNextWindowFocus();
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0.0f, 0.0f});
    const std::string title = Cp932ToUtf8(dialog.caption) + "###Dialog" + dialog.name;
    constexpr ImGuiWindowFlags kFlags =
        ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
        ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar;
    ImGui::Begin(title.c_str(), nullptr, kFlags);
    ImGui::PopStyleVar();
    const ImVec2 origin{ImGui::GetWindowPos().x, ImGui::GetWindowPos().y + titleHeight};
    for (DialogControl& c : dialog.controls) {
        if (c.visible) DrawControl(dialog, c, origin, scale, titleHeight, actions);
    }
    ImGui::End();
}

}  // namespace tavrin

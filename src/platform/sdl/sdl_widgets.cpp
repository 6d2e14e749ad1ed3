/*
 * Draws the interface's own controls with Dear ImGui in a flat, light desktop look.
 * ApplyInterfaceStyle sets the shared ImGui style and colours that the other two rely on.
 * FlatButton draws a button with no frame of its own, which shows a bevel only when hovered, held
 * or focused. DrawMessageBox lays out one message box window with an optional icon, wrapped text
 * and one or two centred buttons, and reports a click through box.answer. Both drawing functions
 * must run inside an ImGui frame and window.
 */
#include "platform/sdl/sdl_widgets.h"

#include <algorithm>

namespace tavrin {
namespace {

constexpr ImU32 kFace = IM_COL32(240, 240, 240, 255);
constexpr ImU32 kLight = IM_COL32(255, 255, 255, 255);
constexpr ImU32 kShadow = IM_COL32(160, 160, 160, 255);
constexpr ImU32 kCaption = IM_COL32(0, 0, 0, 255);
constexpr ImU32 kHighlightCaption = IM_COL32(0, 0, 255, 255);
constexpr ImU32 kDisabledCaption = IM_COL32(160, 160, 160, 255);

constexpr ImU32 kDefaultButtonFrame = IM_COL32(0, 120, 215, 255);

constexpr float kBoxTextWidth = 520.0f;
const ImVec2 kBoxButton{88.0f, 26.0f};
constexpr float kIconSize = 32.0f;

// Draws a one-pixel bevel: light on the top and left edges, shadow on the others (or the other
// way round for a pressed button).
void Bevel(ImDrawList* dl, ImVec2 a, ImVec2 b, bool sunken) {
    const ImU32 topLeft = sunken ? kShadow : kLight;
    const ImU32 bottomRight = sunken ? kLight : kShadow;
    // b is the exclusive corner, so the last pixel row and column inside the box are one less; the
    // bottom and right lines run on to b so the corner pixel is drawn.
    const ImVec2 last{b.x - 1.0f, b.y - 1.0f};
    dl->AddLine({a.x, a.y}, {last.x, a.y}, topLeft);
    dl->AddLine({a.x, a.y}, {a.x, last.y}, topLeft);
    dl->AddLine({a.x, last.y}, {b.x, last.y}, bottomRight);
    dl->AddLine({last.x, a.y}, {last.x, b.y}, bottomRight);
}

// ImGui reads "##" in a window title as the start of its hidden identifier.
std::string VisibleTitle(const std::string& caption) {
    std::string out;
    out.reserve(caption.size());
    for (char c : caption) {
        // A space goes between any two '#' in a row, so no "##" is left: "A##B" becomes "A# #B"
        // and "###" becomes "# # #". Without this a caption's "##" or "###" would hide its tail or
        // take over the window's identifier.
        if (c == '#' && !out.empty() && out.back() == '#') out += ' ';
        out += c;
    }
    return out;
}

void DrawIcon(ImDrawList* dl, ImVec2 at, MessageBoxIcon icon) {
    const ImVec2 centre{at.x + kIconSize / 2, at.y + kIconSize / 2};
    // With a 32-pixel icon the disc's radius is 15, and the cross's arms reach 6.75 from the
    // centre.
    const float r = kIconSize / 2 - 1;
    const ImU32 white = IM_COL32(255, 255, 255, 255);
    if (icon == MessageBoxIcon::Stop) {
        dl->AddCircleFilled(centre, r, IM_COL32(200, 30, 30, 255));
        const float d = r * 0.45f;
        dl->AddLine({centre.x - d, centre.y - d}, {centre.x + d, centre.y + d}, white, 3.0f);
        dl->AddLine({centre.x - d, centre.y + d}, {centre.x + d, centre.y - d}, white, 3.0f);
        return;
    }
    dl->AddCircleFilled(centre, r, IM_COL32(30, 90, 200, 255));
    // Confirm shows "?", any other icon but Stop shows "i"; the mark is measured at 70% of the
    // icon's size so it can sit at the disc's centre.
    const char* mark = icon == MessageBoxIcon::Confirm ? "?" : "i";
    ImFont* font = ImGui::GetFont();
    const float size = kIconSize * 0.7f;
    const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0.0f, mark);
    dl->AddText(font, size, {centre.x - extent.x / 2, centre.y - extent.y / 2}, white, mark);
}

}  // namespace

void ApplyInterfaceStyle() {
    ImGui::StyleColorsLight();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 0.0f;
    style.PopupRounding = 0.0f;
    style.FrameRounding = 0.0f;
    style.GrabRounding = 0.0f;
    style.WindowBorderSize = 1.0f;
    style.PopupBorderSize = 1.0f;
    style.FrameBorderSize = 1.0f;
    style.WindowPadding = {12.0f, 12.0f};
    style.ItemSpacing = {8.0f, 10.0f};
    style.WindowTitleAlign = {0.0f, 0.5f};
    // Disabled controls choose their own grey; ImGui's fading would turn it to mist.
    style.DisabledAlpha = 1.0f;
    ImVec4* c = style.Colors;
    c[ImGuiCol_WindowBg] = ImGui::ColorConvertU32ToFloat4(kFace);
    c[ImGuiCol_PopupBg] = ImVec4(1.0f, 1.0f, 1.0f, 1.0f);
    c[ImGuiCol_Text] = ImVec4(0.0f, 0.0f, 0.0f, 1.0f);
    c[ImGuiCol_TitleBg] = ImVec4(0.86f, 0.89f, 0.94f, 1.0f);
    c[ImGuiCol_TitleBgActive] = ImVec4(0.80f, 0.86f, 0.96f, 1.0f);
    c[ImGuiCol_Button] = ImVec4(0.90f, 0.90f, 0.90f, 1.0f);
    c[ImGuiCol_ButtonHovered] = ImVec4(0.82f, 0.89f, 0.98f, 1.0f);
    c[ImGuiCol_ButtonActive] = ImVec4(0.70f, 0.80f, 0.95f, 1.0f);
    c[ImGuiCol_Header] = ImVec4(0.00f, 0.47f, 0.84f, 1.0f);
    c[ImGuiCol_HeaderHovered] = ImVec4(0.80f, 0.88f, 0.98f, 1.0f);
    c[ImGuiCol_HeaderActive] = ImVec4(0.70f, 0.82f, 0.96f, 1.0f);
    // A transparent dimming colour leaves the game screen behind a modal window as it is.
    c[ImGuiCol_ModalWindowDimBg] = ImVec4(0.0f, 0.0f, 0.0f, 0.0f);
}

bool FlatButton(const char* id, const std::string& captionUtf8, ImVec2 size, bool enabled,
                bool highlighted, bool focused) {
    const ImVec2 a = ImGui::GetCursorScreenPos();
    const ImVec2 b{a.x + size.x, a.y + size.y};
    // The invisible button sits inside a disabled block, so a disabled button takes no hover or
    // click; its look is drawn by hand below.
    ImGui::BeginDisabled(!enabled);
    const bool clicked = ImGui::InvisibleButton(id, size);
    const bool hovered = ImGui::IsItemHovered();
    // Pressed shows only while the pointer stays on the button: dragging off while holding shows
    // it raised.
    const bool held = ImGui::IsItemActive() && hovered;
    ImGui::EndDisabled();

    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (enabled && (hovered || held || focused)) Bevel(dl, a, b, held);
    if (focused) dl->AddRect({a.x + 2, a.y + 2}, {b.x - 2, b.y - 2}, kCaption);
    const char* begin = captionUtf8.data();
    const char* end = begin + captionUtf8.size();
    const ImVec2 extent = ImGui::CalcTextSize(begin, end);
    const float shift = held ? 1.0f : 0.0f;
    // The caption is centred and clamped at zero, so one wider than the button starts at its left
    // edge and is cut by the clip below. An 88x26 button with a 40x13 caption puts it at (24,
    // 6.5), one pixel further down and right while held.
    const ImVec2 at{a.x + std::max(0.0f, (size.x - extent.x) / 2) + shift,
                    a.y + std::max(0.0f, (size.y - extent.y) / 2) + shift};
    dl->PushClipRect(a, b, true);
    if (!enabled) {
        // A disabled caption is drawn twice, white one pixel down and right with grey over it, for
        // an etched look.
        dl->AddText({at.x + 1, at.y + 1}, kLight, begin, end);
        dl->AddText(at, kDisabledCaption, begin, end);
    } else {
        dl->AddText(at, highlighted ? kHighlightCaption : kCaption, begin, end);
    }
    dl->PopClipRect();
    return clicked && enabled;
}

void DrawMessageBox(MessageBoxView& box, int depth, ImVec2 centre, bool active) {
    // The pivot of 0.5 puts the box's centre, not its corner, on `centre` every frame, whatever
    // size it grows to.
    ImGui::SetNextWindowPos(centre, ImGuiCond_Always, {0.5f, 0.5f});
    if (active) ImGui::SetNextWindowFocus();
    const std::string title =
        VisibleTitle(box.captionUtf8) + "###MessageBox" + std::to_string(depth);
    constexpr ImGuiWindowFlags kFlags =
        ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
        ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize |
        ImGuiWindowFlags_NoScrollbar;
    ImGui::Begin(title.c_str(), nullptr, kFlags);
    // A box that is not active draws but takes no input, so only the active one can be answered.
    ImGui::BeginDisabled(!active);

    if (box.icon != MessageBoxIcon::None) {
        DrawIcon(ImGui::GetWindowDrawList(), ImGui::GetCursorScreenPos(), box.icon);
        ImGui::Dummy({kIconSize, kIconSize});
        ImGui::SameLine(0.0f, 14.0f);
    }
    const float textX = ImGui::GetCursorPosX();
    // Centre a one-line text on the icon, as desktop message boxes do.
    const ImVec2 extent = ImGui::CalcTextSize(box.textUtf8.c_str(), nullptr, false, kBoxTextWidth);
    // A text shorter than the icon is moved down by half the difference: a 13-pixel line beside
    // the 32-pixel icon starts 9.5 lower.
    if (box.icon != MessageBoxIcon::None && extent.y < kIconSize) {
        ImGui::SetCursorPosY(ImGui::GetCursorPosY() + (kIconSize - extent.y) / 2);
    }
    ImGui::PushTextWrapPos(textX + kBoxTextWidth);
    ImGui::TextUnformatted(box.textUtf8.c_str());
    ImGui::PopTextWrapPos();

    ImGui::Spacing();
    const bool twoButtons = box.kind == MessageBoxKind::OkCancel;
    // With the style's 8-pixel item spacing, two 88-pixel buttons make a 184-pixel row.
    const float rowWidth =
        twoButtons ? kBoxButton.x * 2 + ImGui::GetStyle().ItemSpacing.x : kBoxButton.x;
    // The content is at least as wide as the button row, so the offset below is never negative and
    // the row is centred under the text.
    const float contentWidth = std::max(
        ImGui::GetWindowContentRegionMax().x - ImGui::GetWindowContentRegionMin().x, rowWidth);
    ImGui::SetCursorPosX(ImGui::GetWindowContentRegionMin().x + (contentWidth - rowWidth) / 2);
    if (ImGui::Button(box.okUtf8.c_str(), kBoxButton)) box.answer = MessageBoxResult::Ok;
    // OK is the default button: Enter presses it, and it wears the default button's frame.
    if (active) {
        ImGui::GetWindowDrawList()->AddRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(),
                                            kDefaultButtonFrame, 0.0f, 0, 2.0f);
    }
    if (twoButtons) {
        ImGui::SameLine();
        // Nothing here clears box.answer: it keeps the last button pressed until the caller reads
        // or resets it.
        if (ImGui::Button(box.cancelUtf8.c_str(), kBoxButton)) {
            box.answer = MessageBoxResult::Cancel;
        }
    }
    ImGui::EndDisabled();
    ImGui::End();
}

}  // namespace tavrin

/*
 * Builds the tool bar row (six buttons, a track bar and an end button) with its pop-up menu, works
 * out which buttons are enabled, and runs keyboard focus and the full-screen reveal. The model
 * lives in e.toolbar, and each function that changes it ends by handing it to the platform's
 * ShowToolbar so the shown row follows the model. Focus is kept in the controls' focused flags,
 * which FocusButton sets for one control at a time; the key handlers read it, and while a button
 * is focused, full screen keeps the row visible.
 */
#include "screens/toolbar.h"
#include "core/script/system_vars.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/text/sjis.h"
#include "screens/system.h"
#include "shell/engine.h"
#include "text/interface_text.h"

namespace tavrin {
namespace {

// Converts the UTF-8 caption to Shift-JIS; enabled and focused keep the ToolbarControl defaults.
ToolbarControl Button(const char* name, std::string_view captionUtf8, int x, int width,
                      bool visible = true) {
    ToolbarControl c;
    c.name = name;
    c.caption = Sjis(captionUtf8);
    c.kind = ToolbarControl::Kind::Button;
    c.x = x;
    c.width = width;
    c.visible = visible;
    return c;
}

// A menu item is a Button of kind Menu with no position or width, so Pressable never lets the
// keyboard move onto it.
ToolbarControl MenuItem(const char* name, std::string_view captionUtf8, bool visible = true) {
    ToolbarControl c = Button(name, captionUtf8, 0, 0, visible);
    c.kind = ToolbarControl::Kind::Menu;
    return c;
}

// The row-wide flag comes first: RefreshToolbar clears it while ToolbarLock is raised, and that
// switches off every button, even those it does not list.
bool Pressable(const ToolbarModel& m, const ToolbarControl& c) {
    return m.enabled && c.kind == ToolbarControl::Kind::Button && c.visible && c.enabled;
}

// The buttons the keyboard can reach, left to right.
std::vector<ToolbarControl*> KeyboardButtons(ToolbarModel& m) {
    std::vector<ToolbarControl*> buttons;
    for (ToolbarControl& c : m.controls) {
        if (Pressable(m, c)) buttons.push_back(&c);
    }
    // Sorting by x gives the on-screen order; stable_sort keeps declaration order for equal x. The
    // pointers point into m.controls and stay valid only while that vector is not resized.
    std::stable_sort(buttons.begin(), buttons.end(),
                     [](const ToolbarControl* a, const ToolbarControl* b) { return a->x < b->x; });
    return buttons;
}

// Scans only the row, not the pop-up items.
ToolbarControl* Focused(ToolbarModel& m) {
    for (ToolbarControl& c : m.controls) {
        if (c.focused) return &c;
    }
    return nullptr;
}

// Moves the focus to a button, or takes it away (nullptr); full screen shows the row meanwhile.
void FocusButton(TForm1& e, ToolbarControl* button) {
    // The comparison sets the flag on the given button alone and clears it on the rest; nullptr
    // clears them all.
    for (ToolbarControl& c : e.toolbar.controls) c.focused = &c == button;
    if (e.input.fullScreen) {
        const Point p = e.input.lastPointer;
        // The same rule as ShowToolbarNearCorner, so a change of focus cannot hide the row while
        // the pointer is in the corner.
        e.toolbar.visible =
            button != nullptr || (p.y < kToolbarRevealHeight && p.x < kToolbarRevealWidth);
    }
    e.platform.ShowToolbar(e.toolbar);
}

}  // namespace

// Positions and widths are tool bar pixels. Save editing, the track bar and the auto-navigation
// end button start hidden. The track bar's default position 3 gives an auto-advance wait of 11 - 3
// = 8.
ToolbarModel DefaultToolbar(const InterfaceCatalog& t) {
    ToolbarModel m;
    m.controls = {
        Button("SpeedButton1", Tr(t, "終了"), 0, 49),
        Button("SpeedButton4", Tr(t, "ロード"), 64, 49),
        Button("SpeedButton3", Tr(t, "セーブ"), 128, 49),
        Button("SpeedButton5", Tr(t, "セーブ編集"), 192, 73, false),
        Button("SpeedButton2", Tr(t, "設定"), 280, 49),
        Button("SpeedButton7", Tr(t, "自動送り"), 360, 57),
    };
    ToolbarControl track;
    track.name = "TrackBar1";
    track.kind = ToolbarControl::Kind::TrackBar;
    track.x = 424;
    track.width = 89;
    track.visible = false;
    track.minimum = 1;
    track.maximum = 10;
    track.position = 3;
    m.controls.push_back(track);
    m.controls.push_back(Button("SpeedButton6", Tr(t, "オートナビ終了"), 584, 89, false));
    m.popupItems = {
        MenuItem("N6", Tr(t, "タイトルへ戻る")),
        MenuItem("N7", Tr(t, "ゲーム終了")),
        MenuItem("N1", Tr(t, "シーンスキップ"), false),
        MenuItem("N2", Tr(t, "回想モード終了"), false),
        MenuItem("NCopy", Tr(t, "テキストをコピー")),
    };
    return m;
}

ToolbarControl* FindToolbarControl(ToolbarModel& model, std::string_view name) {
    // The row is searched before the pop-up items; the first control with the name wins, and
    // nullptr means none has it.
    for (auto* list : {&model.controls, &model.popupItems}) {
        for (auto& c : *list) {
            if (c.name == name) return &c;
        }
    }
    return nullptr;
}

void RefreshToolbar(TForm1& e) {
    ToolbarModel& m = e.toolbar;
    auto enable = [&](const char* name, bool on) {
        // Names the model does not have are passed over.
        if (auto* c = FindToolbarControl(m, name)) c->enabled = on;
    };
    // The early return skips the save and load rule; SpeedButton6 and the track bar are not in the
    // list but are still off because m.enabled is false.
    if (e.system.ToolbarLock) {
        for (const char* name : {"SpeedButton1", "SpeedButton2", "SpeedButton3", "SpeedButton4",
                                 "SpeedButton5", "SpeedButton7"}) {
            enable(name, false);
        }
        m.enabled = false;
        e.platform.ShowToolbar(m);
        return;
    }
    m.enabled = true;
    enable("SpeedButton1", true);
    enable("SpeedButton2", true);
    enable("SpeedButton7", true);
    // Example: a value of 1 disables only saving, so loading and save editing remain on.
    switch (e.vars.S[sv::kSaveLoadAvailability]) {
        case 0:
            enable("SpeedButton3", true);
            enable("SpeedButton4", true);
            enable("SpeedButton5", true);
            break;
        case 1:
            enable("SpeedButton3", false);
            enable("SpeedButton4", true);
            enable("SpeedButton5", true);
            break;
        case 2:
        case 3:
            enable("SpeedButton3", false);
            enable("SpeedButton4", false);
            enable("SpeedButton5", false);
            break;
        default:
            break;  // other values leave the three as they are
    }
    // This overrides the switch: with a value of 0 and a save or load screen open, only
    // SpeedButton1 and SpeedButton7 stay enabled here.
    if (e.modes.SaveLoadScreen != kSaveLoadClosed) {
        for (const char* name : {"SpeedButton2", "SpeedButton3", "SpeedButton4", "SpeedButton5"}) {
            enable(name, false);
        }
    }
    e.platform.ShowToolbar(m);
}

bool ToolbarKeyDown(TForm1& e, Key key) {
    ToolbarModel& m = e.toolbar;
    ToolbarControl* focused = Focused(m);
    if (key == Key::F10) {
        const auto buttons = KeyboardButtons(m);
        // F10 toggles: with no focus it goes to the leftmost pressable button; with focus it is
        // dropped. The key counts as the tool bar's even when no button can take focus.
        FocusButton(e, focused == nullptr && !buttons.empty() ? buttons.front() : nullptr);
        return true;
    }
    if (focused == nullptr) return false;
    // A button that went away (a screen locked the row) gives the focus up.
    auto buttons = KeyboardButtons(m);
    const auto at = std::find(buttons.begin(), buttons.end(), focused);
    // Returning false lets the game handle this key as if the tool bar had no focus.
    if (at == buttons.end()) {
        FocusButton(e, nullptr);
        return false;
    }
    const auto n = static_cast<ptrdiff_t>(buttons.size());
    const ptrdiff_t i = at - buttons.begin();
    // The modulo wraps around: with 5 buttons, Left from index 0 gives (0 + 5 - 1) % 5 = 4, and
    // Right from 4 gives 0. Any other key still returns true, so the game does not see it.
    if (key == Key::Left) FocusButton(e, buttons[static_cast<size_t>((i + n - 1) % n)]);
    if (key == Key::Right) FocusButton(e, buttons[static_cast<size_t>((i + 1) % n)]);
    return true;
}

bool ToolbarKeyPress(TForm1& e, char c) {
    ToolbarControl* focused = Focused(e.toolbar);
    if (focused == nullptr) return false;
    // The name is copied so the string passed to the click does not point into the model that the
    // click receives as well.
    const std::string name = focused->name;
    // The focus is dropped before the click, so the chosen action runs with no button focused.
    if (c == kCharReturn || c == kCharEscape) FocusButton(e, nullptr);
    if (c == kCharReturn) ToolbarClick(e, name);
    return true;
}

void ShowToolbarNearCorner(TForm1& e, int x, int y) {
    // Does not check full-screen mode itself; the callers decide when to call it.
    const bool show =
        (y < kToolbarRevealHeight && x < kToolbarRevealWidth) || Focused(e.toolbar) != nullptr;
    // An unchanged visibility skips the platform call, so pointer moves do not send the model
    // again and again.
    if (show == e.toolbar.visible) return;
    e.toolbar.visible = show;
    e.platform.ShowToolbar(e.toolbar);
}

}  // namespace tavrin

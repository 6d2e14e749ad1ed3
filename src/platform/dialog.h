#pragma once

// A modal dialog described as data: the engine builds the controls and reacts to their changes;
// a backend only shows them (the window draws them, the headless platform sets them from its
// input script). Both backends run one and the same dialog logic.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/text/sjis.h"

namespace tavrin {

enum class DialogControlKind {
    Label,       // caption only
    Group,       // a framed box with its caption; other controls lie inside it
    RadioGroup,  // a framed box of options: value is the chosen item's index
    CheckBox,    // value 0 or 1
    TrackBar,    // value from minimum to maximum
    SpinEdit,    // value from minimum to maximum
    ComboBox,    // value is the chosen item's index, -1 for none
    Edit,        // text, at most maxBytes bytes of Shift-JIS
    Button,      // pressed
    ColourBox,   // a filled rectangle of colour
};

// What the keys do to a track bar: a step or a page towards either end, or an end itself.
enum class TrackBarKey { StepBack, StepOn, PageBack, PageOn, First, Last };

struct DialogControl {
    std::string name;  // component name, such as "RadioGroup6"
    DialogControlKind kind = DialogControlKind::Label;
    std::string caption;             // Shift-JIS
    std::vector<std::string> items;  // radio options and combo entries, Shift-JIS
    // Place in the dialog's client area, in pixels at a content scale of 1.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int value = 0;
    int minimum = 0;
    int maximum = 0;
    std::string text;  // Shift-JIS; a combo box shows it while no entry is chosen
    int maxBytes = 0;
    uint32_t colour = 0;  // ColourBox: 0xRRGGBB
    bool vertical = false;
    bool visible = true;

    // Whether a value fits the control: a range, an item index, or 0/1.
    bool Accepts(int v) const {
        switch (kind) {
            case DialogControlKind::RadioGroup:
                return v >= 0 && v < static_cast<int>(items.size());
            case DialogControlKind::ComboBox:
                return v >= -1 && v < static_cast<int>(items.size());
            case DialogControlKind::CheckBox:
                return v == 0 || v == 1;
            case DialogControlKind::TrackBar:
            case DialogControlKind::SpinEdit:
                return v >= minimum && v <= maximum;
            default:
                return false;
        }
    }
    // The nearest value the control accepts.
    int Clamp(int v) const {
        switch (kind) {
            case DialogControlKind::RadioGroup:
                return std::clamp(v, 0, std::max(0, static_cast<int>(items.size()) - 1));
            case DialogControlKind::ComboBox:
                return std::clamp(v, -1, static_cast<int>(items.size()) - 1);
            case DialogControlKind::CheckBox:
                return v != 0 ? 1 : 0;
            case DialogControlKind::TrackBar:
            case DialogControlKind::SpinEdit:
                return std::clamp(v, minimum, maximum);
            default:
                return v;
        }
    }
};

inline DialogControl MakeControl(std::string name, DialogControlKind kind) {
    DialogControl c;
    c.name = std::move(name);
    c.kind = kind;
    return c;
}

// The value a key gives a track bar that has the focus, as desktop track bars take keys: Left and
// Up step towards the minimum (the top of a vertical bar), Right and Down towards the maximum;
// Page Up and Page Down go a fifth of the range the same ways; Home and End go to the ends.
inline int TrackBarKeyValue(const DialogControl& c, TrackBarKey key) {
    const int page = std::max(1, (c.maximum - c.minimum) / 5);
    switch (key) {
        case TrackBarKey::StepBack:
            return c.Clamp(c.value - 1);
        case TrackBarKey::StepOn:
            return c.Clamp(c.value + 1);
        case TrackBarKey::PageBack:
            return c.Clamp(c.value - page);
        case TrackBarKey::PageOn:
            return c.Clamp(c.value + page);
        case TrackBarKey::First:
            return c.minimum;
        case TrackBarKey::Last:
            return c.maximum;
    }
    return c.value;
}

// A control at its place in the dialog (a width or height of 0: the control's own size), its
// caption written in UTF-8 and kept in Shift-JIS.
inline DialogControl MakeControl(std::string name, DialogControlKind kind,
                                 std::string_view captionUtf8, int x, int y, int width,
                                 int height) {
    DialogControl c = MakeControl(std::move(name), kind);
    c.caption = Sjis(captionUtf8);
    c.x = x;
    c.y = y;
    c.width = width;
    c.height = height;
    return c;
}

// The engine derives its dialogs from this: the backend sets a control's value or text and then
// calls Changed, calls Pressed for a button, and Cancel for Escape or the window's close box;
// it returns from Platform::RunDialog once `open` is false.
class Dialog {
  public:
    virtual ~Dialog() = default;

    std::string name;     // "TForm3"
    std::string caption;  // Shift-JIS
    int width = 0;        // client area
    int height = 0;
    std::vector<DialogControl> controls;
    std::string defaultButton;  // the button Return presses
    bool open = true;

    virtual void Changed(DialogControl&) {}
    virtual void Pressed(DialogControl&) {}
    virtual void Cancel() { open = false; }

    DialogControl* Find(std::string_view component) {
        for (DialogControl& c : controls) {
            if (c.name == component) return &c;
        }
        return nullptr;
    }
    // Presses the default button, as Return does; closes a dialog that has none.
    void PressDefault() {
        if (DialogControl* b = Find(defaultButton)) {
            Pressed(*b);
        } else {
            open = false;
        }
    }
};

}  // namespace tavrin

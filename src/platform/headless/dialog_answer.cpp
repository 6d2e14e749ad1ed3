/*
 * Applies a scripted dialog event in two passes. Prepare turns each FIELD=VALUE item into a
 * Setting: the control it names, plus the value or Shift-JIS text that control would get. It stops
 * at the first bad item, so a rejected event leaves every control untouched. Only when every item
 * passes does AnswerDialog write the settings in order, calling Changed after each value or text
 * and Pressed for buttons. It then presses the default button for ok or cancels for cancel, unless
 * a setting has already closed the dialog.
 */
#include "platform/headless/dialog_answer.h"

#include <charconv>
#include <optional>
#include <string_view>

#include "core/text/sjis.h"

namespace tavrin {
namespace {

// Accepts only a whole decimal int: empty text, trailing characters as in "3x", a leading '+' or
// blank, and numbers beyond int's range all give nullopt.
std::optional<int> Number(std::string_view text) {
    int v = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
    return v;
}

// What one item does to its control, worked out before anything changes.
struct Setting {
    DialogControl* control = nullptr;
    int value = 0;
    std::string text;
};

// Returns an empty string once out is filled, otherwise the reason; the item splits at its first
// '=', so in "Edit1=a=b" the text is "a=b".
std::string Prepare(Dialog& dialog, std::string_view item, Setting& out) {
    const size_t eq = item.find('=');
    if (eq == std::string_view::npos) {
        std::string message = "\"";
        return message.append(item).append("\" is not FIELD=VALUE");
    }
    const std::string_view field = item.substr(0, eq);
    const std::string_view value = item.substr(eq + 1);
    DialogControl* c = dialog.Find(field);
    // A hidden control is reported just as an unknown one, so a script cannot set what the dialog
    // does not show.
    if (!c || !c->visible) {
        return "dialog " + dialog.name + " has no field " + std::string(field);
    }
    out.control = c;
    using K = DialogControlKind;
    switch (c->kind) {
        // Any value presses a button, even an empty one.
        case K::Button:
            return {};
        case K::Edit: {
            auto sjis = Utf8ToCp932(value);
            if (!sjis) return std::string(field) + ": text has no Shift-JIS form";
            // A maxBytes of 0 sets no limit; the limit counts Shift-JIS bytes, so with maxBytes 4
            // two double-byte characters fit and three do not.
            if (c->maxBytes > 0 && static_cast<int>(sjis->size()) > c->maxBytes) {
                return std::string(field) + ": text longer than " + std::to_string(c->maxBytes) +
                       " bytes";
            }
            out.text = std::move(*sjis);
            return {};
        }
        // An entry's text is tried before an index, so with entries "5" and "10" the value 5 picks
        // entry 0; text matching no entry falls through and is read as an index, where -1 means
        // none.
        case K::ComboBox:
            if (auto sjis = Utf8ToCp932(value)) {
                for (size_t i = 0; i < c->items.size(); ++i) {
                    if (c->items[i] == *sjis) {
                        out.value = static_cast<int>(i);
                        return {};
                    }
                }
            }
            [[fallthrough]];
        case K::RadioGroup:
        case K::CheckBox:
        case K::TrackBar:
        case K::SpinEdit: {
            const auto v = Number(value);
            if (!v || !c->Accepts(*v)) {
                return std::string(field) + ": " + std::string(value) + " is out of range";
            }
            out.value = *v;
            return {};
        }
        // Labels, groups and colour boxes take no value.
        default:
            return std::string(field) + " cannot be set";
    }
}

}  // namespace

std::string AnswerDialog(Dialog& dialog, const std::vector<std::string>& fields) {
    if (fields.empty() ||
        (fields.back() != "ok" && fields.back() != "cancel" && fields.back() != "open")) {
        return "a dialog event ends with ok, cancel or open";
    }
    // One Setting per item; the final ok, cancel or open word gets none.
    std::vector<Setting> settings(fields.size() - 1);
    for (size_t i = 0; i + 1 < fields.size(); ++i) {
        if (std::string why = Prepare(dialog, fields[i], settings[i]); !why.empty()) return why;
    }
    // Second pass, reached only when every item was accepted, so changes are made all or not at
    // all.
    for (Setting& s : settings) {
        // A change may close the dialog (a button) or rebuild nothing: the controls stay put.
        if (!dialog.open) break;
        DialogControl& c = *s.control;
        if (c.kind == DialogControlKind::Button) {
            dialog.Pressed(c);
            continue;
        }
        if (c.kind == DialogControlKind::Edit) {
            c.text = s.text;
        } else {
            c.value = s.value;
        }
        dialog.Changed(c);
    }
    // Once a button or a change has closed the dialog, ok and cancel are not applied; open never
    // presses or cancels anything.
    if (!dialog.open) return {};
    if (fields.back() == "ok") {
        dialog.PressDefault();
    } else if (fields.back() == "cancel") {
        dialog.Cancel();
    }
    return {};
}

}  // namespace tavrin

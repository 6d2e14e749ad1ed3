/*
 * Asks the player for the protagonist's surname and given name in a modal dialog. The names are
 * kept in string slots 0 and 1, in the settings and in the settings file. The dialog fills its
 * edits from the slots. Its OK handler checks each field with ValidPlayerName: a refused field
 * gets the slot's value back and the dialog stays open. CommandSetname runs the dialog while
 * ModalBusy is held, then records in S whether the surname differs from the default one.
 */
#include "screens/name_entry.h"

#include <cstdint>
#include <string>

#include "core/script/system_vars.h"
#include "core/text/sjis.h"
#include "platform/dialog.h"
#include "screens/system.h"
#include "shell/engine.h"
#include "text/interface_text.h"

namespace tavrin {
namespace {

// Six bytes is three double-byte characters; with the even-length rule, a 5-byte name is refused
// even though it fits.
constexpr size_t kLongestName = 6;  // bytes: three full-width characters
// What an edit accepts while the player types; the OK button decides what is valid.
constexpr int kEditBytes = 32;
// Compared with slot 0 after the dialog to set the custom-surname flag.
constexpr char kDefaultSurnameUtf8[] = "山田";

using K = DialogControlKind;

class NameEntryDialog : public Dialog {
  public:
    explicit NameEntryDialog(TForm1& e) : e_(e) {
        name = "TForm2";
        caption = Sjis(Tr(e, "名前の変更"));
        width = 237;
        height = 101;
        defaultButton = "Button1";
        controls.push_back(MakeControl("StaticText1", K::Label,
                                       Tr(e, "主人公の名前を入力してください。"), 8, 8, 0, 0));
        controls.push_back(MakeControl("StaticText2", K::Label,
                                       Tr(e, "姓名とも全角３文字以内でお願いします。"), 16, 24, 0,
                                       0));
        controls.push_back(
            MakeControl("Label1", K::Label, Tr(e, "姓　　　　　　　名"), 8, 48, 0, 0));
        DialogControl surname = MakeControl("Edit1", K::Edit, "", 8, 64, 57, 21);
        surname.text = std::string(e.vars.StringSlot(0));
        surname.maxBytes = kEditBytes;
        controls.push_back(surname);
        DialogControl given = MakeControl("Edit2", K::Edit, "", 80, 64, 65, 21);
        given.text = std::string(e.vars.StringSlot(1));
        given.maxBytes = kEditBytes;
        controls.push_back(given);
        controls.push_back(MakeControl("Button1", K::Button, Tr(e, "ＯＫ"), 160, 56, 67, 33));
    }

    // The surname is checked and stored before the given name is looked at. With a valid surname
    // and a refused given name, the surname is already in the settings and slot 0 while the dialog
    // stays open. The file is written and the dialog closed only once both pass.
    void Pressed(DialogControl& c) override {
        if (c.name != "Button1") return;
        DialogControl& surname = *Find("Edit1");
        DialogControl& given = *Find("Edit2");
        // A field that is not valid gets the name back that the game holds.
        if (!ValidPlayerName(surname.text)) {
            surname.text = std::string(e_.vars.StringSlot(0));
            return;
        }
        e_.settings.PlayerName = surname.text;
        e_.vars.SetStringSlot(0, surname.text);
        if (!ValidPlayerName(given.text)) {
            given.text = std::string(e_.vars.StringSlot(1));
            return;
        }
        e_.settings.PlayerName2 = given.text;
        e_.vars.SetStringSlot(1, given.text);
        SettingsStore& store = e_.settingsFile.Open();
        store.WriteText(kSettingsSection, "PlayerName", e_.settings.PlayerName);
        store.WriteText(kSettingsSection, "PlayerName2", e_.settings.PlayerName2);
        e_.settingsFile.Write(store);
        open = false;
    }
    // The names must be given: Escape and the close box do nothing.
    void Cancel() override {}

  private:
    TForm1& e_;
};

}  // namespace

bool ValidPlayerName(std::string_view sjis) {
    // Empty, odd or over-six-byte names fail at once. After that, each byte pair needs a lead byte
    // and a trail byte of 0x40 or above other than 0x7F; a 4-byte name is checked as two pairs, at
    // indices 0 and 2.
    if (sjis.empty() || sjis.size() > kLongestName || sjis.size() % 2 != 0) return false;
    for (size_t i = 0; i < sjis.size(); i += 2) {
        const auto lead = static_cast<uint8_t>(sjis[i]);
        const auto trail = static_cast<uint8_t>(sjis[i + 1]);
        if (!IsSjisLeadByte(lead) || trail < 0x40 || trail == 0x7F) return false;
    }
    return true;
}

void RunNameEntry(TForm1& e) {
    NameEntryDialog dialog(e);
    e.platform.RunDialog(dialog);
}

CommandResult CommandSetname(TForm1& e, const CommandCall&) {
    // ModalBusy stays held until the command returns, covering the whole dialog.
    HeldFlag::Scope busy(e.modes.ModalBusy);
    StopSkipAndAuto(e, false);
    RunNameEntry(e);
    // 1 when the surname entered is anything but the default, 0 when it equals it.
    e.vars.S[sv::kCustomSurname] = e.vars.StringSlot(0) != Sjis(kDefaultSurnameUtf8) ? 1 : 0;
    return CommandResult::EndStep;
}

}  // namespace tavrin

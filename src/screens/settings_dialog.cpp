/*
 * Builds the settings dialog from the stored settings, saves each change as it happens and
 * switches the display between window, full screen and borderless window. Build reads each
 * control's starting value through its setting row. Changed writes the new value to the settings
 * file, updates the in-memory mirror unless the row is applied after the dialog, and Follow runs
 * whatever the setting needs next. RunSettingsDialog clears WindowRebuild, runs the dialog modally
 * and then calls ApplySettings. ApplySettings rebuilds the message window if a font or colour
 * change marked it, copies the deferred rows into the mirror and moves the display to the state
 * "SMode" asks for. EnterFullScreen, LeaveFullScreen and ToggleFullScreen keep FullScreenState and
 * the tool bar's visibility in step.
 */
#include "screens/settings_dialog.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "core/script/system_vars.h"
#include "core/text/font_rasteriser_families.h"
#include "core/text/sjis.h"
#include "graphics/screen.h"
#include "platform/dialog.h"
#include "screens/toolbar.h"
#include "shell/engine.h"
#include "sound/channels.h"
#include "text/interface_text.h"
#include "text/text_engine.h"

namespace tavrin {
namespace {

// Every volume bar runs from this floor up to 0; Track clamps a stored value below it up to the
// floor.
constexpr int kVolumeFloor = -3000;
constexpr int kSmallestDialogFont = 10;
constexpr int kLargestDialogFont = 22;
constexpr int kDefaultRed = 66;
constexpr int kDefaultGreen = 62;
constexpr int kDefaultBlue = 249;
constexpr int kDefaultOpacity = 170;
// SettleDisplay waits this long before leaving full screen and after entering it.
constexpr uint32_t kSwitchSettleMs = 100;
// Button1 plays this voice so the player can hear the voice volume just set.
constexpr char kTestVoice[] = "TON1145";

using K = DialogControlKind;

// Opens the store, writes one integer and writes the file back, so each change is saved at once
// rather than when the dialog closes.
void StoreInt(TForm1& e, const char* name, int value) {
    SettingsStore& store = e.settingsFile.Open();
    store.WriteInteger(kSettingsSection, name, value);
    e.settingsFile.Write(store);
}

void StoreText(TForm1& e, const char* name, const std::string& sjis) {
    SettingsStore& store = e.settingsFile.Open();
    store.WriteText(kSettingsSection, name, sjis);
    e.settingsFile.Write(store);
}

// Two-item radio group whose selection is clamped to 0 or 1; callers pass a comparison, so any
// non-zero stored value selects the second item.
DialogControl Radio(const char* name, std::string_view captionUtf8, int x, int y, int w, int h,
                    std::string_view a, std::string_view b, int value) {
    DialogControl c = MakeControl(name, K::RadioGroup, captionUtf8, x, y, w, h);
    c.items = {Sjis(a), Sjis(b)};
    c.value = std::clamp(value, 0, 1);
    return c;
}

DialogControl Check(const char* name, std::string_view captionUtf8, int x, int y, bool on) {
    DialogControl c = MakeControl(name, K::CheckBox, captionUtf8, x, y, 0, 0);
    c.value = on ? 1 : 0;
    return c;
}

// The start value is clamped into [lo, hi]: a stored volume of -4000 shows at -3000, and a
// positive one shows at 0.
DialogControl Track(const char* name, int x, int y, int w, int h, int lo, int hi, int value) {
    DialogControl c = MakeControl(name, K::TrackBar, "", x, y, w, h);
    c.minimum = lo;
    c.maximum = hi;
    c.value = std::clamp(value, lo, hi);
    return c;
}

// A vertical text-background bar: positions -255 (top) to 0, the setting is -position.
DialogControl ColourBar(const char* name, int x, int setting) {
    // The bar's position is the negated setting, so a setting of 170 sits at -170. The y, width
    // and height are fixed, and the four bars differ only in x.
    DialogControl c = Track(name, x, 152, 18, 70, -255, 0, -setting);
    c.vertical = true;
    return c;
}

// Packs the low bytes of the mirror's colour as 0xRRGGBB. With the default colour (R 66, G 62, B
// 249) the result is 0x423EF9.
uint32_t PreviewColour(const SettingsMirror& s) {
    return static_cast<uint32_t>(s.TXBG_R & 0xFF) << 16 |
           static_cast<uint32_t>(s.TXBG_G & 0xFF) << 8 | static_cast<uint32_t>(s.TXBG_B & 0xFF);
}

class SettingsDialog : public Dialog {
  public:
    // The controls are built in the constructor, so the dialog is complete before RunDialog shows
    // it.
    explicit SettingsDialog(TForm1& e) : e_(e) { Build(); }

    void Changed(DialogControl& c) override;
    void Pressed(DialogControl& c) override;
    // Closing by cancel undoes nothing, because Changed has already stored every change made so
    // far.
    void Cancel() override { open = false; }

  private:
    void Build();
    // What else a changed setting asks for.
    void Follow(SettingEffect effect, int value);

    TForm1& e_;
};

void SettingsDialog::Build() {
    // The store is opened once for the whole build. The stored lambda gives 0 for a control that
    // has no setting row.
    const SettingsStore& store = e_.settingsFile.Open();
    // The value a control starts from: its setting's, as the rows say.
    auto stored = [&](const char* control) {
        const SettingRow* row = SettingRowForControl(control);
        return row ? ReadSetting(store, *row) : 0;
    };
    name = "TForm3";
    caption = Sjis(Tr(e_, "システム設定"));
    width = 676;
    height = 291;
    defaultButton = "Button2";

    controls.push_back(Radio("RadioGroup6", Tr(e_, "スクリーンモード"), 8, 4, 116, 56,
                             Tr(e_, "ウィンドウ"), Tr(e_, "全画面"), stored("RadioGroup6") != 0));
    controls.push_back(Radio("RadioGroup4", Tr(e_, "グラフィック表示"), 8, 60, 116, 56,
                             Tr(e_, "通常"), Tr(e_, "高速"), stored("RadioGroup4") != 0));
    controls.push_back(Radio("RadioGroup5", Tr(e_, "文字表示速度"), 8, 116, 116, 56, Tr(e_, "通常"),
                             Tr(e_, "高速"), stored("RadioGroup5") != 0));
    controls.push_back(Radio("RadioGroup3", Tr(e_, "アニメーション"), 8, 172, 116, 56,
                             Tr(e_, "速度優先"), Tr(e_, "画質優先"), stored("RadioGroup3") != 0));

    controls.push_back(MakeControl("GroupBox1", K::Group, Tr(e_, "音設定"), 130, 4, 200, 110));
    controls.push_back(Radio("RadioGroup2", Tr(e_, "ボイス"), 138, 18, 90, 56, Tr(e_, "あり"),
                             Tr(e_, "なし"), stored("RadioGroup2") != 0));
    controls.push_back(Radio("RadioGroup1", Tr(e_, "ＢＧＭ"), 234, 18, 90, 56, Tr(e_, "あり"),
                             Tr(e_, "なし"), stored("RadioGroup1") != 0));
    controls.push_back(
        Check("CheckBox7", Tr(e_, "クリックで音声を切る"), 138, 76, stored("CheckBox7") != 0));
    // Sound that goes on while another program has the focus.
    controls.push_back(Check("CheckBox8", Tr(e_, "非アクティブ時も音を鳴らす"), 138, 94,
                             stored("CheckBox8") != 0));

    controls.push_back(MakeControl("GroupBox2", K::Group, "DirectSound", 130, 116, 200, 112));
    controls.push_back(MakeControl("Label1", K::Label, Tr(e_, "全体音量"), 138, 134, 0, 0));
    // The overall volume starts from the sound state, not the settings file, and Changed handles
    // it apart from the setting rows.
    controls.push_back(
        Track("TrackBar1", 198, 132, 124, 0, kVolumeFloor, 0, e_.sound.overallVolume));
    controls.push_back(MakeControl("Label2", K::Label, "BGM", 138, 156, 0, 0));
    controls.push_back(Track("TrackBar4", 198, 154, 124, 0, kVolumeFloor, 0, stored("TrackBar4")));
    controls.push_back(MakeControl("Button1", K::Button, Tr(e_, "ボイス"), 138, 176, 52, 20));
    controls.push_back(Track("TrackBar2", 198, 176, 124, 0, kVolumeFloor, 0, stored("TrackBar2")));
    controls.push_back(MakeControl("Label3", K::Label, Tr(e_, "効果音"), 138, 200, 0, 0));
    controls.push_back(Track("TrackBar3", 198, 198, 124, 0, kVolumeFloor, 0, stored("TrackBar3")));
    // Built with its stored value but kept hidden, so the player never sees or moves it.
    DialogControl fourth =
        Track("TrackBar9", 198, 220, 124, 0, kVolumeFloor, 0, stored("TrackBar9"));
    fourth.visible = false;
    controls.push_back(fourth);

    controls.push_back(
        MakeControl("GroupBox3", K::Group, Tr(e_, "テキスト表示"), 338, 4, 330, 112));
    controls.push_back(MakeControl("Label4", K::Label, Tr(e_, "フォント(※1)"), 346, 20, 0, 0));
    DialogControl fonts = MakeControl("ComboBox1", K::ComboBox, "", 346, 36, 190, 0);
    fonts.items = FilterFontNames(InstalledFontFamiliesSjis());
    // The font name comes from the text-setting row, and the code expects ComboBox1 to have one.
    const std::string current = ReadTextSetting(store, *TextSettingRowForControl("ComboBox1"));
    // The index stays -1 when the stored font is not in the installed list, and the name still
    // shows as text. If the name occurs twice, the last match is kept.
    fonts.value = -1;
    fonts.text = current;
    for (size_t i = 0; i < fonts.items.size(); ++i) {
        if (fonts.items[i] == current) fonts.value = static_cast<int>(i);
    }
    controls.push_back(std::move(fonts));
    controls.push_back(Check("CheckBox5", Tr(e_, "太字"), 546, 38, stored("CheckBox5") != 0));
    controls.push_back(MakeControl("Label5", K::Label, Tr(e_, "フォントサイズ"), 346, 70, 0, 0));
    DialogControl size = MakeControl("CSpinEdit1", K::SpinEdit, "", 436, 66, 90, 0);
    size.minimum = kSmallestDialogFont;
    size.maximum = kLargestDialogFont;
    // A stored size outside 10 to 22 is pulled to the nearer bound before the spin edit shows it.
    size.value = std::clamp(stored("CSpinEdit1"), kSmallestDialogFont, kLargestDialogFont);
    controls.push_back(size);
    controls.push_back(Radio("RadioGroup8", Tr(e_, "フォント描画方法"), 540, 56, 122, 58,
                             Tr(e_, "アンチあり(※2)"), Tr(e_, "アンチなし"),
                             stored("RadioGroup8") != 0));

    controls.push_back(
        MakeControl("GroupBox4", K::Group, Tr(e_, "テキスト背景"), 338, 120, 156, 108));
    controls.push_back(
        MakeControl("Label6", K::Label, Tr(e_, "R    G    B  透過"), 346, 136, 0, 0));
    controls.push_back(ColourBar("TrackBar5", 346, stored("TrackBar5")));
    controls.push_back(ColourBar("TrackBar6", 368, stored("TrackBar6")));
    controls.push_back(ColourBar("TrackBar7", 390, stored("TrackBar7")));
    controls.push_back(ColourBar("TrackBar8", 412, stored("TrackBar8")));
    DialogControl preview = MakeControl("Image1", K::ColourBox, "", 440, 152, 46, 30);
    preview.colour = PreviewColour(e_.settings);
    controls.push_back(preview);
    controls.push_back(MakeControl("Button3", K::Button, Tr(e_, "Default"), 436, 196, 54, 20));

    controls.push_back(
        Check("CheckBox2", Tr(e_, "選択時にスキップ等を解除"), 502, 126, stored("CheckBox2") != 0));
    controls.push_back(
        Check("CheckBox1", Tr(e_, "未読でスキップ等を止める"), 502, 148, stored("CheckBox1") != 0));
    // Built with its stored value but hidden like TrackBar9.
    DialogControl memory =
        Check("CheckBox3", Tr(e_, "メモリ使用を節約しない"), 502, 170, stored("CheckBox3") != 0);
    memory.visible = false;
    controls.push_back(memory);
    // Drama mode and the date display live in the script's system variables, not in the settings
    // file.
    controls.push_back(Check("CheckBox4", Tr(e_, "ドラマモード（音声再生中テキスト非表示）"), 8,
                             234, e_.vars.S[sv::kDramaMode] != 0));
    controls.push_back(
        Check("CheckBox6", Tr(e_, "日付を表示する"), 300, 234, e_.vars.S[sv::kDateShown] != 0));
    // Sharp pixels on a large window or monitor, at the cost of wider black bars.
    controls.push_back(
        Check("CheckBox9", Tr(e_, "整数倍でのみ拡大する"), 440, 234, stored("CheckBox9") != 0));

    controls.push_back(MakeControl(
        "Label7", K::Label,
        Tr(e_, "※1 フォントの種類によっては、表示に問題が生じることがあります。"), 8, 256, 0, 0));
    controls.push_back(MakeControl("Label8", K::Label,
                                   Tr(e_, "※2 詳細は readme.txt をご覧ください。"), 8, 272, 0, 0));
    controls.push_back(MakeControl("Button2", K::Button, Tr(e_, "ＯＫ"), 588, 256, 80, 28));
}

void SettingsDialog::Changed(DialogControl& c) {
    const std::string_view n = c.name;
    // Setting rows are checked first, then text rows, then the few named controls that have
    // neither.
    if (const SettingRow* row = SettingRowForControl(n)) {
        // A vertical colour bar runs from -255 at the top to 0.
        const int value = c.vertical ? std::clamp(-c.value, row->low, row->high) : c.value;
        StoreInt(e_, std::string(row->key).c_str(), value);
        // Rows marked appliedAfterDialog reach the mirror only in ApplySettings. Until then, only
        // the file holds the new value.
        if (row->field && !row->appliedAfterDialog) row->field(e_.settings) = value;
        Follow(row->effect, value);
    } else if (const TextSettingRow* text = TextSettingRowForControl(n)) {
        // An index of -1 (a font name that is not in the list) changes nothing.
        if (c.value < 0 || c.value >= static_cast<int>(c.items.size())) return;
        const std::string& value = c.items[static_cast<size_t>(c.value)];
        text->field(e_.settings) = value;
        StoreText(e_, std::string(text->key).c_str(), value);
        Follow(text->effect, c.value);
    } else if (n == "TrackBar1") {
        // The overall volume is applied at once but is not written to the settings file here.
        e_.sound.overallVolume = c.value;
        ApplyVolumes(e_);
    } else if (n == "CheckBox4") {
        e_.vars.S[sv::kDramaMode] = c.value;
    } else if (n == "CheckBox6") {
        e_.vars.S[sv::kDateShown] = c.value;
        RedrawDate(e_);
    }
}

void SettingsDialog::Follow(SettingEffect effect, int value) {
    switch (effect) {
        case SettingEffect::None:
            break;
        case SettingEffect::Volumes:
            ApplyVolumes(e_);
            break;
        case SettingEffect::Font:
            ReconfigureFont(e_);
            // Font and colour changes only mark the message window. It is rebuilt once, in
            // ApplySettings, after the dialog closes.
            e_.display.WindowRebuild = true;
            break;
        case SettingEffect::Music:
            ChangeMusicSetting(e_, value);
            break;
        case SettingEffect::WindowColour:
            e_.display.WindowRebuild = true;
            // The preview is recoloured from the mirror, which Changed has already updated before
            // calling Follow.
            if (DialogControl* preview = Find("Image1")) {
                preview->colour = PreviewColour(e_.settings);
            }
            break;
        case SettingEffect::Scaling:
            // A non-zero value turns whole-number scaling on, and 0 turns it off.
            e_.platform.SetWholeScaling(value != 0);
            break;
    }
}

void SettingsDialog::Pressed(DialogControl& c) {
    if (c.name == "Button1") {
        PlayByName(e_, kTestVoice);
    } else if (c.name == "Button3") {
        // Sets each colour bar to its negated default and runs Changed on it, so the file, mirror,
        // rebuild mark and preview all update as if the player had dragged the bars.
        const std::pair<const char*, int> bars[] = {{"TrackBar5", kDefaultRed},
                                                    {"TrackBar6", kDefaultGreen},
                                                    {"TrackBar7", kDefaultBlue},
                                                    {"TrackBar8", kDefaultOpacity}};
        for (const auto& [bar, value] : bars) {
            if (DialogControl* b = Find(bar)) {
                b->value = -value;
                Changed(*b);
            }
        }
    } else if (c.name == "Button2") {
        open = false;
    }
}

// Waits 100 ms past the current tick, then lets pending window messages run.
void SettleDisplay(TForm1& e) {
    WaitUntilTick(e.platform, e.platform.TickCount() + kSwitchSettleMs);
    e.platform.PumpMessages();
}

// The display state an "SMode" asks for: any value but 0 and 1 is the borderless window.
DisplayStateValue StateFor(int smode) {
    // Maps "SMode" to a state: 0 is the framed window, 1 full screen, and 2 or -1 (any other
    // value) the borderless window.
    if (smode == 0) return kDisplayWindow;
    return smode == 1 ? kDisplayFullScreen : kDisplayBorderless;
}

// The full-screen modes show the tool bar row only near the top-left corner.
void ToolbarForDisplay(TForm1& e, bool framed) {
    // Full screen and borderless both hide the tool bar and tell the input code the screen is
    // full. The framed window shows the tool bar.
    e.input.fullScreen = !framed;
    e.toolbar.visible = framed;
    e.platform.ShowToolbar(e.toolbar);
}

}  // namespace

void RunSettingsDialog(TForm1& e) {
    // Cleared first, so only changes made during this run cause a rebuild.
    e.display.WindowRebuild = false;
    SettingsDialog dialog(e);
    e.platform.RunDialog(dialog);
    ApplySettings(e);
}

void ApplySettings(TForm1& e) {
    // The mark is cleared before the rebuild, so a later ApplySettings does not rebuild a second
    // time.
    if (e.display.WindowRebuild) {
        e.display.WindowRebuild = false;
        RebuildMessageWindow(e);
        // Pictures are restored and the screen redrawn only on the play screen with no choice
        // shown.
        if (e.modes.ScreenMode == kScreenPlay && e.modes.ChoiceMode == kChoiceNone) {
            RestorePictures(e);
            UpdateScreen(e, 0);
        }
        // The mark's frames carry the window under them: blended once the new window is in
        // the frame.
        ComposeClickMark(e);
    }
    const SettingsStore& store = e.settingsFile.Open();
    SettingsMirror& s = e.settings;
    for (const SettingRow& row : SettingRows()) {
        // The deferred rows take their values from the file now that the dialog is closed.
        if (row.appliedAfterDialog) row.field(s) = ReadSetting(store, row);
    }
    // Nothing switches when the state already matches. For example, SMode 2 while borderless
    // returns here.
    if (e.display.FullScreenState == StateFor(s.SMode)) return;
    // ModalBusy is held through the switch and released before "SMode" is stored.
    HeldFlag::Scope busy(e.modes.ModalBusy);
    // Moving from full screen to borderless, or the other way, first goes back through the framed
    // window.
    if (e.display.FullScreenState != kDisplayWindow) {
        SettleDisplay(e);
        LeaveFullScreen(e);
    }
    if (s.SMode != 0) {
        EnterFullScreen(e);
        SettleDisplay(e);
    }
    busy.Release();
    StoreInt(e, "SMode", s.SMode);
}

void EnterFullScreen(TForm1& e) {
    // Does nothing when already full screen or borderless, or when SMode 0 asks for the framed
    // window.
    if (e.display.FullScreenState != kDisplayWindow || e.settings.SMode == 0) return;
    const bool borderless = e.settings.SMode != 1;
    if (e.platform.SetDisplayMode(borderless ? DisplayMode::Borderless : DisplayMode::FullScreen)) {
        e.display.FullScreenState = borderless ? kDisplayBorderless : kDisplayFullScreen;
        ToolbarForDisplay(e, false);
        return;
    }
    // A failed switch puts the framed window back and shows the tool bar again.
    e.display.FullScreenState = kDisplayWindow;
    e.platform.SetDisplayMode(DisplayMode::Window);
    ToolbarForDisplay(e, true);
}

void LeaveFullScreen(TForm1& e) {
    if (e.display.FullScreenState == kDisplayWindow) return;
    e.display.FullScreenState = kDisplayWindow;
    e.platform.SetDisplayMode(DisplayMode::Window);
    ToolbarForDisplay(e, true);
}

// Entering from the window always sets SMode 1, so this toggle never picks the borderless mode.
// Leaving sets 0, and either value is stored.
void ToggleFullScreen(TForm1& e) {
    if (e.display.FullScreenState != kDisplayWindow) {
        LeaveFullScreen(e);
        e.settings.SMode = 0;
    } else {
        e.settings.SMode = 1;
        EnterFullScreen(e);
    }
    StoreInt(e, "SMode", e.settings.SMode);
}

}  // namespace tavrin

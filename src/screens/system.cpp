/*
 * Handles tool bar and menu clicks, the yes/no confirmation strip, the fading notice banner and
 * the switching of skip and auto modes. AskConfirm saves the rows of the frame under the box,
 * draws a darkened copy with the question and both answers, and sets PendingAction. The hover, key
 * and click handlers move the highlight. ConfirmClick puts the saved rows back and runs the
 * pending action only for a yes. ShowNotice holds ModalBusy and the ToolbarLock while FadeNotice
 * blends a tinted banner in and out over the paint box and then restores it. ToolbarClick and
 * ToolbarTrackChange check that a control is visible (and, for buttons and bars, enabled) before
 * acting on it.
 */
#include "screens/system.h"
#include "core/script/system_vars.h"

#include <algorithm>

#include "core/graphics/pixel_ops.h"
#include "core/text/sjis.h"
#include "extras/recollection.h"
#include "extras/selection_tree.h"
#include "extras/viewer.h"
#include "graphics/effects.h"
#include "graphics/screen.h"
#include "graphics/transitions.h"
#include "screens/save_load.h"
#include "screens/save_slots.h"
#include "screens/settings_dialog.h"
#include "screens/toolbar.h"
#include "script/choices.h"
#include "shell/engine.h"
#include "shell/pacing.h"
#include "shell/startup.h"
#include "sound/channels.h"
#include "text/backlog.h"
#include "text/glyphs.h"
#include "text/interface_text.h"
#include "text/screen_font.h"
#include "text/text_engine.h"

namespace tavrin {
namespace {

// The darkening factor per row is 255 minus 12 per row from the nearer edge for the first 16 rows
// (row 0 → 255, row 15 → 75), then 63 in the middle.
constexpr int kConfirmFadeRows = 16;
constexpr unsigned kConfirmMiddleFactor = 63;
constexpr unsigned kConfirmFadeStep = 12;
constexpr int kConfirmFontPoints = 24;
constexpr int kQuestionY = 12;
constexpr int kAnswerRow = 44;
constexpr int kYesX = 300;
constexpr int kNoX = 390;
constexpr int kYesRight = 370;
constexpr TextColour kWhite{255, 255, 255};
constexpr TextColour kBlack{0, 0, 0};
constexpr TextColour kGrey{128, 128, 128};
constexpr TextColour kYellow{255, 255, 0};

// The tint level per row is 20 per row from the nearer edge for the first 8 rows (row 0 → 0, row 7
// → 140), then 160 in the middle.
constexpr int kNoticeFadeRows = 8;
constexpr unsigned kNoticeFadeStep = 20;
constexpr unsigned kNoticeMiddleLevel = 160;
constexpr TextColour kNoticeColour{0, 64, 128};
constexpr int kNoticeFontPixels = 48;
constexpr int kNoticeShadowOffset = 3;
constexpr int kNoticeFadeStepLevel = 16;
constexpr int kNoticeFadePeriodMs = 20;
// The fade-out counts down from 240 rather than 255.
constexpr int kNoticeFadeOutStart = 240;

// Auto levels 1 to 10 are accepted. A remembered level outside that range falls back to 3.
constexpr int kDefaultAutoLevel = 3;
constexpr int kLongestAutoLevel = 10;

// Each byte becomes byte × factor >> 8. For example, 200 with factor 63 gives 12600 >> 8 = 49.
void ScaleRow(uint8_t* row, int bytes, unsigned factor) {
    for (int i = 0; i < bytes; ++i) row[i] = static_cast<uint8_t>((row[i] * factor) >> 8);
}

// Blends every pixel toward the notice colour in blue, green, red byte order. For example, a black
// pixel's blue byte at level 160 becomes (160 × 128) >> 8 = 80.
void TintRow(uint8_t* row, int pixels, unsigned level) {
    const uint8_t colour[3] = {kNoticeColour.blue, kNoticeColour.green, kNoticeColour.red};
    for (int x = 0; x < pixels; ++x) {
        for (int c = 0; c < 3; ++c) {
            uint8_t& p = row[3 * x + c];
            p = static_cast<uint8_t>((level * colour[c] + (256 - level) * p) >> 8);
        }
    }
}

FontRasteriser& SystemFont(TForm1& e, int size, bool pixels) {
    return ScreenFont(e.system.font, PlayerFont(e, size, pixels));
}

// Copies whole-width rows starting at top into a new surface of that height.
Surface StripOf(const Surface& source, int top, int height) {
    Surface strip(kScreenWidth, height);
    CopyRect(source, 0, top, kScreenWidth, height, strip, 0, 0);
    return strip;
}

void DrawStrip(const Surface& strip, Surface& target, int top) {
    CopyRect(strip, 0, 0, strip.Width(), strip.Height(), target, 0, top);
}

void DrawAnswers(const TForm1& e, FontRasteriser& font, Surface& target, int y, bool yes) {
    font.DrawText(target, kYesX, y, Sjis(Tr(e, "はい")), yes ? kYellow : kGrey);
    font.DrawText(target, kNoX, y, Sjis(Tr(e, "いいえ")), yes ? kGrey : kYellow);
}

bool AutoModeOn(const TForm1& e) {
    return e.vars.S[sv::kAutoLevel] != 0;
}

// The quick buttons show skip and auto mode only while the window shows on the play screen.
bool QuickButtonsShown(const TForm1& e) {
    return e.modes.MessageWindowState != kWindowClosed && e.vars.S[sv::kFullScreenText] == 0 &&
           e.modes.ScreenMode == kScreenPlay;
}

void SetVisible(TForm1& e, const char* name, bool on) {
    if (auto* c = FindToolbarControl(e.toolbar, name)) c->visible = on;
}

// Forces skip and auto off and holds ModalBusy. Script running is switched off while the dialog is
// open and back on afterwards.
void OpenSettings(TForm1& e) {
    StopSkipAndAuto(e, true);
    SystemSoundPlay(e, "SSE07");
    HeldFlag::Scope busy(e.modes.ModalBusy);
    e.script.enabled = false;
    RunSettingsDialog(e);
    e.script.enabled = true;
}

// The save, load and organise buttons open their screen with its sound.
void OpenSaveLoad(TForm1& e, const char* sound, SaveLoadKind kind) {
    // Ignored while an effect runs. Otherwise the sound plays before the screen opens.
    if (e.modes.EffectRunning) return;
    SystemSoundPlay(e, sound);
    OpenSaveLoadScreen(e, kind);
}

void ButtonClick(TForm1& e, std::string_view name) {
    const Modes& m = e.modes;
    if (name == "SpeedButton1") {
        // The popup menu does not open over a modal box. Skip and auto are stopped before it
        // shows.
        if (m.ModalBusy) return;
        StopSkipAndAuto(e, true);
        e.platform.PopupMenu(kPopupMenuAt);
    } else if (name == "SpeedButton2") {
        if (!m.ModalBusy) OpenSettings(e);
    } else if (name == "SpeedButton3") {
        OpenSaveLoad(e, "SSE05", SaveLoadKind::Save);
    } else if (name == "SpeedButton4") {
        OpenSaveLoad(e, "SSE06", SaveLoadKind::Load);
    } else if (name == "SpeedButton5") {
        OpenSaveLoad(e, "SSE11", SaveLoadKind::Organise);
    } else if (name == "SpeedButton7") {
        ToggleAutoMode(e);
    } else if (name == "SpeedButton6") {
        EndAutoNavigation(e);
    }
}

// Stops what a scene replay plays before the replay moves on or ends.
void StopReplaySounds(TForm1& e) {
    StopVoice(e);
    StopLoopSound(e);
}

void MenuItemClick(TForm1& e, std::string_view name) {
    const Modes& m = e.modes;
    // The menu opens only when "終了" took its click; a second box over an open one would lose
    // the picture saved under the first.
    if (m.ModalBusy || m.EffectRunning || m.PendingAction != kActionNone) return;
    if (name == "N6") {
        AskConfirm(e, Sjis(Tr(e, "タイトルへ戻りますか？")), kActionReturnToTitle);
    } else if (name == "N7") {
        // The window closes only if FormCloseQuery agrees.
        if (FormCloseQuery(e)) e.platform.RequestClose();
    } else if (name == "N1") {
        StopReplaySounds(e);
        NextRecollectionScene(e);
    } else if (name == "N2") {
        StopReplaySounds(e);
        QuitReplay(e);
    } else if (name == "NCopy") {
        // Copies the page text only on the play screen with the backlog closed.
        if (m.ScreenMode == kScreenPlay && !m.BacklogOpen) CopyPageText(e);
    }
}

}  // namespace

void SetAutoCaption(TForm1& e, bool on) {
    if (auto* c = FindToolbarControl(e.toolbar, "SpeedButton7")) c->highlighted = on;
}

void DarkenConfirmStrip(Surface& strip) {
    const int bytes = strip.Width() * 3;
    // Rows past kConfirmHeight are left as they are.
    const int h = std::min(strip.Height(), kConfirmHeight);
    for (int y = 0; y < h; ++y) {
        // For example, with kConfirmHeight rows, row 0 and the last row are both at distance 0
        // from an edge.
        const int edge = std::min(y, kConfirmHeight - 1 - y);
        const unsigned factor = edge < kConfirmFadeRows
                                    ? 255u - kConfirmFadeStep * static_cast<unsigned>(edge)
                                    : kConfirmMiddleFactor;
        ScaleRow(strip.Row(y), bytes, factor);
    }
}

void TintNoticeBanner(Surface& banner) {
    const int h = std::min(banner.Height(), kNoticeHeight);
    for (int y = 0; y < h; ++y) {
        const int edge = std::min(y, kNoticeHeight - 1 - y);
        const unsigned level = edge < kNoticeFadeRows
                                   ? kNoticeFadeStep * static_cast<unsigned>(edge)
                                   : kNoticeMiddleLevel;
        TintRow(banner.Row(y), banner.Width(), level);
    }
}

bool ConfirmYesAt(int x, int y) {
    const int answerTop = kConfirmTop + kAnswerRow;
    // A yes hit covers the 30 rows from the answer line down and x from 300 to 369.
    return y > answerTop - 1 && y < answerTop + 30 && x >= kYesX && x < kYesRight;
}

void AskConfirm(TForm1& e, std::string_view questionSjis, PendingActionValue action) {
    SystemState& s = e.system;
    // A second question while one is pending is ignored, so the first saved strip is never
    // overwritten.
    if (e.modes.PendingAction != kActionNone) return;
    Surface& frame = e.surfaces.FrameSurface;
    // confirmSaved keeps the untouched frame rows for ConfirmClick. confirmBase keeps the darkened
    // strip with the question but without answers, for HighlightConfirmAnswer.
    s.confirmSaved = StripOf(frame, kConfirmTop, kConfirmHeight);
    s.confirmShown = s.confirmSaved;
    s.ToolbarLock.Raise(HeldFlag::kConfirmBox);
    RefreshToolbar(e);
    DarkenConfirmStrip(s.confirmShown);
    FontRasteriser& font = SystemFont(e, kConfirmFontPoints, false);
    const int width = font.MeasureText(questionSjis);
    // Centred: a 400-pixel question starts (kScreenWidth − 400) / 2 from the left.
    font.DrawText(s.confirmShown, (kScreenWidth - width) / 2, kQuestionY, questionSjis, kWhite);
    s.confirmBase = s.confirmShown;
    DrawAnswers(e, font, s.confirmShown, kAnswerRow, false);
    s.yesHighlighted = false;
    e.modes.PendingAction = action;
    // Drawn into both the paint box and the frame surface, so a redraw from the frame keeps the
    // box.
    DrawStrip(s.confirmShown, e.platform.PaintBox(), kConfirmTop);
    DrawStrip(s.confirmShown, frame, kConfirmTop);
    e.platform.Refresh();
}

void ConfirmHover(TForm1& e, int x, int y) {
    HighlightConfirmAnswer(e, ConfirmYesAt(x, y));
}

void HighlightConfirmAnswer(TForm1& e, bool yes) {
    SystemState& s = e.system;
    // An unchanged highlight causes no redraw.
    if (yes == s.yesHighlighted) return;
    s.yesHighlighted = yes;
    // The answers are written afresh over the darkened strip, so their soft edges do not pile
    // up from one colour to the next.
    Surface& pb = e.platform.PaintBox();
    const int answerTop = kConfirmTop + kAnswerRow;
    // Only the part right of "はい" and from the answer row down is restored from confirmBase before
    // the answers are drawn again.
    CopyRect(s.confirmBase, kYesX, kAnswerRow, kScreenWidth - kYesX, kConfirmHeight - kAnswerRow,
             pb, kYesX, answerTop);
    DrawAnswers(e, SystemFont(e, kConfirmFontPoints, false), pb, answerTop, yes);
    e.platform.Refresh();
}

void ConfirmKeyDown(TForm1& e, Key key) {
    // Left highlights yes and Right highlights no. Other keys do nothing.
    if (key == Key::Left || key == Key::Right) HighlightConfirmAnswer(e, key == Key::Left);
}

void ConfirmKeyPress(TForm1& e, char c) {
    // Return answers with the current highlight. Escape acts as a right click, which is always a
    // no.
    if (c == kCharReturn) {
        ConfirmClick(e, MouseButton::Left);
    } else if (c == kCharEscape) {
        ConfirmClick(e, MouseButton::Right);
    }
}

void ConfirmClick(TForm1& e, MouseButton button) {
    SystemState& s = e.system;
    // The saved rows go back into both surfaces before any action runs, so a load or title return
    // starts from the unboxed picture.
    DrawStrip(s.confirmSaved, e.surfaces.FrameSurface, kConfirmTop);
    DrawStrip(s.confirmSaved, e.platform.PaintBox(), kConfirmTop);
    s.confirmSaved.Clear();
    s.confirmShown.Clear();
    s.confirmBase.Clear();
    s.ToolbarLock.Lower(HeldFlag::kConfirmBox);
    RefreshToolbar(e);
    e.platform.Refresh();
    // A left click with yes not highlighted counts as no. Quick load and overwrite clear
    // PendingAction before their call, so the called code sees nothing pending.
    if (button != MouseButton::Right && s.yesHighlighted) {
        switch (e.modes.PendingAction) {
            case kActionQuickLoad:
                e.modes.PendingAction = kActionNone;
                LoadSlot(e, kQuickSlot);
                break;
            case kActionReturnToTitle:
                ReturnToTitle(e);
                break;
            case kActionOverwriteSlot:
                e.modes.PendingAction = kActionNone;
                SaveIntoHoveredSlot(e);
                break;
            default:
                break;
        }
    }
    // Cleared for every answer, including the ones that ran nothing.
    s.yesHighlighted = false;
    e.modes.PendingAction = kActionNone;
}

namespace {

// The notice's banner fades in over the game screen, holds and fades out again.
void FadeNotice(TForm1& e, std::string_view textSjis, int holdMs) {
    Surface& pb = e.platform.PaintBox();
    // The banner starts as a copy of the paint box rows under it. The backup keeps them unchanged
    // for the blend and the final restore.
    Surface banner = StripOf(pb, kNoticeTop, kNoticeHeight);
    const Surface backup = banner;
    Surface work(kScreenWidth, kNoticeHeight);
    work.Fill(kNoticeColour.blue, kNoticeColour.green, kNoticeColour.red);
    TintNoticeBanner(banner);
    FontRasteriser& font = SystemFont(e, kNoticeFontPixels, true);
    const int x = (kScreenWidth - font.MeasureText(textSjis)) / 2;
    // The black shadow sits 3 pixels right and 6 down from the origin; the white text sits at y 3.
    font.DrawText(banner, x + kNoticeShadowOffset, 2 * kNoticeShadowOffset, textSjis, kBlack);
    font.DrawText(banner, x, kNoticeShadowOffset, textSjis, kWhite);

    auto showLevel = [&](int level) {
        BlendFramesInto(banner, backup, level, work);
        DrawStrip(work, pb, kNoticeTop);
        e.platform.Refresh();
    };
    e.clock.Reset();
    // The level rises by 16 times the value WaitPeriod returns for each 20 ms period, until it
    // reaches 256.
    for (int v = 0; v < 256; v += kNoticeFadeStepLevel * e.clock.WaitPeriod(kNoticeFadePeriodMs)) {
        showLevel(v);
    }
    DrawStrip(banner, pb, kNoticeTop);
    e.platform.Refresh();
    // A negative hold time waits 0 ms.
    WaitFor(e.platform, static_cast<uint32_t>(std::max(holdMs, 0)));
    e.clock.Reset();
    for (int v = kNoticeFadeOutStart; v >= 0;
         v -= kNoticeFadeStepLevel * e.clock.WaitPeriod(kNoticeFadePeriodMs)) {
        showLevel(v);
    }
    // The covered rows are put back exactly as they were before the notice.
    DrawStrip(backup, pb, kNoticeTop);
    e.platform.Refresh();
}

}  // namespace

// Gives the text's width and the room its place allows: the full screen width for the question, 70
// pixels for each answer, and the screen width less the shadow offset for a notice.
SystemTextFit MeasureSystemText(TForm1& e, SystemTextPlace place, std::string_view textSjis) {
    const bool notice = place == SystemTextPlace::Notice;
    FontRasteriser& font =
        notice ? SystemFont(e, kNoticeFontPixels, true) : SystemFont(e, kConfirmFontPoints, false);
    SystemTextFit fit;
    fit.width = font.MeasureText(textSjis);
    switch (place) {
        case SystemTextPlace::Question:
            fit.room = kScreenWidth;
            break;
        case SystemTextPlace::Yes:
        case SystemTextPlace::No:
            fit.room = kYesRight - kYesX;
            break;
        case SystemTextPlace::Notice:
            fit.room = kScreenWidth - kNoticeShadowOffset;
            break;
    }
    return fit;
}

void ShowNotice(TForm1& e, std::string_view textSjis, int holdMs) {
    {
        // Input is handled all through, as in every wait, but only as it is during an effect: the
        // notice puts back the strip it covered, so nothing else may draw there meanwhile.
        HeldFlag::Scope busy(e.modes.ModalBusy);
        HeldFlag::Scope lock(e.system.ToolbarLock);
        RefreshToolbar(e);
        FadeNotice(e, textSjis, holdMs);
    }
    // The tool bar is refreshed again once the locks are released, so it shows enabled once more.
    RefreshToolbar(e);
}

void LeaveSkipMode(TForm1& e) {
    const Modes& m = e.modes;
    e.vars.S[sv::kQuickSkip] = 0;
    e.vars.S[sv::kQuickAuto] = 0;
    // Fast skipping loaded none of the backgrounds it passed: the scene is rebuilt and shown,
    // whether the window is open, closed or the full-screen layer is up. (A choice on the
    // screen was built over the rebuilt scene already.)
    if (m.SkipState > kSkipAll && m.ScreenMode == kScreenPlay &&
        m.SaveLoadScreen == kSaveLoadClosed && m.ChoiceMode == kChoiceNone) {
        RestorePictures(e);
        UpdateScreen(e, 0);
    }
    if (QuickButtonsShown(e)) RedrawQuickButtons(e);
    // The skip state is set to off last, because the checks above need the state as it was.
    e.modes.SkipState = kSkipOff;
}

void StopSkipAndAuto(TForm1& e, bool force) {
    // Without force, this acts only when BreakonSelect is set. It never acts while the save/load
    // screen is shown.
    if (!force && e.settings.BreakonSelect == 0) return;
    if (e.modes.SaveLoadScreen == kSaveLoadShown) return;
    LeaveSkipMode(e);
    if (!AutoModeOn(e)) return;
    e.vars.S[sv::kAutoLevel] = 0;
    SetAutoCaption(e, false);
    // The auto speed bar is hidden whenever auto mode is turned off here.
    SetVisible(e, "TrackBar1", false);
    if (QuickButtonsShown(e)) RedrawQuickButtons(e);
    RefreshToolbar(e);
}

void ToggleAutoMode(TForm1& e) {
    const Modes& m = e.modes;
    // Only on the play screen, with save/load closed and the choice mode between kChoiceNone and
    // kChoiceWindow.
    if (m.ScreenMode != kScreenPlay || m.SaveLoadScreen != kSaveLoadClosed ||
        m.ChoiceMode > kChoiceWindow || m.ChoiceMode < kChoiceNone)
        return;
    auto& S = e.vars.S;
    if (AutoModeOn(e)) {
        S[sv::kQuickAuto] = 0;
        // The level in use is remembered, so turning auto on again resumes it.
        S[sv::kLastAutoLevel] = S[sv::kAutoLevel];
        S[sv::kAutoLevel] = 0;
        SetAutoCaption(e, false);
    } else {
        S[sv::kQuickAuto] = 1;
        // A remembered level outside 1 to 10 (0 the first time) falls back to 3.
        if (S[sv::kLastAutoLevel] < 1 || S[sv::kLastAutoLevel] > kLongestAutoLevel)
            S[sv::kLastAutoLevel] = kDefaultAutoLevel;
        S[sv::kAutoLevel] = S[sv::kLastAutoLevel];
        SetAutoCaption(e, true);
    }
    S[sv::kQuickSkip] = 0;
    RedrawQuickButtons(e);
    RefreshToolbar(e);
}

void EndAutoNavigation(TForm1& e) {
    // The navigation count is set to the current index and recording mode is switched on. The
    // SpeedButton6 button is hidden.
    e.vars.S[sv::kNavigation] = kNavigationRecording;
    e.vars.S[sv::kNavigationCount] = e.vars.S[sv::kNavigationIndex];
    SetVisible(e, "SpeedButton6", false);
    RefreshToolbar(e);
}

void ReturnToTitle(TForm1& e) {
    Modes& m = e.modes;
    // The date display, music, navigation, selection tree and replay state are cleared before the
    // choice display and message window are closed.
    e.vars.S[sv::kDateShown] = 0;
    StopMusicAsTrackZero(e);
    EndAutoNavigation(e);
    if (m.ChoiceMode == kChoiceTree) CloseSelectionTree(e);
    SetVisible(e, "N1", false);
    SetVisible(e, "N2", false);
    // A replay left for the title has nothing to come back to.
    e.interp.ReplayFlag = false;
    e.recollection.playing = false;
    m.PendingAction = kActionNone;
    if (m.ChoiceMode == kChoiceWindow) RemoveChoiceDisplay(e);
    ClearChoice(e);
    CloseMessageWindow(e);
    // The call stack is emptied before main2 loads, so no return leads back into the left scene.
    e.interp.callStack.depth = 0;
    e.script.currentName = "main2";
    LoadScript(e, "main2", ScriptTarget::Main);
    m.ChoiceMode = kChoiceNone;
    m.WaitKind = kWaitNone;
    m.SaveLoadScreen = kSaveLoadClosed;
    m.ScreenMode = kScreenPlay;
    RefreshToolbar(e);
}

void ToolbarClick(TForm1& e, std::string_view component) {
    const ToolbarControl* c = FindToolbarControl(e.toolbar, component);
    // Hidden controls are ignored. Menu items skip the enabled checks and rely on MenuItemClick's
    // own guards.
    if (c == nullptr || !c->visible) return;
    if (c->kind == ToolbarControl::Kind::Menu) {
        MenuItemClick(e, component);
        return;
    }
    // A button the player cannot press does nothing, whoever sends its name.
    if (!c->enabled || !e.toolbar.enabled) return;
    ButtonClick(e, component);
}

void ToolbarTrackChange(TForm1& e, std::string_view component, int position) {
    ToolbarControl* c = FindToolbarControl(e.toolbar, component);
    if (c == nullptr || c->kind != ToolbarControl::Kind::TrackBar) return;
    if (!c->visible || !c->enabled || !e.toolbar.enabled) return;
    // The position is clamped into the bar's range before use.
    c->position = std::clamp(position, c->minimum, c->maximum);
    if (component == "TrackBar1") {
        constexpr int32_t kSlowestPlusOne = 11;
        // The level is 11 minus the position: position 10 gives level 1 and position 1 gives level
        // 10. It is also remembered as the last level.
        e.vars.S[sv::kAutoLevel] = e.vars.S[sv::kLastAutoLevel] = kSlowestPlusOne - c->position;
    }
    RefreshToolbar(e);
}

}  // namespace tavrin

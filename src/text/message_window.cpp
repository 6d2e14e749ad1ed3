#include "text/message_window.h"

#include <algorithm>

#include "core/common/ticks.h"
#include "core/graphics/pixel_ops.h"
#include "text/quick_button_bar.h"

namespace tavrin {
namespace {

// The V variable that holds the in-story date.
constexpr int kDateV = 100;
// Where the date is written: its characters stand one step right of this.
constexpr int kDateX = 12;
constexpr int kDateY = 12;

constexpr int kModeTransition = 6;
constexpr int kFadeStepMs = 10;
constexpr int kFadeLevelPerStep = 8;
constexpr int kFadeEndLevel = 256;  // the scene alone

}  // namespace

void ModeCommand(TextContext& c, int32_t n) {
    if (n == c.S(sv::kFullScreenText)) return;
    ClearTextPage(c.t.page);
    if (c.S(sv::kFullScreenText) == 0) {
        BuildWindowSurface(c);
        c.S(sv::kFullScreenText) = 1;
        c.t.WindowKind = kFullScreenTextLayer;
    } else {
        c.S(sv::kFullScreenScroll) = 0;
        c.S(sv::kFullScreenText) = 0;
        c.t.WindowKind = kMessageWindowLayer;
    }
    c.services.RecomposeAndShow(kModeTransition);
}

void BuildWindowPlate(TextContext& c) {
    const SettingsMirror& s = c.settings;
    BuildWindowPlate(c.t.window.WindowPlate, s.TXBG_R, s.TXBG_G, s.TXBG_B, s.TXBG_A);
    c.t.window.cacheValid = false;
}

void BuildWindowSurface(TextContext& c) {
    WindowPictures& w = c.t.window;
    if (c.FullScreen()) {
        CopyOut(c.frame, kQuickStripX, kQuickStripY, kQuickStripWidth, kQuickStripHeight,
                c.t.quick.QuickButtonBackground);
        return;
    }
    if (w.cacheValid) {
        w.WindowSurface = w.WindowCache;
        DrawQuickButtons(c, 2);
        return;
    }
    BlendWindowOverScene(c.scene, w.WindowPlate, w.WindowSurface);
    CopyOut(w.WindowSurface, kQuickStripX, kQuickStripWindowY, kQuickStripWidth, kQuickStripHeight,
            c.t.quick.QuickButtonBackground);
    w.WindowCache = w.WindowSurface;
    DrawQuickButtons(c, 2);
    w.cacheValid = true;
}

void ComposeWindow(TextContext& c) {
    if (c.modes.MessageWindowState == kWindowOpen && !c.FullScreen()) {
        // The window is built when the scene changes; a page typed before any scene was shown
        // still needs one.
        if (!c.t.window.cacheValid) BuildWindowSurface(c);
        PutPicture(c.t.window.WindowSurface, c.frame, 0, kWindowTop);
        DrawQuickButtons(c, 0);
        RedrawPage(c);
    } else if (c.FullScreen()) {
        DrawQuickButtons(c, 0);
    }
    if (c.modes.ScreenMode == kScreenPlay && c.vars.V[kDateV] != 0 && !c.FullScreen() &&
        c.timing.HiddenText == kTextShown) {
        ShowDate(c);
    }
}

void DrawWindowOntoFrame(TextContext& c) {
    PutPicture(c.t.window.WindowSurface, c.frame, 0, kWindowTop);
    DrawQuickButtons(c, 0);
    RedrawPage(c);
}

void OpenWindow(TextContext& c) {
    if (c.modes.MessageWindowState != kWindowClosed) return;
    c.modes.MessageWindowState = kWindowOpen;
    ComposeWindow(c);
}

void CloseWindow(TextContext& c) {
    TextPage& page = c.t.page;
    page.largeText = false;
    page.colourIndex = 0;
    page.column = 0;
    page.row = 0;
    c.t.WindowKind = kNoTextLayer;
    if (c.modes.MessageWindowState == kWindowClosed) return;
    if (!c.Skipping()) {
        HeldFlag::Scope busy(c.modes.ModalBusy);
        c.modes.EffectRunning = true;
        c.modes.AbortRequest = kAbortNone;
        int level = 0;
        Surface shown(c.frame.Width(), c.frame.Height());
        // A late step counts the periods that passed and goes on at once, where FrameClock would
        // wait for the next period's boundary.
        uint32_t base = c.services.Now();
        while (level < kFadeEndLevel) {
            BlendFramesInto(c.scene, c.frame, level, shown);
            PutOnPaintBox(c, shown, 0, 0);
            c.services.Refresh();
            if (c.modes.AbortRequest != kAbortNone || c.services.AbortRequested()) break;
            c.services.WaitUntil(base + kFadeStepMs);
            const int32_t periods =
                std::max<int32_t>(1, TicksBetween(base, c.services.Now()) / kFadeStepMs);
            base += static_cast<uint32_t>(periods) * kFadeStepMs;
            level += kFadeLevelPerStep * std::min(periods, kFadeEndLevel / kFadeLevelPerStep);
        }
        c.modes.EffectRunning = false;
    }
    PutOnPaintBox(c, c.scene, 0, 0);
    PutPicture(c.scene, c.frame, 0, 0);
    c.services.Refresh();
    c.modes.MessageWindowState = kWindowClosed;
    page.pageBlank = true;
}

void TwSetCommand(TextContext& c, int32_t n) {
    c.modes.MessageWindowState = n != 0 ? kWindowOpen : kWindowClosed;
}

void ComposeClickMark(TextContext& c) {
    ComposeClickWaitFrames(c.frame, c.t.window.clickMark, c.FullScreen(),
                           c.t.window.ClickWaitFrames);
    c.t.window.framesComposed = !c.t.window.clickMark.Empty();
}

ScreenRect DrawClickWaitFrame(TextContext& c, int frame) {
    if (c.timing.HiddenText != kTextShown || !c.t.window.framesComposed) return {};
    const bool full = c.FullScreen();
    const int x = full ? kFullScreenClickMarkX : kClickMarkX;
    const int y = full ? kFullScreenClickMarkY : kClickMarkY;
    const int f = ((frame % kClickMarkFrames) + kClickMarkFrames) % kClickMarkFrames;
    Surface one;
    CopyOut(c.t.window.ClickWaitFrames, kClickMarkWidth * f, 0, kClickMarkWidth, kClickMarkHeight,
            one);
    PutOnPaintBox(c, one, x, y);
    return {x, y, kClickMarkWidth, kClickMarkHeight};
}

void HideWindow(TextContext& c) {
    // The frame, not the paint box: a glossary pop-up or a hover highlight on the paint box
    // must not come back with the window. But while drama mode keeps a voiced line out of
    // sight (or the window is open but not yet shown), the frame holds what the screen must
    // not show yet, and the screen as it is comes back.
    const bool frameOutOfSight =
        c.timing.HiddenText != kTextShown || c.modes.MessageWindowState == kWindowOpenStale;
    c.t.hiddenWindowCopy = frameOutOfSight ? c.paintBox : c.frame;
    PutOnPaintBox(c, c.scene, 0, 0);
    c.modes.ScreenMode = kScreenWindowHidden;
}

void RestoreHiddenWindow(TextContext& c) {
    if (!c.t.hiddenWindowCopy.Empty()) PutOnPaintBox(c, c.t.hiddenWindowCopy, 0, 0);
    c.t.hiddenWindowCopy.Clear();
    c.modes.ScreenMode = kScreenPlay;
}

void ShowDate(TextContext& c) {
    if (c.S(sv::kDateShown) == 0 || c.vars.V[kDateV] == 0) return;
    DrawTextLine(c.t.glyphs, DateText(c.vars.V[kDateV]), kDateX, 0, c.frame, kDateY);
}

void RedrawDate(TextContext& c) {
    if (c.modes.ScreenMode != kScreenPlay || c.FullScreen() || c.modes.ChoiceMode != kChoiceNone ||
        c.modes.SaveLoadScreen != kSaveLoadClosed) {
        return;  // the date comes or goes with the next frame composed
    }
    // Under the date lies the scene; the area holds the longest date "%d/%d" can write.
    constexpr int kLongestDate = 23;
    constexpr int kDateStep = 12;  // DrawTextLine's step from one character to the next
    const int w = kDateStep * (kLongestDate + 1) + kCellColumns;
    const int h = kCellRows;
    CopyRect(c.scene, kDateX, kDateY, w, h, c.frame, kDateX, kDateY);
    if (c.timing.HiddenText == kTextShown) ShowDate(c);
    if (c.timing.HiddenText == kTextShown && c.modes.MessageWindowState != kWindowOpenStale) {
        CopyOntoPaintBox(c, c.frame, {kDateX, kDateY, w, h});
        c.services.Refresh();
    }
}

}  // namespace tavrin

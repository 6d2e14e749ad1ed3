/*
 * Draws the quick-button strip and turns pointer movement and presses over it into button states
 * and engine actions. The per-button states live in the S-variables from kQuickSkip onwards (0
 * normal, 1 pressed, 2 hovered). QuickButtonHover and QuickButtonPress change them, and
 * DrawQuickButtons reads them to compose the strip. HoveredButton keeps the type found by the last
 * hover, so a press acts on that type and not on a pointer position. Most presses reset it to 0,
 * so the next hover draws again.
 */
#include "text/quick_button_bar.h"

#include <array>

#include "core/graphics/pixel_ops.h"
#include "platform/platform.h"

namespace tavrin {

bool DrawQuickButtons(TextContext& c, int target) {
    // Nothing is drawn outside play or while an effect runs, and the false answer tells the caller
    // that no screen refresh is needed.
    if (c.modes.ScreenMode != kScreenPlay || c.modes.EffectRunning) return false;
    // A game without the strip's picture has no quick buttons; drawing its empty background
    // would leave a black bar on the screen.
    if (c.t.quick.sheet.Empty()) return false;
    // The seven states are copied from consecutive S-variables starting at kQuickSkip, in table
    // order.
    std::array<int, kQuickButtonCount> states{};
    for (int i = 0; i < kQuickButtonCount; ++i) {
        states[static_cast<size_t>(i)] = c.S(sv::kQuickSkip + i);
    }
    QuickButtons& q = c.t.quick;
    // The strip is composed again on every call, so it always shows the current states and auto
    // level.
    ComposeQuickButtonStrip(q.sheet, q.QuickButtonBackground, states, c.S(sv::kAutoLevel), q.strip);
    if (target == 0 || target == 1) PutPicture(q.strip, c.frame, kQuickStripX, kQuickStripY);
    // While the player has hidden the text the paint box is left alone, so a hover cannot bring
    // the strip back over a hidden window; the window surfaces below still take it.
    const bool onScreen = target == 1 && c.timing.HiddenText == kTextShown;
    if (onScreen) PutOnPaintBox(c, q.strip, kQuickStripX, kQuickStripY);
    if (target == 1 || target == 2) {
        // The surface and its cache both take the strip at the same row, so the cached copy shows
        // the same states as the surface.
        PutPicture(q.strip, c.t.window.WindowSurface, kQuickStripX, kQuickStripWindowY);
        PutPicture(q.strip, c.t.window.WindowCache, kQuickStripX, kQuickStripWindowY);
    }
    return onScreen;
}

bool QuickButtonHover(TextContext& c, int x, int y, uint32_t shift, bool seenBlocksSkip,
                      bool replaying) {
    // Hover is ignored while a save/load screen is open or outside play. It is also ignored while
    // the window is closed, unless the full-screen layer is in use.
    if (c.modes.SaveLoadScreen != kSaveLoadClosed || c.modes.ScreenMode != kScreenPlay) {
        return false;
    }
    if (c.modes.MessageWindowState == kWindowClosed && !c.FullScreen()) return false;
    int type = QuickButtonAt(x, y);
    // With seenBlocksSkip, type 1 counts as no button at all, so it never lights up.
    if (type == 1 && seenBlocksSkip) type = 0;
    // The date area at the top left overrides any button hit. Its type 8 is answered by a press as
    // Handled, without any state change.
    if (x >= 3 && x < 141 && y >= 3 && y < 52) type = kDateAreaType;
    // Lock 1 disables type 4 and lock 2 disables types 4 and 5. Lock 3 returns before
    // HoveredButton is updated, unless replaying. During a replay types 4 and 5 are always off.
    const int32_t lock = c.S(sv::kSaveLoadAvailability);
    if (lock == 1 && type == 4) type = 0;
    if (lock == 2 && (type == 4 || type == 5)) type = 0;
    if (lock == 3 && !replaying) return false;
    if (replaying && (type == 4 || type == 5)) type = 0;
    // Only Shift, Control and Alt count. With none held, every button may hover. With Shift or Alt
    // alone, only types 1, 2, 4 and 6 may. Any other mix, such as Control, draws nothing but still
    // records the type.
    const uint32_t mods = shift & (kShiftKey | kControlKey | kAltKey);
    const bool plain = mods == 0;
    const bool single = mods == kShiftKey || mods == kAltKey;
    bool drawn = false;
    // The strip is drawn only when the pointer reaches a different type, so moving within one
    // button costs nothing.
    if ((plain || single) && type != c.t.quick.HoveredButton) {
        // Earlier hover marks (2) are cleared first, while pressed states (1) stay.
        for (int i = 0; i < kQuickButtonCount; ++i) {
            if (c.S(sv::kQuickSkip + i) == 2) c.S(sv::kQuickSkip + i) = 0;
        }
        const bool mayHover = plain || type == 1 || type == 2 || type == 4 || type == 6;
        // A pressed button keeps its pressed look. For example, with auto on, S(kQuickSkip+1) is
        // 1, so hovering type 2 leaves it at 1.
        if (type >= 1 && type <= kQuickButtonCount && mayHover &&
            c.S(sv::kQuickSkip + type - 1) != 1) {
            c.S(sv::kQuickSkip + type - 1) = 2;
        }
        drawn = DrawQuickButtons(c, 1);
    }
    // The type is recorded even when nothing was drawn, so the next press acts on it.
    c.t.quick.HoveredButton = type;
    return drawn;
}

QuickAction QuickButtonPress(TextContext& c, bool duringChoice) {
    int& hovered = c.t.quick.HoveredButton;
    const int type = hovered;
    switch (type) {
        case 1:
            // The auto slot's state is reset whichever way skip toggles. Starting skip takes its
            // state from the player's SkipMode setting.
            c.S(sv::kQuickSkip + 1) = 0;
            if (c.Skipping()) {
                c.S(sv::kQuickSkip) = 0;
                c.modes.SkipState = kSkipOff;
            } else {
                c.S(sv::kQuickSkip) = 1;
                c.modes.SkipState = SkipStateFromSetting(c.settings.SkipMode);
            }
            DrawQuickButtons(c, 1);
            hovered = 0;
            return QuickAction::Handled;
        case 2:
            // Auto toggles between 0 and the last level used, and a remembered level outside 1..10
            // falls back to 3. For example, kLastAutoLevel 0 turns auto on at level 3; turning it
            // off again stores 3 back.
            if (c.S(sv::kAutoLevel) == 0) {
                c.S(sv::kQuickSkip + 1) = 1;
                if (c.S(sv::kLastAutoLevel) < 1 || c.S(sv::kLastAutoLevel) > 10) {
                    c.S(sv::kLastAutoLevel) = 3;
                }
                c.S(sv::kAutoLevel) = c.S(sv::kLastAutoLevel);
            } else {
                c.S(sv::kQuickSkip + 1) = 0;
                c.S(sv::kLastAutoLevel) = c.S(sv::kAutoLevel);
                c.S(sv::kAutoLevel) = 0;
            }
            // Either way the skip button is shown released.
            c.S(sv::kQuickSkip) = 0;
            DrawQuickButtons(c, 1);
            hovered = 0;
            return QuickAction::Handled;
        case 4:
            // Save, load and backlog only clear the hover; the caller does the work.
            hovered = 0;
            return QuickAction::QuickSave;
        case 5:
            hovered = 0;
            return QuickAction::QuickLoad;
        case 6:
            hovered = 0;
            return QuickAction::OpenBacklog;
        // HoveredButton stays 8 here, so a further hover over the date area draws nothing.
        case kDateAreaType:
            return QuickAction::Handled;
        case 3:
            // During a choice, types 3 and 7 are refused and the hover is kept.
            if (duringChoice) return QuickAction::None;
            hovered = 0;
            return QuickAction::HideWindow;
        case 7:
            if (duringChoice) return QuickAction::None;
            hovered = 0;
            return QuickAction::Handled;
        default:
            return QuickAction::None;
    }
}

}  // namespace tavrin

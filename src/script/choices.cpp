/*
 * Runs the script's choice commands: select and sel2 in a window box or on the full-screen text
 * layer, click maps, and the recording and replay of picks for auto-navigation. Each command reads
 * its options, draws them, sets ChoiceMode and the 1-based hover, then ends the script step; the
 * pointer, key and click handlers change hover and call Decide. Decide plays a sound, records the
 * pick, takes the display down, clears the choice state and jumps the script to the option's
 * target. The window box is drawn twice, plain in FrameSurface and highlighted in c.highlight, and
 * hover copies option bands from one or the other; PrevFrameSurface holds the screen as it was
 * before the choice.
 */
#include "script/choices.h"
#include "core/script/arguments.h"
#include "core/script/system_vars.h"

#include <algorithm>
#include <cstdio>

#include "core/graphics/pixel_ops.h"
#include "core/script/expression.h"
#include "core/text/sjis.h"
#include "extras/selection_tree.h"
#include "graphics/screen.h"
#include "screens/save_slots.h"
#include "screens/system.h"
#include "screens/toolbar.h"
#include "shell/engine.h"
#include "sound/channels.h"
#include "text/glyphs.h"
#include "text/screen_font.h"
#include "text/text_engine.h"

namespace tavrin {
namespace {

// The box is centred on row 190: its top is 190 - 25 * n, so 3 options start at row 115.
constexpr int kBoxCentreY = 190;
constexpr int kBoxHalfPitch = 25;
constexpr int kTextLineStep = 12;
constexpr int kTextIndent = 16;
constexpr int kTextTop = 8;
constexpr int kTextModeTextInset = 2;
constexpr int kLabelFade = 16;
constexpr int kLabelTextX = 16;
constexpr int kLabelTextY = 4;
constexpr int kLabelFontPixels = 16;
constexpr int kKeyPointerInsetX = 7;
constexpr int kKeyPointerY = 31;
constexpr int kBlinks = 4;
constexpr int kReplayBlinks = 14;
constexpr uint32_t kBlinkMs = 100;
constexpr int kColourText = 0;
constexpr int kColourHighlight = 2;
constexpr int kColourLocked = 6;
constexpr int kColourOther = 8;
constexpr int kFallbackButtonPad = 64;

}  // namespace

// Works on 3-byte pixels, with the first byte handled as blue. The middle halves every channel and
// adds 128 to blue. The left 16 columns fade in from the untouched picture (x = 0) to 17/32 plus
// 120 blue at x = 15. The right 16 start at 1/2 plus 120 blue and end at 31/32 with no blue added.
// No step can go above 255.
void ShadeLabelStrip(Surface& strip) {
    const int w = strip.Width();
    for (int y = 0; y < strip.Height(); ++y) {
        uint8_t* row = strip.Row(y);
        for (int x = 0; x < w; ++x) {
            uint8_t* p = row + 3 * x;
            const unsigned b = p[0], g = p[1], r = p[2];
            if (x < kLabelFade) {
                const unsigned k = static_cast<unsigned>(x);
                p[0] = static_cast<uint8_t>(b * (32 - k) / 32 + 8 * k);
                p[1] = static_cast<uint8_t>(g * (32 - k) / 32);
                p[2] = static_cast<uint8_t>(r * (32 - k) / 32);
            } else if (x >= w - kLabelFade) {
                const unsigned l = static_cast<unsigned>(x - (w - kLabelFade));
                p[0] = static_cast<uint8_t>(b * (l + 16) / 32 - 8 * l + 120);
                p[1] = static_cast<uint8_t>(g * (l + 16) / 32);
                p[2] = static_cast<uint8_t>(r * (l + 16) / 32);
            } else {
                p[0] = static_cast<uint8_t>(b / 2 + 128);
                p[1] = static_cast<uint8_t>(g / 2);
                p[2] = static_cast<uint8_t>(r / 2);
            }
        }
    }
}

namespace {

// Labels are never bold, whatever the message font is.
FontRasteriser& LabelFont(TForm1& e) {
    // The rasteriser is cached in e.choice.labelFont through ScreenFont.
    FontRequest request = PlayerFont(e, kLabelFontPixels, true);
    request.bold = false;
    return ScreenFont(e.choice.labelFont, request);
}

void ShowFrame(TForm1& e) {
    CopySurface(e.surfaces.FrameSurface, e.platform.PaintBox());
    e.platform.Refresh();
}

void CopyBand(TForm1& e, const Surface& source, int top) {
    // One option's band: the full screen width, kOptionPitch rows tall, copied to the same place
    // on the paint box.
    CopyRect(source, 0, top, kScreenWidth, kOptionPitch, e.platform.PaintBox(), 0, top);
}

// The button picture through its mask, rows 0..47 image and 48..95 coverage, clipped.
void BlendButton(const Surface& button, int left, int top, Surface& target) {
    // A picture shorter than both halves would give no coverage rows, so nothing is drawn.
    if (button.Height() < 2 * kButtonRows) return;
    const int x0 = std::max(left, 0);
    const int x1 = std::min(left + button.Width(), target.Width());
    if (x1 <= x0) return;
    // Bytes to skip in each source row for a box clipped on the left: left = -10 gives x0 = 0 and
    // a skip of 30.
    const size_t skip = 3 * static_cast<size_t>(x0 - left);
    for (int j = 0; j < kButtonRows; ++j) {
        const int y = top + j;
        if (y < 0 || y >= target.Height()) continue;
        uint8_t* dest = target.Row(y) + 3 * x0;
        // MaskBlend uses the target row both as the base and as the output, so the button is
        // blended in place.
        MaskBlend(dest, button.Row(j) + skip, x1 - x0, button.Row(kButtonRows + j) + skip, dest);
    }
}

void DrawChoiceBox(TForm1& e, bool sel2) {
    ChoiceState& c = e.choice;
    Surface& frame = e.surfaces.FrameSurface;
    const int n = static_cast<int>(c.options.size());
    c.boxTop = kBoxCentreY - kBoxHalfPitch * n;
    // The screen before the box is saved for Decide and RemoveChoiceDisplay; c.highlight starts as
    // the same picture so both copies differ only in the box.
    CopySurface(frame, e.surfaces.PrevFrameSurface);
    CopySurface(frame, c.highlight);
    size_t longest = 0;
    for (const ChoiceOption& o : c.options) longest = std::max(longest, o.text.size());
    // The wider picture is used once any option text is longer than kNarrowButtonText bytes.
    const char* picture = longest > kNarrowButtonText ? "sys_sw2" : "sys_sw";
    if (!LoadPicture(e, picture, c.button)) {
        // Without the picture the options are still shown and picked, on a box as wide as
        // their text.
        std::fprintf(stderr, "tavrin: the choice button picture %s is missing\n", picture);
        c.button.Clear();
    }
    // Fallback width is 12 pixels per byte plus 64: a 10-byte longest text gives 184, centred at
    // (kScreenWidth - 184) / 2.
    c.boxWidth = c.button.Empty() ? kTextLineStep * static_cast<int>(longest) + kFallbackButtonPad
                                  : c.button.Width();
    c.boxLeft = (kScreenWidth - c.boxWidth) / 2;
    // Only sel2 dims, and only while F[100] is clear; the last option is then drawn in the locked
    // colour in both copies.
    c.dimmedLast = sel2 && !e.vars.F[100] && n > 0;
    GlyphState& glyphs = e.text.glyphs;
    for (int i = 0; i < n; ++i) {
        const int top = c.boxTop + kOptionPitch * i;
        BlendButton(c.button, c.boxLeft, top, frame);
        BlendButton(c.button, c.boxLeft, top, c.highlight);
        const std::string& text = c.options[static_cast<size_t>(i)].text;
        // Centres the text at 12 pixels per byte, shifted left by the 16-pixel indent.
        const int x0 =
            (c.boxWidth - kTextLineStep * static_cast<int>(text.size())) / 2 - kTextIndent;
        const bool locked = c.dimmedLast && i == n - 1;
        DrawTextLine(glyphs, text, c.boxLeft + x0, locked ? kColourLocked : kColourText, frame,
                     top + kTextTop);
        DrawTextLine(glyphs, text, c.boxLeft + x0, locked ? kColourLocked : kColourHighlight,
                     c.highlight, top + kTextTop);
    }
    // The dimmed last option is left out of the count, so BoxOptionAt and Pickable treat it as not
    // there.
    c.count = c.dimmedLast ? n - 1 : n;
    ShowFrame(e);
}

void DrawTextModeOptions(TForm1& e, int hovered) {
    ChoiceState& c = e.choice;
    Surface& frame = e.surfaces.FrameSurface;
    // Starting again from the saved screen wipes out the previous highlight before the options are
    // redrawn.
    CopySurface(e.surfaces.PrevFrameSurface, frame);
    GlyphState& glyphs = e.text.glyphs;
    const int n = static_cast<int>(c.options.size());
    for (int i = 0; i < n; ++i) {
        const ChoiceOption& o = c.options[static_cast<size_t>(i)];
        // Only the hovered option (1-based) gets the text colour; the dimmed last one always shows
        // locked, even under the pointer.
        int colour = i + 1 == hovered ? kColourText : kColourOther;
        if (c.dimmedLast && i == n - 1) colour = kColourLocked;
        SetTextColour(glyphs, colour);
        const std::string_view text = o.text;
        for (size_t pos = 0; pos < text.size();) {
            const size_t bytes = PrepareChar(glyphs, text.substr(pos));
            DrawChar(glyphs, frame,
                     o.rect.left + kTextModeTextInset + kTextModeCell * static_cast<int>(pos),
                     o.rect.top + kTextModeTextInset);
            // Advancing at least one byte keeps the loop from stalling if PrepareChar reports
            // zero.
            pos += std::max<size_t>(bytes, 1);
        }
    }
    ShowFrame(e);
}

// Moves the script to target, clears the resume point, and asks for a new line to be read.
void Jump(TForm1& e, int target) {
    e.script.readPosition = target;
    e.vars.S[sv::kResumePoint] = 0;
    e.script.needNextLine = true;
}

// Even steps show the plain band and odd steps the highlighted one, so with 4 blinks the highlight
// shows last; 4 × 100 ms = 400 ms, and a replay with 14 takes 1.4 s. ModalBusy is held for the
// whole blink.
void Blink(TForm1& e, int option, int times) {
    ChoiceState& c = e.choice;
    const int top = c.boxTop + kOptionPitch * (option - 1);
    HeldFlag::Scope busy(e.modes.ModalBusy);
    for (int k = 0; k < times; ++k) {
        CopyBand(e, k % 2 == 0 ? e.surfaces.FrameSurface : c.highlight, top);
        e.platform.Refresh();
        WaitFor(e.platform, kBlinkMs);
    }
}

void PlayDecideSound(TForm1& e) {
    // A sound named in string slot 8 replaces the default SSE01.
    const std::string_view sound = e.vars.StringSlot(8);
    if (!sound.empty()) {
        PlayByName(e, sound);
    } else {
        SystemSoundPlay(e, "SSE01");
    }
}

// Only while recording. The pick is stored only when the count is inside the record, but the count
// goes up anyway; adding in unsigned wraps instead of overflowing a signed value.
void RecordPick(TForm1& e, int h) {
    auto& S = e.vars.S;
    if (S[sv::kNavigation] != kNavigationRecording) return;
    if (S[sv::kNavigationCount] >= 0 && S[sv::kNavigationCount] < kNavigationRecordSize) {
        e.choice.record[static_cast<size_t>(S[sv::kNavigationCount])] = static_cast<uint8_t>(h);
    }
    S[sv::kNavigationCount] =
        static_cast<int32_t>(static_cast<uint32_t>(S[sv::kNavigationCount]) + 1u);
}

bool Pickable(const TForm1& e, int h) {
    const ChoiceState& c = e.choice;
    const int n = static_cast<int>(c.options.size());
    if (h < 1 || h > n) return false;
    // Window mode checks against the count, which leaves out the dimmed last option; full screen
    // excludes it directly; a click map uses each area's own flag; any other mode, the tree
    // included, picks nothing.
    switch (e.modes.ChoiceMode) {
        case kChoiceWindow:
            return h <= c.count;
        case kChoiceFullScreen:
            return !(c.dimmedLast && h == n);
        case kChoiceClickmap:
            return c.options[static_cast<size_t>(h - 1)].enabled;
        default:
            return false;
    }
}

void Decide(TForm1& e, bool replay) {
    ChoiceState& c = e.choice;
    Modes& m = e.modes;
    const int h = c.hover;
    if (!Pickable(e, h)) return;
    // An unpickable hover returns early with no sound, no record and no jump.
    PlayDecideSound(e);
    auto& S = e.vars.S;
    // A replayed pick is already in the record.
    if (!replay) RecordPick(e, h);
    // A copy, because ClearChoice below empties options before the jump reads its target.
    const ChoiceOption picked = c.options[static_cast<size_t>(h - 1)];
    switch (m.ChoiceMode) {
        case kChoiceWindow:
            Blink(e, h, replay ? kReplayBlinks : kBlinks);
            S[sv::kSecondPartsSheet] = 0;
            m.ChoiceMode = kChoiceNone;
            // Puts back the screen saved before the box, then starts a new page if the message
            // window is open.
            CopySurface(e.surfaces.PrevFrameSurface, e.surfaces.FrameSurface);
            ShowFrame(e);
            if (m.MessageWindowState != kWindowClosed) NewPage(e);
            break;
        case kChoiceFullScreen:
            S[sv::kSecondPartsSheet] = 0;
            NewPage(e);
            m.ChoiceMode = kChoiceNone;
            break;
        case kChoiceClickmap: {
            const ChoiceRect& r = picked.rect;
            // With a second parts sheet, only the picked rectangle is copied from WorkSurface into
            // both the paint box and the frame; otherwise, when not on the text layer, the whole
            // screen is updated.
            if (S[sv::kSecondPartsSheet] != 0) {
                const Surface& second = e.surfaces.WorkSurface;
                CopyRect(second, r.left, r.top, r.right - r.left, r.bottom - r.top,
                         e.platform.PaintBox(), r.left, r.top);
                CopyRect(second, r.left, r.top, r.right - r.left, r.bottom - r.top,
                         e.surfaces.FrameSurface, r.left, r.top);
                e.platform.Refresh();
            } else if (S[sv::kFullScreenText] == 0) {
                UpdateScreen(e, 0);
            }
            S[sv::kSecondPartsSheet] = 0;
            m.ChoiceMode = kChoiceNone;
            break;
        }
        default:
            return;
    }
    ClearChoice(e);
    Jump(e, picked.target);
}

// Auto-navigation replay picks the recorded option without input.
void ReplayPick(TForm1& e) {
    auto& S = e.vars.S;
    // Reads the next recorded pick; an index outside the record gives 0, which Pickable rejects,
    // so the choice waits for input.
    if (S[sv::kNavigation] != kNavigationReplaying) return;
    const int at = S[sv::kNavigationIndex];
    const int h =
        at >= 0 && at < kNavigationRecordSize ? e.choice.record[static_cast<size_t>(at)] : 0;
    S[sv::kNavigationIndex] =
        static_cast<int32_t>(static_cast<uint32_t>(S[sv::kNavigationIndex]) + 1u);
    // When the index reaches the count, replay ends: recording resumes from that count so later
    // picks are added after it, and the auto-navigation end button is hidden. Example: count 3,
    // the third replayed pick leaves the index at 3, so recording goes on from 3.
    if (S[sv::kNavigationIndex] >= S[sv::kNavigationCount]) {
        S[sv::kNavigation] = kNavigationRecording;
        S[sv::kNavigationCount] = S[sv::kNavigationIndex];
        if (auto* b = FindToolbarControl(e.toolbar, "SpeedButton6")) b->visible = false;
        RefreshToolbar(e);
    }
    e.choice.hover = h;
    Decide(e, true);
}

}  // namespace

void SelectCommand(TForm1& e, bool sel2) {
    Modes& m = e.modes;
    e.vars.S[sv::kSel2Choice] = sel2 ? 1 : 0;
    // Fast skipping brings the pictures and screen up to date first, so the choice is drawn over
    // the current scene.
    if (m.SkipState == kSkipFast) {
        RestorePictures(e);
        UpdateScreen(e, 0);
        e.text.page.pageBlank = false;
    }
    e.script.needNextLine = true;

    ChoiceState& c = e.choice;
    SystemSoundPlay(e, "SSE02");
    // ModalBusy is held while options are read and drawn and is released before the replay, which
    // can pick and jump.
    HeldFlag::Scope busy(m.ModalBusy);
    const bool textMode = e.vars.S[sv::kFullScreenText] != 0;
    m.ChoiceMode = textMode ? kChoiceFullScreen : kChoiceWindow;
    OptionGroup group = ReadSelectOptions(
        e.script.Main(), e.script.readPosition,
        [&](std::string_view condition) { return EvalCondition(condition, e.vars, e.rng); },
        [&](int slot) { return std::string(e.vars.StringSlot(slot)); });
    c.options = std::move(group.options);
    c.continuation = group.continuation;
    c.count = static_cast<int>(c.options.size());
    c.dimmedLast = false;
    if (textMode) {
        PlaceTextModeRows(c.options, e.text.page.row);
        // On the text layer nothing is drawn yet: the screen is saved, and ChoiceHover draws the
        // options.
        CopySurface(e.surfaces.FrameSurface, e.surfaces.PrevFrameSurface);
        c.dimmedLast = sel2 && !e.vars.F[100] && !c.options.empty();
    } else {
        DrawChoiceBox(e, sel2);
    }
    // -1 never matches a computed index, so the ChoiceHover call below always draws once, even
    // with nothing under the pointer.
    c.hover = -1;
    const Point p = e.input.lastPointer;
    ChoiceHover(e, p.x, p.y);
    busy.Release();
    // Every choice that records its pick replays it, in the window's box and on the full-screen
    // layer alike: the record is read in the order it was written.
    ReplayPick(e);
    AutoSave(e);
}

void ClickmapCommand(TForm1& e, std::string_view name) {
    Modes& m = e.modes;
    ChoiceState& c = e.choice;
    // Skipping that goes on past the map ("BreakonSelect" off) loaded none of the backgrounds
    // it passed: the map is shown over the scene they make.
    if (m.SkipState == kSkipFast) {
        RestorePictures(e);
        UpdateScreen(e, 0);
    }
    const bool loaded = LoadScript(e, "map", ScriptTarget::Aux);
    c.options = loaded ? ReadClickMap(e.script.Aux(), name) : std::vector<ChoiceOption>{};
    const ScriptBytes script = e.script.Main();
    c.continuation = FindLineStart(script, e.script.readPosition, '}');
    if (c.options.empty()) {
        // Nothing to click: the game goes on after the group rather than wait for ever.
        std::fprintf(stderr, "tavrin: click map %s is not defined\n",
                     Cp932ToUtf8(std::string(name)).c_str());
        ClearChoice(e);
        e.script.readPosition = c.continuation;
        e.script.needNextLine = true;
        return;
    }
    FontRasteriser& font = LabelFont(e);
    for (ChoiceOption& o : c.options) {
        // Each label box is sized from its area and the text width in the label font.
        o.label = LabelBox(o.rect, font.MeasureText(o.text));
        o.enabled = false;  // until its block is found below
    }
    m.ChoiceMode = kChoiceClickmap;
    c.hover = 0;
    c.count = static_cast<int>(c.options.size());
    c.dimmedLast = false;
    int pos = e.script.readPosition;
    // The k-th '{' line before the end of the group belongs to the k-th area, up to kMaxOptions
    // blocks; blocks past the area count are passed over. The text after the brace holds an
    // optional condition and an optional replacement label, and the line after it is the jump
    // target.
    for (size_t i = 0; i < static_cast<size_t>(kMaxOptions); ++i) {
        const int j = FindLineStart(script, pos, '{');
        if (j >= c.continuation) break;
        pos = NextLine(script, j);
        if (i >= c.options.size()) continue;
        ChoiceOption& o = c.options[i];
        const MapOptionLine line = SplitOptionLine(LineAt(script, j + 1));
        // A false condition leaves the area disabled, so it can be neither hovered nor picked.
        if (!line.condition.empty() && !EvalCondition(line.condition, e.vars, e.rng)) continue;
        o.enabled = true;
        o.target = pos;
        if (!line.text.empty()) {
            // A replacement label is cut to kOptionTextSize bytes and its box is measured again.
            o.text = line.text.substr(0, kOptionTextSize);
            o.label = LabelBox(o.rect, font.MeasureText(o.text));
        }
    }
    e.script.needNextLine = true;
    const Point p = e.input.lastPointer;
    // With hover 0, this draws something only when the pointer is already over an enabled area.
    ClickmapHover(e, p.x, p.y);
    ReplayPick(e);
}

void RecCommand(TForm1& e) {
    // Clears every F flag and V variable and remembers the loaded script as the point navigation
    // starts from.
    e.vars.F.reset();
    e.vars.V.fill(0);
    e.choice.navigationStart = e.script.lastLoadedName;
    auto& S = e.vars.S;
    // A replay only rewinds its index; otherwise a new recording starts from nothing.
    if (S[sv::kNavigation] == kNavigationReplaying) {
        S[sv::kNavigationIndex] = 0;
    } else {
        S[sv::kNavigation] = kNavigationRecording;
        S[sv::kNavigationCount] = 0;
        S[sv::kNavigationIndex] = 0;
    }
}

// Choices end the script step so the game waits for the pick; rec continues at once.
CommandResult CommandSelect(TForm1& e, const CommandCall&) {
    SelectCommand(e, false);
    return CommandResult::EndStep;
}

CommandResult CommandSel2(TForm1& e, const CommandCall&) {
    SelectCommand(e, true);
    return CommandResult::EndStep;
}

CommandResult CommandClickmap(TForm1& e, const CommandCall& call) {
    std::string_view name = call.argument;
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    ClickmapCommand(e, name);
    return CommandResult::EndStep;
}

CommandResult CommandRec(TForm1& e, const CommandCall&) {
    RecCommand(e);
    return CommandResult::Continue;
}

void ChoiceHover(TForm1& e, int x, int y) {
    ChoiceState& c = e.choice;
    const ChoiceModeValue mode = e.modes.ChoiceMode;
    int index = 0;
    if (mode == kChoiceWindow) {
        // The window box is hit-tested over count options, so the dimmed last one never becomes
        // the hover; on the text layer each option's rectangle is tested with its edges excluded.
        index = BoxOptionAt(c.boxLeft, c.boxTop, c.boxWidth, c.count, x, y);
    } else if (mode == kChoiceFullScreen) {
        for (size_t i = 0; i < c.options.size(); ++i) {
            if (c.options[i].rect.StrictlyContains(x, y)) {
                index = static_cast<int>(i) + 1;
                break;
            }
        }
    } else {
        return;
    }
    // Redrawing happens only when the hovered option changes.
    if (index == c.hover) return;
    if (mode == kChoiceWindow) {
        for (int i = 0; i < static_cast<int>(c.options.size()); ++i) {
            CopyBand(e, i + 1 == index ? c.highlight : e.surfaces.FrameSurface,
                     c.boxTop + kOptionPitch * i);
        }
        e.platform.Refresh();
    } else {
        DrawTextModeOptions(e, index);
    }
    c.hover = index;
}

int NextClickmapArea(const std::vector<ChoiceOption>& areas, int current, bool forward) {
    const int n = static_cast<int>(areas.size());
    if (n == 0) return 0;
    // From no area, forward starts at the first and backward at the last.
    int at = current >= 1 && current <= n ? current : (forward ? 0 : n + 1);
    for (int i = 0; i < n; ++i) {
        at = forward ? at % n + 1 : (at + n - 2) % n + 1;
        if (areas[static_cast<size_t>(at - 1)].enabled) return at;
    }
    return 0;
}

void ClickmapHover(TForm1& e, int x, int y) {
    const ChoiceState& c = e.choice;
    int index = 0;
    for (size_t i = 0; i < c.options.size(); ++i) {
        // Disabled areas do not react; where areas overlap, the first in the list wins.
        if (c.options[i].enabled && c.options[i].rect.StrictlyContains(x, y)) {
            index = static_cast<int>(i) + 1;
            break;
        }
    }
    ClickmapHighlight(e, index);
}

void ClickmapKey(TForm1& e, Key key) {
    // Down and Right step forward and Up and Left step back; other keys are ignored.
    const bool forward = key == Key::Down || key == Key::Right;
    if (!forward && key != Key::Up && key != Key::Left) return;
    ClickmapHighlight(e, NextClickmapArea(e.choice.options, e.choice.hover, forward));
}

void ClickmapHighlight(TForm1& e, int index) {
    ChoiceState& c = e.choice;
    if (index == c.hover) return;
    Surface& pb = e.platform.PaintBox();
    const Surface& frame = e.surfaces.FrameSurface;
    // The old hover is checked against the option count before it is used as an index.
    if (c.hover > 0 && c.hover <= static_cast<int>(c.options.size())) {
        const ChoiceOption& old = c.options[static_cast<size_t>(c.hover - 1)];
        const ChoiceRect& r = old.rect;
        const ChoiceRect& l = old.label;
        // The first byte of the text picks the look: '*' marks a picture area, restored from the
        // frame here and shown from PartsSheet below; '@' draws nothing; any other text gets a
        // shaded label strip.
        if (!old.text.empty() && old.text[0] == '*') {
            CopyRect(frame, r.left, r.top, r.right - r.left, r.bottom - r.top, pb, r.left, r.top);
        } else if (old.text.empty() || old.text[0] != '@') {
            CopyRect(frame, l.left, l.top, l.right - l.left, kLabelHeight, pb, l.left, l.top);
        }
    }
    if (index > 0) {
        const ChoiceOption& now = c.options[static_cast<size_t>(index - 1)];
        const std::string_view sound = e.vars.StringSlot(7);
        // A sound named in string slot 7 plays on each move onto an area.
        if (!sound.empty()) PlayByName(e, sound);
        const ChoiceRect& r = now.rect;
        const ChoiceRect& l = now.label;
        if (!now.text.empty() && now.text[0] == '*') {
            CopyRect(e.surfaces.PartsSheet, r.left, r.top, r.right - r.left, r.bottom - r.top, pb,
                     r.left, r.top);
        } else if (now.text.empty() || now.text[0] != '@') {
            // The label is built off screen from the frame under it, shaded, lettered in white,
            // then copied to the paint box.
            Surface strip(std::max(l.right - l.left, 0), kLabelHeight);
            CopyRect(frame, l.left, l.top, strip.Width(), kLabelHeight, strip, 0, 0);
            ShadeLabelStrip(strip);
            LabelFont(e).DrawText(strip, kLabelTextX, kLabelTextY, now.text, {255, 255, 255});
            CopyRect(strip, 0, 0, strip.Width(), kLabelHeight, pb, l.left, l.top);
        }
    }
    e.platform.Refresh();
    c.hover = index;
}

void ChoiceDecide(TForm1& e, MouseButton button) {
    if (e.modes.ChoiceMode == kChoiceTree) {
        // The tree's pick goes through the steps of every choice before the tree acts on it.
        PlayDecideSound(e);
        RecordPick(e, e.choice.hover);
        SelectionTreeDecide(e, button);
        return;
    }
    Decide(e, false);
}

std::optional<Point> ChoiceKeyMove(TForm1& e, bool up) {
    ChoiceState& c = e.choice;
    const int n = c.count;
    if (e.modes.ChoiceMode != kChoiceWindow || n <= 0) return std::nullopt;
    const int h = c.hover;
    int option = 0;
    if (up) {
        // Only computes a pointer position and leaves hover alone. Up from none or the first gives
        // 1; down from none or the last gives n. The point is 7 pixels in from the box's right
        // edge and 31 rows into the option's band.
        option = h < 2 || h > n ? 1 : h - 1;
    } else {
        option = h <= 0 || h >= n ? n : h + 1;
    }
    return Point{c.boxLeft + c.boxWidth - kKeyPointerInsetX,
                 c.boxTop + kKeyPointerY + kOptionPitch * (option - 1)};
}

void RemoveChoiceDisplay(TForm1& e) {
    // Puts back the screen saved before the choice was drawn and shows it.
    CopySurface(e.surfaces.PrevFrameSurface, e.surfaces.FrameSurface);
    ShowFrame(e);
}

// Hover 0 means no option.
void ClearChoice(TForm1& e) {
    ChoiceState& c = e.choice;
    c.options.clear();
    c.count = 0;
    c.hover = 0;
    c.dimmedLast = false;
}

void FinishChoiceCleanup(TForm1& e) {
    RemoveChoiceDisplay(e);
    ClearChoice(e);
}

}  // namespace tavrin

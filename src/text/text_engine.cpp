/*
 * Connects the engine (TForm1) to the text subsystem. Each entry point builds a short-lived
 * EngineText, which fills a TextContext from the engine's text, variables, modes, settings,
 * glossary and surfaces. It also supplies EngineTextServices for calls back into the engine. The
 * text functions draw on the frame and a tracked paint box, and the entry points then decide what
 * to refresh on screen. The file also loads the text pictures and glossary at start, runs the
 * voice, mode, window and effect commands, and routes quick-button presses to save, load, backlog
 * or hiding.
 */
#include "text/text_engine.h"
#include "core/script/system_vars.h"

#include <algorithm>
#include <cstring>

#include "core/resources/picture_loader.h"
#include "core/script/arguments.h"
#include "core/script/expression.h"
#include "core/text/sjis.h"
#include "extras/glossary.h"
#include "graphics/screen.h"
#include "screens/save_slots.h"
#include "screens/system.h"
#include "screens/toolbar.h"
#include "script/script_loader.h"
#include "shell/engine.h"
#include "sound/channels.h"
#include "text/backlog.h"
#include "text/interface_text.h"
#include "text/title_effects.h"

namespace tavrin {
namespace {

// The engine behind the text subsystem's services: expressions, the picture commands, voices,
// the screen update, the platform clock and the fades' abort flag.
class EngineTextServices final : public TextServices {
  public:
    explicit EngineTextServices(TForm1& e) : e_(e) {}
    int32_t Evaluate(std::string_view expression) override;
    void PictureCommand(std::string_view arguments) override;
    void ClearCharacters(std::string_view arguments) override;
    void PlayVoice(std::string_view name) override;
    void RecomposeAndShow(int transition) override;
    SceneNames CurrentScene() override;
    void Refresh() override;
    void Drawn(const ScreenRect& area) override;
    void ShowDrawn() override;
    uint32_t Now() override;
    void WaitUntil(uint32_t ms) override;
    bool AbortRequested() override;

  private:
    // The engine is borrowed, and the services live only for one call.
    TForm1& e_;
};

// The engine's state bound for calls into the text subsystem (t.c is the TextContext).
struct EngineText {
    explicit EngineText(TForm1& e);
    // services is declared before c, so it is constructed first, as c is given it.
    EngineTextServices services;
    TextContext c;
};

// The text effects draw with their own fonts; the message font is put back afterwards.
template <typename Effect>
void RunTextEffect(TForm1& e, Effect effect) {
    EngineText t(e);
    // The effect draws on the paint box directly and may switch the shared rasteriser to other
    // fonts.
    EffectContext fx{e.platform.PaintBox(), e.modes, t.services, e.text.glyphs.rasteriser};
    effect(fx);
    // The message font is set back whatever the effect chose, so the next typed character uses it.
    e.text.glyphs.rasteriser.SetFont(e.text.glyphs.MessageFont);
}

constexpr int kStripSheetX = 24;  // the strip's look before anything was drawn

void LoadOptionalPicture(TForm1& e, std::string_view name, Surface& target) {
    // A failed load clears the target, so no earlier picture stays in it.
    if (!LoadPictureFrom(e.archives, name, target)) target.Clear();
}

}  // namespace

void ReconfigureFont(TForm1& e) {
    ReconfigureFont(e.text.glyphs, FontSettingsOf(e));
}

void RebuildMessageWindow(TForm1& e) {
    EngineText t(e);
    BuildWindowPlate(t.c);
    BuildWindowSurface(t.c);
}

void ComposeClickMark(TForm1& e) {
    EngineText t(e);
    ComposeClickMark(t.c);
}

int LoadGlossary(TForm1& e) {
    Glossary& g = e.glossary;
    LoadOptionalPicture(e, "sys_tips", g.tips);
    // The popup is half the tips picture's height, so an odd height such as 101 gives 50 rows.
    g.popup.Resize(g.tips.Width(), g.tips.Height() / 2);
    g.SpeakerTagList.clear();
    // The speaker tags are optional and left empty without their script.
    if (LoadScript(e, "speakers", ScriptTarget::Aux)) {
        g.SpeakerTagList = ParseSpeakerTags(e.script.Aux());
    }
    // This returns 1 when the tips script is missing, with the entries emptied, and 0 otherwise.
    if (!LoadScript(e, "tips", ScriptTarget::Aux)) {
        g.entries.clear();
        return 1;
    }
    ParseGlossary(g, e.script.Aux());
    return 0;
}

void InitText(TForm1& e) {
    TextState& t = e.text;
    LoadOptionalPicture(e, "sys_gaiji", t.glyphs.gaiji);
    ReconfigureFont(e);
    SetTextColour(t.glyphs, 1);
    SetTextColour(t.glyphs, 0);
    BuildWindowPlate(t.window.WindowPlate, e.settings.TXBG_R, e.settings.TXBG_G, e.settings.TXBG_B,
                     e.settings.TXBG_A);
    // The window cache is marked stale, so the next build composes it from the new plate.
    t.window.cacheValid = false;
    LoadOptionalPicture(e, "sys_clickw", t.window.clickMark);
    LoadOptionalPicture(e, "sys_qbtn", t.quick.sheet);
    t.quick.strip.Resize(kQuickStripWidth, kQuickStripHeight);
    // The initial strip copies sheet columns 24..47 row by row. A sheet narrower than 48 pixels
    // leaves the strip as resized, and a shorter sheet fills only its own rows.
    for (int r = 0; r < kQuickStripHeight && r < t.quick.sheet.Height(); ++r) {
        if (t.quick.sheet.Width() < kStripSheetX + kQuickStripWidth) break;
        std::copy_n(t.quick.sheet.Row(r) + 3 * kStripSheetX, 3 * kQuickStripWidth,
                    t.quick.strip.Row(r));
    }
    ClearTextPage(t.page);
    ClearTextLog(t.log);
    LoadGlossary(e);
}

int32_t EngineTextServices::Evaluate(std::string_view expression) {
    return EvalExpression(expression, e_.vars, e_.rng);
}
void EngineTextServices::PictureCommand(std::string_view arguments) {
    GraCommand(e_, arguments);
}
void EngineTextServices::ClearCharacters(std::string_view arguments) {
    ClrbCommand(e_, arguments);
}
void EngineTextServices::PlayVoice(std::string_view name) {
    SystemSoundPlay(e_, name);
}
void EngineTextServices::RecomposeAndShow(int transition) {
    UpdateScreen(e_, transition);
}
SceneNames EngineTextServices::CurrentScene() {
    const auto& n = e_.surfaces.PictureNameSlots;
    // The scene names come from the picture slots in the order background, left, right, centre.
    return {n[kSlotBackground], n[kSlotLeft], n[kSlotRight], n[kSlotCentre]};
}
void EngineTextServices::Refresh() {
    e_.platform.Refresh();
}
void EngineTextServices::Drawn(const ScreenRect& area) {
    e_.platform.Drawn(area);
}
void EngineTextServices::ShowDrawn() {
    e_.platform.RefreshDrawn();
}
uint32_t EngineTextServices::Now() {
    return e_.platform.TickCount();
}
void EngineTextServices::WaitUntil(uint32_t ms) {
    WaitUntilTick(e_.platform, ms);
}
bool EngineTextServices::AbortRequested() {
    return e_.modes.AbortRequest != kAbortNone;
}

EngineText::EngineText(TForm1& e)
    : services(e),
      c{e.text, e.vars, e.modes, e.settings, e.glossary, e.surfaces.FrameSurface,
        e.surfaces.SceneSurface,
        // Everything text draws on the paint box is recorded (PutOnPaintBox, CopyOntoPaintBox).
        e.platform.TrackedPaintBox(), services, e.frame} {}

TypingResult TypeCurrentLine(TForm1& e) {
    EngineText t(e);
    const auto& buffer = e.script.LineBuffer;
    // The buffer may lack a terminator; strnlen stops at its end, so the view never reads past the
    // buffer.
    const std::string_view line(buffer.data(), ::strnlen(buffer.data(), buffer.size()));
    const TypingOutcome outcome = TypeLine(t.c, line, e.script.linePosition, e.script.needNextLine);
    // Any outcome other than EndStep is reported as a finished line.
    return outcome == TypingOutcome::EndStep ? TypingResult::EndStep : TypingResult::LineFinished;
}

// Only the typing speed, page-finish flag and position are reset; the page's contents are not
// touched here.
void ResetTyping(TForm1& e) {
    e.text.CharDelay = 1;
    e.text.FinishPage = false;
    e.text.page.row = 0;
    e.text.page.column = 0;
}

void NewPage(TForm1& e) {
    EngineText t(e);
    NewPage(t.c);
}

void DrawClickWaitFrame(TForm1& e, int frame) {
    EngineText t(e);
    // The mark changes only its own box, and only every second tick.
    const ScreenRect mark = DrawClickWaitFrame(t.c, frame);
    // With no box answered the whole screen is refreshed; otherwise only the mark's box is.
    if (mark.Empty()) {
        e.platform.Refresh();
    } else {
        e.platform.RefreshArea(mark);
    }
}

// What the pointer and the keys change on the screen is shown at once: no refresh of the
// engine's own follows them.
void HideGlossaryPopup(TForm1& e) {
    EngineText t(e);
    const ScreenRect changed = HideGlossaryPopup(t.c);
    if (!changed.Empty()) e.platform.RefreshArea(changed);
}

void RedrawQuickButtons(TForm1& e) {
    EngineText t(e);
    // The screen is refreshed only when the strip reached the paint box.
    if (DrawQuickButtons(t.c, 1)) e.platform.RefreshArea(kQuickStripArea);
}

CommandResult CommandVoice(TForm1& e, const CommandCall& call) {
    const std::string_view name = call.argument;
    // The voice is recorded for the page, played at once, and written into the backlog as "@" plus
    // its name on a line of its own.
    AddPageVoice(e.text.PageVoiceList, name);
    SystemSoundPlay(e, name);
    // The backlog shows the voice as its replay button.
    e.text.log.Append("@");
    e.text.log.Append(name);
    NewBacklogLine(e.text.log);
    // A hidden window records that a voice started while hidden; a shown window is left as it is.
    if (e.frame.HiddenText != kTextShown) e.frame.HiddenText = kTextHiddenVoiceStarted;
    return CommandResult::Continue;
}

CommandResult CommandMode(TForm1& e, const CommandCall& call) {
    EngineText t(e);
    ModeCommand(t.c, ReadDecimal(call.argument));
    // The mode command ends the script step and asks for the next line.
    e.script.needNextLine = true;
    return CommandResult::EndStep;
}

CommandResult CommandWinOpen(TForm1& e, const CommandCall&) {
    EngineText t(e);
    OpenWindow(t.c);
    return CommandResult::Continue;
}

CommandResult CommandWinClose(TForm1& e, const CommandCall&) {
    // The window is closed only outside the full-screen layer and only when it is open; otherwise
    // the command does nothing.
    if (e.vars.S[sv::kFullScreenText] == 0 && e.modes.MessageWindowState == kWindowOpen) {
        EngineText t(e);
        CloseWindow(t.c);
    }
    return CommandResult::Continue;
}

CommandResult CommandTwSet(TForm1& e, const CommandCall& call) {
    EngineText t(e);
    TwSetCommand(t.c, ReadDecimal(call.argument));
    return CommandResult::Continue;
}

CommandResult CommandSubtitle(TForm1& e, const CommandCall& call) {
    RunTextEffect(e, [&](EffectContext& fx) { SubtitleCommand(fx, call.argument); });
    return CommandResult::EndStep;
}

void SpecialCreditsRoll(TForm1& e, std::string_view) {
    // Without the endroll script the special does nothing.
    if (!LoadScript(e, "endroll", ScriptTarget::Aux)) return;
    const ScriptBytes aux = e.script.Aux();
    const CreditsRoll roll =
        ParseCreditsRoll(std::string_view(reinterpret_cast<const char*>(aux.data()), aux.size()));
    RunTextEffect(e, [&](EffectContext& fx) { RunCreditsRoll(fx, roll, e.surfaces.BgSurface); });
}

void SpecialCompletion(TForm1& e, std::string_view) {
    RunTextEffect(e, [&](EffectContext& fx) { ShowCompletion(fx, e.vars); });
}

void HideWindow(TForm1& e) {
    EngineText t(e);
    // The toolbar lock is raised before hiding and lowered only after restoring, so the toolbar
    // stays locked while the window is hidden.
    e.system.ToolbarLock.Raise(HeldFlag::kHiddenWindow);
    RefreshToolbar(e);
    HideWindow(t.c);
    e.platform.Refresh();
}

void RestoreHiddenWindow(TForm1& e) {
    EngineText t(e);
    RestoreHiddenWindow(t.c);
    e.system.ToolbarLock.Lower(HeldFlag::kHiddenWindow);
    RefreshToolbar(e);
    e.platform.Refresh();
}

void QuickButtonHover(TForm1& e, int x, int y, uint32_t shift) {
    EngineText t(e);
    // With "Seen" on, the skip button stays dark over text not read before.
    const bool seenBlocksSkip = e.settings.Seen != 0 && !e.interp.alreadyRead;
    if (QuickButtonHover(t.c, x, y, shift, seenBlocksSkip, e.interp.ReplayFlag)) {
        e.platform.RefreshArea(kQuickStripArea);
    }
}

QuickAction QuickButtonPress(TForm1& e, bool duringChoice) {
    EngineText t(e);
    // The auto level is read before the press, so a change either way updates the auto caption.
    // For example, 0 before and 3 after calls SetAutoCaption(e, true).
    const int32_t autoBefore = e.vars.S[sv::kAutoLevel];
    const QuickAction action = QuickButtonPress(t.c, duringChoice);
    if ((autoBefore == 0) != (e.vars.S[sv::kAutoLevel] == 0)) {
        SetAutoCaption(e, autoBefore == 0);
        RefreshToolbar(e);
    }
    switch (action) {
        case QuickAction::QuickLoad:
            // Quick load waits for the player's confirmation, while quick save runs at once.
            AskConfirm(e, Sjis(Tr(e, "クイックロードしますか？")), kActionQuickLoad);
            break;
        case QuickAction::OpenBacklog:
            // kQuickBacklog is 1 only while OpenBacklog runs, and the strip is drawn in that state
            // first.
            e.vars.S[sv::kQuickBacklog] = 1;
            DrawQuickButtons(t.c, 1);
            OpenBacklog(e);
            e.vars.S[sv::kQuickBacklog] = 0;
            break;
        case QuickAction::HideWindow:
            HideWindow(e);
            break;
        case QuickAction::QuickSave:
            QuickSave(e);
            break;
        case QuickAction::Handled:
            // The skip and auto buttons were drawn in their new state.
            e.platform.RefreshArea(kQuickStripArea);
            break;
        case QuickAction::None:
            break;
    }
    return action;
}

void GlossaryPointerMove(TForm1& e, int x, int y) {
    EngineText t(e);
    const ScreenRect changed = GlossaryPointerMove(t.c, x, y);
    if (!changed.Empty()) e.platform.RefreshArea(changed);
}

// BuildWindowSurface runs before ComposeWindow, so the frame gets the current window.
void ComposeWindowOntoFrame(TForm1& e) {
    EngineText t(e);
    BuildWindowSurface(t.c);
    ComposeWindow(t.c);
}

void ClearTextPageForFrame(TForm1& e) {
    ClearTextPage(e.text.page);
}

void RedrawPageOntoFrame(TForm1& e) {
    EngineText t(e);
    RedrawPage(t.c);
}

void RestoreWindowOntoFrame(TForm1& e) {
    EngineText t(e);
    DrawWindowOntoFrame(t.c);
}

void BuildWindowSurface(TForm1& e) {
    EngineText t(e);
    BuildWindowSurface(t.c);
}

void InvalidateWindowCache(TForm1& e) {
    // Only the flag is cleared here; nothing is drawn.
    e.text.window.cacheValid = false;
}

void RestoreTextFont(TForm1& e) {
    EngineText t(e);
    // The message size is applied through the context, then the rasteriser is set back to the
    // message font.
    SetTextSize(t.c);
    e.text.glyphs.rasteriser.SetFont(e.text.glyphs.MessageFont);
}

void RedrawWindowBackgroundAndButtons(TForm1& e) {
    // The cache is invalidated first, so the compose builds the window again.
    InvalidateWindowCache(e);
    ComposeWindowOntoFrame(e);
}

void CloseMessageWindow(TForm1& e) {
    EngineText t(e);
    // Unlike CommandWinClose, this closes without checking the mode or whether the window is open.
    CloseWindow(t.c);
}

void RedrawDate(TForm1& e) {
    EngineText t(e);
    RedrawDate(t.c);
}

}  // namespace tavrin

#include "shell/linked.h"

#include "graphics/screen.h"
#include "graphics/transitions.h"
#include "resources/picture_loader.h"
#include "script/expression.h"
#include "shell/engine.h"
#include "sound/channels.h"
#include "text/text_hooks.h"

namespace tavrin::linked {

Surface& FrameSurface(TForm1& e) {
    return e.surfaces.FrameSurface;
}
Surface& PrevFrameSurface(TForm1& e) {
    return e.surfaces.PrevFrameSurface;
}
Surface& WorkSurface(TForm1& e) {
    return e.surfaces.WorkSurface;
}
Surface& PartsSheet(TForm1& e) {
    return e.surfaces.PartsSheet;
}

bool LoadPicture(TForm1& e, std::string_view name, Surface& target) {
    return LoadPictureFrom(e.archives, name, target);
}

void UpdateScreen(TForm1& e, int transition) {
    tavrin::UpdateScreen(e, transition);
}

void ResetWaitPeriod(TForm1& e) {
    ResetPeriod(e);
}

int WaitPeriod(TForm1& e, int periodMs) {
    return tavrin::WaitPeriod(e, periodMs);
}

GlyphState& Glyphs(TForm1& e) {
    return e.text.glyphs;
}

void NewPage(TForm1& e) {
    e.hooks.NewPage(e);
}
void SetFinishPage(TForm1& e) {
    e.text.FinishPage = true;
}
int WindowKind(TForm1& e) {
    return e.text.WindowKind;
}
int TextRow(TForm1& e) {
    return e.text.page.row;
}
void ClearPageBlank(TForm1& e) {
    e.text.page.pageBlank = false;
}
void CloseMessageWindow(TForm1& e) {
    EngineText t(e);
    CloseWindow(t.c);
}
void HideMessageWindow(TForm1& e) {
    if (e.modes.ScreenMode == 0) HideWindow(e);
}
void RestoreMessageWindow(TForm1& e) {
    if (e.modes.ScreenMode == 1) RestoreHiddenWindow(e);
}
void RedrawQuickButtons(TForm1& e) {
    e.hooks.RedrawQuickButtons(e);
}
void QuickButtonHover(TForm1& e, int x, int y) {
    tavrin::QuickButtonHover(e, x, y, e.input.lastShift);
}
bool QuickButtonPress(TForm1& e, int, int) {
    return tavrin::QuickButtonPress(e, e.modes.ChoiceMode != 0) != QuickAction::None;
}
void OpenBacklog(TForm1& e) {
    ++e.linked.backlogRequests;
}
void CloseBacklog(TForm1& e) {
    e.modes.BacklogOpen = false;
}
void BacklogHover(TForm1&, int, int) {}
void BacklogClick(TForm1&, int, int) {}
void BacklogScroll(TForm1&, int) {}
void OpenPageHistory(TForm1&) {}
void PageHistoryOlder(TForm1&) {}
void PageHistoryNewer(TForm1&) {}
void LeavePageHistory(TForm1& e) {
    e.modes.ScreenMode = 0;
}
void StopScrollRoll(TForm1&) {}

int32_t& SleepCountdown(TForm1& e) {
    return e.interp.sleepCountdown;
}
void ClearCallStack(TForm1& e) {
    e.interp.callStack.depth = 0;
}
bool EvalCondition(TForm1& e, std::string_view text) {
    return tavrin::EvalCondition(text, e.vars, e.rng);
}
void FinishChoiceCleanup(TForm1& e) {
    e.hooks.FinishChoiceCleanup(e);
}

void StopVoice(TForm1& e) {
    tavrin::StopVoice(e);
}
void ClickCutsVoice(TForm1& e) {
    tavrin::ClickCutsVoice(e);
}
void SystemSoundPlay(TForm1& e, std::string_view name) {
    tavrin::SystemSoundPlay(e, name);
}
void PlayByName(TForm1& e, std::string_view name) {
    tavrin::PlayByName(e, name);
}
void StopMusic(TForm1& e) {
    // As track 0, so that the track numbers saved with games and compared by the next "music "
    // say that nothing plays; a fade still running or a stream an animation started ends too.
    SelectMusic(e, 0);
    tavrin::StopMusic(e);
}
void StopLoopSound(TForm1& e) {
    tavrin::StopLoopSound(e);
}

void RestorePictures(TForm1& e) {
    e.hooks.RestorePictures(e);
}
void AutoSaveAtChoice(TForm1&) {}
void OpenSaveLoadScreen(TForm1&, int) {}
void SaveLoadHover(TForm1&, int, int) {}
void SaveLoadClick(TForm1&, int, int, bool) {}
void SaveLoadMouseUp(TForm1&, int, int) {}
void SaveIntoHoveredSlot(TForm1&) {}
void RunSettingsDialog(TForm1&) {}

void RemoveGlossaryHighlight(TForm1& e) {
    e.hooks.RemoveGlossaryHighlight(e);
}
void GlossaryHover(TForm1& e, int x, int y) {
    GlossaryPointerMove(e, x, y);
}
void ViewerHover(TForm1&, int, int) {}
void ViewerClick(TForm1&, int, int, bool) {}
void RecollectionHover(TForm1&, int, int) {}
void RecollectionClick(TForm1&, int, int, bool) {}
void NextRecollectionScene(TForm1&) {}
void EndReplay(TForm1& e) {
    e.hooks.EndReplay(e);
}
void SelectionTreeHover(TForm1&, int, int) {}
void SelectionTreeDecide(TForm1&, bool) {}
void CloseSelectionTree(TForm1&) {}

}  // namespace tavrin::linked

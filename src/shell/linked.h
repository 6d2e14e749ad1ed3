#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "graphics/surface.h"
#include "text/glyphs.h"

namespace tavrin {

struct TForm1;

// What input, choices and the system screens need from the picture, text, sound, save and extras
// subsystems, in one place. Each call forwards to the subsystem that owns it; where that owner is
// not part of the engine yet, the call stands in with the least behaviour that keeps play going
// (a screen that does not exist yet is never open, a sound that cannot play is silent), and the
// state it needs lives in LinkedState.
struct LinkedState {
    int backlogRequests = 0;  // the backlog was asked to open
};

namespace linked {

// Pictures.
Surface& FrameSurface(TForm1& e);
Surface& PrevFrameSurface(TForm1& e);
Surface& WorkSurface(TForm1& e);
Surface& PartsSheet(TForm1& e);
bool LoadPicture(TForm1& e, std::string_view name, Surface& target);
void UpdateScreen(TForm1& e, int transition);
void ResetWaitPeriod(TForm1& e);
// Frame pacing that drops frames instead of slowing down: the number of whole periods passed.
int WaitPeriod(TForm1& e, int periodMs);

// Text.
GlyphState& Glyphs(TForm1& e);
void NewPage(TForm1& e);
void SetFinishPage(TForm1& e);
int WindowKind(TForm1& e);
int TextRow(TForm1& e);
void ClearPageBlank(TForm1& e);
void CloseMessageWindow(TForm1& e);
void HideMessageWindow(TForm1& e);
void RestoreMessageWindow(TForm1& e);
void RedrawQuickButtons(TForm1& e);
void QuickButtonHover(TForm1& e, int x, int y);
// True when a quick button took the click.
bool QuickButtonPress(TForm1& e, int x, int y);
void OpenBacklog(TForm1& e);
void CloseBacklog(TForm1& e);
void BacklogHover(TForm1& e, int x, int y);
void BacklogClick(TForm1& e, int x, int y);
void BacklogScroll(TForm1& e, int delta);
void OpenPageHistory(TForm1& e);
void PageHistoryOlder(TForm1& e);
void PageHistoryNewer(TForm1& e);
void LeavePageHistory(TForm1& e);
void StopScrollRoll(TForm1& e);

// Interpreter.
int32_t& SleepCountdown(TForm1& e);
void ClearCallStack(TForm1& e);
bool EvalCondition(TForm1& e, std::string_view text);
void FinishChoiceCleanup(TForm1& e);

// Sound.
void StopVoice(TForm1& e);
// A click that reaches the play handling cuts the voice when "CVABORT" is on.
void ClickCutsVoice(TForm1& e);
void SystemSoundPlay(TForm1& e, std::string_view name);
void PlayByName(TForm1& e, std::string_view name);
// Stops the music as track 0 does (the requested and current track numbers become 0).
void StopMusic(TForm1& e);
void StopLoopSound(TForm1& e);

// Saves and their screens.
void RestorePictures(TForm1& e);
void AutoSaveAtChoice(TForm1& e);
void OpenSaveLoadScreen(TForm1& e, int kind);
void SaveLoadHover(TForm1& e, int x, int y);
void SaveLoadClick(TForm1& e, int x, int y, bool right);
void SaveLoadMouseUp(TForm1& e, int x, int y);
void SaveIntoHoveredSlot(TForm1& e);
void RunSettingsDialog(TForm1& e);

// Extras.
void RemoveGlossaryHighlight(TForm1& e);
void GlossaryHover(TForm1& e, int x, int y);
void ViewerHover(TForm1& e, int x, int y);
void ViewerClick(TForm1& e, int x, int y, bool right);
void RecollectionHover(TForm1& e, int x, int y);
void RecollectionClick(TForm1& e, int x, int y, bool right);
void NextRecollectionScene(TForm1& e);
void EndReplay(TForm1& e);
void SelectionTreeHover(TForm1& e, int x, int y);
void SelectionTreeDecide(TForm1& e, bool right);
void CloseSelectionTree(TForm1& e);

}  // namespace linked
}  // namespace tavrin

/*
 * Builds the table of calls the interpreter and frame loop make into subsystems, pointing each
 * slot at a real function or at Nothing.
 */
#include "shell/hooks.h"

#include "screens/system.h"
#include "shell/engine.h"
#include "text/text_hooks.h"

namespace tavrin {
namespace {

// Stands in for the slots left idle here: choice cleanup, picture restore, system data sync, the
// save/load frame, the movie check, replay end, the viewer and the watch list.
void Nothing(TForm1&) {}

}  // namespace

EngineHooks DefaultHooks() {
    return EngineHooks{
        .TypeLine = &TypeCurrentLine,
        .ResetTyping = &ResetTyping,
        .NewPage = [](TForm1& e) { NewPage(e); },
        .DrawClickWaitFrame = [](TForm1& e, int frame) { DrawClickWaitFrame(e, frame); },
        .RemoveGlossaryHighlight = [](TForm1& e) { HideGlossaryPopup(e); },
        .RedrawQuickButtons = &RedrawQuickButtons,
        .FinishChoiceCleanup = &Nothing,
        .StopSkipAndAuto = &StopSkipAndAuto,
        .RestorePictures = &Nothing,
        .SyncSystemData = &Nothing,
        .SaveLoadFrame = &Nothing,
        .EndMovieIfStopped = &Nothing,
        .VoicePlaying = [](TForm1& e) { return VoicePlaying(e); },
        .ServiceSound = &RefillMusic,
        .EndReplay = &Nothing,
        .ViewerFrame = &Nothing,
        .RefreshWatchList = &Nothing,
    };
}

}  // namespace tavrin

#include "shell/hooks.h"

#include "screens/system.h"
#include "shell/engine.h"

namespace tavrin {
namespace {

// Until typing exists, a line is passed over whole: a text line takes one step, a blank line
// none.
TypingResult PassLineOver(TForm1& e) {
    e.script.needNextLine = true;
    return e.script.LineBuffer[0] == '\0' ? TypingResult::LineFinished : TypingResult::EndStep;
}

void Nothing(TForm1&) {}
void NothingWith(TForm1&, int) {}

}  // namespace

EngineHooks DefaultHooks() {
    return EngineHooks{
        .TypeLine = &PassLineOver,
        .ResetTyping = &Nothing,
        .NewPage = &Nothing,
        .DrawClickWaitFrame = &NothingWith,
        .RemoveGlossaryHighlight = &Nothing,
        .RedrawQuickButtons = &Nothing,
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

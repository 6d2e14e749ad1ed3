/*
 * Tells whether the game moved on since the previous check, meaning the read position, call depth
 * or script name changed, or something is running that ends without the player.
 */
#include "shell/idle_watch.h"

#include "shell/engine.h"

namespace tavrin {
namespace {

// Something the game shows or counts down that ends without the player.
bool RunsByItself(const TForm1& e) {
    const Modes& m = e.modes;
    if (m.EffectRunning || m.ModalBusy.HeldBy(HeldFlag::kMovie)) return true;
    if (m.ScreenMode == kScreenEndingRoll || m.ScreenMode == kScreenScrollRoll) return true;
    // Only a positive sleep counts; a negative one waits for a click.
    if (e.frame.WaitCountdown != 0 || e.interp.sleepCountdown > 0) return true;
    return e.frame.VoiceWait || e.frame.HiddenText == kTextHiddenVoiceStarted;
}

}  // namespace

bool ProgressWatch::MovedOn(const TForm1& e) {
    const bool stepped = e.script.readPosition != readPosition_ ||
                         e.interp.callStack.depth != callDepth_ || e.script.currentName != script_;
    readPosition_ = e.script.readPosition;
    callDepth_ = e.interp.callStack.depth;
    // When nothing changed, the name already equals script_, so it is copied only after a change.
    if (stepped) script_ = e.script.currentName;
    return stepped || RunsByItself(e);
}

}  // namespace tavrin

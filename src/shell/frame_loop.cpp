#include "shell/frame_loop.h"
#include "core/script/system_vars.h"

#include <algorithm>

#include "devtools/watch_list.h"
#include "extras/viewer.h"
#include "screens/movie.h"
#include "screens/save_load.h"
#include "script/choices.h"
#include "script/flow_commands.h"
#include "script/interpreter.h"
#include "shell/engine.h"
#include "shell/input_route.h"
#include "shell/pacing.h"
#include "shell/startup.h"
#include "sound/channels.h"
#include "text/text_engine.h"

namespace tavrin {
namespace {

constexpr int32_t kLongestAutoLevel = 10;
// The auto-mode round: a base length plus a share per delay level.
constexpr uint32_t kAutoRoundBaseMs = 15;
constexpr uint32_t kAutoRoundPerLevelMs = 5;
constexpr int32_t kMovieWatchTicks = 10;
constexpr uint32_t kWatchListEveryTicks = 16;
constexpr uint32_t kClickWaitFrames = 15;

// The round ends length ms after it began; input that falls due meanwhile is handled at its
// time, and player input ends the round there, as the step it made due must not wait out the
// padding. Pointer moves and timer ticks leave the round's length alone.
void PadRound(TForm1& e, uint32_t t0, uint32_t length) {
    const uint32_t inputsBefore = e.frame.playerInputs;
    WaitUntilTickOr(e.platform, t0 + length,
                    [&e, inputsBefore] { return e.frame.playerInputs != inputsBefore; });
}

bool AutoModeOn(const TForm1& e) {
    return e.vars.S[sv::kAutoLevel] != 0;
}

// Play's part of an idle round. Answers whether the round is paced by auto mode (which then
// replaces the ordinary 30 ms padding).
bool PlayRound(TForm1& e, uint32_t t0) {
    Modes& m = e.modes;
    if (m.StartPending) {
        StartMainScript(e);
        m.StartPending = false;
        return false;
    }
    if (m.ModalBusy) return false;
    e.rng.Next();
    if (m.QuitAtStart) e.platform.RequestClose();
    StopSkipAtUnreadText(e);
    if (m.SkipState != kSkipOff) {
        // Skipping passes every page stop.
        if (PageWait(m.WaitKind)) NewPage(e);
        m.WaitKind = kWaitNone;
    }
    if (m.ChoiceMode != kChoiceNone || e.frame.WaitCountdown != 0 || m.WaitKind != kWaitNone ||
        e.frame.VoiceWait || m.SaveLoadScreen != kSaveLoadClosed) {
        return false;
    }
    int32_t& sleep = e.interp.sleepCountdown;
    if (sleep != 0) {
        if (sleep > 0) --sleep;
        return false;
    }
    if (e.script.enabled) ScriptStep(e);
    if (!AutoModeOn(e)) return false;
    const uint32_t level =
        static_cast<uint32_t>(std::clamp(e.vars.S[sv::kAutoLevel], 0, kLongestAutoLevel));
    PadRound(e, t0, kAutoRoundBaseMs + kAutoRoundPerLevelMs * level);
    return true;
}

}  // namespace

int32_t AutoWaitTicks(int32_t charactersOnPage, int32_t level) {
    // Every wait computes it, with auto mode off (level 0) too, so that switching auto mode on
    // during a wait keeps the wait computed then. S026 is a script variable: a level outside
    // 0..10 would make the divisor zero or the wait negative (and never ending).
    const int32_t l = std::clamp(level, 0, kLongestAutoLevel);
    return charactersOnPage / (14 - l) + 3 * l + 3;
}

int32_t AutoCountdownTick(int32_t countdown, bool voicePlaying) {
    if (countdown != 0) {
        --countdown;
        if (countdown == 0 && voicePlaying) countdown = 1;
    } else if (voicePlaying) {
        countdown = 1;
    }
    return countdown;
}

void Advance(TForm1& e) {
    Modes& m = e.modes;
    if (PageWait(m.WaitKind)) {
        HideGlossaryPopup(e);
        if (m.MessageWindowState != kWindowClosed || e.vars.S[sv::kFullScreenText] != 0) NewPage(e);
    } else if (m.WaitKind == kWaitChoiceCleanup) {
        FinishChoiceCleanup(e);
        m.ChoiceMode = kChoiceNone;
    }
    m.WaitKind = kWaitNone;
}

void ApplicationIdle(TForm1& e) {
    const uint32_t t0 = e.platform.TickCount();
    if (e.frame.clickDebounce > 0) --e.frame.clickDebounce;
    switch (InputOwnerFor(e.modes, InputEventKind::IdleRound)) {
        case InputOwner::SaveLoad:
            SaveLoadFrame(e);
            break;
        case InputOwner::Play:
            if (PlayRound(e, t0)) return;
            break;
        case InputOwner::Screen:
            if (e.modes.ScreenMode == kScreenViewer) ViewerFrame(e);
            break;
        default:
            break;
    }
    PadRound(e, t0, kIdleRoundMs);
}

void Timer1Timer(TForm1& e) {
    DevPanelTimer(e);
    FrameState& f = e.frame;
    Modes& m = e.modes;
    ++f.timerTicks;
    RefillMusic(e);
    if (f.timerTicks % kWatchListEveryTicks == 0) RefreshWatchList(e);
    if (--f.movieWatch < 0) {
        f.movieWatch = kMovieWatchTicks;
        EndMovieIfStopped(e);
    }
    if (InputOwnerFor(m, InputEventKind::TimerTick) != InputOwner::Play) return;
    if (m.ChoiceMode != kChoiceNone && m.PendingAction == kActionNone) return;
    const bool voicePlaying = VoicePlaying(e);
    if (!voicePlaying) f.VoiceWait = false;
    if (f.HiddenText == kTextHiddenVoiceStarted && !voicePlaying) Advance(e);
    if (f.WaitCountdown != 0) {
        --f.WaitCountdown;
        return;
    }
    if (m.WaitKind == kWaitNone || m.ModalBusy || m.ScreenMode != kScreenPlay) return;
    if (!AutoModeOn(e)) {
        if (m.WaitKind != kWaitNewPageNoMark) {
            DrawClickWaitFrame(e, static_cast<int>(f.timerTicks / 2 % kClickWaitFrames));
        }
        return;
    }
    f.AutoCountdown = AutoCountdownTick(f.AutoCountdown, voicePlaying);
    if (f.AutoCountdown != 0) return;
    Advance(e);
}

void RunMainLoop(TForm1& e) {
    while (!e.platform.Closed()) {
        if (EndRequest::Reason() != 0) {
            EndWithoutAsking(e);
            break;
        }
        if (!e.platform.DispatchOneEvent()) ApplicationIdle(e);
    }
}

}  // namespace tavrin

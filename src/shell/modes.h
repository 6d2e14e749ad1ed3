#pragma once

#include <cstdint>

namespace tavrin {

// Which screen owns the display and its input.
enum ScreenModeValue : int {
    kScreenPlay = 0,
    kScreenWindowHidden = 1,  // the player hid the message window
    kScreenEndingRoll = 3,
    kScreenScrollRoll = 5,  // "sroll"
    kScreenViewer = 6,      // gallery, scene replay, music room
    kScreenPictureScroll = 7,
    kScreenRecollection = 8,
    kScreenPageHistory = 9,
};

// The choice waiting for the player.
enum ChoiceModeValue : int {
    kChoiceNone = 0,
    kChoiceWindow = 1,      // "select"/"sel2" in the message window
    kChoiceFullScreen = 2,  // the same on the full-screen text layer
    kChoiceClickmap = 4,
    kChoiceTree = 6,
};

// What the interpreter waits for before its next step.
enum WaitKindValue : int {
    kWaitNone = 0,
    kWaitNewPage = 1,           // a click, then a new page
    kWaitSamePage = 2,          // a click, then on along the same page
    kWaitChoiceCleanup = 3,     // the choice display is still to be removed
    kWaitNewPageKeepVoice = 4,  // as 1, from a "~" line: the click keeps the voice playing
    kWaitNewPageNoMark = 5,     // as 1, from a "+" line: no click-wait mark
};

// Skipping: 0 off, otherwise the "SkipMode" setting + 1.
enum SkipStateValue : int {
    kSkipOff = 0,
    kSkipUnreadStops = 1,
    kSkipAll = 2,
    kSkipFast = 3,  // picture commands only record their names; the scene is rebuilt at choices
};

enum MessageWindowStateValue : int {
    kWindowClosed = 0,
    kWindowOpen = 1,
    kWindowOpenStale = 2,  // open, but the paint box is refreshed from the frame at the next click
};

enum SaveLoadScreenValue : int {
    kSaveLoadClosed = 0,
    kSaveLoadShown = 2,
};

// Drama mode's hidden page (HiddenText): the line of a speaker the mode hides is typed out of
// sight; once the speaker's voice has started, the page ends by itself as the voice stops.
enum HiddenTextValue : int {
    kTextShown = 0,
    kTextHidden = 1,
    kTextHiddenVoiceStarted = 2,
};

// What a confirmation box does on "はい" (PendingAction).
enum PendingActionValue : int {
    kActionNone = 0,
    kActionQuickLoad = 1,
    kActionReturnToTitle = 3,
    kActionOverwriteSlot = 4,
};

// Which text layer the page is typed on (WindowKind).
enum WindowKindValue : int {
    kNoTextLayer = 0,
    kMessageWindowLayer = 1,
    kFullScreenTextLayer = 2,
};

// How the main window shows the game (FullScreenState); the values follow the "SMode" setting.
enum DisplayStateValue : int {
    kDisplayWindow = 0,
    kDisplayFullScreen = 1,  // the whole monitor
    kDisplayBorderless = 2,  // a frameless window at the screen's corner
};

// A mode flag raised while anyone holds it. Only holds raise it and each hold lowers only its own
// share, so a callee that holds the flag too can never clear it under its caller. A block holds it
// with a Scope; a screen that stays up across events (a box, the backlog, a movie) holds it in its
// own name from the moment it shows until it goes.
class HeldFlag {
  public:
    enum Holder : unsigned {
        kConfirmBox = 1u << 0,
        kBacklog = 1u << 1,
        kHiddenWindow = 1u << 2,
        kMovie = 1u << 3,
    };

    class Scope {
      public:
        explicit Scope(HeldFlag& flag) : flag_(flag) { ++flag_.scopes_; }
        ~Scope() { Release(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        // Gives this scope's share back before the block ends.
        void Release() {
            if (held_) --flag_.scopes_;
            held_ = false;
        }

      private:
        HeldFlag& flag_;
        bool held_ = true;
    };

    void Raise(Holder h) { holders_ |= h; }
    void Lower(Holder h) { holders_ &= ~static_cast<unsigned>(h); }
    bool HeldBy(Holder h) const { return (holders_ & h) != 0; }
    operator bool() const { return scopes_ > 0 || holders_ != 0; }

  private:
    int scopes_ = 0;
    unsigned holders_ = 0;
};

// AbortRequest: what cut a blocking effect short.
enum AbortRequestValue : int {
    kAbortNone = 0,
    kAbortClick = 1,
    kAbortClose = 2,
};

// Skipping as the "SkipMode" setting asks for it (a value outside 0..2 reads as the nearest).
inline SkipStateValue SkipStateFromSetting(int skipMode) {
    if (skipMode <= 0) return kSkipUnreadStops;
    return skipMode == 1 ? kSkipAll : kSkipFast;
}

// The engine-wide mode values. All start at 0.
struct Modes {
    ScreenModeValue ScreenMode = kScreenPlay;
    ChoiceModeValue ChoiceMode = kChoiceNone;
    WaitKindValue WaitKind = kWaitNone;
    bool BacklogOpen = false;
    PendingActionValue PendingAction = kActionNone;
    SaveLoadScreenValue SaveLoadScreen = kSaveLoadClosed;
    HeldFlag ModalBusy;
    bool EffectRunning = false;
    AbortRequestValue AbortRequest = kAbortNone;
    SkipStateValue SkipState = kSkipOff;
    MessageWindowStateValue MessageWindowState = kWindowClosed;
    bool QuitAtStart = false;
    bool StartPending = false;
    bool SoundDevicePresent = false;
    int CpuLevel = 0;
};

// A page wait of any kind (1, 4 or 5) that a click or auto mode ends with a new page.
inline bool PageWait(WaitKindValue w) {
    return w == kWaitNewPage || w == kWaitNewPageKeepVoice || w == kWaitNewPageNoMark;
}

}  // namespace tavrin

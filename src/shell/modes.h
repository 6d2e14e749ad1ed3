#pragma once

#include <cstdint>

namespace tavrin {

// The engine-wide mode values. All start at 0.
struct Modes {
    int ScreenMode = 0;
    int ChoiceMode = 0;
    int WaitKind = 0;
    bool BacklogOpen = false;
    int PendingAction = 0;
    int SaveLoadScreen = 0;
    bool ModalBusy = false;
    bool EffectRunning = false;
    int AbortRequest = 0;
    int SkipState = 0;
    int MessageWindowState = 0;
    bool QuitAtStart = false;
    bool StartPending = false;
    bool SoundDevicePresent = false;
    int CpuLevel = 0;
};

}  // namespace tavrin

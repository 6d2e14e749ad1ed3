#pragma once

#include <cstdint>

#include "core/common/rng.h"
#include "core/resources/archive.h"
#include "core/script/variables.h"
#include "core/settings/settings.h"
#include "core/text/interface_catalog.h"
#include "devtools/dev_panel.h"
#include "extras/ending_roll.h"
#include "extras/recollection.h"
#include "extras/selection_tree.h"
#include "extras/viewer.h"
#include "graphics/screen.h"
#include "graphics/scroll_roll.h"
#include "graphics/sprites.h"
#include "platform/platform.h"
#include "screens/save_load.h"
#include "screens/save_slots.h"
#include "screens/settings_dialog.h"
#include "screens/system.h"
#include "script/choices.h"
#include "script/interpreter.h"
#include "script/script_loader.h"
#include "shell/frame_loop.h"
#include "shell/input.h"
#include "shell/modes.h"
#include "shell/pacing.h"
#include "shell/paths.h"
#include "sound/channels.h"
#include "text/typing.h"

namespace tavrin {

// The engine context: one object owns all run-time state, grouped by the subsystem that owns
// each part. Operations are free functions on it, declared in their subsystem's headers.
struct TForm1 {
    explicit TForm1(Platform& p, Paths paths)
        : platform(p), paths(std::move(paths)), settingsFile(this->paths.settingsFile) {}
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    Platform& platform;
    FrameClock clock{platform};
    Paths paths;
    SettingsFile settingsFile;
    SettingsMirror settings;
    InstallationValues installation;
    Archives archives;
    ScriptState script;
    InterpreterState interp;
    FrameState frame;
    Variables vars;
    DevPanelState dev;  // the developer panel of tavrin --dev
    Modes modes;
    Surfaces surfaces;
    Sprites sprites;
    ScrollRollState scrollRoll;
    EndingRollState roll;
    Rng rng;
    SoundState sound;
    ToolbarModel toolbar;
    TextState text;
    Glossary glossary;
    SystemState system;
    InputState input;
    ChoiceState choice;
    int exitStatus = 0;  // the process's, once the window has closed
    SaveState saves;
    SaveLoadState saveLoad;
    ViewerState viewer;
    RecollectionState recollection;
    SelectionTreeState tree;
    DisplayState display;
    // The engine's own interface in the player's language (text/interface_text.h).
    InterfaceCatalog interfaceText;
};

}  // namespace tavrin

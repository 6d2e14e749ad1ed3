#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/extras/view_layout.h"
#include "core/graphics/surface.h"
#include "platform/platform.h"
#include "script/interpreter.h"

namespace tavrin {

enum ScreenModeValue : int;

struct TForm1;
struct CommandCall;
enum class CommandResult;

// Where a screen that starts a scene of its own puts the story back afterwards: the script, its
// resume offset and the calls it was inside.
struct ScriptReturn {
    std::string scriptName;
    int32_t offset = 0;
    CallStack callStack;
};
ScriptReturn RecordScriptReturn(const TForm1& e);
// Loads the recorded script and puts its position and calls back; false (nothing changed)
// when the script can no longer be loaded.
bool ResumeScriptReturn(TForm1& e, const ScriptReturn& r);

// The viewer pages while they are open, and the gallery's CG list.
struct ViewerState {
    std::vector<std::string> CgList;  // upper-cased CG names of the page "VIEW_1"
    std::optional<ViewPage> page;     // the page last opened
    std::array<ViewRect, kViewPageButtons> pageButtons{};
    int set = 0;
    int hovered = kViewItemNone;
    std::array<int, kViewItemCount> fade{};
    uint32_t fadeTicks = 0;
    bool cgShown = false;
    int cgSlot = 0;
    int cgPosition = 0;
    int playing = 0;  // the music track a music page plays, 0 none
    int lastTrack = 1;
    Surface plate;
    Surface drawn;  // the page as drawn, with its plates and thumbnails: what a fade returns to
    ScriptReturn ReplayReturn;
};

// Start-up: the gallery's CG list from the layout script.
void BuildCgList(TForm1& e);

// Opens the page named in the layout script "view"; a name the script lacks opens nothing.
void OpenViewerPage(TForm1& e, std::string_view name);

// The viewer pages (gallery, scene replay, music room) while they own the screen.
void ViewerFrame(TForm1& e);
void ViewerHover(TForm1& e, int x, int y);
void ViewerClick(TForm1& e, int x, int y, MouseButton button);
// Starts the loaded script `name` as a replayed scene (from the viewer or the recollection
// list): play mode, the replay flag, no calls, no wait, the message window closed.
void StartReplayScript(TForm1& e, const std::string& name);
// Puts the story back where a replay was started and gives the screen to `screen`: the message
// window closed, no full-screen text, no date shown.
void ReturnFromReplay(TForm1& e, const ScriptReturn& back, ScreenModeValue screen);
// The end of a scene replayed from the viewer or the recollection list: back to where it was
// started from.
void EndReplay(TForm1& e);
// The player ends a replay from the menu: a play list stops there and then.
void QuitReplay(TForm1& e);
// "gra" of a background the gallery lists marks it seen.
void MarkCgSeen(TForm1& e, std::string_view upperName);

CommandResult CommandViewer(TForm1& e, const CommandCall& call);
CommandResult CommandCgfull(TForm1& e, const CommandCall& call);

}  // namespace tavrin

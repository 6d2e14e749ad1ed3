#pragma once

// The developer panel of a writer's build (tavrin --dev): buttons to replay the current script,
// open the variable editor and the script selector, and the watch list; with --scripts DIR,
// F5 (or the panel's reload button) reloads the current script from its UTF-8 source. The
// window backend draws this state beside the game screen and leaves what the developer did as
// requests; the engine applies them between its own steps, from the timer, so nothing changes
// under a running command.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/devtools/dev_tools.h"
#include "core/resources/script_source.h"
#include "core/script/script_text.h"
#include "core/script/variables.h"

namespace tavrin {

struct TForm1;

struct DevRequest {
    enum class Kind {
        ReplayScript,  // "RePlay Script"
        OpenSelector,  // "Script Selector"
        RunScript,     // the script selector's "Executre" with text = the name (Shift-JIS)
        AddWatch,      // "Add ->" with text as typed
        DeleteWatch,   // "Del" with index
        PickVariable,  // a press at (x, y) of the table; left = the left button
        EnterValue,    // the edit field's value stored at the picked index
        ReloadScript,  // F5: the current script again from its source
    };
    DevRequest(Kind k = Kind::ReplayScript, std::string t = {}, int i = 0)
        : kind(k), text(std::move(t)), index(i) {}
    static DevRequest Pick(int x, int y, bool left) {
        DevRequest r(Kind::PickVariable);
        r.x = x;
        r.y = y;
        r.left = left;
        return r;
    }

    Kind kind;
    std::string text;
    int index;
    int x = 0;
    int y = 0;
    bool left = true;
};

struct DevPanelState {
    bool enabled = false;              // tavrin --dev
    std::filesystem::path scriptsDir;  // --scripts DIR; empty: no live reload
    const Variables* vars = nullptr;   // what the table and the watch list show
    std::string currentScript;         // UTF-8, for the panel's caption
    std::string status;                // UTF-8: what the last reload or run did

    // Watch list.
    std::vector<WatchEntry> watches;
    bool realTime = false;  // "RealTime Watcher Enable"
    std::string watchEdit;  // Edit1 of the panel
    int watchSelected = -1;

    // Variable editor.
    bool editorOpen = false;
    VariableView view = VariableView::F;
    int pageItem = 0;           // the "x100" item
    std::optional<int> picked;  // the remembered index
    std::string edit;           // Edit1, enabled once a value was picked
    bool editEnabled = false;

    // Script selector.
    bool selectorOpen = false;
    ScriptSelector selector;
    int selectorSelected = -1;
    uint32_t selectorClock = 0;  // platform time of the selector timer's last tick

    std::vector<DevRequest> requests;
};

// Shows the panel beside the game screen (called once at start by a developer build).
void OpenDevPanel(TForm1& e, std::filesystem::path scriptsDir);

// Applies the panel's requests and runs the script selector's timer; every timer tick.
void DevPanelTimer(TForm1& e);

// Shows the current values of the watch list while real-time watching is on; the frame loop's
// watch-list refresh calls it every sixteenth tick.
void UpdateWatchValues(TForm1& e);

// Opens the script selector with every script name of the main script archive.
void OpenScriptSelector(TForm1& e);

// "RePlay Script": the current script again from its beginning.
void ReplayScript(TForm1& e);

// The selector's pick: the call stack is emptied and the script starts from its beginning.
void RunScriptFromSelector(TForm1& e, std::string_view name);

// Reloads the current script from its UTF-8 source in the scripts folder, keeping variables,
// and resumes at the last label at or before the line that was running (the script's start when
// there is none). False, with the script unchanged, when there is no source or it does not read.
bool ReloadScriptFromSource(TForm1& e);

// The label a resumed script goes back to: the last ":label" line that starts at or before
// offset, or nothing.
std::optional<std::string> LabelBefore(ScriptBytes script, int offset);

}  // namespace tavrin

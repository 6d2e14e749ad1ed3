/*
 * Carries out the developer panel's actions on the engine. The window backend queues DevRequest
 * entries in e.dev.requests. On each timer tick, DevPanelTimer drains them through Apply, but only
 * while no modal command or effect runs. The same timer steps the script selector in 100 ms ticks
 * of the platform clock and refreshes the caption's script name. Running, replaying and reloading
 * a script each clear a pending sleep and the wait state. A reload also turns the UTF-8 source
 * back into the negated bytes the script buffer is given, then resumes at the nearest preceding
 * label.
 */
#include "devtools/dev_panel.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "core/common/ticks.h"
#include "core/resources/file_io.h"
#include "core/resources/script_codec.h"
#include "core/resources/script_source.h"
#include "core/script/expression.h"
#include "core/settings/settings.h"
#include "core/text/sjis.h"
#include "screens/toolbar.h"
#include "script/interpreter.h"
#include "script/script_loader.h"
#include "shell/engine.h"
#include "text/text_engine.h"

namespace tavrin {
namespace {

// A script started from the panel begins at once: a pause of "sleep " that waited for a click
// belongs to the script that was left.
void EndSleep(TForm1& e) {
    e.interp.sleepCountdown = 0;
}

constexpr int32_t kSelectorTimerMs = 100;
constexpr char kSettingsSection[] = "KESTRIA";

// A whole decimal number, an optional minus sign first.
bool ParseWholeDecimal(std::string_view text, int32_t& value) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(first, last, value);
    // Rejects empty text, trailing characters and values beyond int32_t: "12" gives 12 and "-7"
    // gives -7, while "12a" and "" fail. from_chars accepts no leading plus sign or blanks.
    return ec == std::errc() && end == last && first != last;
}

// Runs an edit the way an assignment line of a script runs.
void Assign(TForm1& e, const std::string& text) {
    const AssignmentEffects effects = ExecuteAssignment(text, e.vars, e.rng);
    if (effects.wroteS000) RefreshToolbar(e);
}

void StoreWatchList(TForm1& e) {
    SettingsStore store = e.settingsFile.Open();
    // The count is written first, then one entry per index named Watch00, Watch01 and so on. The
    // list is therefore rewritten whole each time it is stored.
    store.WriteInteger(kSettingsSection, "WatchCount", static_cast<int32_t>(e.dev.watches.size()));
    for (size_t i = 0; i < e.dev.watches.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "Watch%02zu", i);
        store.WriteText(kSettingsSection, name, e.dev.watches[i].name);
    }
    e.settingsFile.Write(store);
}

void Pick(TForm1& e, const DevRequest& r) {
    DevPanelState& d = e.dev;
    // The press position is mapped to a variable index on the page that pageItem selects. A press
    // outside any cell changes nothing.
    const auto index = PickedVariable(VariablePageBase(d.pageItem), r.x, r.y);
    if (!index) return;
    // picked is remembered even when the press makes no assignment, so a later EnterValue edits
    // this index.
    d.picked = *index;
    const auto text = PickAssignment(d.view, *index, r.left, e.vars);
    if (!text) return;
    Assign(e, *text);
    if (d.view == VariableView::V || d.view == VariableView::S) {
        const auto& values = d.view == VariableView::V ? e.vars.V : e.vars.S;
        d.editEnabled = true;
        // In the V and S views the edit field is filled after the assignment ran, so it shows the
        // value the press left.
        d.edit = std::to_string(values[static_cast<size_t>(*index)]);
    }
}

void EnterValue(TForm1& e, const DevRequest& r) {
    DevPanelState& d = e.dev;
    // Nothing is stored until a V or S variable was picked, since only those views enable the edit
    // field. Text that is not a whole decimal is ignored.
    if (!d.picked || !d.editEnabled) return;
    int32_t value = 0;
    if (!ParseWholeDecimal(r.text, value)) return;
    if (const auto text = EditAssignment(d.view, *d.picked, value)) Assign(e, *text);
}

void Apply(TForm1& e, const DevRequest& r) {
    DevPanelState& d = e.dev;
    switch (r.kind) {
        case DevRequest::Kind::ReplayScript:
            ReplayScript(e);
            break;
        case DevRequest::Kind::OpenSelector:
            OpenScriptSelector(e);
            break;
        case DevRequest::Kind::RunScript:
            RunScriptFromSelector(e, r.text);
            break;
        case DevRequest::Kind::AddWatch: {
            // Watch names are stored upper-cased, and an empty name adds nothing.
            const std::string name = SjisUpper(r.text);
            if (name.empty()) break;
            d.watches.push_back({name, ""});
            StoreWatchList(e);
            break;
        }
        case DevRequest::Kind::DeleteWatch:
            // The stored list keeps the entry until the next addition.
            if (r.index >= 0 && static_cast<size_t>(r.index) < d.watches.size()) {
                d.watches.erase(d.watches.begin() + r.index);
            }
            break;
        case DevRequest::Kind::PickVariable:
            Pick(e, r);
            break;
        case DevRequest::Kind::EnterValue:
            EnterValue(e, r);
            break;
        case DevRequest::Kind::ReloadScript:
            ReloadScriptFromSource(e);
            break;
    }
}

}  // namespace

void OpenDevPanel(TForm1& e, std::filesystem::path scriptsDir) {
    DevPanelState& d = e.dev;
    d.enabled = true;
    d.scriptsDir = std::move(scriptsDir);
    d.vars = &e.vars;
    d.selectorClock = e.platform.TickCount();
    e.platform.ShowDevPanel(&d);
}

void DevPanelTimer(TForm1& e) {
    DevPanelState& d = e.dev;
    if (!d.enabled) return;
    // Requests wait while a command runs its own loop.
    if (!e.modes.ModalBusy && !e.modes.EffectRunning) {
        std::vector<DevRequest> requests;
        // The queue is swapped out before it is applied, so requests queued while these run wait
        // for the next tick.
        requests.swap(d.requests);
        for (const DevRequest& r : requests) Apply(e, r);
    }
    const uint32_t now = e.platform.TickCount();
    auto due = [&] { return TicksBetween(d.selectorClock, now) >= kSelectorTimerMs; };
    // Catches the selector up one 100 ms tick at a time, with at most 100 ticks per call. If time
    // is still due after that, the clock jumps to now instead of replaying the backlog. Example:
    // 350 ms since the last tick gives three Tick calls and leaves the clock 50 ms behind now.
    for (int guard = 0; due() && guard < 100; ++guard) {
        d.selectorClock += static_cast<uint32_t>(kSelectorTimerMs);
        if (d.selectorOpen) d.selector.Tick();
    }
    if (due()) d.selectorClock = now;
    // Refreshed on every tick, so the caption follows jumps that the script makes by itself.
    d.currentScript = Cp932ToUtf8(e.script.currentName);
}

void UpdateWatchValues(TForm1& e) {
    DevPanelState& d = e.dev;
    if (!d.enabled || !d.realTime) return;
    for (WatchEntry& w : d.watches) {
        const auto value = WatchValue(w.name, e.vars);
        w.value = value ? std::to_string(*value) : std::string();
    }
}

void OpenScriptSelector(TForm1& e) {
    // The selector gets its own copy of the archive's names.
    std::vector<std::string> names = e.archives[ArchiveId::Data].names;
    e.dev.selector.Open(std::move(names));
    e.dev.selectorOpen = true;
}

void ReplayScript(TForm1& e) {
    EndSleep(e);
    ResetWaitState(e);
    LoadScript(e, e.script.currentName, ScriptTarget::Main);
}

void RunScriptFromSelector(TForm1& e, std::string_view name) {
    EndSleep(e);
    // A depth of 0 drops every pending return of the script that was left.
    e.interp.callStack.depth = 0;
    e.script.currentName = ScriptName(name);
    LoadScript(e, e.script.currentName, ScriptTarget::Main);
    ResetWaitState(e);
    e.script.enabled = true;
    e.dev.status = "started " + Cp932ToUtf8(name);
}

std::optional<std::string> LabelBefore(ScriptBytes script, int offset) {
    std::optional<std::string> label;
    const int size = static_cast<int>(script.size());
    // Walks line by line from offset 0, each line taking its length plus one terminator byte. A
    // label counts when its line starts at or before offset, so a label line exactly at offset is
    // returned. With labels at 0 and 40 and offset 39, the first one is returned.
    for (int at = 0; at < size && at <= offset;) {
        const std::string_view line = LineAt(script, at);
        if (!line.empty() && line[0] == ':') label = std::string(line.substr(1));
        at += static_cast<int>(line.size()) + 1;
    }
    return label;
}

bool ReloadScriptFromSource(TForm1& e) {
    DevPanelState& d = e.dev;
    const std::string name = Cp932ToUtf8(e.script.currentName);
    if (d.scriptsDir.empty()) {
        d.status = "no --scripts folder to reload from";
        return false;
    }
    // The source may be at most kScriptBufferSize bytes once encoded; a failure comes back as text
    // for the status line.
    auto encoded = ReadScriptSource(d.scriptsDir, name, kScriptBufferSize);
    if (!encoded) {
        d.status = encoded.error();
        std::fprintf(stderr, "tavrin: %s\n", d.status.c_str());
        return false;
    }
    // The label is taken from the old script before the buffer is overwritten, because lineStart
    // is an offset into the old text.
    const std::optional<std::string> label = LabelBefore(e.script.Main(), e.script.lineStart);
    // The source bytes are negated before they replace the buffer's contents.
    NegateBytes(*encoded);
    ScriptState& s = e.script;
    std::copy(encoded->begin(), encoded->end(), s.ScriptBuffer.begin());
    s.scriptSize = static_cast<int>(encoded->size());
    EndSleep(e);
    ResetWaitState(e);
    // The page is typed again from where the script resumes, on a clear window.
    NewPage(e);
    // If the label is not found in the new text (FindLabel gives a negative), or there was no
    // label, reading resumes at offset 0.
    const int at = label ? FindLabel(s.Main(), *label) : -1;
    s.readPosition = std::max(at, 0);
    // needNextLine makes the interpreter read the line at readPosition afresh.
    s.needNextLine = true;
    s.enabled = true;
    d.status = "reloaded " + name + (label ? " at :" + Cp932ToUtf8(*label) : " from its start");
    return true;
}

}  // namespace tavrin

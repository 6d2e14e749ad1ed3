/*
 * Gathers the engine's observable state into one ordered JSON object and writes it to a file:
 * script position and call stack, modes, variable arrays, string slots, shown pictures, text page,
 * backlog, choice, sound, display and settings. Shift-JIS texts are turned into UTF-8 on the way.
 * Because ordered_json keeps keys in the order they were inserted, every dump lists them in the
 * same order. WriteStateDump either takes a dump that was already built or builds one from the
 * engine.
 */
#include "shell/state_dump.h"
#include "core/script/system_vars.h"

#include <array>
#include <cstdio>

#include "core/resources/file_io.h"
#include "core/text/sjis.h"
#include "shell/engine.h"

namespace tavrin {
namespace {

// Lists the indices of the set bits in ascending order: with bits 0 and 5 set this gives [0, 5],
// and with none set it gives [].
template <size_t N>
nlohmann::ordered_json SetBits(const std::bitset<N>& bits) {
    auto list = nlohmann::ordered_json::array();
    for (size_t i = 0; i < N; ++i) {
        if (bits[i]) list.push_back(i);
    }
    return list;
}

nlohmann::ordered_json ScriptPart(const ScriptState& s, const CallStack& calls) {
    auto stack = nlohmann::ordered_json::array();
    // Only the first depth entries are live; the entries after them are not listed.
    for (int i = 0; i < calls.depth; ++i) {
        stack.push_back(Cp932ToUtf8(calls.entries[static_cast<size_t>(i)].scriptName));
    }
    return {{"current", Cp932ToUtf8(s.currentName)},
            {"last_loaded", Cp932ToUtf8(s.lastLoadedName)},
            {"read_position", s.readPosition},
            {"line_start", s.lineStart},
            {"call_depth", calls.depth},
            {"call_stack", stack},
            {"enabled", s.enabled}};
}

nlohmann::ordered_json ModesPart(const Modes& m) {
    // The flags are written as 0 or 1, so every mode in the dump is a number.
    return {{"ScreenMode", m.ScreenMode},
            {"ChoiceMode", m.ChoiceMode},
            {"WaitKind", m.WaitKind},
            {"SkipState", m.SkipState},
            {"MessageWindowState", m.MessageWindowState},
            {"SaveLoadScreen", m.SaveLoadScreen},
            {"BacklogOpen", m.BacklogOpen ? 1 : 0},
            {"PendingAction", m.PendingAction},
            {"ModalBusy", m.ModalBusy ? 1 : 0},
            {"EffectRunning", m.EffectRunning ? 1 : 0}};
}

nlohmann::ordered_json TextPagePart(const TextPage& page) {
    return {{"row", page.row}, {"column", page.column}, {"rows", PageRowsForDump(page)}};
}

// The finished lines of the backlog, oldest first.
nlohmann::ordered_json BacklogPart(const TextLog& log) {
    auto lines = nlohmann::ordered_json::array();
    for (int i = 0; i < log.count; ++i) lines.push_back(Cp932ToUtf8(log.Line(i)));
    return lines;
}

nlohmann::ordered_json ChoicePart(const ChoiceState& c) {
    auto options = nlohmann::ordered_json::array();
    for (const ChoiceOption& o : c.options) options.push_back(Cp932ToUtf8(o.text));
    return {{"options", options}, {"hover", c.hover}};
}

// Every setting the engine holds, by its key in the store.
nlohmann::ordered_json SettingsPart(SettingsMirror mirror) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (const SettingRow& row : SettingRows()) {
        // Integer rows without a field are left out, and text rows are converted from Shift-JIS.
        if (row.field) j[std::string(row.key)] = row.field(mirror);
    }
    for (const TextSettingRow& row : TextSettingRows()) {
        j[std::string(row.key)] = Cp932ToUtf8(row.field(mirror));
    }
    return j;
}

// The name slots keep a character's name after it is taken away (saves and the scene rebuild
// read them); the dump lists a slot only while its layer is on the screen.
std::array<std::string, 4> ShownPictureNames(const TForm1& e) {
    // Works on a copy, so the engine's slots keep their names. With the layers at kLayerFull only
    // the left name stays; otherwise a slot stays only while its layer bit is set.
    std::array<std::string, 4> names = e.surfaces.PictureNameSlots;
    const int layers = e.vars.S[sv::kCharacterLayers];
    const bool full = layers == kLayerFull;
    if (!full && !(layers & kLayerLeft)) names[kSlotLeft].clear();
    if (full || !(layers & kLayerRight)) names[kSlotRight].clear();
    if (full || !(layers & kLayerCentre)) names[kSlotCentre].clear();
    return names;
}

}  // namespace

nlohmann::ordered_json BuildStateDump(const TForm1& e) {
    nlohmann::ordered_json j;
    j["time"] = e.platform.TickCount();
    j["script"] = ScriptPart(e.script, e.interp.callStack);
    j["modes"] = ModesPart(e.modes);
    j["V"] = e.vars.V;
    j["S"] = e.vars.S;
    j["P"] = e.vars.P;
    j["G"] = e.vars.G;
    j["F"] = SetBits(e.vars.F);
    j["E"] = SetBits(e.vars.E);
    j["T"] = SetBits(e.vars.T);
    auto strings = nlohmann::ordered_json::array();
    for (int i = 0; i < kStringSlotCount; ++i) strings.push_back(Cp932ToUtf8(e.vars.StringSlot(i)));
    j["strings"] = strings;
    auto pictures = nlohmann::ordered_json::array();
    for (const std::string& name : ShownPictureNames(e)) pictures.push_back(Cp932ToUtf8(name));
    j["pictures"] = pictures;
    j["text_page"] = TextPagePart(e.text.page);
    j["backlog"] = BacklogPart(e.text.log);
    j["choice"] = ChoicePart(e.choice);
    j["sound"]["voice_playing"] = VoicePlaying(e);
    j["sound"]["music"] = e.vars.S[sv::kMusicCurrent];
    j["sound"]["voice"] = Cp932ToUtf8(e.text.lastVoice);
    j["sound"]["loop"] = Cp932ToUtf8(e.sound.LoopSoundName);
    // The overall volume, then the voice, effect, music and fourth volumes.
    j["sound"]["volumes"] = {e.sound.overallVolume, e.settings.Vol1, e.settings.Vol2,
                             e.settings.Vol3, e.settings.Vol4};
    j["display"] = {{"full_screen", e.display.FullScreenState}, {"text_delay", e.settings.Delay}};
    j["settings"] = SettingsPart(e.settings);
    return j;
}

bool WriteStateDump(const TForm1& e, const std::filesystem::path& file) {
    return WriteStateDump(BuildStateDump(e), file);
}

bool WriteStateDump(const nlohmann::ordered_json& dump, const std::filesystem::path& file) {
    const std::string text =
        dump.dump(1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    const bool ok =
        WriteFileAtomic(file, ByteSpan(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    // A failure is reported on stderr as well as in the result.
    if (!ok) std::fprintf(stderr, "tavrin: cannot write the state dump %s\n", file.c_str());
    return ok;
}

}  // namespace tavrin

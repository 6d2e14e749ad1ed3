/*
 * Loads a script into the main or the auxiliary buffer and hands the main script to the
 * interpreter one line at a time. LoadScript takes a developer's edited source when there is one,
 * otherwise the archive entry, runs NegateBytes on the data and copies it in. A main load restarts
 * reading from the top, while an auxiliary load touches only its own size and position.
 * FetchNextLine fills LineBuffer, and ScriptPlace with TellScriptWriter report script mistakes on
 * stderr by name and line number.
 */
#include "script/script_loader.h"
#include "core/script/system_vars.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>

#include "core/resources/file_io.h"
#include "core/resources/script_source.h"
#include "core/text/sjis.h"
#include "extras/recollection.h"
#include "shell/engine.h"

namespace tavrin {

std::string ScriptName(std::string_view name) {
    // Keeps at most kScriptNameSize - 1 = 29 bytes; a 40-byte name keeps its first 29, and shorter
    // names are unchanged.
    return std::string(name.substr(0, kScriptNameSize - 1));
}

namespace {

// A writer's build with a sources folder (--dev --scripts DIR) runs the edited source of every
// script that has one, however it is reached; a source that does not read is reported and the
// archive's script runs.
std::optional<Bytes> EditedSource(const TForm1& e, std::string_view name) {
    const DevPanelState& d = e.dev;
    if (!d.enabled || d.scriptsDir.empty()) return std::nullopt;
    const std::string utf8 = Cp932ToUtf8(name);
    // The name is converted to UTF-8 to match a file, and a name PlainScriptName rejects or one
    // with no "<name>.txt" in the folder falls through to the archive.
    if (!PlainScriptName(utf8) || !FindFileNoCase(d.scriptsDir, utf8 + ".txt")) return std::nullopt;
    auto source = ReadScriptSource(d.scriptsDir, utf8, kScriptBufferSize);
    if (!source) {
        std::fprintf(stderr, "tavrin: %s; the archive's script runs\n", source.error().c_str());
        return std::nullopt;
    }
    return std::move(*source);
}

// The stored entry of the script from the archives; nothing when it is absent or unreadable.
std::optional<Bytes> ArchivedScript(const TForm1& e, const std::string& upper) {
    const auto ref = FindInOrder(e.archives, kScriptOrder, upper);
    if (!ref) return std::nullopt;
    const ArchiveSlot& slot = e.archives[ref->archive];
    // The size is checked before reading, so an entry larger than the fixed buffer is never read
    // or copied.
    if (slot.sizes[static_cast<size_t>(ref->index)] > kScriptBufferSize) {
        std::fprintf(stderr, "tavrin: script %s is larger than %d bytes; not loaded\n",
                     Cp932ToUtf8(upper).c_str(), kScriptBufferSize);
        return std::nullopt;
    }
    // Only a failed allocation becomes "not loaded"; any other exception passes to the caller.
    try {
        return ReadEntry(slot, ref->index);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "tavrin: script %s: not enough memory to read it; not loaded\n",
                     Cp932ToUtf8(upper).c_str());
        return std::nullopt;
    }
}

}  // namespace

bool LoadScript(TForm1& e, std::string_view name, ScriptTarget target) {
    // The upper-case name is the archive key, the seen-scene mark and lastLoadedName; the edited
    // source is looked up by the name as given.
    const std::string upper = SjisUpper(ScriptName(name));
    std::optional<Bytes> data = EditedSource(e, ScriptName(name));
    if (!data) data = ArchivedScript(e, upper);
    // This is the only failing return, and nothing has been changed before it.
    if (!data) return false;

    // Text still waiting to be typed from an insertion belongs to the script being left.
    e.text.InsertText.clear();
    e.text.insertPosition = 0;
    MarkSceneSeen(e, upper);
    ScriptState& s = e.script;
    if (target == ScriptTarget::Main) s.lastLoadedName = upper;
    NegateBytes(*data);
    auto& buffer = target == ScriptTarget::Main ? s.ScriptBuffer : s.AuxScriptBuffer;
    // The copy fills the buffer from its start; bytes beyond size keep older contents, and
    // scriptSize or auxSize bounds what Main and Aux expose.
    std::copy(data->begin(), data->end(), buffer.begin());
    const int size = static_cast<int>(data->size());
    // Only a main load re-enables the script, asks for a fresh line and clears the resume point.
    if (target == ScriptTarget::Main) {
        s.scriptSize = size;
        s.readPosition = 0;
        s.needNextLine = true;
        s.enabled = true;
        e.vars.S[sv::kResumePoint] = 0;
    } else {
        s.auxSize = size;
        s.auxReadPosition = 0;
    }
    return true;
}

bool FetchNextLine(ScriptState& s) {
    if (s.AtEnd()) return false;
    // lineStart records where the line begins, which ScriptPlace turns into a line number.
    s.lineStart = s.readPosition;
    s.readPosition = FetchLine(s.Main(), s.readPosition, s.LineBuffer);
    // A line as long as the buffer or longer is cut with room for the NUL; a 256-byte buffer keeps
    // 255 bytes.
    if (LineAt(s.Main(), s.lineStart).size() >= s.LineBuffer.size()) {
        TellScriptWriter(ScriptPlace(s), "the line is longer than " +
                                             std::to_string(s.LineBuffer.size() - 1) +
                                             " bytes; the rest is cut off");
    }
    return true;
}

std::string ScriptPlace(const ScriptState& s) {
    return Cp932ToUtf8(s.currentName) + ", line " +
           std::to_string(LineNumberAt(s.Main(), s.lineStart));
}

void TellScriptWriter(std::string_view place, std::string_view whatUtf8) {
    // %.*s with explicit lengths is used because neither string_view needs to end in a NUL.
    std::fprintf(stderr, "tavrin: script %.*s: %.*s\n", static_cast<int>(place.size()),
                 place.data(), static_cast<int>(whatUtf8.size()), whatUtf8.data());
}

}  // namespace tavrin

#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/script/script_text.h"

namespace tavrin {

struct TForm1;

inline constexpr int kScriptNameSize = 30;

// The interpreter's script buffers and positions.
struct ScriptState {
    std::vector<uint8_t> ScriptBuffer = std::vector<uint8_t>(kScriptBufferSize);
    std::vector<uint8_t> AuxScriptBuffer = std::vector<uint8_t>(kScriptBufferSize);
    int scriptSize = 0;
    int readPosition = 0;
    int lineStart = 0;
    bool needNextLine = true;
    bool enabled = false;
    int auxSize = 0;
    int auxReadPosition = 0;
    std::string currentName;     // Shift-JIS, at most kScriptNameSize - 1 bytes
    std::string lastLoadedName;  // the main script last loaded, for replaying it
    std::array<char, kLineBufferSize> LineBuffer{};
    int linePosition = 0;  // the next character of LineBuffer to show

    ScriptBytes Main() const { return {ScriptBuffer.data(), static_cast<size_t>(scriptSize)}; }
    ScriptBytes Aux() const { return {AuxScriptBuffer.data(), static_cast<size_t>(auxSize)}; }
    bool AtEnd() const { return readPosition >= scriptSize; }
};

enum class ScriptTarget { Main = 1, Aux = 2 };

// Loads a script by name from the script archives (the second archive shadows the first).
// False, with nothing changed, when the name is in neither or the entry is too large or
// unreadable.
bool LoadScript(TForm1& e, std::string_view name, ScriptTarget target);

// Copies the next line of the main script into LineBuffer; false at the end of the script.
bool FetchNextLine(ScriptState& script);

// Where the line being run is, for messages to script writers: "MAIN, line 12".
std::string ScriptPlace(const ScriptState& s);
// One stderr line about a mistake in a script, which the game otherwise passes over in silence.
void TellScriptWriter(std::string_view place, std::string_view whatUtf8);

// Cuts a script name to the 30-byte name field.
std::string ScriptName(std::string_view name);

}  // namespace tavrin

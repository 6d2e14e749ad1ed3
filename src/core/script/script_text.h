#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tavrin {

// Searches over a loaded script: a run of NUL-terminated Shift-JIS lines. Every search stays
// inside the script's bytes; "not found" is the script size (past every line), except for
// FindLabel, which answers -1.
using ScriptBytes = std::span<const uint8_t>;

inline constexpr int kScriptBufferSize = 262144;
inline constexpr int kLineBufferSize = 2048;

// The offset just after the line ":name" (case ignored), first match anywhere in the script;
// -1 when there is none.
int FindLabel(ScriptBytes script, std::string_view name);

// The first line at or after from whose first byte is b; the script size if none.
int FindLineStart(ScriptBytes script, int from, uint8_t b);

// The first "}:name" at or after from whose name equals name (case ignored); size if none.
int FindBlockEnd(ScriptBytes script, int from, std::string_view name);

// The first "{:" at or after from followed by name as a prefix (case ignored); size if none.
int FindBlockStart(ScriptBytes script, int from, std::string_view name);

// The first occurrence of b at or after from, or from itself when there is none.
int FindByte(ScriptBytes script, int from, uint8_t b);

// The text of the line that starts at offset, without its NUL (to the end if it has none).
std::string_view LineAt(ScriptBytes script, int offset);

// The offset of the line after the one at offset (past its NUL), at most the script size.
int NextLine(ScriptBytes script, int offset);

// The number of the line that holds offset, counting from 1.
int LineNumberAt(ScriptBytes script, int offset);

// Copies the line at position into line (cut to kLineBufferSize - 1 bytes and NUL-terminated)
// and returns the position of the next line.
int FetchLine(ScriptBytes script, int position, std::span<char, kLineBufferSize> line);

}  // namespace tavrin

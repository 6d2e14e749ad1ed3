// A stored script entry: restored, every line fetched, and every search run with names taken
// from the script itself.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/resources/archive.h"
#include "core/resources/script_codec.h"
#include "core/script/script_text.h"

// Inputs longer than kScriptBufferSize are dropped, so every script tried fits the buffer size the
// engine uses for scripts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > tavrin::kScriptBufferSize) return 0;
    tavrin::Bytes script(data, data + size);
    // NegateBytes works in place on the copy, which the line fetch and searches read;
    // DecodeScriptEntry at the end gets the untouched input instead.
    tavrin::NegateBytes(script);
    const tavrin::ScriptBytes view(script);
    std::array<char, tavrin::kLineBufferSize> line{};
    int position = 0;
    int lines = 0;
    // The 4096-line cap bounds each run even for a script of very many short lines.
    while (position < static_cast<int>(view.size()) && lines < 4096) {
        const int next = tavrin::FetchLine(view, position, line);
        // FetchLine must move forward; a result at or before position would repeat the same line
        // forever, so it traps as a finding.
        if (next <= position) __builtin_trap();
        const std::string name(line.data());
        // For a line "abcd" the searched name is "cd"; lines of two bytes or fewer are searched
        // whole, including the empty line.
        const std::string tail = name.size() > 2 ? name.substr(2) : name;
        tavrin::FindLabel(view, tail);
        tavrin::FindBlockEnd(view, position, tail);
        tavrin::FindBlockStart(view, position, tail);
        tavrin::FindLineStart(view, position, static_cast<uint8_t>(name.empty() ? 0 : name[0]));
        tavrin::FindByte(view, position, '}');
        position = next;
        ++lines;
    }
    tavrin::DecodeScriptEntry(tavrin::ByteSpan(data, size));
    return 0;
}

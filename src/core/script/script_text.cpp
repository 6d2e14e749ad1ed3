/*
 * Finds labels, block markers, line starts and single bytes in a script stored as NUL-separated
 * lines, and reads or copies one line at a time. Each search clamps its start into the script and
 * scans forward byte by byte. The line helpers treat each NUL as the end of one line and the start
 * of the next.
 */
#include "core/script/script_text.h"

#include <algorithm>
#include <cstring>

#include "core/text/sjis.h"

namespace tavrin {
namespace {

int Size(ScriptBytes script) {
    return static_cast<int>(script.size());
}

// A negative start searches from 0, and a start past the end finds nothing.
int ClampFrom(ScriptBytes script, int from) {
    return std::clamp(from, 0, Size(script));
}

// The text from offset up to the next NUL or the end of the script.
std::string_view TextFrom(ScriptBytes script, int offset) {
    const char* begin = reinterpret_cast<const char*>(script.data()) + offset;
    const size_t left = script.size() - static_cast<size_t>(offset);
    const void* nul = std::memchr(begin, 0, left);
    const size_t length = nul ? static_cast<size_t>(static_cast<const char*>(nul) - begin) : left;
    return {begin, length};
}

bool PrefixNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && SjisEqualNoCase(text.substr(0, prefix.size()), prefix);
}

// Offset p >= from where bytes p, p+1 are open, ':' and the name after them matches.
template <class Match>
int FindNamedBrace(ScriptBytes script, int from, uint8_t open, Match match) {
    // The bound p + 1 < size keeps both marker bytes inside the script.
    for (int p = ClampFrom(script, from); p + 1 < Size(script); ++p) {
        if (script[static_cast<size_t>(p)] == open && script[static_cast<size_t>(p) + 1] == ':' &&
            match(TextFrom(script, p + 2))) {
            return p;
        }
    }
    return Size(script);
}

}  // namespace

int FindLabel(ScriptBytes script, std::string_view name) {
    // Colons are rare in a script: find each with memchr, and look at the text after it only
    // when the label's NUL (or the script's end) falls exactly where the name would end.
    const uint8_t* const begin = script.data();
    const uint8_t* const end = begin + script.size();
    for (const uint8_t* colon = begin; colon < end; ++colon) {
        colon =
            static_cast<const uint8_t*>(std::memchr(colon, ':', static_cast<size_t>(end - colon)));
        if (colon == nullptr) break;
        const size_t textStart = static_cast<size_t>(colon - begin) + 1;
        const size_t textEnd = textStart + name.size();
        // The byte just past the name must be a NUL or the script's end, so ":abc" does not match
        // the name "ab".
        if (textEnd > script.size() || (textEnd < script.size() && script[textEnd] != 0)) continue;
        const std::string_view text(reinterpret_cast<const char*>(begin) + textStart, name.size());
        // A NUL inside the name's span means the line is shorter than the name.
        if (text.find('\0') == std::string_view::npos && SjisEqualNoCase(text, name)) {
            // On a last line with no NUL, textEnd equals the size, and min keeps the answer there.
            return std::min(Size(script), static_cast<int>(textEnd) + 1);
        }
    }
    return -1;
}

int FindLineStart(ScriptBytes script, int from, uint8_t b) {
    for (int p = ClampFrom(script, from); p < Size(script); ++p) {
        const bool lineStart = p == 0 || script[static_cast<size_t>(p) - 1] == 0;
        if (lineStart && script[static_cast<size_t>(p)] == b) return p;
    }
    return Size(script);
}

int FindBlockEnd(ScriptBytes script, int from, std::string_view name) {
    return FindNamedBrace(script, from, '}',
                          [&](std::string_view text) { return SjisEqualNoCase(text, name); });
}

int FindBlockStart(ScriptBytes script, int from, std::string_view name) {
    // This is a prefix match, so the name "ab" also finds "{:abc".
    return FindNamedBrace(script, from, '{',
                          [&](std::string_view text) { return PrefixNoCase(text, name); });
}

int FindByte(ScriptBytes script, int from, uint8_t b) {
    for (int p = ClampFrom(script, from); p < Size(script); ++p) {
        if (script[static_cast<size_t>(p)] == b) return p;
    }
    // When b is absent, the start comes back as passed, without clamping.
    return from;
}

std::string_view LineAt(ScriptBytes script, int offset) {
    if (offset < 0 || offset >= Size(script)) return {};
    return TextFrom(script, offset);
}

int NextLine(ScriptBytes script, int offset) {
    const int length = static_cast<int>(LineAt(script, offset).size());
    // An offset outside the script has an empty line, so -5 gives 1, and any offset at or past the
    // end gives the size.
    return std::min(Size(script), std::max(offset, 0) + length + 1);
}

int LineNumberAt(ScriptBytes script, int offset) {
    const auto end = script.begin() + std::clamp(offset, 0, Size(script));
    return 1 + static_cast<int>(std::count(script.begin(), end, uint8_t{0}));
}

int FetchLine(ScriptBytes script, int position, std::span<char, kLineBufferSize> line) {
    const std::string_view text = LineAt(script, position);
    // One byte is kept for the NUL. A longer line is cut, yet the returned position still skips
    // the line's whole text.
    const size_t kept = std::min(text.size(), line.size() - 1);
    std::memcpy(line.data(), text.data(), kept);
    line[kept] = '\0';
    return std::min(Size(script), position + static_cast<int>(text.size()) + 1);
}

}  // namespace tavrin

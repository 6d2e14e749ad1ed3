#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin {

// Text inside the engine stays Shift-JIS (code page 932) bytes. These helpers are the edges
// where it meets Unicode, plus the few byte rules the engine needs.

// The platform's notion of a double-byte lead byte in code page 932.
constexpr bool IsSjisLeadByte(uint8_t b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// The Unicode code point of one code page 932 character, given as the engine's character code
// (a single byte as its value, a double-byte character as lead * 256 + trail), including the
// NEC and IBM extension rows. 0 when the code is not a printable character of the code page.
uint32_t Cp932CodePoint(uint32_t code);

// Upper-cases single-byte letters only; the trail byte of a double-byte character is never
// touched, so names with kana keep their bytes.
std::string SjisUpper(std::string_view text);

// Compares two Shift-JIS texts without regard to the case of single-byte letters.
bool SjisEqualNoCase(std::string_view a, std::string_view b);

// Code page 932 to UTF-8. Bytes that do not form a character become U+FFFD, so a damaged text
// still prints.
std::string Cp932ToUtf8(std::string_view sjis);

// UTF-8 to code page 932. On a character the code page cannot hold, returns nothing and, when
// asked, the byte offset of that character in the input.
std::optional<std::string> Utf8ToCp932(std::string_view utf8, size_t* badOffset = nullptr);

// For literals in source files (written in UTF-8): converts or returns an empty text.
std::string Sjis(std::string_view utf8);

}  // namespace tavrin

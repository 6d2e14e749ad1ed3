/*
 * Finds the characters of a UTF-8 line that do not survive a round trip through code page 932.
 * Cp932Faults first converts the whole line each way and returns nothing when it comes back
 * unchanged. Otherwise it walks the line one UTF-8 sequence at a time with Utf8Length, converts
 * each multi-byte character on its own, and reports those that fail or come back different.
 * DescribeCharacter formats a reported character by code point, or as a raw byte when it is not
 * valid UTF-8.
 */
#include "core/text/cp932_check.h"

#include <cstdint>
#include <cstdio>

#include "core/text/sjis.h"

namespace tavrin {
namespace {

// The length of the UTF-8 sequence at the start of text; 0 when it is no whole, shortest,
// valid sequence.
size_t Utf8Length(std::string_view text) {
    const auto b = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = b(0);
    size_t n = 0;
    uint32_t cp = 0;
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) {
        n = 2;
        cp = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
        n = 3;
        cp = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
        n = 4;
        cp = lead & 0x07u;
    } else {
        return 0;
    }
    // A sequence cut off by the end of text is refused rather than read past.
    if (text.size() < n) return 0;
    for (size_t i = 1; i < n; ++i) {
        if ((b(i) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i) & 0x3Fu);
    }
    // kLeast holds the smallest code point each length may carry, so overlong forms such as C0 80
    // are refused, as are surrogates and values past U+10FFFF.
    constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

// Expects a sequence Utf8Length has accepted; its size decides how many payload bits are taken
// from the lead byte.
uint32_t CodePointOf(std::string_view ch) {
    const auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(ch[i])); };
    switch (ch.size()) {
        case 1:
            return b(0);
        case 2:
            return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
        case 3:
            return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
        default:
            return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) |
                   (b(3) & 0x3F);
    }
}

}  // namespace

std::vector<Cp932Fault> Cp932Faults(std::string_view line) {
    std::vector<Cp932Fault> faults;
    // Most lines come back as they went in: one conversion each way says so.
    if (const auto whole = Utf8ToCp932(line); whole && Cp932ToUtf8(*whole) == line) return faults;
    int column = 0;
    while (!line.empty()) {
        ++column;
        const size_t n = Utf8Length(line);
        // An invalid byte is taken on its own and given its own column, so one bad byte never
        // swallows the characters after it.
        const std::string_view ch = line.substr(0, n == 0 ? 1 : n);
        line.remove_prefix(ch.size());
        if (n == 0) {
            faults.push_back({column, std::string(ch), {}});
            continue;
        }
        // Single-byte characters are ASCII and are not checked.
        if (n == 1) continue;
        const auto sjis = Utf8ToCp932(ch);
        if (!sjis) {
            faults.push_back({column, std::string(ch), {}});
        } else if (std::string back = Cp932ToUtf8(*sjis); back != ch) {
            faults.push_back({column, std::string(ch), std::move(back)});
        }
    }
    return faults;
}

std::string DescribeCharacter(std::string_view ch) {
    // 24 bytes fit the longest formatted text, "byte 0xFF" or "U+10FFFF", with its terminator.
    char text[24];
    // An empty string, or anything that is not one whole valid sequence, is shown by its first
    // byte, or 0 when empty.
    if (ch.empty() || Utf8Length(ch) != ch.size()) {
        std::snprintf(text, sizeof text, "byte 0x%02X",
                      ch.empty() ? 0u : static_cast<unsigned>(static_cast<uint8_t>(ch[0])));
        return text;
    }
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(CodePointOf(ch)));
    return "'" + std::string(ch) + "' " + text;
}

}  // namespace tavrin

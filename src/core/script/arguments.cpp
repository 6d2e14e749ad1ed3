/*
 * Parses decimal numbers and comma-separated fields out of script argument text. Both number
 * readers share SkipBlanksAndSign. One wraps the value in unsigned 32-bit arithmetic; the other
 * saturates in 64 bits and then clamps to the caller's range. The splitting helpers return views
 * into the input, so the text must outlive their results.
 */
#include "core/script/arguments.h"

#include <algorithm>

namespace tavrin {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads blanks and sign from pos; returns the position of the first digit (or other byte).
size_t SkipBlanksAndSign(std::string_view text, size_t pos, bool& negative) {
    // A position past the end is clamped, so the read gives value 0, length 0 and no digits.
    size_t i = std::min(pos, text.size());
    while (i < text.size() && IsBlank(text[i])) ++i;
    negative = false;
    // Only one sign is taken. "--5" reads as a minus sign and then no digit: value 0, digits
    // false, length 1.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    return i;
}

}  // namespace

DecimalRead ReadDecimalAt(std::string_view text, size_t pos) {
    bool negative = false;
    size_t i = SkipBlanksAndSign(text, pos, negative);
    const size_t first = i;
    uint32_t magnitude = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        // Wraps modulo 2^32: "4294967297" leaves a magnitude of 1.
        magnitude = magnitude * 10u + static_cast<uint32_t>(text[i] - '0');
    }
    // Negation done in unsigned arithmetic: "-1" gives 0xFFFFFFFF, which the cast turns into −1.
    const uint32_t bits = negative ? 0u - magnitude : magnitude;
    return {static_cast<int32_t>(bits), i - std::min(pos, text.size()), i > first};
}

int32_t ReadDecimal(std::string_view text) {
    return ReadDecimalAt(text, 0).value;
}

DecimalRead ReadDecimalClampedAt(std::string_view text, size_t pos, int32_t low, int32_t high) {
    // The magnitude stops growing at 2^32, beyond every int32_t bound; 2^32 * 10 + 9 still fits
    // in 64 bits, so the products never overflow.
    constexpr int64_t kCeiling = int64_t{1} << 32;
    bool negative = false;
    size_t i = SkipBlanksAndSign(text, pos, negative);
    const size_t first = i;
    int64_t magnitude = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        // Once the magnitude reaches 2^32 it stays there, so "99999999999" becomes 2^32 and is
        // then clamped to high.
        magnitude = std::min(magnitude * 10 + (text[i] - '0'), kCeiling);
    }
    const int64_t value =
        std::clamp(negative ? -magnitude : magnitude, int64_t{low}, int64_t{high});
    return {static_cast<int32_t>(value), i - std::min(pos, text.size()), i > first};
}

int32_t ReadDecimalClamped(std::string_view text, int32_t low, int32_t high) {
    return ReadDecimalClampedAt(text, 0, low, high).value;
}

std::vector<std::string_view> SplitCommas(std::string_view text) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (;;) {
        // "a,,b" gives "a", "", "b", and a trailing comma adds an empty last field.
        const size_t comma = text.find(',', start);
        fields.push_back(
            text.substr(start, comma == std::string_view::npos ? text.npos : comma - start));
        if (comma == std::string_view::npos) return fields;
        start = comma + 1;
    }
}

std::string_view CommaField(std::string_view text, int n) {
    // An n of 0 or less returns the first field.
    for (int i = 0; i < n; ++i) {
        const size_t comma = text.find(',');
        if (comma == std::string_view::npos) return {};
        text.remove_prefix(comma + 1);
    }
    return text.substr(0, text.find(','));
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

}  // namespace tavrin

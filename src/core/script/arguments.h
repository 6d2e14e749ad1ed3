#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tavrin {

// Readers of command arguments and tag numbers. Every reader stays inside its text.

// A decimal number read from text: blanks (spaces and tabs), an optional '+' or '-', then the
// digits up to the first other byte. No digits read as 0.
struct DecimalRead {
    int32_t value = 0;
    size_t length = 0;  // bytes read from the start position: blanks, sign and digits
    bool digits = false;
};

// The engine's own rule for integers: the value wraps modulo 2^32 as the engine's 32-bit
// arithmetic does ("4294967297" reads as 1), computed in unsigned arithmetic so that no
// overflow is undefined.
DecimalRead ReadDecimalAt(std::string_view text, size_t pos);
int32_t ReadDecimal(std::string_view text);

// Coordinates, sizes and durations: the value saturates instead of wrapping, and lands in
// [low, high] ("99999999999" reads as high, "-99999999999" as low), so that screen arithmetic
// on it cannot overflow and a huge number never comes back as a small or negative one.
DecimalRead ReadDecimalClampedAt(std::string_view text, size_t pos, int32_t low, int32_t high);
int32_t ReadDecimalClamped(std::string_view text, int32_t low, int32_t high);

// The fields of a comma-separated argument, blanks kept; always at least one (maybe empty).
std::vector<std::string_view> SplitCommas(std::string_view text);

// The n-th field (from 0) of a comma-separated text, blanks kept; empty past the last field.
std::string_view CommaField(std::string_view text, int n);

// text without its leading and trailing spaces and tabs (and a trailing carriage return).
std::string_view TrimBlanks(std::string_view text);

}  // namespace tavrin

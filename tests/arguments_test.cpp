/*
 * Tests the script argument readers. Decimal reads either wrap modulo 2^32 or saturate into given
 * bounds. Comma splitting keeps every field untrimmed.
 */
#include "core/script/arguments.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tavrin {
namespace {

// The length counts leading blanks and a sign as well as the digits: " \t-3x" has length 4. A lone
// "  -" is consumed (length 3) yet reports no digits and value 0.
TEST(ReadDecimal, WrapsLikeTheEngineIntegersOrSaturatesIntoItsBounds) {
    // Clamped reads use the bounds -1000..1000.
    const struct {
        std::string text;
        size_t pos;
        int32_t wrapped;
        int32_t clamped;
        size_t length;
        bool digits;
    } cases[] = {
        {"90", 0, 90, 90, 2, true},
        {" \t-3x", 0, -3, -3, 4, true},
        {"+7", 0, 7, 7, 2, true},
        {"", 0, 0, 0, 0, false},
        {"abc", 0, 0, 0, 0, false},
        {"  -", 0, 0, 0, 3, false},
        {"12 34", 0, 12, 12, 2, true},
        {"12 34", 2, 34, 34, 3, true},
        {"12", 9, 0, 0, 0, false},  // a start past the end reads nothing
        {std::string("5\0"
                     "7",
                     3),
         0, 5, 5, 1, true},
        {"1001", 0, 1001, 1000, 4, true},
        {"-1001", 0, -1001, -1000, 5, true},
        {"2147483648", 0, INT32_MIN, 1000, 10, true},
        {"4294967297", 0, 1, 1000, 10, true},
        {"-4294967297", 0, -1, -1000, 11, true},
        {"99999999999999999999999", 0, -159383553, 1000, 23, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const DecimalRead wrapped = ReadDecimalAt(c.text, c.pos);
        EXPECT_EQ(wrapped.value, c.wrapped);
        EXPECT_EQ(wrapped.length, c.length);
        EXPECT_EQ(wrapped.digits, c.digits);
        const DecimalRead clamped = ReadDecimalClampedAt(c.text, c.pos, -1000, 1000);
        EXPECT_EQ(clamped.value, c.clamped);
        EXPECT_EQ(clamped.length, c.length);
        EXPECT_EQ(clamped.digits, c.digits);
    }
    // A value below the lower bound (0) is raised to it.
    EXPECT_EQ(ReadDecimalClamped("-5", 0, 100), 0);
    EXPECT_EQ(ReadDecimalClamped("99999999999", INT32_MIN, INT32_MAX), INT32_MAX);
    EXPECT_EQ(ReadDecimalClamped("-99999999999", INT32_MIN, INT32_MAX), INT32_MIN);
}

TEST(SplitCommas, KeepsEveryFieldWithItsBlanksAndTrimBlanksCutsThem) {
    using Fields = std::vector<std::string_view>;
    // An empty string is still one empty field, and a lone comma gives two. Blanks stay in the
    // fields until TrimBlanks removes spaces, tabs and carriage returns.
    EXPECT_EQ(SplitCommas(""), Fields{""});
    EXPECT_EQ(SplitCommas("a, b,,c "), (Fields{"a", " b", "", "c "}));
    EXPECT_EQ(SplitCommas(","), (Fields{"", ""}));
    EXPECT_EQ(TrimBlanks(" \tname \t\r"), "name");
    EXPECT_EQ(TrimBlanks(" \t "), "");
}

}  // namespace

// A field index past the last field, as with 3 for "a,b,c" or 1 for "abc", gives an empty string.
TEST(CommaField, FieldsAreBetweenCommas) {
    struct Case {
        const char* value;
        int n;
        const char* field;
    } cases[] = {{"a,b,c", 0, "a"}, {"a,b,c", 2, "c"}, {"a,b,c", 3, ""},
                 {"a,,c", 1, ""},   {"", 0, ""},       {"abc", 1, ""}};
    for (const Case& c : cases) EXPECT_EQ(CommaField(c.value, c.n), c.field) << c.value << c.n;
}

}  // namespace tavrin

#include "core/resources/script_codec.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrin {
namespace {

TEST(ScriptSource, PacksLinesThatComeBackOrSaysWhichLineCannot) {
    const struct {
        std::string source;
        std::string decoded;  // empty when the source is refused
        std::string error;
    } cases[] = {
        {"a\nb\n", "a\nb\n", ""},
        {"a\r\nb\r\n", "a\nb\n", ""},  // CRLF files read as their lines
        {"\xEF\xBB\xBF"
         "a\n",
         "a\n", ""},       // the byte-order mark is not text
        {"a", "a\n", ""},  // the last line needs no line end
        {"\xE8\x8A\xB1\n", "\xE8\x8A\xB1\n", ""},
        {std::string("a\nb\0c\n", 6), "", "line 2: a NUL character"},
        {"a\n\xF0\x9F\x98\x80\n", "", "line 2, byte 1: a character that code page 932 cannot hold"},
        {"a\rb\n", "", "line 1, byte 2: a carriage return inside the line"},
        {"\n\r\r\r\r\n\n", "", "line 2, byte 1: a carriage return inside the line"},
    };
    for (const auto& c : cases) {
        const auto entry = EncodeScriptSource(c.source);
        if (c.error.empty()) {
            ASSERT_TRUE(entry) << c.source;
            const std::string text = DecodeScriptEntry(*entry);
            EXPECT_EQ(text, c.decoded) << c.source;
            const auto again = EncodeScriptSource(text);
            ASSERT_TRUE(again) << c.source;
            EXPECT_EQ(*again, *entry) << c.source;
        } else {
            ASSERT_FALSE(entry) << c.source;
            EXPECT_EQ(entry.error(), c.error) << c.source;
        }
    }
}

}  // namespace
}  // namespace tavrin

#include "core/resources/script_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
        {"a\n\xF0\x9F\x98\x80\n", "",
         "line 2, column 1: '\xF0\x9F\x98\x80' U+1F600 cannot be written in code page 932"},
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

// One pass names every character the code page cannot hold, by line and column, and lists the
// ones it stores as a look-alike.
TEST(ScriptSource, NamesEveryCharacterTheCodePageLacksAndEveryLookAlike) {
    std::vector<std::string> lookAlikes;
    const auto entry = EncodeScriptSource(
        "Café 〜 naïve\n"
        "fine\n"
        "\xE9t\xC3\n"
        "−10 — ‖ ¢£¬\n",
        &lookAlikes);
    ASSERT_FALSE(entry);
    EXPECT_EQ(entry.error(),
              "line 1, column 4: 'é' U+00E9 cannot be written in code page 932\n"
              "line 1, column 10: 'ï' U+00EF cannot be written in code page 932\n"
              "line 3, column 1: byte 0xE9 cannot be written in code page 932\n"
              "line 3, column 3: byte 0xC3 cannot be written in code page 932");
    EXPECT_EQ(lookAlikes, (std::vector<std::string>{
                              "line 1, column 6: '〜' U+301C is stored as '～' U+FF5E",
                              "line 4, column 1: '−' U+2212 is stored as '－' U+FF0D",
                              "line 4, column 5: '—' U+2014 is stored as '―' U+2015",
                              "line 4, column 7: '‖' U+2016 is stored as '∥' U+2225",
                              "line 4, column 9: '¢' U+00A2 is stored as '￠' U+FFE0",
                              "line 4, column 10: '£' U+00A3 is stored as '￡' U+FFE1",
                              "line 4, column 11: '¬' U+00AC is stored as '￢' U+FFE2",
                          }));
    // Look-alikes alone pack, as the characters the code page has.
    lookAlikes.clear();
    const auto packed = EncodeScriptSource("〜−\n", &lookAlikes);
    ASSERT_TRUE(packed);
    EXPECT_EQ(DecodeScriptEntry(*packed), "～－\n");
    EXPECT_EQ(lookAlikes.size(), 2u);
}

}  // namespace
}  // namespace tavrin

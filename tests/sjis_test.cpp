#include <gtest/gtest.h>

#include "core/text/sjis.h"

namespace tavrin {
namespace {

TEST(Sjis, UpperChangesOnlySingleByteLetters) {
    // Half-width katakana (0xB1) are single bytes and stay; the trail byte 0x61 ('a') of a
    // double-byte character must not be upper-cased.
    const std::string mixed = std::string("ab") + "\x82\x61" + "c\xB1";
    EXPECT_EQ(SjisUpper(mixed), std::string("AB") + "\x82\x61" + "C\xB1");
}

TEST(Sjis, RoundTripsJapaneseAndExtensionRows) {
    for (const char* text : {"山田太郎", "ゲームを終了しますか？", "①髙﨑", "abc~\\"}) {
        const auto sjis = Utf8ToCp932(text);
        ASSERT_TRUE(sjis) << text;
        EXPECT_EQ(Cp932ToUtf8(*sjis), text);
    }
}

TEST(Sjis, ReportsWhereAnUnencodableCharacterIs) {
    size_t bad = 0;
    EXPECT_FALSE(Utf8ToCp932("ab\xF0\x9F\x98\x80", &bad));  // an emoji
    EXPECT_EQ(bad, 2u);
}

TEST(Sjis, DamagedBytesBecomeReplacementCharacters) {
    EXPECT_EQ(Cp932ToUtf8("a\x81"), "a\xEF\xBF\xBD");
}

}  // namespace
}  // namespace tavrin

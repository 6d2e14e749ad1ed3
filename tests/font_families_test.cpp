/*
 * Checks the font-name filter and the installed families it is fed. The filter must keep only
 * names with Japanese text, in their given order, and drop vertical '@' names, empty names and
 * Latin-only ones.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/text/font_rasteriser_families.h"
#include "core/text/sjis.h"

namespace tavrin {
namespace {

TEST(FontFamilies, TheListKeepsJapaneseNamesWithoutVerticalFonts) {
    const std::vector<std::string> names = {
        Sjis("ＭＳ 明朝"), "Arial",          Sjis("@ＭＳ 明朝"), Sjis("IPAexゴシック"), "",
        "DejaVu Sans",     Sjis("@IPA明朝"), Sjis("IPA明朝")};
    // The '@' forms, the empty name and the Latin-only names drop out, and the survivors keep
    // their input order.
    EXPECT_EQ(
        FilterFontNames(names),
        (std::vector<std::string>{Sjis("ＭＳ 明朝"), Sjis("IPAexゴシック"), Sjis("IPA明朝")}));
}

TEST(FontFamilies, InstalledJapaneseFontsShowByTheirJapaneseNames) {
    const std::vector<std::string> all = InstalledFontFamiliesSjis();
    const std::set<std::string> unique(all.begin(), all.end());
    EXPECT_EQ(unique.size(), all.size());
    // The IPA fonts the engine relies on name their families in Japanese.
    const std::vector<std::string> offered = FilterFontNames(all);
    EXPECT_FALSE(offered.empty());
    // Each offered name must survive a round trip from CP932 to UTF-8 and back.
    for (const std::string& n : offered) EXPECT_TRUE(Utf8ToCp932(Cp932ToUtf8(n))) << n;
}

}  // namespace
}  // namespace tavrin

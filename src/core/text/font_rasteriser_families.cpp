/*
 * Lists the installed font families through fontconfig and narrows them to the list a player picks
 * a message font from. InstalledFontFamiliesSjis asks fontconfig for every font's family names and
 * languages, and FamilyName takes one name per font. A std::set then removes duplicates and sorts
 * the names by their UTF-8 bytes, and each name is converted to code page 932. FilterFontNames
 * works on that Shift-JIS list afterwards.
 */
#include "core/text/font_rasteriser_families.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <set>
#include <string_view>

#include "core/text/sjis.h"

namespace tavrin {
namespace {

// The family name a Japanese desktop shows: the one fontconfig tags "ja", else the first.
std::string FamilyName(FcPattern* font) {
    std::string first;
    // FC_FAMILY and FC_FAMILYLANG values pair up by index, so the language at i tags the name at
    // i; the loop ends at the first index with no family.
    for (int i = 0;; ++i) {
        FcChar8* family = nullptr;
        if (FcPatternGetString(font, FC_FAMILY, i, &family) != FcResultMatch) break;
        FcChar8* lang = nullptr;
        const std::string name = reinterpret_cast<const char*>(family);
        if (FcPatternGetString(font, FC_FAMILYLANG, i, &lang) == FcResultMatch &&
            std::string_view(reinterpret_cast<const char*>(lang)) == "ja") {
            return name;
        }
        if (i == 0) first = name;
    }
    // A font with no family gives an empty name, which the caller skips.
    return first;
}

}  // namespace

std::vector<std::string> InstalledFontFamiliesSjis() {
    std::set<std::string> utf8;
    // An empty pattern matches every font, and the object set limits each result to family names
    // and their languages.
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, nullptr);
    if (FcFontSet* set = FcFontList(nullptr, pattern, objects)) {
        for (int i = 0; i < set->nfont; ++i) {
            std::string name = FamilyName(set->fonts[i]);
            if (!name.empty()) utf8.insert(std::move(name));
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    std::vector<std::string> out;
    for (const std::string& name : utf8) {
        if (auto sjis = Utf8ToCp932(name)) out.push_back(std::move(*sjis));
    }
    return out;
}

std::vector<std::string> FilterFontNames(const std::vector<std::string>& namesSjis) {
    std::vector<std::string> out;
    for (const std::string& n : namesSjis) {
        if (!n.empty() && n.front() == '@') continue;
        const bool japanese = std::any_of(
            n.begin(), n.end(), [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; });
        if (japanese) out.push_back(n);
    }
    return out;
}

}  // namespace tavrin

#pragma once

// The engine's own interface texts (tool bar, menus, dialogs, confirmations, notices) in the
// player's language. Every text is written in the program in Japanese; the Japanese text is the
// key a catalog translates, and a text the catalog lacks stays Japanese. Pure: a PO file in,
// lookups out.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/resources/po_file.h"

namespace tavrin {

class InterfaceCatalog {
  public:
    // Japanese everywhere: every text answers itself.
    InterfaceCatalog() = default;

    // The translated entries of a catalog (UTF-8). Untranslated and fuzzy entries are left out,
    // and so is a translation the game screen cannot draw (a character code page 932 lacks) or
    // whose printf-style conversions differ from its key's; each of those is reported in
    // `problems` with its line, and its text stays Japanese.
    static InterfaceCatalog FromPo(const PoFile& po, std::vector<PoProblem>* problems = nullptr);

    // The text in the player's language (UTF-8): the translation of a Japanese text, or the
    // text itself.
    std::string_view Find(std::string_view japanese) const;
    // The same for a text that reads otherwise in another place: the catalog's entry with that
    // msgctxt.
    std::string_view Find(std::string_view context, std::string_view japanese) const;

    bool Empty() const { return texts_.empty(); }
    size_t Size() const { return texts_.size(); }

  private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    std::unordered_map<std::string, std::string, Hash, std::equal_to<>> texts_;
};

// The catalogs to try for a language code, most particular first, as gettext looks them up:
// "pt_BR.UTF-8@euro" gives "pt_BR@euro", "pt_BR", "pt@euro", "pt". Nothing for an empty code, for
// "C" and "POSIX" (no translation), for Japanese ("ja": the texts as written) or for a code
// that is not a plain language name (nothing outside letters, digits, '_', '-', '.', '@'), so
// that a setting cannot name a file outside the catalogs' folder.
std::vector<std::string> CatalogNames(std::string_view language);

// The printf-style conversions of a text in order ("%d", "%s", "%3d"; "%%" is none): a
// translation must keep them as they are.
std::vector<std::string> PrintfConversions(std::string_view text);

}  // namespace tavrin

/*
 * Builds the table of translated interface texts from a parsed PO file and answers lookups against
 * it. It also picks catalog file names from a locale code and extracts printf conversions. FromPo
 * checks each entry against code page 932 and against PrintfConversions. It stores each entry
 * under its msgid, or under Key(context, msgid) when the entry has a context. A context entry can
 * therefore be found only through the two-argument Find. Both Find overloads fall back to the text
 * they were given, so the returned view is valid only while the catalog or the caller's text
 * lives.
 */
#include "core/text/interface_catalog.h"

#include <cctype>

#include "core/text/sjis.h"

namespace tavrin {
namespace {

// A text's key: msgctxt and msgid joined by EOT, as compiled catalogs join them.
std::string Key(std::string_view context, std::string_view text) {
    std::string key(context);
    key += '\x04';
    key += text;
    return key;
}

bool PlainLanguageCode(std::string_view s) {
    // The first character must be a letter and '/' fails the loop, so a code such as "../x" is
    // rejected.
    if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '_' && c != '-' && c != '.' && c != '@') return false;
    }
    return true;
}

}  // namespace

InterfaceCatalog InterfaceCatalog::FromPo(const PoFile& po, std::vector<PoProblem>* problems) {
    InterfaceCatalog catalog;
    auto report = [&](int line, std::string message) {
        if (problems) problems->push_back({line, std::move(message)});
    };
    for (const PoEntry& entry : po.entries) {
        const std::string& translation = entry.Translation();
        // An empty msgid is the PO header entry.
        if (entry.id.empty() || translation.empty() || entry.HasFlag("fuzzy")) continue;
        size_t bad = 0;
        // The offset is a 0-based position in the UTF-8 translation; the message reports it
        // 1-based, so a fault at offset 0 reads "byte 1".
        if (!Utf8ToCp932(translation, &bad)) {
            report(entry.strLine, "the game screen cannot draw the character at byte " +
                                      std::to_string(bad + 1) + " of the translation");
            continue;
        }
        // The lists are compared in order, so a translation that swaps "%s %d" to "%d %s" is
        // rejected, as is one that adds or drops a conversion.
        if (PrintfConversions(translation) != PrintfConversions(entry.id)) {
            report(entry.strLine, "the translation does not keep the text's % conversions");
            continue;
        }
        // A later entry with the same key replaces an earlier one.
        catalog.texts_.insert_or_assign(entry.context ? Key(*entry.context, entry.id) : entry.id,
                                        translation);
    }
    return catalog;
}

std::string_view InterfaceCatalog::Find(std::string_view japanese) const {
    // The transparent Hash and std::equal_to<> let find take a string_view without building a
    // std::string.
    const auto it = texts_.find(japanese);
    return it == texts_.end() ? japanese : std::string_view(it->second);
}

std::string_view InterfaceCatalog::Find(std::string_view context, std::string_view japanese) const {
    const auto it = texts_.find(Key(context, japanese));
    return it == texts_.end() ? japanese : std::string_view(it->second);
}

std::vector<std::string> CatalogNames(std::string_view language) {
    if (!PlainLanguageCode(language)) return {};
    // language[_territory][.codeset][@modifier]; the code set never names a catalog.
    std::string_view modifier;
    // The modifier keeps its '@' so it can be appended as is.
    if (const size_t at = language.find('@'); at != std::string_view::npos) {
        modifier = language.substr(at);
        language = language.substr(0, at);
    }
    // Without a '.', find gives npos and substr keeps the whole code.
    language = language.substr(0, language.find('.'));
    // Both "pt_BR" and "pt-BR" give the base "pt".
    const std::string_view base = language.substr(0, language.find_first_of("_-"));
    // "ja_JP.UTF-8" also has the base "ja", so any Japanese locale loads no catalog.
    if (base.empty() || base == "C" || base == "POSIX" || base == "ja") return {};
    std::vector<std::string> names;
    // Duplicates are skipped: "pt" yields just "pt", not "pt" twice.
    auto add = [&](std::string_view name, std::string_view mod) {
        std::string n = std::string(name) + std::string(mod);
        for (const std::string& known : names) {
            if (known == n) return;
        }
        names.push_back(std::move(n));
    };
    if (!modifier.empty()) add(language, modifier);
    add(language, "");
    if (!modifier.empty()) add(base, modifier);
    add(base, "");
    return names;
}

std::vector<std::string> PrintfConversions(std::string_view text) {
    std::vector<std::string> found;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        // "%%" is consumed as a pair, so "%%d" yields no conversion.
        if (i + 1 < text.size() && text[i + 1] == '%') {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < text.size() &&
               std::string_view("-+ #0123456789.lhz").find(text[j]) != std::string_view::npos) {
            ++j;
        }
        // A conversion counts only when a letter ends the flags, widths and length letters. "100%
        // sure" yields "% s" because the blank is taken as a flag. A '%' followed by something
        // else is passed over, and the scan resumes after it.
        if (j < text.size() && std::isalpha(static_cast<unsigned char>(text[j]))) {
            found.emplace_back(text.substr(i, j + 1 - i));
            i = j;
        }
    }
    return found;
}

}  // namespace tavrin

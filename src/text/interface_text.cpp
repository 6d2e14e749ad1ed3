/*
 * Picks the interface language and loads the matching .po catalog into e.interfaceText, which both
 * Tr overloads look up. LoadInterfaceCatalog must run before Tr can answer translations. It starts
 * from an empty catalog, so the texts stay Japanese when no catalog loads.
 */
#include "text/interface_text.h"

#include <cstdio>
#include <string>

#include "core/resources/file_io.h"
#include "core/resources/script_codec.h"
#include "core/text/sjis.h"
#include "shell/engine.h"

namespace tavrin {
namespace {

std::string Trimmed(std::string_view s) {
    // Strips spaces, tabs and line ends at both ends; "  en\r\n" becomes "en", and all whitespace
    // gives an empty string.
    const size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const size_t last = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(first, last + 1 - first));
}

}  // namespace

std::string_view Tr(const TForm1& e, std::string_view japanese) {
    return e.interfaceText.Find(japanese);
}

std::string_view Tr(const TForm1& e, std::string_view context, std::string_view japanese) {
    return e.interfaceText.Find(context, japanese);
}

std::string InterfaceLanguage(const TForm1& e) {
    // The setting is stored as CP932 and turned into UTF-8 before trimming.
    if (!e.settings.Language.empty()) return Trimmed(Cp932ToUtf8(e.settings.Language));
    const ArchiveSlot& patch = e.archives[ArchiveId::Data2];
    const int entry = FindEntry(patch, "LANGUAGE");
    if (entry < 0) return {};
    const auto bytes = ReadEntry(patch, entry);
    if (!bytes) return {};
    // Stored as a one-line script.
    return Trimmed(DecodeScriptEntry(*bytes));
}

void LoadInterfaceCatalog(TForm1& e) {
    e.interfaceText = InterfaceCatalog();
    const std::string language = InterfaceLanguage(e);
    const auto names = CatalogNames(language);
    // With no candidate names or no catalogs' folder it returns here, before the empty-catalog
    // notice and before the message box buttons are set.
    if (names.empty() || e.paths.catalogDir.empty()) return;
    for (const std::string& name : names) {
        const std::filesystem::path file = e.paths.catalogDir / (name + ".po");
        const auto bytes = ReadWholeFile(file);
        if (!bytes) continue;
        const PoFile po =
            ParsePo(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        std::vector<PoProblem> problems = po.problems;
        e.interfaceText = InterfaceCatalog::FromPo(po, &problems);
        for (const PoProblem& p : problems) {
            std::fprintf(stderr, "tavrin: %s:%d: %s\n", file.c_str(), p.line, p.message.c_str());
        }
        // Only the first candidate that can be read is used, even when it reported problems.
        break;
    }
    if (e.interfaceText.Empty()) {
        std::fprintf(stderr, "tavrin: no interface catalog for the language \"%s\" in %s\n",
                     language.c_str(), e.paths.catalogDir.c_str());
    }
    // Set after loading so the buttons carry the translated texts, converted back to Shift-JIS.
    e.platform.SetMessageBoxButtons(Sjis(Tr(e, "OK")), Sjis(Tr(e, "キャンセル")));
}

}  // namespace tavrin

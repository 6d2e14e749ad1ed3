// Gettext catalogs as translators hand them in: read, written back and read again, the header
// asked for its language, and read as the program's interface catalog.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/resources/po_file.h"
#include "core/text/interface_catalog.h"

using namespace tavrin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const PoFile file = ParsePo(text);
    if (const auto language = PoHeaderField(file, "Language")) CatalogNames(*language);
    const PoFile again = ParsePo(WritePo(file.entries));
    // What the writer writes, the reader reads whole.
    if (!again.problems.empty() || again.entries.size() != file.entries.size()) __builtin_trap();

    std::vector<PoProblem> problems;
    const InterfaceCatalog catalog = InterfaceCatalog::FromPo(file, &problems);
    for (const PoEntry& entry : file.entries) {
        const std::string_view shown =
            entry.context ? catalog.Find(*entry.context, entry.id) : catalog.Find(entry.id);
        // A text is shown as itself or as a translation the catalog holds.
        if (shown != entry.id && shown.empty()) __builtin_trap();
    }
    return 0;
}

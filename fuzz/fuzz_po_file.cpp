// Gettext catalogs as translators hand them in: read, written back and read again, and the
// header asked for its language.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/resources/po_file.h"

using namespace tavrin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const PoFile file = ParsePo(text);
    PoHeaderField(file, "Language");
    const PoFile again = ParsePo(WritePo(file.entries));
    // What the writer writes, the reader reads whole.
    if (!again.problems.empty() || again.entries.size() != file.entries.size()) __builtin_trap();
    return 0;
}

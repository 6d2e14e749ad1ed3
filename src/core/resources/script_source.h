#pragma once

// Scripts read from a writer's folder of UTF-8 sources (tavrin --dev --scripts DIR) instead of
// the script archive, so that an edited script runs without packing the game again.

#include <filesystem>
#include <string_view>

#include "core/common/bytes.h"
#include "core/common/result.h"

namespace tavrin {

// A script name the sources folder may be searched for: one file name, no folder part, no "."
// or "..", as the script names of archives are.
bool PlainScriptName(std::string_view name);

// The source NAME.txt (any case) of the folder as the stored entry EncodeScriptSource makes,
// at most maxBytes long once encoded. Errors: no such source, a name that is not plain, a source
// that does not encode or is too large; each says which.
Result<Bytes> ReadScriptSource(const std::filesystem::path& folder, std::string_view utf8Name,
                               size_t maxBytes);

}  // namespace tavrin

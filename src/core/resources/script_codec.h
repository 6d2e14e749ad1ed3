#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/common/bytes.h"
#include "core/common/result.h"

namespace tavrin {

// A script source (UTF-8, one script line per text line) as the stored entry: code page 932,
// each line NUL-terminated, every byte negated. The error names every character the code page
// cannot hold, one a line of its text: "line 3, column 7: 'é' U+00E9 ...". When asked, the
// characters the code page stores as a look-alike are listed in `lookAlikes`, one text each
// ("line 2, column 1: '〜' U+301C is stored as '～' U+FF5E").
Result<Bytes> EncodeScriptSource(std::string_view utf8,
                                 std::vector<std::string>* lookAlikes = nullptr);

// A stored script entry back to UTF-8 text, one line per script line, each ended by '\n'.
std::string DecodeScriptEntry(ByteSpan entry);

}  // namespace tavrin

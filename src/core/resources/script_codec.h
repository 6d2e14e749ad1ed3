#pragma once

#include <string>
#include <string_view>

#include "core/common/bytes.h"
#include "core/common/result.h"

namespace tavrin {

// A script source (UTF-8, one script line per text line) as the stored entry: code page 932,
// each line NUL-terminated, every byte negated. A character the code page cannot hold is an
// error naming its line.
Result<Bytes> EncodeScriptSource(std::string_view utf8);

// A stored script entry back to UTF-8 text, one line per script line, each ended by '\n'.
std::string DecodeScriptEntry(ByteSpan entry);

}  // namespace tavrin

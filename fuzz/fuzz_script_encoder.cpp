// Script sources as tvntool pack reads them (UTF-8 text) to the stored entry and back: what the
// encoder accepts decodes to the same lines.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/resources/script_codec.h"

using namespace tavrin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view source(reinterpret_cast<const char*>(data), size);
    const auto entry = EncodeScriptSource(source);
    // Any bytes are a stored entry too.
    DecodeScriptEntry(ByteSpan(data, size));
    if (!entry) return 0;
    const std::string text = DecodeScriptEntry(*entry);
    const auto again = EncodeScriptSource(text);
    if (!again || *again != *entry) __builtin_trap();
    return 0;
}

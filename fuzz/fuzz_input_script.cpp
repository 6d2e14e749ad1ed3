// The headless input script.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/headless/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The bytes are read as text of their full length, embedded NULs included; the result is
    // dropped.
    tavrin::ParseInputScript(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}

// Choice option groups and click-map definitions from script bytes: every read stays inside the
// script, conditions alternate so both paths run, and the read position may be anywhere.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/script/choice_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > tavrin::kScriptBufferSize) return 0;
    const int start = data[0];
    const tavrin::ScriptBytes script(data + 1, size - 1);
    int calls = 0;
    const tavrin::OptionGroup group = tavrin::ReadSelectOptions(
        script, start, [&](std::string_view) { return (++calls & 1) != 0; },
        [](int slot) { return std::string(static_cast<size_t>(slot) * 5, 'x'); });
    if (group.options.size() > tavrin::kMaxOptions) __builtin_trap();
    for (const auto& o : group.options) {
        if (o.text.size() > tavrin::kOptionTextSize) __builtin_trap();
        if (o.target < 0 || o.target > static_cast<int>(script.size())) __builtin_trap();
    }
    if (group.continuation < 0 || group.continuation > static_cast<int>(script.size())) {
        __builtin_trap();
    }
    const std::string name(reinterpret_cast<const char*>(data + 1), std::min<size_t>(size - 1, 4));
    for (const auto& o : tavrin::ReadClickMap(script, name)) {
        if (o.rect.left > o.rect.right || o.rect.top > o.rect.bottom) __builtin_trap();
        tavrin::LabelBox(o.rect, static_cast<int>(o.text.size()) * 16);
    }
    return 0;
}

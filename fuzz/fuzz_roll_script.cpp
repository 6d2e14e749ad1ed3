// Roll scripts: the ending roll's command and text lines, and the scrolling roll's lines.
#include <cstddef>
#include <cstdint>

#include "core/extras/roll_script.h"
#include "graphics/scroll_roll.h"

using namespace tavrin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ScriptBytes script(data, size);
    (void)ReadRollScript(script);
    (void)ScrollRollLines(script);
    return 0;
}

// Roll scripts run by the "roll " command (the ending roll: pictures, boxes, fades, waits) and
// by "sroll" (the scrolling roll) in a running engine, so the commands' glue sees the values
// the readers pass on: boxes turned inside out, corners at the ends of the 32-bit range.
#include <cstddef>
#include <cstdint>

#include "fuzz_game.h"

using namespace tavrin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kScriptBufferSize) return 0;
    const auto& dir = fuzzing::GameDir("roll-play");
    const ByteSpan roll(data, size);
    if (!fuzzing::WriteGameArchive(
            dir, ArchiveId::Data,
            {fuzzing::ScriptMember("MAIN", "*roll ROLL\n*sroll\n"),
             fuzzing::ScriptMember("ROLL", roll), fuzzing::ScriptMember("SROLL", roll)})) {
        return 0;
    }
    fuzzing::RunMain(dir, 40, 120000);
    return 0;
}

// Animation entries played by the "anim" and "animq" commands in a running engine: the frame
// tables, the frames' data read from the archive, their places on the screen and the pacing,
// all through the command's glue. The first 8 bytes are the position the script gives (two
// 32-bit numbers, so that places near the ends of the range are reached), the next byte picks
// the plain or the doubled form, the rest is the entry.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_game.h"

using namespace tavrin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kPrefix = 9;
    if (size < kPrefix) return 0;
    const auto x = static_cast<int32_t>(LoadLe32(data));
    const auto y = static_cast<int32_t>(LoadLe32(data + 4));
    const bool doubled = (data[8] & 1) != 0;
    const auto& dir = fuzzing::GameDir("animation-play");
    const std::string script = std::string(doubled ? "*animq" : "*anim") + " A," +
                               std::to_string(x) + "," + std::to_string(y) + ",0\n";
    if (!fuzzing::WriteGameArchive(dir, ArchiveId::Data, {fuzzing::ScriptMember("MAIN", script)}) ||
        !fuzzing::WriteGameArchive(dir, ArchiveId::Anim,
                                   {{"A", Bytes(data + kPrefix, data + size)}})) {
        return 0;
    }
    fuzzing::RunMain(dir, 20, 60000);
    return 0;
}

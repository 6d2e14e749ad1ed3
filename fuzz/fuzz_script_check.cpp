// A writer's script as the checker reads it: the expression reader on its own, then the whole
// check of one script (every argument rule, tag, group and name lookup) in a game whose other
// archives are absent. The first byte picks the part of the expression reader; the rest is the
// text, whose lines become the script's NUL-ended lines.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "devtools/script_checker.h"
#include "core/script/expression_syntax.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tavrin;
    if (size == 0 || size > 64 * 1024) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
        case 0:
            ExpressionFault(text);
            break;
        case 1:
            ConditionFault(text);
            break;
        default:
            AssignmentFault(text);
            break;
    }
    Bytes script(text.begin(), text.end());
    for (uint8_t& b : script) {
        if (b == '\n') b = 0;
    }
    script.push_back(0);
    GameUnderCheck game;
    game.scripts.push_back({"main", std::move(script)});
    game.scripts.push_back({"speakers", Bytes{'a', 0}});
    CheckGame(game);
    return 0;
}

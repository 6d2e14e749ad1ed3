// Evaluates arbitrary bytes as an expression, a condition and an assignment list.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/script/expression.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tavrin;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    static Variables vars;
    Rng rng;
    rng.Seed(static_cast<uint32_t>(size));
    EvalExpression(text, vars, rng);
    EvalCondition(text, vars, rng);
    ExecuteAssignment(text, vars, rng);
    return 0;
}

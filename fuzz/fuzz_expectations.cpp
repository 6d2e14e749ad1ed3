// The expectation lines of --expect, read and judged against a small state dump.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/headless/expectations.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built once per process and shared by every input: two fixed JSON dumps, the first with a
    // nested script name and a text page holding a non-ASCII row and an empty row.
    static const tavrin::StateDumps dumps = [] {
        tavrin::StateDumps d;
        d.Keep("a.json", nlohmann::ordered_json::parse(
                             R"({"time": 1, "V": [0, 3], "script": {"current": "main"},
                                 "text_page": {"rows": ["夕暮れ", ""]}})"));
        d.Keep("b.json", nlohmann::ordered_json::parse(R"({"time": 2, "V": [0, 4]})"));
        return d;
    }();
    const auto list =
        tavrin::ParseExpectations(std::string_view(reinterpret_cast<const char*>(data), size));
    // Only a list that parses whole is judged, each expectation against the same kept dumps, so
    // the checks see a fixed state.
    if (!list) return 0;
    for (const tavrin::Expectation& x : *list) tavrin::CheckExpectation(x, dumps);
    return 0;
}

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/common/result.h"

namespace tavrin {

// What a headless run must show in the state dumps it writes, one comment line each of an input
// script (or any text file):
//   # expect FILE.json /json/pointer VALUE   the value there equals VALUE (JSON: 3, true, "A")
//   # expect-text FILE.json TEXT             some row of the text page holds TEXT
//   # same A.json B.json                     two dumps agree in everything but the time
// FILE names a dump as the "state" event or --dump-state wrote it.
struct Expectation {
    enum class Kind { Value, Text, Same };
    Kind kind = Kind::Value;
    std::string file;
    std::string pointer;  // Value
    std::string value;    // Value: JSON text; Text: the words; Same: the other dump's name
    int line = 0;
};

// Reads the expectation lines of a file and skips every other line. A malformed expectation is
// an error that names its line.
Result<std::vector<Expectation>> ParseExpectations(std::string_view text);

// The state dumps a run wrote, by the name each was written under.
class StateDumps {
  public:
    void Keep(const std::string& name, const nlohmann::ordered_json& dump);
    // Null when no dump of that name was written.
    const nlohmann::ordered_json* Find(const std::string& name) const;

  private:
    std::vector<std::pair<std::string, nlohmann::ordered_json>> dumps_;
};

// Why the expectation does not hold in these dumps; empty when it holds.
std::string CheckExpectation(const Expectation& expectation, const StateDumps& dumps);

}  // namespace tavrin

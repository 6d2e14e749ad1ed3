/*
 * Reads check lines from an input script and tests them against the JSON state dumps a run writes.
 * ParseExpectations turns each "# expect", "# expect-text" or "# same" line into an Expectation,
 * failing on the first malformed one. StateDumps keeps each dump under its normalized path, with a
 * later dump of the same name replacing the earlier one. CheckExpectation looks up the dump an
 * expectation names and returns an empty string when the check holds, otherwise a message saying
 * what differs; values are compared as JSON, not as text.
 */
#include "platform/headless/expectations.h"

#include <filesystem>

namespace tavrin {
namespace {

using Json = nlohmann::ordered_json;

// The next blank-separated word of `rest`, taken off it.
std::string_view TakeWord(std::string_view& rest) {
    // Blanks are spaces and tabs only; when nothing but blanks remain, rest is emptied and the
    // word is empty, which is how a missing word reaches callers.
    const size_t start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        rest = {};
        return {};
    }
    rest.remove_prefix(start);
    // With no blank after the word, find_first_of gives npos and the minimum takes the word to the
    // end of rest.
    const size_t end = std::min(rest.find_first_of(" \t"), rest.size());
    const std::string_view word = rest.substr(0, end);
    rest.remove_prefix(end);
    return word;
}

// Strips spaces and tabs from both ends but keeps inner blanks, so "  [1, 2] " becomes "[1, 2]".
std::string_view Trimmed(std::string_view text) {
    const size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) return {};
    const size_t end = text.find_last_not_of(" \t");
    return text.substr(start, end - start + 1);
}

std::string DumpName(std::string_view name) {
    // "out/./a.json" and "out/x/../a.json" both become "out/a.json", both when a dump is kept and
    // when it is looked up.
    return std::filesystem::path(name).lexically_normal().string();
}

// The value at a JSON pointer, or null when the dump has none there.
const Json* At(const Json& dump, const std::string& pointer) {
    // A malformed pointer, such as one not starting with '/', throws on construction and counts as
    // no value, just as a missing member or index does.
    try {
        const Json::json_pointer p(pointer);
        return dump.contains(p) ? &dump.at(p) : nullptr;
    } catch (const Json::exception&) {
        return nullptr;
    }
}

std::string Shown(const Json& value) {
    // Compact and on one line, with invalid UTF-8 replaced rather than throwing, so any dump can
    // be shown in a message.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Compared as plain JSON: the order of an object's keys does not matter.
bool SameJson(const Json& a, const Json& b) {
    // ordered_json compares objects in insertion order; parsing both into nlohmann::json, whose
    // objects are sorted by key, makes {"a":1,"b":2} equal {"b":2,"a":1} at every depth.
    return nlohmann::json::parse(Shown(a)) == nlohmann::json::parse(Shown(b));
}

std::string CheckText(const Expectation& x, const Json& dump) {
    const Json* rows = At(dump, "/text_page/rows");
    if (rows && rows->is_array()) {
        for (const Json& row : *rows) {
            // Passes when any string row contains the value as a substring; rows that are not
            // strings are skipped, and a dump with no rows array fails.
            if (row.is_string() && row.get<std::string>().find(x.value) != std::string::npos) {
                return {};
            }
        }
    }
    return "the text page of " + x.file + " shows no \"" + x.value + "\"";
}

std::string CheckSame(const Expectation& x, const Json& a, const Json* b) {
    if (!b) return "no state dump " + x.value + " was written";
    Json first = a;
    Json second = *b;
    // The "time" member is left out of both, so two dumps taken at different moments can still
    // count as the same.
    first.erase("time");
    second.erase("time");
    // Each top-level member is compared as a whole; the message names the first differing key in
    // a's order, then any key only b has.
    for (const auto& [key, value] : first.items()) {
        if (!second.contains(key) || !SameJson(value, second[key])) {
            return x.file + " and " + x.value + " differ in \"" + key + "\"";
        }
    }
    for (const auto& [key, value] : second.items()) {
        if (!first.contains(key)) return x.file + " and " + x.value + " differ in \"" + key + "\"";
    }
    return {};
}

}  // namespace

Result<std::vector<Expectation>> ParseExpectations(std::string_view text) {
    std::vector<Expectation> list;
    int lineNumber = 0;
    // Lines split at '\n' with a trailing '\r' removed, so CRLF scripts parse the same; lineNumber
    // counts every line from 1, skipped or not.
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view rest = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNumber;
        if (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
        // Only a line whose first word is exactly "#" can hold a check; "#expect" with no blank,
        // other script lines and an unknown word after "#" are passed over.
        if (TakeWord(rest) != "#") continue;
        const std::string_view word = TakeWord(rest);
        Expectation x;
        x.line = lineNumber;
        auto fail = [&](const std::string& why) {
            return Error{"line " + std::to_string(lineNumber) + ": " + std::string(word) + " " +
                         why};
        };
        if (word == "expect") {
            x.kind = Expectation::Kind::Value;
            x.file = TakeWord(rest);
            x.pointer = TakeWord(rest);
            // VALUE is the rest of the line, trimmed, so it may contain blanks, as in a JSON
            // string or array.
            x.value = Trimmed(rest);
            if (x.value.empty()) return fail("needs FILE /json/pointer VALUE");
            try {
                [[maybe_unused]] const Json::json_pointer p(x.pointer);
            } catch (const Json::exception&) {
                return fail("needs a JSON pointer such as /modes/ChoiceMode, not " + x.pointer);
            }
            // The empty pointer parses as the whole document, so it passes the check above and is
            // refused here.
            if (x.pointer.empty()) return fail("needs a JSON pointer such as /modes/ChoiceMode");
            // Parsed without exceptions; is_discarded marks text that is not JSON.
            if (Json::parse(x.value, nullptr, false).is_discarded()) {
                return fail("needs a JSON value (3, true, \"text\", [1,2]), not " + x.value);
            }
        } else if (word == "expect-text") {
            x.kind = Expectation::Kind::Text;
            x.file = TakeWord(rest);
            x.value = Trimmed(rest);
            if (x.value.empty()) return fail("needs FILE TEXT");
        } else if (word == "same") {
            x.kind = Expectation::Kind::Same;
            x.file = TakeWord(rest);
            x.value = TakeWord(rest);
            // Exactly two dump names: a missing second name or any extra word fails.
            if (x.value.empty() || !Trimmed(rest).empty()) return fail("needs two state dumps");
        } else {
            continue;
        }
        list.push_back(std::move(x));
    }
    return list;
}

// A linear search keeps dumps in the order they were first written; a repeated name overwrites its
// dump in place.
void StateDumps::Keep(const std::string& name, const Json& dump) {
    const std::string key = DumpName(name);
    for (auto& [n, d] : dumps_) {
        if (n == key) {
            d = dump;
            return;
        }
    }
    dumps_.emplace_back(key, dump);
}

const Json* StateDumps::Find(const std::string& name) const {
    const std::string key = DumpName(name);
    for (const auto& [n, d] : dumps_) {
        if (n == key) return &d;
    }
    return nullptr;
}

std::string CheckExpectation(const Expectation& x, const StateDumps& dumps) {
    const Json* dump = dumps.Find(x.file);
    // The first named dump must exist for every kind of check; for same, the second name is looked
    // up when CheckSame is called.
    if (!dump) return "no state dump " + x.file + " was written";
    switch (x.kind) {
        case Expectation::Kind::Text:
            return CheckText(x, *dump);
        case Expectation::Kind::Same:
            return CheckSame(x, *dump, dumps.Find(x.value));
        case Expectation::Kind::Value:
            break;
    }
    // The value is parsed again here, and the is_discarded test also covers an Expectation not
    // built by ParseExpectations.
    const Json expected = Json::parse(x.value, nullptr, false);
    const Json* found = At(*dump, x.pointer);
    // A missing member is reported apart from a wrong value, which shows the found JSON compactly
    // next to the expected text.
    if (!found) return x.file + " has no " + x.pointer;
    if (expected.is_discarded() || !SameJson(*found, expected)) {
        return x.file + " " + x.pointer + " is " + Shown(*found) + ", not " + x.value;
    }
    return {};
}

}  // namespace tavrin

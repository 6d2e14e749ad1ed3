/*
 * Keeps the settings as an ordered list of sections, each an ordered list of name and value pairs
 * held as UTF-8 text, and moves them between that list and INI text. Parse and Load fill the list
 * line by line, and Serialise and Save write it back in the same order. Every write goes through
 * Slot, which finds a section and name without regard to case or appends them, and every read goes
 * through Find. Texts pass between the Shift-JIS callers and the UTF-8 store through the sjis
 * conversions on the way in and on the way out.
 */
#include "shell/settings_store.h"

#include <charconv>
#include <cstdio>

#include "resources/file_io.h"
#include "text/sjis.h"

namespace tavrin {
namespace {

// Both Find and Slot match sections and names through this comparison.
bool EqualNoCase(std::string_view a, std::string_view b) {
    return SjisEqualNoCase(a, b);
}

// Spaces and tabs go from the front, and spaces, tabs and carriage returns from the back, so a
// file with CRLF line ends parses like one with LF.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// Line breaks and NULs cannot live inside an INI value; they never occur in settings the
// engine writes, and dropping them keeps a hostile value from adding lines.
std::string OneLine(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c != '\n' && c != '\r' && c != '\0') out += c;
    }
    return out;
}

}  // namespace

void SettingsStore::Parse(std::string_view iniText) {
    sections_.clear();
    std::string current;
    while (!iniText.empty()) {
        // When no newline remains, end is npos: substr takes the rest, and remove_prefix below
        // empties the view, which ends the loop; otherwise the newline itself is consumed too.
        const size_t end = iniText.find('\n');
        std::string_view line = Trim(iniText.substr(0, end));
        iniText.remove_prefix(end == std::string_view::npos ? iniText.size() : end + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        // A header without a closing bracket is skipped and leaves the current section as it was;
        // "[ Video ]" names "Video" after trimming, while "[]" empties current, so the pairs after
        // it are dropped until the next header.
        if (line.front() == '[') {
            const size_t close = line.find(']');
            if (close != std::string_view::npos)
                current = std::string(Trim(line.substr(1, close - 1)));
            continue;
        }
        const size_t eq = line.find('=');
        // Pairs before the first header are dropped. Only the first '=' splits, so "a=b=c" gives
        // the name "a" and the value "b=c".
        if (eq == std::string_view::npos || current.empty()) continue;
        const std::string_view name = Trim(line.substr(0, eq));
        if (name.empty()) continue;
        // Slot reuses an entry that is already there, so a name repeated in a section keeps its
        // first spelling and its last value.
        Slot(current, name).utf8 = std::string(Trim(line.substr(eq + 1)));
    }
}

// Sections and values come out in the order they were first read or written, each section followed
// by a blank line.
std::string SettingsStore::Serialise() const {
    std::string out;
    for (const auto& section : sections_) {
        out += "[" + section.name + "]\n";
        for (const auto& v : section.values) out += v.name + "=" + v.utf8 + "\n";
        out += "\n";
    }
    return out;
}

void SettingsStore::Load(const std::filesystem::path& file) {
    // Emptied before reading, so a failed read leaves no values behind from an earlier Load.
    sections_.clear();
    const auto bytes = ReadWholeFile(file);
    if (!bytes) return;
    Parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

bool SettingsStore::Save(const std::filesystem::path& file) const {
    std::error_code ec;
    // A folder that cannot be made is not reported here; it shows up as WriteFileAtomic failing.
    std::filesystem::create_directories(file.parent_path(), ec);
    const std::string text = Serialise();
    return WriteFileAtomic(file,
                           ByteSpan(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// The returned pointer points into the vectors and lasts only until a write appends a value or a
// section.
const SettingsStore::Value* SettingsStore::Find(std::string_view section,
                                                std::string_view name) const {
    for (const auto& s : sections_) {
        if (!EqualNoCase(s.name, section)) continue;
        for (const auto& v : s.values) {
            if (EqualNoCase(v.name, name)) return &v;
        }
    }
    return nullptr;
}

// Appends the section and then the value when they are missing; a new value's text stays empty
// until the caller fills it. The name goes through OneLine, so it cannot add lines to the file.
SettingsStore::Value& SettingsStore::Slot(std::string_view section, std::string_view name) {
    Section* target = nullptr;
    for (auto& s : sections_) {
        if (EqualNoCase(s.name, section)) target = &s;
    }
    if (!target) target = &sections_.emplace_back(Section{std::string(section), {}});
    for (auto& v : target->values) {
        if (EqualNoCase(v.name, name)) return v;
    }
    return target->values.emplace_back(Value{OneLine(name), {}});
}

bool SettingsStore::Has(std::string_view section, std::string_view name) const {
    return Find(section, name) != nullptr;
}

int32_t SettingsStore::ReadInteger(std::string_view section, std::string_view name,
                                   int32_t fallback) const {
    const Value* v = Find(section, name);
    if (!v) return fallback;
    int32_t result = 0;
    const char* begin = v->utf8.data();
    const char* end = begin + v->utf8.size();
    // The whole text must be a number: "12" gives 12, while "12px", "+5", "" or a number outside
    // the int32_t range give the fallback.
    const auto [ptr, ec] = std::from_chars(begin, end, result);
    if (ec != std::errc() || ptr != end) return fallback;
    return result;
}

std::string SettingsStore::ReadText(std::string_view section, std::string_view name,
                                    std::string_view fallbackSjis) const {
    const Value* v = Find(section, name);
    if (!v) return std::string(fallbackSjis);
    // Text that has no code page 932 form reads as the fallback, just like a missing value.
    if (auto sjis = Utf8ToCp932(v->utf8)) return *sjis;
    return std::string(fallbackSjis);
}

void SettingsStore::WriteInteger(std::string_view section, std::string_view name, int32_t value) {
    Slot(section, name).utf8 = std::to_string(value);
}

void SettingsStore::WriteText(std::string_view section, std::string_view name,
                              std::string_view sjis) {
    Slot(section, name).utf8 = OneLine(Cp932ToUtf8(sjis));
}

}  // namespace tavrin

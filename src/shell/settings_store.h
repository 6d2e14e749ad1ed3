#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

// The persistent settings: sections of named values in an INI file. Names and sections are
// compared without regard to case. Values are kept as text; texts are Shift-JIS inside the
// engine and UTF-8 in the file, so people can read and edit it.
class SettingsStore {
  public:
    // Parses INI text. Lines that are not "[section]" or "name=value" are ignored, so a damaged
    // file loses only its damaged lines.
    void Parse(std::string_view iniText);
    std::string Serialise() const;

    // A missing or unreadable file reads as an empty store (every value at its default).
    void Load(const std::filesystem::path& file);
    // Replaces the file atomically; false when it cannot be written (the old file stays).
    bool Save(const std::filesystem::path& file) const;

    int32_t ReadInteger(std::string_view section, std::string_view name, int32_t fallback) const;
    std::string ReadText(std::string_view section, std::string_view name,
                         std::string_view fallbackSjis) const;
    void WriteInteger(std::string_view section, std::string_view name, int32_t value);
    void WriteText(std::string_view section, std::string_view name, std::string_view sjis);
    bool Has(std::string_view section, std::string_view name) const;

  private:
    struct Value {
        std::string name;  // as first written
        std::string utf8;
    };
    struct Section {
        std::string name;
        std::vector<Value> values;
    };
    const Value* Find(std::string_view section, std::string_view name) const;
    Value& Slot(std::string_view section, std::string_view name);

    std::vector<Section> sections_;
};

}  // namespace tavrin

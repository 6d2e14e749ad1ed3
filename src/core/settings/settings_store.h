#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/resources/file_io.h"

namespace tavrin {

// The persistent settings: sections of named values in an INI file. Names and sections are
// compared without regard to case. Values are kept as text; texts are Shift-JIS inside the
// engine and UTF-8 in the file, so people can read and edit it.
class SettingsStore {
  public:
    // Parses INI text. Lines that are not "[section]" or "name=value" are ignored, so a damaged
    // file loses only its damaged lines. The text is kept: writing it back changes only the
    // lines of values written since.
    void Parse(std::string_view iniText);
    // The text parsed, with every value written since in place of its old line (all of them,
    // when a name occurs twice) and new values added at the end of their section.
    std::string Serialise() const;

    // A settings file larger than this is not read: no settings the engine or a person writes
    // come near it.
    static constexpr uint64_t kFileLimit = uint64_t{8} << 20;

    // A missing, unreadable or too large file reads as an empty store (every value at its
    // default); what kept it from being read, None when it was read.
    ReadError Load(const std::filesystem::path& file);
    // Replaces the file atomically when a value was written since the last Load or Save (true
    // when nothing needed writing); false when it cannot be written (the old file stays), and
    // the written values stay pending for the next Save.
    bool Save(const std::filesystem::path& file);
    bool HasChanges() const { return changes_ > 0; }

    int32_t ReadInteger(std::string_view section, std::string_view name, int32_t fallback) const;
    std::string ReadText(std::string_view section, std::string_view name,
                         std::string_view fallbackSjis) const;
    void WriteInteger(std::string_view section, std::string_view name, int32_t value);
    void WriteText(std::string_view section, std::string_view name, std::string_view sjis);
    bool Has(std::string_view section, std::string_view name) const;

  private:
    struct Value {
        uint32_t section = 0;  // position in sections_
        std::string name;      // as first written
        std::string utf8;
        bool changed = false;
    };
    struct Section {
        std::string name;  // as first written
        // Names folded to upper case: the position of their value in values_.
        std::unordered_map<std::string, size_t> index;
    };
    std::optional<uint32_t> FindSection(std::string_view section) const;
    uint32_t SectionNumber(std::string_view section);
    const Value* Find(std::string_view section, std::string_view name) const;
    // The value of the name, made empty when new; added tells which.
    Value& Slot(uint32_t section, std::string_view name, bool* added = nullptr);
    void Write(std::string_view section, std::string_view name, std::string utf8);

    std::vector<Section> sections_;
    std::vector<Value> values_;
    std::string text_;
    size_t changes_ = 0;
};

}  // namespace tavrin

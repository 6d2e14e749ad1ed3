/*
 * Holds an INI file as its original text plus a table of parsed values grouped by section. Section
 * and key names are matched with single-byte letters folded to upper case. Parse fills the table;
 * Write marks values as changed and counts them. Save rebuilds the file from the original lines,
 * replacing changed values where they stand and adding new keys after their section or in new
 * sections. It writes the result atomically and keeps the written text as the new base. Values are
 * held as UTF-8 and converted to and from Shift-JIS by the text accessors.
 */
#include "core/settings/settings_store.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>

#include "core/resources/file_io.h"
#include "core/text/sjis.h"

namespace tavrin {
namespace {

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

// Before the first section, or after "[]": values there are ignored.
constexpr uint32_t kNoSection = UINT32_MAX;

// A name folded to upper case as SjisUpper folds it: single-byte letters only.
std::string Folded(std::string_view name) {
    std::string out(name);
    for (size_t i = 0; i < out.size(); ++i) {
        // A Shift-JIS trail byte can fall in the range a..z, so the byte after a lead byte is
        // skipped rather than folded; only letters standing on their own become upper case.
        if (IsSjisLeadByte(static_cast<uint8_t>(out[i]))) {
            ++i;
        } else if (out[i] >= 'a' && out[i] <= 'z') {
            out[i] = static_cast<char>(out[i] - 'a' + 'A');
        }
    }
    return out;
}

// One line of INI text as the parser sees it.
struct Line {
    enum Kind { Other, Section, Value } kind = Other;
    std::string_view section;  // for Section
    std::string_view name;     // for Value
    std::string_view value;    // for Value
};

Line Classify(std::string_view raw) {
    const std::string_view line = Trim(raw);
    // Blank lines, comments that start with ; or #, an unclosed [ and a line with no = or with an
    // empty name all come back as Other, and saving copies them through unchanged.
    if (line.empty() || line.front() == ';' || line.front() == '#') return {};
    if (line.front() == '[') {
        const size_t close = line.find(']');
        if (close == std::string_view::npos) return {};
        return {Line::Section, Trim(line.substr(1, close - 1)), {}, {}};
    }
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return {};
    const std::string_view name = Trim(line.substr(0, eq));
    if (name.empty()) return {};
    // Only the first = splits the line, so "a=b=c" gives the name a and the value b=c.
    return {Line::Value, {}, name, Trim(line.substr(eq + 1))};
}

// Calls f(line without its break, line with its break) for each line of text.
template <class F>
void ForEachLine(std::string_view text, F&& f) {
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const size_t next = end == std::string_view::npos ? text.size() : end + 1;
        f(text.substr(0, end == std::string_view::npos ? text.size() : end), text.substr(0, next));
        text.remove_prefix(next);
    }
}

}  // namespace

void SettingsStore::Parse(std::string_view iniText) {
    // Parse replaces everything, pending changes included, and keeps its own copy of the text so
    // that Serialise can rebuild the file from it.
    sections_.clear();
    values_.clear();
    changes_ = 0;
    text_ = std::string(iniText);
    uint32_t current = kNoSection;
    ForEachLine(std::string_view(text_), [&](std::string_view raw, std::string_view) {
        const Line line = Classify(raw);
        if (line.kind == Line::Section) {
            // A section line registers its section even if no values follow. An empty name makes
            // values be ignored until the next section. Repeated sections merge, and a repeated
            // key keeps the last value read.
            current = line.section.empty() ? kNoSection : SectionNumber(line.section);
        } else if (line.kind == Line::Value && current != kNoSection) {
            Slot(current, line.name).utf8 = std::string(line.value);
        }
    });
}

std::string SettingsStore::Serialise() const {
    // The file's own lines, with written values put in place; where each section's last value
    // line ends, so that new values join their section.
    std::string out;
    out.reserve(text_.size() + 64 * changes_);
    // placed marks values already written in place, so they are not added a second time as new
    // lines.
    std::vector<bool> placed(values_.size(), false);
    std::map<uint32_t, size_t> sectionEnd;  // section -> offset in out after its last line
    uint32_t current = kNoSection;
    ForEachLine(std::string_view(text_), [&](std::string_view raw, std::string_view whole) {
        const Line line = Classify(raw);
        if (line.kind == Line::Section) {
            const auto found = line.section.empty() ? std::nullopt : FindSection(line.section);
            current = found ? *found : kNoSection;
        }
        const Section* section = current != kNoSection ? &sections_[current] : nullptr;
        const auto found = section && line.kind == Line::Value
                               ? section->index.find(Folded(line.name))
                               : std::unordered_map<std::string, size_t>::const_iterator{};
        // Only changed values rewrite their line. The key keeps its spelling from the file, but
        // the spacing around = is lost.
        if (section && line.kind == Line::Value && found != section->index.end() &&
            values_[found->second].changed) {
            out += std::string(line.name) + "=" + values_[found->second].utf8 + "\n";
            placed[found->second] = true;
        } else {
            out += whole;
            if (!whole.empty() && whole.back() != '\n') out += '\n';
        }
        // Comment and blank lines do not move a section's end, so new keys go right after its last
        // value or its header, ahead of any trailing comments.
        if (section && line.kind != Line::Other) sectionEnd[current] = out.size();
    });
    // New values: after their section's last line, or in a new section at the end.
    std::map<size_t, std::string, std::greater<>> inserts;
    std::vector<std::string> newSections;
    std::map<uint32_t, size_t> newSectionOf;
    for (size_t i = 0; i < values_.size(); ++i) {
        const Value& v = values_[i];
        if (!v.changed || placed[i]) continue;
        const std::string line = v.name + "=" + v.utf8 + "\n";
        // A value whose section appears in the file joins that section. A section that exists only
        // in memory gets a new block, made once and shared by all of its new values.
        if (const auto end = sectionEnd.find(v.section); end != sectionEnd.end()) {
            inserts[end->second] += line;
            continue;
        }
        auto [at, added] = newSectionOf.try_emplace(v.section, newSections.size());
        if (added) newSections.push_back("[" + sections_[v.section].name + "]\n");
        newSections[at->second] += line;
    }
    for (const auto& [offset, lines] : inserts) out.insert(offset, lines);
    for (const auto& section : newSections) {
        // A blank line separates a new section from the text before it, unless the text is empty
        // or already ends in a blank line: "a=1\n" becomes "a=1\n\n[S]\n...".
        if (!out.empty() && out.back() == '\n' && (out.size() < 2 || out[out.size() - 2] != '\n'))
            out += '\n';
        out += section;
    }
    return out;
}

ReadError SettingsStore::Load(const std::filesystem::path& file) {
    ReadError why = ReadError::None;
    const auto bytes = ReadWholeFile(file, kFileLimit, &why);
    // A file that cannot be read leaves the store empty, as if an empty file had been parsed, and
    // the reason is returned.
    Parse(bytes ? std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())
                : std::string_view());
    return bytes ? ReadError::None : why;
}

bool SettingsStore::Save(const std::filesystem::path& file) {
    // With nothing changed the file is not touched, and a missing file is not created.
    if (changes_ == 0) return true;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::string text = Serialise();
    const bool ok =
        WriteFileAtomic(file, ByteSpan(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    if (!ok) return false;
    // The written text becomes the base only after a successful write, so a failed Save keeps
    // every change pending for the next one.
    text_ = std::move(text);
    for (Value& v : values_) v.changed = false;
    changes_ = 0;
    return true;
}

std::optional<uint32_t> SettingsStore::FindSection(std::string_view section) const {
    // Files hold a handful of sections.
    const std::string wanted = Folded(section);
    for (size_t i = 0; i < sections_.size(); ++i) {
        if (Folded(sections_[i].name) == wanted) return static_cast<uint32_t>(i);
    }
    return std::nullopt;
}

uint32_t SettingsStore::SectionNumber(std::string_view section) {
    if (const auto found = FindSection(section)) return *found;
    sections_.push_back(Section{OneLine(section), {}});
    return static_cast<uint32_t>(sections_.size() - 1);
}

const SettingsStore::Value* SettingsStore::Find(std::string_view section,
                                                std::string_view name) const {
    const auto number = FindSection(section);
    if (!number) return nullptr;
    const auto& index = sections_[*number].index;
    const auto found = index.find(Folded(name));
    return found == index.end() ? nullptr : &values_[found->second];
}

SettingsStore::Value& SettingsStore::Slot(uint32_t section, std::string_view name, bool* added) {
    // The index maps folded names to positions in values_. A new name takes the next position,
    // which stays valid because values_ only grows until the next Parse.
    const auto [found, fresh] = sections_[section].index.try_emplace(Folded(name), values_.size());
    if (fresh) values_.push_back(Value{section, OneLine(name), {}, false});
    if (added) *added = fresh;
    return values_[found->second];
}

void SettingsStore::Write(std::string_view section, std::string_view name, std::string utf8) {
    bool added = false;
    Value& v = Slot(SectionNumber(section), name, &added);
    // A new key is always marked as changed, even when its value is empty. An existing key written
    // with its current value stays unchanged.
    if (!added && v.utf8 == utf8) return;  // the store already says so: nothing to write
    v.utf8 = std::move(utf8);
    // changes_ counts values, not writes: writing one key three times before a Save counts once.
    if (!v.changed) {
        v.changed = true;
        ++changes_;
    }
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
    // from_chars must take the whole value: "12" gives 12, while "12px", "+5", an empty value or a
    // number beyond int32 gives the fallback.
    const auto [ptr, ec] = std::from_chars(begin, end, result);
    if (ec != std::errc() || ptr != end) return fallback;
    return result;
}

std::string SettingsStore::ReadText(std::string_view section, std::string_view name,
                                    std::string_view fallbackSjis) const {
    const Value* v = Find(section, name);
    if (!v) return std::string(fallbackSjis);
    // A stored value that cannot be converted to code page 932 falls back as if the key were
    // absent.
    if (auto sjis = Utf8ToCp932(v->utf8)) return *sjis;
    return std::string(fallbackSjis);
}

void SettingsStore::WriteInteger(std::string_view section, std::string_view name, int32_t value) {
    Write(section, name, std::to_string(value));
}

void SettingsStore::WriteText(std::string_view section, std::string_view name,
                              std::string_view sjis) {
    // Line breaks and NULs are removed after the conversion to UTF-8, so a written text always
    // stays on one line of the file.
    Write(section, name, OneLine(Cp932ToUtf8(sjis)));
}

}  // namespace tavrin

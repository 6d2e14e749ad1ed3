/*
 * Reads gettext PO text into a PoFile of entries plus numbered problems, and writes entries back
 * as PO text. Reader is a line-by-line state machine. Comment and keyword lines start or fill the
 * pending entry, and quoted continuation lines append to whichever field the last keyword opened.
 * Finish commits the pending entry when the next one begins and at end of input. Problem records
 * an error and drops the entry, skipping its remaining lines until a blank line, comment, msgctxt
 * or msgid. WritePo, WriteString and PoQuote produce text that ParsePo reads back, with escapes
 * that Unquote undoes.
 */
#include "core/resources/po_file.h"

#include <algorithm>
#include <set>
#include <utility>

namespace tavrin {
namespace {

// Only spaces and tabs count as leading blanks.
std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

// A trailing '\r' is removed too, so CRLF lines read the same as LF lines.
std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool IsOctal(char c) {
    return c >= '0' && c <= '7';
}

// Returns -1 for a non-hex character; the \x loop uses this to stop.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One quoted string: the text between its quotes with the escapes undone. The quoted string
// must be all that is left of the line.
std::optional<std::string> Unquote(std::string_view s, std::string& why) {
    // A lone '"' is shorter than 2 characters, so it is refused here rather than as an unclosed
    // string.
    s = TrimRight(TrimLeft(s));
    if (s.size() < 2 || s.front() != '"') {
        why = "a quoted string was expected";
        return std::nullopt;
    }
    std::string out;
    // Index 0 is the opening quote; scanning starts just after it.
    size_t i = 1;
    for (;;) {
        if (i >= s.size()) {
            why = "the string has no closing quote";
            return std::nullopt;
        }
        const char c = s[i];
        if (c == '"') break;
        if (c != '\\') {
            out.push_back(c);
            ++i;
            continue;
        }
        if (i + 1 >= s.size()) {
            why = "the string ends in a backslash";
            return std::nullopt;
        }
        const char e = s[i + 1];
        i += 2;
        switch (e) {
            case 'n':
                out.push_back('\n');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case 'a':
                out.push_back('\a');
                break;
            case 'b':
                out.push_back('\b');
                break;
            case 'f':
                out.push_back('\f');
                break;
            case 'v':
                out.push_back('\v');
                break;
            case '"':
            case '\\':
            case '\'':
            case '?':
                out.push_back(e);
                break;
            // At most two hex digits are taken, so "\x7e9" gives byte 0x7E followed by '9'.
            case 'x': {
                unsigned value = 0;
                size_t digits = 0;
                while (i < s.size() && digits < 2 && HexValue(s[i]) >= 0) {
                    value = value * 16 + static_cast<unsigned>(HexValue(s[i]));
                    ++i;
                    ++digits;
                }
                if (digits == 0) {
                    why = "\\x without hexadecimal digits";
                    return std::nullopt;
                }
                out.push_back(static_cast<char>(value));
                break;
            }
            default:
                // An octal escape takes up to three digits in all. "\101" gives 65, and "\777"
                // gives 511, masked to 255.
                if (IsOctal(e)) {
                    unsigned value = static_cast<unsigned>(e - '0');
                    for (int k = 0; k < 2 && i < s.size() && IsOctal(s[i]); ++k, ++i)
                        value = value * 8 + static_cast<unsigned>(s[i] - '0');
                    out.push_back(static_cast<char>(value & 0xFF));
                    break;
                }
                why = std::string("unknown escape \\") + e;
                return std::nullopt;
        }
    }
    // i is at the closing quote, so it must be the last character of the trimmed text.
    if (i + 1 != s.size()) {
        why = "text after the closing quote";
        return std::nullopt;
    }
    return out;
}

// Where the string of a keyword goes, so that continuation lines append to it.
enum class Field { None, Context, Id, IdPlural, Str };

class Reader {
  public:
    // Skips a UTF-8 byte-order mark, splits on '\n' with lines numbered from 1, and calls Finish
    // at the end so the last entry is committed.
    PoFile Read(std::string_view text) {
        if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        int number = 0;
        while (!text.empty()) {
            const size_t end = text.find('\n');
            const std::string_view line = TrimRight(text.substr(0, end));
            // A last line with no newline is consumed whole.
            text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
            ++number;
            ReadLine(TrimLeft(line), number);
        }
        Finish();
        return std::move(file_);
    }

  private:
    void ReadLine(std::string_view line, int number) {
        if (line.empty()) {
            // Clearing skipping_ lets the next line start a fresh entry.
            skipping_ = false;  // a blank line ends an entry that could not be read
            return;
        }
        if (line[0] == '#') {
            // "#~" and "#|" lines are ignored completely, without ending the pending entry.
            if (line.size() > 1 && (line[1] == '~' || line[1] == '|')) return;
            // A comment after msgid or msgstr belongs to the next entry, so the pending one is
            // committed first. While skipping, the entry was already cleared.
            if (!skipping_ && (seenId_ || seenStr_)) Finish();
            skipping_ = false;
            const auto rest = [&] { return std::string(TrimLeft(line.substr(2))); };
            // Translator comments are kept exactly as written after "# ", with no trimming. A bare
            // "#" becomes an empty string, which WritePo writes back as "#".
            if (line.size() == 1 || line[1] == ' ') {
                entry_.translatorComments.push_back(line.size() > 1 ? std::string(line.substr(2))
                                                                    : std::string());
            } else if (line[1] == '.') {
                entry_.extractedComments.push_back(rest());
            } else if (line[1] == ':') {
                entry_.references.push_back(rest());
            } else if (line[1] == ',') {
                // "#, fuzzy, c-format" gives {"fuzzy", "c-format"}; empty pieces are dropped.
                // Other "#x" forms are ignored, but they still end the previous entry.
                std::string_view flags = line.substr(2);
                while (!flags.empty()) {
                    const size_t comma = flags.find(',');
                    const std::string_view flag = TrimRight(TrimLeft(flags.substr(0, comma)));
                    if (!flag.empty()) entry_.flags.emplace_back(flag);
                    flags.remove_prefix(comma == std::string_view::npos ? flags.size() : comma + 1);
                }
            }
            return;
        }
        if (skipping_ && line[0] == '"') return;
        if (line[0] == '"') {
            // A continuation line appends to the field the last keyword opened.
            if (field_ == Field::None) return Problem(number, "a string without a keyword");
            std::string why;
            const auto s = Unquote(line, why);
            if (!s) return Problem(number, why);
            Target() += *s;
            return;
        }
        // The keyword ends at a space, tab or quote, so msgid"x" is accepted and rest keeps the
        // quote.
        const size_t space = line.find_first_of(" \t\"");
        const std::string_view keyword = line.substr(0, space);
        const std::string_view rest =
            space == std::string_view::npos ? std::string_view{} : line.substr(space);
        std::string why;
        if (keyword == "msgctxt") {
            // A second msgctxt also ends the pending entry. Finish silently discards a msgctxt
            // that had no msgid.
            if (seenId_ || seenStr_ || entry_.context) Finish();
            skipping_ = false;
            StartKeyword(number);
            entry_.context.emplace();
            field_ = Field::Context;
        } else if (keyword == "msgid") {
            skipping_ = false;
            // A msgid right after a msgctxt keeps that context, because neither seen flag is set
            // yet.
            if (seenStr_ || seenId_) Finish();
            StartKeyword(number);
            seenId_ = true;
            field_ = Field::Id;
        } else if (keyword == "msgid_plural") {
            // While an entry is being skipped, msgid_plural and msgstr lines are ignored without
            // new problems.
            if (skipping_) return;
            if (!seenId_ || seenStr_ || entry_.idPlural)
                return Problem(number, "msgid_plural must follow msgid");
            entry_.idPlural.emplace();
            field_ = Field::IdPlural;
        } else if (keyword == "msgstr" || keyword.rfind("msgstr[", 0) == 0) {
            if (skipping_) return;
            if (!seenId_) return Problem(number, "msgstr without a msgid before it");
            // The keyword form must match the entry: msgstr[N] only with msgid_plural, and plain
            // msgstr only without it.
            const bool plural = keyword != "msgstr";
            if (plural != entry_.idPlural.has_value()) {
                return Problem(number, plural ? "msgstr[N] in an entry without msgid_plural"
                                              : "an entry with msgid_plural needs msgstr[N]");
            }
            if (plural) {
                // Indices must run 0, 1, 2 and so on in order. With one string already read, the
                // keyword must be "msgstr[1]", whose substr(7) is "1]".
                const std::string_view index = keyword.substr(7);
                const std::string expected = std::to_string(entry_.strings.size()) + "]";
                if (index != expected) {
                    return Problem(number,
                                   "expected msgstr[" + expected + " for the next plural form");
                }
            }
            // strLine keeps the line of the first msgstr.
            if (entry_.strings.empty()) entry_.strLine = number;
            entry_.strings.emplace_back();
            seenStr_ = true;
            field_ = Field::Str;
        } else {
            // Long unknown keywords are cut to 40 characters in the message.
            return Problem(number, "unknown keyword " + std::string(keyword.substr(0, 40)));
        }
        // The keyword's own line must hold exactly one quoted string. If it does not, Problem
        // drops the whole entry, even after msgid set seenId_.
        const auto s = Unquote(rest, why);
        if (!s) return Problem(number, why);
        Target() = *s;
    }

    // The entry's line is that of its first msgctxt or msgid, and later keywords do not move it.
    void StartKeyword(int number) {
        if (entry_.line == 0) entry_.line = number;
    }

    // ReadLine refuses continuation lines while field_ is None, so in practice the fall-through
    // serves Field::Str and the last msgstr.
    std::string& Target() {
        switch (field_) {
            case Field::Context:
                return *entry_.context;
            case Field::Id:
                return entry_.id;
            case Field::IdPlural:
                return *entry_.idPlural;
            case Field::Str:
            case Field::None:
                break;
        }
        return entry_.strings.back();
    }

    // An entry that cannot be read is dropped with the rest of its lines.
    void Problem(int number, std::string message) {
        // Everything read so far for this entry is lost. Skipping lasts until a blank line,
        // comment, msgctxt or msgid.
        file_.problems.push_back({number, std::move(message)});
        entry_ = PoEntry{};
        seenId_ = seenStr_ = false;
        field_ = Field::None;
        skipping_ = true;
    }

    // Only an entry with both msgid and msgstr is kept. The first entry with a given (context, id)
    // wins, and later ones are reported at their first line. An entry holding only comments is
    // discarded without a problem.
    void Finish() {
        if (seenId_ && seenStr_) {
            const auto key = std::make_pair(entry_.context, entry_.id);
            if (!keys_.insert(key).second) {
                file_.problems.push_back(
                    {entry_.line, "the same msgctxt and msgid as an entry before it"});
            } else {
                file_.entries.push_back(std::move(entry_));
            }
        } else if (seenId_) {
            file_.problems.push_back({entry_.line, "msgid without a msgstr"});
        }
        entry_ = PoEntry{};
        seenId_ = seenStr_ = false;
        field_ = Field::None;
    }

    PoFile file_;
    PoEntry entry_;
    bool seenId_ = false;
    bool seenStr_ = false;
    bool skipping_ = false;
    Field field_ = Field::None;
    // A missing context and an empty context are different keys.
    std::set<std::pair<std::optional<std::string>, std::string>> keys_;
};

// Text stays on one line unless it has a newline before its last character. "a\nb" is written as
// "" followed by "a\n" and "b", while "a\n" stays on a single line.
void WriteString(std::string& out, std::string_view keyword, std::string_view text) {
    out += keyword;
    out += ' ';
    const size_t newline = text.find('\n');
    if (newline == std::string_view::npos || newline + 1 == text.size()) {
        out += PoQuote(text);
        out += '\n';
        return;
    }
    // Text with line breaks: an empty first line, then one line per line of the text.
    out += "\"\"\n";
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const size_t take = end == std::string_view::npos ? text.size() : end + 1;
        out += PoQuote(text.substr(0, take));
        out += '\n';
        text.remove_prefix(take);
    }
}

}  // namespace

bool PoEntry::HasFlag(std::string_view flag) const {
    for (const std::string& f : flags) {
        if (f == flag) return true;
    }
    return false;
}

// Returns the first string, or a shared empty string when there is none; the reference stays valid
// either way.
const std::string& PoEntry::Translation() const {
    static const std::string kNone;
    return strings.empty() ? kNone : strings.front();
}

PoFile ParsePo(std::string_view text) {
    return Reader().Read(text);
}

// Only the first entry with an empty id and no context is searched. The name before the colon must
// match exactly, and the value is trimmed: "Language: ja" gives "ja".
std::optional<std::string> PoHeaderField(const PoFile& file, std::string_view field) {
    for (const PoEntry& e : file.entries) {
        if (!e.id.empty() || e.context) continue;
        std::string_view header = e.Translation();
        while (!header.empty()) {
            const size_t end = header.find('\n');
            const std::string_view line = header.substr(0, end);
            header.remove_prefix(end == std::string_view::npos ? header.size() : end + 1);
            const size_t colon = line.find(':');
            if (colon != std::string_view::npos && line.substr(0, colon) == field)
                return std::string(TrimRight(TrimLeft(line.substr(colon + 1))));
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// Control bytes without a named escape, and 0x7F, become three octal digits (0x1B gives "\033").
// Bytes 0x80 and above are copied unchanged, so UTF-8 passes through.
std::string PoQuote(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\a':
                out += "\\a";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\v':
                out += "\\v";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                    static constexpr char kOctal[] = "01234567";
                    const auto u = static_cast<unsigned char>(c);
                    out += '\\';
                    out += kOctal[(u >> 6) & 7];
                    out += kOctal[(u >> 3) & 7];
                    out += kOctal[u & 7];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

// Entries are separated by blank lines, with comments in the order translator, extracted,
// references, then flags as "#, a, b".
std::string WritePo(std::span<const PoEntry> entries) {
    std::string out;
    bool first = true;
    for (const PoEntry& e : entries) {
        if (!first) out += '\n';
        first = false;
        for (const std::string& c : e.translatorComments)
            out += c.empty() ? "#\n" : "# " + c + "\n";
        for (const std::string& c : e.extractedComments) out += "#. " + c + "\n";
        for (const std::string& r : e.references) out += "#: " + r + "\n";
        if (!e.flags.empty()) {
            out += "#";
            for (size_t i = 0; i < e.flags.size(); ++i) out += ", " + e.flags[i];
            out += '\n';
        }
        if (e.context) WriteString(out, "msgctxt", *e.context);
        WriteString(out, "msgid", e.id);
        if (e.idPlural) {
            WriteString(out, "msgid_plural", *e.idPlural);
            // A plural entry always gets at least msgstr[0] and msgstr[1], filled with empty
            // strings when it has fewer. A non-plural entry writes only its first string.
            for (size_t i = 0; i < std::max<size_t>(e.strings.size(), 2); ++i) {
                WriteString(out, "msgstr[" + std::to_string(i) + "]",
                            i < e.strings.size() ? e.strings[i] : std::string());
            }
        } else {
            WriteString(out, "msgstr", e.Translation());
        }
    }
    return out;
}

}  // namespace tavrin

#pragma once

// Gettext PO files: the catalogs translators edit. The reader takes what msgfmt takes (comments,
// flags, msgctxt, msgid, plural forms, strings continued over lines, C escapes) and reports
// what it cannot read with the file's line instead of giving up; the writer writes what msgmerge
// and msgfmt --check accept. Pure: text in, entries out.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

struct PoEntry {
    std::vector<std::string> translatorComments;  // "# " lines, kept by msgmerge
    std::vector<std::string> extractedComments;   // "#." lines, written by the extracting tool
    std::vector<std::string> references;          // "#:" lines
    std::vector<std::string> flags;               // "#," flags: "fuzzy", "no-c-format", ...
    std::optional<std::string> context;           // msgctxt
    std::string id;                               // msgid
    std::optional<std::string> idPlural;          // msgid_plural
    std::vector<std::string> strings;             // msgstr, or msgstr[0], msgstr[1], ...
    int line = 0;     // the line of the entry's first keyword, counting from 1
    int strLine = 0;  // the line of its (first) msgstr

    bool HasFlag(std::string_view flag) const;
    // The translation: msgstr (msgstr[0] of a plural entry); empty when there is none.
    const std::string& Translation() const;
};

struct PoProblem {
    int line = 0;
    std::string message;
};

struct PoFile {
    std::vector<PoEntry> entries;  // in file order, the header (empty msgid) included
    std::vector<PoProblem> problems;
};

// Reads a PO file in UTF-8 (a byte order mark is skipped). Obsolete "#~" entries are left out.
// An entry that cannot be read is reported and skipped; reading goes on at the next entry.
PoFile ParsePo(std::string_view text);

// A header field ("Language", "Content-Type") of the entry with the empty msgid; nothing when
// the file has no header or the header no such field.
std::optional<std::string> PoHeaderField(const PoFile& file, std::string_view field);

// A string as a PO file quotes it, with its quotes: C escapes for quote, backslash and control
// characters.
std::string PoQuote(std::string_view text);

// The entries as a PO file: comments, flags, msgctxt, msgid, msgstr, a blank line between
// entries. Strings holding "\n" are written one line per line, as msgmerge writes them.
std::string WritePo(std::span<const PoEntry> entries);

}  // namespace tavrin

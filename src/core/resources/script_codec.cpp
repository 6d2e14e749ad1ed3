/*
 * Turns UTF-8 script sources into the stored entry form and back. Encoding goes line by line: each
 * line is checked for stray carriage returns, NULs and characters code page 932 cannot hold, then
 * converted and ended with a NUL. The whole buffer is negated only when no line failed. Decoding
 * undoes the negation and splits the text again at the NULs.
 */
#include "core/resources/script_codec.h"

#include "core/resources/archive.h"
#include "core/text/cp932_check.h"
#include "core/text/sjis.h"

namespace tavrin {

Result<Bytes> EncodeScriptSource(std::string_view utf8, std::vector<std::string>* lookAlikes) {
    // A leading UTF-8 byte order mark is dropped so that it never reaches the first line's
    // conversion.
    if (utf8.size() >= 3 && utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);
    Bytes out;
    std::string errors;
    int lineNumber = 0;
    auto error = [&](const std::string& where, const std::string& what) {
        if (!errors.empty()) errors += '\n';
        errors += where + ": " + what;
    };
    // A text ending in '\n' gives no extra empty line, because the loop stops once the remainder
    // is empty: "a\nb\n" and "a\nb" both encode to a, NUL, b, NUL.
    while (!utf8.empty()) {
        const size_t end = utf8.find('\n');
        std::string_view line = utf8.substr(0, end);
        utf8.remove_prefix(end == std::string_view::npos ? utf8.size() : end + 1);
        ++lineNumber;
        const std::string at = "line " + std::to_string(lineNumber);
        // A CRLF line end is handled like a plain LF.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // A carriage return anywhere else would be stored in the line and come back from the
        // entry as a line end, so the source could not be rebuilt from what was packed.
        if (const size_t cr = line.find('\r'); cr != std::string_view::npos) {
            error(at + ", byte " + std::to_string(cr + 1), "a carriage return inside the line");
            continue;
        }
        if (line.find('\0') != std::string_view::npos) {
            error(at, "a NUL character");
            continue;
        }
        bool held = true;
        for (const Cp932Fault& f : Cp932Faults(line)) {
            const std::string where = at + ", column " + std::to_string(f.column);
            if (f.storedAs.empty()) {
                held = false;
                error(where,
                      DescribeCharacter(f.character) + " cannot be written in code page 932");
            } else if (lookAlikes) {
                lookAlikes->push_back(where + ": " + DescribeCharacter(f.character) +
                                      " is stored as " + DescribeCharacter(f.storedAs));
            }
        }
        // After the first error no more bytes are converted, but every later line is still
        // checked, so one call reports every bad line.
        if (!held || !errors.empty()) continue;
        const auto sjis = Utf8ToCp932(line);
        if (!sjis) {
            error(at, "a character that code page 932 cannot hold");
            continue;
        }
        out.insert(out.end(), sjis->begin(), sjis->end());
        out.push_back(0);
    }
    if (!errors.empty()) return Error{errors};
    NegateBytes(out);
    return out;
}

// Undoes the negation, then ends each NUL-terminated run with '\n'. A last run without a NUL still
// gets one, and two NULs in a row give an empty line.
std::string DecodeScriptEntry(ByteSpan entry) {
    Bytes plain(entry.begin(), entry.end());
    NegateBytes(plain);
    std::string out;
    size_t start = 0;
    while (start < plain.size()) {
        size_t end = start;
        while (end < plain.size() && plain[end] != 0) ++end;
        out += Cp932ToUtf8(
            std::string_view(reinterpret_cast<const char*>(plain.data()) + start, end - start));
        out += '\n';
        start = end + 1;
    }
    return out;
}

}  // namespace tavrin

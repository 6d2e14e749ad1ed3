#include "core/resources/script_codec.h"

#include "core/resources/archive.h"
#include "core/text/sjis.h"

namespace tavrin {

Result<Bytes> EncodeScriptSource(std::string_view utf8) {
    if (utf8.size() >= 3 && utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);
    Bytes out;
    int lineNumber = 0;
    while (!utf8.empty()) {
        const size_t end = utf8.find('\n');
        std::string_view line = utf8.substr(0, end);
        utf8.remove_prefix(end == std::string_view::npos ? utf8.size() : end + 1);
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // A carriage return anywhere else would be stored in the line and come back from the
        // entry as a line end, so the source could not be rebuilt from what was packed.
        if (const size_t cr = line.find('\r'); cr != std::string_view::npos) {
            return Error{"line " + std::to_string(lineNumber) + ", byte " + std::to_string(cr + 1) +
                         ": a carriage return inside the line"};
        }
        size_t bad = 0;
        const auto sjis = Utf8ToCp932(line, &bad);
        if (!sjis) {
            return Error{"line " + std::to_string(lineNumber) + ", byte " +
                         std::to_string(bad + 1) + ": a character that code page 932 cannot hold"};
        }
        if (sjis->find('\0') != std::string::npos) {
            return Error{"line " + std::to_string(lineNumber) + ": a NUL character"};
        }
        out.insert(out.end(), sjis->begin(), sjis->end());
        out.push_back(0);
    }
    NegateBytes(out);
    return out;
}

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

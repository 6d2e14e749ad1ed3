#include "text/sjis.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace tavrin {
namespace {

constexpr char kReplacementUtf8[] = "\xEF\xBF\xBD";

char UpperByte(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// A converter that lives for one call: iconv descriptors keep shift state, so sharing one
// between calls would need a reset anyway.
class Converter {
  public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool Valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts as much as it can; stops at the first byte it cannot take and reports where.
    size_t Run(std::string_view in, std::string& out, size_t& consumed) {
        char* inPtr = const_cast<char*>(in.data());
        size_t inLeft = in.size();
        std::vector<char> buffer(in.size() * 4 + 16);
        char* outPtr = buffer.data();
        size_t outLeft = buffer.size();
        size_t rc = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(buffer.data(), buffer.size() - outLeft);
        consumed = in.size() - inLeft;
        return rc;
    }

  private:
    iconv_t cd_;
};

}  // namespace

std::string SjisUpper(std::string_view text) {
    std::string out(text);
    for (size_t i = 0; i < out.size(); ++i) {
        if (IsSjisLeadByte(static_cast<uint8_t>(out[i]))) {
            ++i;
            continue;
        }
        out[i] = UpperByte(out[i]);
    }
    return out;
}

bool SjisEqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && SjisUpper(a) == SjisUpper(b);
}

std::string Cp932ToUtf8(std::string_view sjis) {
    Converter conv("UTF-8", "CP932");
    std::string out;
    if (!conv.Valid()) return std::string(sjis);
    while (!sjis.empty()) {
        size_t consumed = 0;
        if (conv.Run(sjis, out, consumed) != static_cast<size_t>(-1)) break;
        // Skip one undecodable byte (or an incomplete character at the end).
        sjis.remove_prefix(consumed);
        if (sjis.empty()) break;
        out += kReplacementUtf8;
        sjis.remove_prefix(1);
    }
    return out;
}

std::optional<std::string> Utf8ToCp932(std::string_view utf8, size_t* badOffset) {
    Converter conv("CP932", "UTF-8");
    if (!conv.Valid()) return std::nullopt;
    std::string out;
    size_t consumed = 0;
    if (conv.Run(utf8, out, consumed) == static_cast<size_t>(-1)) {
        if (badOffset) *badOffset = consumed;
        return std::nullopt;
    }
    return out;
}

std::string Sjis(std::string_view utf8) {
    return Utf8ToCp932(utf8).value_or(std::string());
}

}  // namespace tavrin

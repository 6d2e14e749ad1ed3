#include "core/text/sjis.h"

#include <iconv.h>

#include <array>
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

// Every double-byte code decoded once through iconv: rasterising asks for code points one
// character at a time, and a converter per character would cost more than the glyph itself.
constexpr uint32_t kFirstLead = 0x81;
constexpr uint32_t kTrailCount = 256;

std::vector<uint32_t> BuildDoubleByteTable() {
    std::vector<uint32_t> table((0xFD - kFirstLead) * kTrailCount, 0);
    iconv_t cd = iconv_open("UTF-32LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return table;
    for (uint32_t lead = kFirstLead; lead <= 0xFC; ++lead) {
        if (!IsSjisLeadByte(static_cast<uint8_t>(lead))) continue;
        for (uint32_t trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F) continue;
            char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            unsigned char out[8] = {};
            char* inPtr = in;
            size_t inLeft = 2;
            char* outPtr = reinterpret_cast<char*>(out);
            size_t outLeft = sizeof(out);
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) continue;
            if (sizeof(out) - outLeft != 4) continue;
            table[(lead - kFirstLead) * kTrailCount + trail] =
                uint32_t{out[0]} | uint32_t{out[1]} << 8 | uint32_t{out[2]} << 16 |
                uint32_t{out[3]} << 24;
        }
    }
    iconv_close(cd);
    return table;
}

}  // namespace

uint32_t Cp932CodePoint(uint32_t code) {
    if (code < 0x20) return 0;
    if (code < 0x7F) return code;  // code page 932 keeps ASCII, backslash and tilde included
    if (code >= 0xA1 && code <= 0xDF) return 0xFF61 + (code - 0xA1);  // half-width katakana
    if (code < 0x100) return 0;
    const uint32_t lead = code >> 8;
    if (lead < kFirstLead || lead > 0xFC) return 0;
    static const std::vector<uint32_t> table = BuildDoubleByteTable();
    return table[(lead - kFirstLead) * kTrailCount + (code & 0xFF)];
}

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

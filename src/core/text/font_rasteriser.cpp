/*
 * Finds installed fonts for Shift-JIS face names through fontconfig and draws Shift-JIS text with
 * FreeType. MatchFont turns a face name into candidate families, asks fontconfig for a scalable
 * face that declares Japanese, and caches the answer per name for the whole process;
 * FontRasteriser::Impl also caches opened FreeType faces by file and index. SetFont chooses the
 * face and size that the metric, glyph and drawing calls then use, and those calls give zero or
 * nothing while no face is set. DrawText measures the string, optionally fills a background, then
 * blends each glyph's coverage into a three-byte-per-pixel surface.
 */
#include "core/text/font_rasteriser.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
// Set under AddressSanitizer, for both GCC and Clang, so the leak checker's disabler can be used
// below.
#define TAVRIN_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVRIN_LSAN 1
#endif
#endif
#ifdef TAVRIN_LSAN
#include <sanitizer/lsan_interface.h>
#endif

#include "core/graphics/pixel_ops.h"
#include "core/text/sjis.h"

namespace tavrin {
namespace {

// Point sizes become pixels at 96 dots per inch; requested sizes are clamped to 512; 64 is the top
// coverage level of GlyphBitmap.
constexpr int kScreenDpi = 96;
constexpr int kPointsPerInch = 72;
constexpr int kMaxPixelSize = 512;
constexpr int kFullCoverage = 64;

// Lowers ASCII letters only; the bytes of multi-byte UTF-8 are left alone so the Japanese needles
// still match.
std::string AsciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool ContainsAny(const std::string& text, std::initializer_list<std::string_view> needles) {
    for (std::string_view n : needles) {
        if (text.find(n) != std::string::npos) return true;
    }
    return false;
}

void Blend(uint8_t* pixel, TextColour c, unsigned m) {
    BlendCoverage(pixel, c.blue, c.green, c.red, m);
}

// A face with no language set counts as not Japanese; one whose language matches Japanese,
// whatever the territory, counts.
bool IsJapaneseFace(FcPattern* font) {
    FcLangSet* langs = nullptr;
    if (FcPatternGetLangSet(font, FC_LANG, 0, &langs) != FcResultMatch || langs == nullptr) {
        return false;
    }
    return FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) != FcLangDifferentLang;
}

std::optional<FontMatch> MatchFamilies(const std::vector<std::string>& families,
                                       bool requireJapanese) {
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return std::nullopt;
    for (const std::string& f : families) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(f.c_str()));
    }
    // Besides the families, in order of preference, the pattern asks for Japanese coverage and
    // scalable outlines.
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // The substitutions fill in configured and default values, which FcFontMatch needs in order to
    // rank the installed fonts.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* font = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (font == nullptr) return std::nullopt;
    std::optional<FontMatch> match;
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    int index = 0;
    // With requireJapanese, a best match without Japanese gives no result, so the caller can try
    // other families.
    if (FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch &&
        (!requireJapanese || IsJapaneseFace(font))) {
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        FcPatternGetString(font, FC_FAMILY, 0, &family);
        // The strings are copied into FontMatch before the pattern that owns them is destroyed.
        match = FontMatch{reinterpret_cast<const char*>(file), index,
                          family ? reinterpret_cast<const char*>(family) : ""};
    }
    FcPatternDestroy(font);
    return match;
}

std::optional<FontMatch> MatchFontUncached(std::string_view faceSjis);

}  // namespace

// Puts the face name first, then fallbacks of its kind: names with a gothic, meiryo or sans word
// get sans families, all others get serif ones, and a proportional family leads when a P-marked
// name is seen. "Title PGothic" lowers to "title pgothic", which holds both "gothic" and
// "pgothic", so the proportional sans family comes next, then the other sans fallbacks.
std::vector<std::string> FontFamilyCandidates(std::string_view faceUtf8) {
    const std::string lower = AsciiLower(faceUtf8);
    const bool sans = ContainsAny(lower, {"ゴシック", "gothic", "メイリオ", "meiryo", "sans"});
    const bool proportional =
        ContainsAny(lower, {"ｐ明朝", "ｐゴシック", "Ｐ明朝", "Ｐゴシック", "p明朝", "pゴシック",
                            "pmincho", "pgothic", " p "});
    std::vector<std::string> out;
    // An empty face adds no name, so fontconfig matches on the fallbacks alone.
    if (!faceUtf8.empty()) out.emplace_back(faceUtf8);
    if (sans) {
        if (proportional) out.emplace_back("IPAPGothic");
        out.insert(out.end(), {"IPAGothic", "IPAexGothic", "Noto Sans CJK JP", "sans-serif"});
    } else {
        if (proportional) out.emplace_back("IPAPMincho");
        out.insert(out.end(), {"IPAMincho", "IPAexMincho", "Noto Serif CJK JP", "serif"});
    }
    return out;
}

namespace {
bool FontconfigReady() {
    // FcInit runs once per process, on first use; a failed start is remembered, and every later
    // call reports false.
    static const bool initialised = [] {
#ifdef TAVRIN_LSAN
        // fontconfig drops a few bytes of its own configuration while parsing it; that is not
        // ours to free and would fail every sanitizer run.
        __lsan::ScopedDisabler keepQuiet;
#endif
        return FcInit() == FcTrue;
    }();
    return initialised;
}
}  // namespace

std::vector<std::string> JapaneseFamilies() {
    return {"IPAMincho", "IPAexMincho", "Noto Serif CJK JP",
            "IPAGothic", "IPAexGothic", "Noto Sans CJK JP"};
}

bool JapaneseFontInstalled() {
    if (!FontconfigReady()) return false;
    // Any face that declares Japanese serves, listed or not.
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return false;
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Only the file field is asked for, since only the number of matches matters.
    FcObjectSet* fields = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* fonts = fields ? FcFontList(nullptr, pattern, fields) : nullptr;
    const bool found = fonts != nullptr && fonts->nfont > 0;
    if (fonts) FcFontSetDestroy(fonts);
    if (fields) FcObjectSetDestroy(fields);
    FcPatternDestroy(pattern);
    return found;
}

std::optional<FontMatch> MatchFont(std::string_view faceSjis) {
    if (!FontconfigReady()) return std::nullopt;
    // Matching walks every installed font; names repeat for the whole run, so remember them.
    static std::map<std::string, std::optional<FontMatch>, std::less<>> known;
    if (auto it = known.find(faceSjis); it != known.end()) return it->second;
    auto match = MatchFontUncached(faceSjis);
    known.emplace(std::string(faceSjis), match);
    return match;
}

namespace {
std::optional<FontMatch> MatchFontUncached(std::string_view faceSjis) {
    // Tries three rounds: all candidates with Japanese required, then the fallbacks alone with
    // Japanese required, then the fallbacks in any language.
    std::vector<std::string> families = FontFamilyCandidates(Cp932ToUtf8(faceSjis));
    if (auto m = MatchFamilies(families, true)) return m;
    // The named face exists but has no Japanese glyphs: take the Japanese face of its kind.
    if (!faceSjis.empty()) families.erase(families.begin());
    if (auto m = MatchFamilies(families, true)) return m;
    return MatchFamilies(families, false);
}
}  // namespace

// A lead byte followed by a byte that is not NUL forms a two-byte code with the lead in the high
// byte; any other byte stands alone. The bytes 0x82 0xA0 give code 0x82A0 over 2 bytes, and a lead
// byte at the end of text gives 1 byte.
SjisChar NextSjisChar(std::string_view text, size_t pos) {
    if (pos >= text.size()) return {0, 0};
    const auto lead = static_cast<uint8_t>(text[pos]);
    if (IsSjisLeadByte(lead) && pos + 1 < text.size() && text[pos + 1] != '\0') {
        return {uint32_t{lead} << 8 | static_cast<uint8_t>(text[pos + 1]), 2};
    }
    return {lead, 1};
}

struct FontRasteriser::Impl {
    FT_Library library = nullptr;
    // Faces stay open until the rasteriser is destroyed.
    std::map<std::string, FT_Face> faces;                     // by file and index
    std::map<std::string, std::optional<FontMatch>> matches;  // by Shift-JIS face name
    FT_Face face = nullptr;
    std::string family;
    FT_Pos boldStrength = 0;

    // Faces are closed before the library that made them.
    ~Impl() {
        for (auto& [key, f] : faces) FT_Done_Face(f);
        if (library) FT_Done_FreeType(library);
    }

    // Resolves the name through this rasteriser's match cache, then reuses an opened face for the
    // same file and index. family changes only on success, and a failed open is not stored, so it
    // is tried and reported again on each request.
    FT_Face FaceFor(const std::string& name) {
        auto it = matches.find(name);
        if (it == matches.end()) it = matches.emplace(name, MatchFont(name)).first;
        if (!it->second) return nullptr;
        const FontMatch& m = *it->second;
        const std::string key = m.file + "#" + std::to_string(m.index);
        auto f = faces.find(key);
        if (f != faces.end()) {
            family = m.family;
            return f->second;
        }
        FT_Face loaded = nullptr;
        if (library == nullptr || FT_New_Face(library, m.file.c_str(), m.index, &loaded) != 0) {
            std::fprintf(stderr, "tavrin: cannot open the font %s\n", m.file.c_str());
            return nullptr;
        }
        faces.emplace(key, loaded);
        family = m.family;
        return loaded;
    }

    // Loads a glyph outline at the current size, emboldened when asked; false when the face has
    // no glyph for the code point.
    bool Load(uint32_t codePoint, FT_Int32 flags) {
        if (face == nullptr || codePoint == 0) return false;
        const FT_UInt index = FT_Get_Char_Index(face, codePoint);
        if (index == 0) return false;
        if (FT_Load_Glyph(face, index, flags | FT_LOAD_NO_BITMAP) != 0) return false;
        FT_GlyphSlot slot = face->glyph;
        // Emboldening widens the outline horizontally only and adds the same amount to the
        // advance, so the next glyph makes room for it.
        if (boldStrength > 0 && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            FT_Outline_EmboldenXY(&slot->outline, boldStrength, 0);
            slot->advance.x += boldStrength;
        }
        return true;
    }

    bool Render(uint32_t codePoint, TextQuality quality) {
        // Aliased text asks for 1-bit hinting and bitmaps; any other quality uses 8-bit grey.
        const bool mono = quality == TextQuality::Aliased;
        if (!Load(codePoint, mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL)) return false;
        return FT_Render_Glyph(face->glyph, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) ==
               0;
    }

    // The advance is in 26.6 fixed point; adding 32 before the shift rounds to the nearest pixel,
    // so 650 (10.16 px) gives 10.
    int Advance() const { return static_cast<int>((face->glyph->advance.x + 32) >> 6); }
};

FontRasteriser::FontRasteriser() : impl_(std::make_unique<Impl>()) {
    // Without a library every open in FaceFor fails, so no face is ever set and nothing is drawn.
    if (FT_Init_FreeType(&impl_->library) != 0) {
        impl_->library = nullptr;
        std::fprintf(stderr, "tavrin: cannot start the font rasteriser\n");
    }
}

FontRasteriser::~FontRasteriser() = default;

void FontRasteriser::SetFont(const FontRequest& request) {
    // An identical request keeps the current face and size and skips the lookups and resizing.
    if (applied_ && request == request_) return;
    request_ = request;
    applied_ = true;
    Impl& m = *impl_;
    m.face = m.FaceFor(request.face);
    // With no face found the request stays recorded, so repeating it is skipped, and the metrics
    // stay zero.
    if (m.face == nullptr) return;
    const int size = std::clamp(request.size, 1, kMaxPixelSize);
    if (request.sizeInPixels) {
        // A positive height is the height of the character cell, ascent plus descent.
        FT_Size_RequestRec req{FT_SIZE_REQUEST_TYPE_REAL_DIM, 0, static_cast<FT_Long>(size) * 64, 0,
                               0};
        FT_Request_Size(m.face, &req);
    } else {
        // Points become pixels at 96 dpi, rounded: 12 pt gives (1152 + 36) / 72 = 16 px.
        const int pixels = std::max(1, (size * kScreenDpi + kPointsPerInch / 2) / kPointsPerInch);
        FT_Set_Pixel_Sizes(m.face, 0, static_cast<FT_UInt>(pixels));
    }
    // Synthetic bold: the outline grows by a twenty-fourth of the em, at least one pixel.
    m.boldStrength =
        request.bold ? std::max<FT_Pos>(64, m.face->size->metrics.y_ppem * 64 / 24) : 0;
}

std::string FontRasteriser::Family() const {
    return impl_->face ? impl_->family : std::string();
}

int FontRasteriser::Ascent() const {
    if (impl_->face == nullptr) return 0;
    // The ascender, in 26.6 units, is rounded up to whole pixels; Height rounds the descender,
    // which is stored as a negative value, up in the same way and adds it.
    return static_cast<int>((impl_->face->size->metrics.ascender + 63) >> 6);
}

int FontRasteriser::Height() const {
    if (impl_->face == nullptr) return 0;
    const auto& metrics = impl_->face->size->metrics;
    return static_cast<int>((metrics.ascender + 63) >> 6) +
           static_cast<int>((-metrics.descender + 63) >> 6);
}

bool FontRasteriser::Glyph(uint32_t code, GlyphBitmap& out) {
    out = GlyphBitmap{};
    // Glyphs are always rendered smoothed here, from a Shift-JIS code mapped to a code point.
    if (!impl_->Render(Cp932CodePoint(code), TextQuality::Smoothed)) return false;
    const FT_GlyphSlot slot = impl_->face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    out.advance = impl_->Advance();
    // An empty or non-grey bitmap still reports its advance, but with no coverage.
    if (bm.width == 0 || bm.rows == 0 || bm.pixel_mode != FT_PIXEL_MODE_GRAY) return true;
    out.blackBoxX = static_cast<int>(bm.width);
    out.blackBoxY = static_cast<int>(bm.rows);
    out.originX = slot->bitmap_left;
    out.originY = slot->bitmap_top;
    const int pitch = out.Pitch();
    out.coverage.assign(out.Size(), 0);
    // Grey 128 gives (8192 + 127) / 255 = 32, half of full coverage.
    for (int r = 0; r < out.blackBoxY; ++r) {
        const uint8_t* src = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
        uint8_t* dst = out.coverage.data() + static_cast<size_t>(r) * pitch;
        for (int c = 0; c < out.blackBoxX; ++c) {
            // 256 grey levels to the 65 levels of the outline format, rounded.
            dst[c] = static_cast<uint8_t>((src[c] * kFullCoverage + 127) / 255);
        }
    }
    return true;
}

int FontRasteriser::MeasureText(std::string_view sjis) {
    int width = 0;
    for (size_t pos = 0; pos < sjis.size();) {
        const SjisChar ch = NextSjisChar(sjis, pos);
        pos += ch.bytes;
        // Characters the face has no glyph for add no width; DrawText skips the same characters.
        if (impl_->Load(Cp932CodePoint(ch.code), FT_LOAD_TARGET_NORMAL)) width += impl_->Advance();
    }
    return width;
}

int FontRasteriser::DrawText(Surface& target, int x, int y, std::string_view sjis,
                             TextColour colour, TextQuality quality, const TextColour* background) {
    // The width is measured first so that the background box is filled before any glyph is drawn
    // over it.
    const int width = MeasureText(sjis);
    if (background) {
        // The box is clipped to the surface and spans the string's width and the font's height
        // below y.
        const int x0 = std::max(x, 0);
        const int x1 = std::min(x + width, target.Width());
        const int y0 = std::max(y, 0);
        const int y1 = std::min(y + Height(), target.Height());
        for (int row = y0; row < y1; ++row) {
            uint8_t* p = target.Row(row);
            for (int col = x0; col < x1; ++col) Blend(p + 3 * col, *background, 255);
        }
    }
    // y is the top of the character cell; bitmaps are placed from the baseline, Ascent pixels
    // below it.
    const int baseline = y + Ascent();
    int pen = x;
    for (size_t pos = 0; pos < sjis.size();) {
        const SjisChar ch = NextSjisChar(sjis, pos);
        pos += ch.bytes;
        if (!impl_->Render(Cp932CodePoint(ch.code), quality)) continue;
        const FT_GlyphSlot slot = impl_->face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        const bool mono = bm.pixel_mode == FT_PIXEL_MODE_MONO;
        const int left = pen + slot->bitmap_left;
        const int top = baseline - slot->bitmap_top;
        for (int r = 0; r < static_cast<int>(bm.rows); ++r) {
            const int py = top + r;
            // Rows and columns off the surface are skipped one at a time, so a glyph partly
            // outside still draws its visible part.
            if (py < 0 || py >= target.Height()) continue;
            const uint8_t* src = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
            uint8_t* dst = target.Row(py);
            for (int c = 0; c < static_cast<int>(bm.width); ++c) {
                const int px = left + c;
                if (px < 0 || px >= target.Width()) continue;
                // Mono bitmaps pack eight pixels per byte, most significant bit first, and a set
                // bit becomes 255; grey bitmaps pass their 0..255 level unchanged.
                const unsigned m = mono ? ((src[c >> 3] >> (7 - (c & 7))) & 1u) * 255u : src[c];
                Blend(dst + 3 * px, colour, m);
            }
        }
        // The pen moves by the rounded advance even for glyphs with empty bitmaps, such as spaces.
        pen += impl_->Advance();
    }
    return width;
}

}  // namespace tavrin

#include "platform/sdl/imgui_font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <imgui.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>

namespace tavrin {
namespace {

struct FontFace {
    std::string file;
    int index = 0;
};

std::optional<FontFace> FindJapaneseSans() {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return std::nullopt;
    std::optional<FontFace> found;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            found = FontFace{reinterpret_cast<const char*>(file), index};
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return found;
}

// fontconfig answers its best match even when nothing on the system has Japanese; the atlas
// builder asserts on files it cannot parse. FreeType checks both before ImGui sees the bytes.
bool HasKana(const unsigned char* data, size_t size, int index) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return false;
    FT_Face face = nullptr;
    bool ok = false;
    if (FT_New_Memory_Face(library, data, static_cast<FT_Long>(size), index, &face) == 0) {
        constexpr FT_ULong kHiraganaA = 0x3042;
        ok = (face->face_flags & FT_FACE_FLAG_SFNT) && FT_Get_Char_Index(face, kHiraganaA) != 0;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return ok;
}

// The characters every interface may show before any text asks: ASCII and Latin-1, the
// Japanese punctuation, kana and the full-width forms (names typed in kana need no new atlas),
// and the reference mark the dialogs' notes begin with.
constexpr ImWchar kBaseRanges[] = {0x0020, 0x00FF, 0x2010, 0x2027, 0x203B, 0x203B,
                                   0x3000, 0x30FF, 0xFF01, 0xFF9F, 0};

// The next code point of UTF-8 text (U+FFFD for a broken sequence); advances pos.
char32_t NextCodePoint(std::string_view s, size_t& pos) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b = byte(pos++);
    if (b < 0x80) return b;
    int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    if (more < 0) return 0xFFFD;
    char32_t c = b & (0x3F >> more);
    for (; more > 0; --more) {
        if (pos >= s.size() || (byte(pos) & 0xC0) != 0x80) return 0xFFFD;
        c = (c << 6) | (byte(pos++) & 0x3F);
    }
    return c;
}

}  // namespace

void ImGuiFont::Load(float pixelSize, float dialogPixelSize) {
    pixelSize_ = pixelSize;
    dialogPixelSize_ = dialogPixelSize;
    for (const ImWchar* r = kBaseRanges; r[0]; r += 2) {
        for (char32_t c = r[0]; c <= r[1]; ++c) have_.set(c);
    }
    const auto face = FindJapaneseSans();
    if (face) {
        const int fd = open(face->file.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd >= 0 && fstat(fd, &st) == 0 && st.st_size > 0) {
            void* map =
                mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (map != MAP_FAILED) {
                // Glyphs are looked up here and there: reading ahead would load the whole file.
                madvise(map, static_cast<size_t>(st.st_size), MADV_RANDOM);
                data_ = static_cast<unsigned char*>(map);
                size_ = static_cast<size_t>(st.st_size);
            }
        }
        if (fd >= 0) close(fd);
        if (data_ && HasKana(data_, size_, face->index)) {
            faceIndex_ = face->index;
            file_ = face->file;
            // Built by the first Rebuild, once the first texts have said what they need.
            pending_ = true;
            return;
        }
    }
    UseDefaultFont();
    pending_ = true;
}

void ImGuiFont::UseDefaultFont() {
    std::fprintf(stderr,
                 "tavrin: no Japanese sans-serif font found (install fonts-ipafont-gothic); the "
                 "tool bar uses a font without Japanese\n");
    Unmap();
    file_.clear();
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Clear();
    dialog_ = nullptr;
    io.Fonts->AddFontDefault();
    io.Fonts->Build();
}

ImGuiFont::~ImGuiFont() {
    Unmap();
}

void ImGuiFont::Unmap() {
    if (data_) munmap(data_, size_);
    data_ = nullptr;
    size_ = 0;
}

void ImGuiFont::Build() {
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Clear();
    dialog_ = nullptr;
    ImFontGlyphRangesBuilder builder;
    for (char32_t c = 0; c < kPlane; ++c) {
        if (have_[c]) builder.AddChar(static_cast<ImWchar>(c));
    }
    ranges_.clear();
    builder.BuildRanges(&ranges_);
    ImFontConfig config;
    // Given as owned, the atlas reads the mapped bytes where they are; not owned, it would copy
    // the whole file (several megabytes) for each size. It must never free them, though, so the
    // kept configurations say "not owned" once the fonts are added.
    config.FontDataOwnedByAtlas = true;
    config.FontNo = faceIndex_;
    // Small captions stay sharp when every glyph sits on whole pixels.
    config.OversampleH = 1;
    config.OversampleV = 1;
    config.PixelSnapH = true;
    ImFont* main = io.Fonts->AddFontFromMemoryTTF(data_, static_cast<int>(size_),
                                                  pixelSize_ * scale_, &config, ranges_.Data);
    dialog_ = main
                  ? io.Fonts->AddFontFromMemoryTTF(data_, static_cast<int>(size_),
                                                   dialogPixelSize_ * scale_, &config, ranges_.Data)
                  : nullptr;
    for (ImFontConfig& added : io.Fonts->ConfigData) added.FontDataOwnedByAtlas = false;
    if (!main || !io.Fonts->Build()) {
        UseDefaultFont();
        return;
    }
    // Laid out at the interface's size, drawn from glyphs of the window's.
    main->Scale = 1.0f / scale_;
    if (dialog_) dialog_->Scale = 1.0f / scale_;
}

void ImGuiFont::Want(std::string_view utf8) {
    if (!data_) return;
    for (size_t pos = 0; pos < utf8.size();) {
        const char32_t c = NextCodePoint(utf8, pos);
        if (c < kPlane && c != 0xFFFD && !have_[c]) {
            have_.set(c);
            pending_ = true;
        }
    }
}

void ImGuiFont::SetScale(float scale) {
    // Below half or past four times the glyphs would be unreadable or wastefully large.
    scale = std::clamp(scale, 0.5f, 4.0f);
    if (std::fabs(scale - scale_) < 0.01f) return;
    scale_ = scale;
    pending_ = true;
}

bool ImGuiFont::Rebuild() {
    if (!pending_) return false;
    pending_ = false;
    if (data_) Build();
    return true;
}

}  // namespace tavrin

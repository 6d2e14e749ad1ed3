#include "platform/sdl/imgui_font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <imgui.h>

#include <cstdio>
#include <optional>

#include "resources/file_io.h"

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
bool HasKana(const std::vector<unsigned char>& data, int index) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return false;
    FT_Face face = nullptr;
    bool ok = false;
    if (FT_New_Memory_Face(library, data.data(), static_cast<FT_Long>(data.size()), index, &face) ==
        0) {
        constexpr FT_ULong kHiraganaA = 0x3042;
        ok = (face->face_flags & FT_FACE_FLAG_SFNT) && FT_Get_Char_Index(face, kHiraganaA) != 0;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return ok;
}

}  // namespace

void ImGuiFont::Load(float pixelSize, float dialogPixelSize) {
    ImGuiIO& io = ImGui::GetIO();
    const auto face = FindJapaneseSans();
    if (face) {
        if (auto bytes = ReadWholeFile(face->file); bytes && HasKana(*bytes, face->index)) {
            data_.assign(bytes->begin(), bytes->end());
            // The Japanese ranges leave out the reference mark the dialogs' notes begin with.
            ImFontGlyphRangesBuilder builder;
            builder.AddRanges(io.Fonts->GetGlyphRangesJapanese());
            builder.AddChar(0x203B);
            builder.BuildRanges(&ranges_);
            ImFontConfig config;
            config.FontDataOwnedByAtlas = false;
            config.FontNo = face->index;
            // Small captions stay sharp when every glyph sits on whole pixels.
            config.OversampleH = 1;
            config.OversampleV = 1;
            config.PixelSnapH = true;
            if (io.Fonts->AddFontFromMemoryTTF(data_.data(), static_cast<int>(data_.size()),
                                               pixelSize, &config, ranges_.Data)) {
                file_ = face->file;
                dialog_ =
                    io.Fonts->AddFontFromMemoryTTF(data_.data(), static_cast<int>(data_.size()),
                                                   dialogPixelSize, &config, ranges_.Data);
                return;
            }
        }
    }
    std::fprintf(stderr,
                 "tavrin: no Japanese sans-serif font found (install fonts-ipafont-gothic); the "
                 "tool bar uses a font without Japanese\n");
    data_.clear();
    io.Fonts->AddFontDefault();
}

}  // namespace tavrin

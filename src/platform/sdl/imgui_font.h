#pragma once

#include <imgui.h>

#include <bitset>
#include <cstddef>
#include <string>
#include <string_view>

namespace tavrin {

// The interface font: a Japanese sans-serif face found through fontconfig, its file mapped once,
// in the current ImGui context's atlas at the interface's size (the default font) and at the
// dialogs' size. The atlas holds only the characters the interface shows: ASCII, kana and
// punctuation from the start, and any other character once text that uses it is handed to
// Want; Rebuild then builds the atlas again. Without a Japanese face, ImGui's own font serves
// and one line on stderr says why; captions in kana then show as boxes.
class ImGuiFont {
  public:
    ImGuiFont() = default;
    ~ImGuiFont();
    ImGuiFont(const ImGuiFont&) = delete;
    ImGuiFont& operator=(const ImGuiFont&) = delete;

    // Finds and maps the face; the atlas is built by the first Rebuild.
    void Load(float pixelSize, float dialogPixelSize);
    const std::string& File() const { return file_; }
    // The dialogs' size; null without a Japanese face.
    ImFont* DialogFont() const { return dialog_; }

    // How many window pixels one interface unit covers: the glyphs are drawn at that size and
    // shown at the interface's, so a window enlarged on a dense display keeps its text sharp.
    // Takes effect at the next Rebuild.
    void SetScale(float scale);
    float Scale() const { return scale_; }

    // Notes the characters of UTF-8 text the atlas lacks.
    void Want(std::string_view utf8);
    // Builds the atlas when it was never built or characters were noted since; true when it
    // did, and the font texture must then be made again. Not between NewFrame and Render.
    bool Rebuild();
    // Whether the atlas holds a character (tests).
    bool Has(char32_t c) const { return c < kPlane && have_[c]; }

  private:
    static constexpr size_t kPlane = 0x10000;
    void Build();
    // ImGui's own font, when the file found cannot serve.
    void UseDefaultFont();
    void Unmap();

    float pixelSize_ = 0;
    float dialogPixelSize_ = 0;
    float scale_ = 1.0f;
    int faceIndex_ = 0;
    std::string file_;
    // The font file, mapped rather than read: only the parts the glyphs use are ever loaded.
    unsigned char* data_ = nullptr;
    size_t size_ = 0;
    std::bitset<kPlane> have_;
    bool pending_ = false;
    ImVector<ImWchar> ranges_;
    ImFont* dialog_ = nullptr;
};

}  // namespace tavrin

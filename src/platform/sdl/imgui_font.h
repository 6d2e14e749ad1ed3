#pragma once

#include <imgui.h>

#include <string>
#include <vector>

namespace tavrin {

// The interface font: a Japanese sans-serif face found through fontconfig, loaded into the
// current ImGui context's atlas with the Japanese glyph ranges. Without one, ImGui's own font
// serves and one line on stderr says why; captions in kana then show as boxes.
class ImGuiFont {
  public:
    // Adds the font to the atlas at the interface's size (the default font) and at the dialogs'
    // size; the file's bytes are kept here for as long as the atlas lives.
    void Load(float pixelSize, float dialogPixelSize);
    const std::string& File() const { return file_; }
    // The dialogs' size; null without a Japanese face.
    ImFont* DialogFont() const { return dialog_; }

  private:
    std::string file_;
    std::vector<unsigned char> data_;
    ImVector<ImWchar> ranges_;
    ImFont* dialog_ = nullptr;
};

}  // namespace tavrin

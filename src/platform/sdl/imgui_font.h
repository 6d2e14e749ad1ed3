#pragma once

#include <string>
#include <vector>

namespace tavrin {

// The interface font: a Japanese sans-serif face found through fontconfig, loaded into the
// current ImGui context's atlas with the Japanese glyph ranges. Without one, ImGui's own font
// serves and one line on stderr says why; captions in kana then show as boxes.
class ImGuiFont {
  public:
    // Adds the font to the atlas; the file's bytes are kept here for as long as the atlas lives.
    void Load(float pixelSize);
    const std::string& File() const { return file_; }

  private:
    std::string file_;
    std::vector<unsigned char> data_;
};

}  // namespace tavrin

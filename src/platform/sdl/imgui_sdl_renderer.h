#pragma once

#include <SDL_render.h>

#include <string>

struct ImDrawData;

namespace tavrin {

// Draws Dear ImGui's output with SDL_Renderer's geometry call, so the interface needs no OpenGL
// and works on the software renderer too. One per renderer; it owns the font atlas texture.
class ImGuiSdlRenderer {
  public:
    explicit ImGuiSdlRenderer(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~ImGuiSdlRenderer();
    ImGuiSdlRenderer(const ImGuiSdlRenderer&) = delete;
    ImGuiSdlRenderer& operator=(const ImGuiSdlRenderer&) = delete;

    // Builds the current context's font atlas into a texture (again, after the atlas changed);
    // false (with SDL's reason) if the texture cannot be made.
    bool CreateFontTexture(std::string& error);
    // Draws the interface; with a limit, only the part inside it (over a changed area of a
    // window whose other pixels are still on show).
    void Render(const ImDrawData* drawData, const SDL_Rect* limit = nullptr);

  private:
    SDL_Renderer* renderer_;
    SDL_Texture* fontTexture_ = nullptr;
};

}  // namespace tavrin

#include "platform/sdl/imgui_sdl_renderer.h"

#include <imgui.h>

#include <algorithm>
#include <bit>
#include <cmath>

namespace tavrin {

// ImGui packs a colour as R | G << 8 | B << 16 | A << 24; read as bytes, that is SDL_Color.
static_assert(std::endian::native == std::endian::little);

ImGuiSdlRenderer::~ImGuiSdlRenderer() {
    if (fontTexture_) SDL_DestroyTexture(fontTexture_);
}

bool ImGuiSdlRenderer::CreateFontTexture(std::string& error) {
    ImGuiIO& io = ImGui::GetIO();
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    // A rebuilt atlas replaces the texture of the one before.
    if (fontTexture_) SDL_DestroyTexture(fontTexture_);
    fontTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                     width, height);
    if (!fontTexture_) {
        error = SDL_GetError();
        return false;
    }
    SDL_UpdateTexture(fontTexture_, nullptr, pixels, width * 4);
    SDL_SetTextureBlendMode(fontTexture_, SDL_BLENDMODE_BLEND);
    // Glyphs are drawn at their own size; filtering would only blur them.
    SDL_SetTextureScaleMode(fontTexture_, SDL_ScaleModeNearest);
    io.Fonts->SetTexID(static_cast<ImTextureID>(fontTexture_));
    // The texture holds the glyphs now; the atlas's own copies of its pixels are not needed (a
    // texture made again, for a new renderer, has the atlas build them anew).
    io.Fonts->ClearTexData();
    io.BackendRendererName = "tavrin_sdl_renderer";
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    return true;
}

void ImGuiSdlRenderer::Render(const ImDrawData* drawData, const SDL_Rect* limit) {
    if (!drawData || !drawData->Valid || drawData->CmdListsCount == 0) return;
    const ImVec2 origin = drawData->DisplayPos;
    // Clip rectangles are in the renderer's logical units when it has a logical size (the
    // window scales the content), which are not the window's pixels once the two differ.
    int outputWidth = 0;
    int outputHeight = 0;
    SDL_RenderGetLogicalSize(renderer_, &outputWidth, &outputHeight);
    if (outputWidth <= 0 || outputHeight <= 0) {
        SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
    }

    SDL_Rect oldClip;
    SDL_RenderGetClipRect(renderer_, &oldClip);
    const bool hadClip = SDL_RenderIsClipEnabled(renderer_);

    for (int n = 0; n < drawData->CmdListsCount; ++n) {
        const ImDrawList* list = drawData->CmdLists[n];
        const ImDrawVert* vertices = list->VtxBuffer.Data;
        const ImDrawIdx* indices = list->IdxBuffer.Data;
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback) {
                if (cmd.UserCallback != ImDrawCallback_ResetRenderState) {
                    cmd.UserCallback(list, &cmd);
                }
                continue;
            }
            const float x0 = std::max(cmd.ClipRect.x - origin.x, 0.0f);
            const float y0 = std::max(cmd.ClipRect.y - origin.y, 0.0f);
            const float x1 = std::min(cmd.ClipRect.z - origin.x, static_cast<float>(outputWidth));
            const float y1 = std::min(cmd.ClipRect.w - origin.y, static_cast<float>(outputHeight));
            if (x1 <= x0 || y1 <= y0) continue;
            SDL_Rect clip{static_cast<int>(x0), static_cast<int>(y0),
                          static_cast<int>(std::ceil(x1 - x0)),
                          static_cast<int>(std::ceil(y1 - y0))};
            if (limit && !SDL_IntersectRect(&clip, limit, &clip)) continue;
            SDL_RenderSetClipRect(renderer_, &clip);

            const ImDrawVert* first = vertices + cmd.VtxOffset;
            const int vertexCount = list->VtxBuffer.Size - static_cast<int>(cmd.VtxOffset);
            SDL_RenderGeometryRaw(
                renderer_, static_cast<SDL_Texture*>(cmd.GetTexID()), &first->pos.x,
                sizeof(ImDrawVert), reinterpret_cast<const SDL_Color*>(&first->col),
                sizeof(ImDrawVert), &first->uv.x, sizeof(ImDrawVert), vertexCount,
                indices + cmd.IdxOffset, static_cast<int>(cmd.ElemCount), sizeof(ImDrawIdx));
        }
    }
    SDL_RenderSetClipRect(renderer_, hadClip ? &oldClip : nullptr);
}

}  // namespace tavrin

#pragma once

#include <optional>
#include <string_view>

#include <SDL.h>

namespace tavrin {

// How the window draws: SDL's accelerated renderer uses the graphics card through OpenGL; its
// software renderer draws on the processor into the window's own pixels, which then stay
// between frames so that only changed areas are drawn again.
enum class RendererChoice {
    Automatic,  // accelerated on a real graphics card, software otherwise
    Software,
    Accelerated,  // accelerated even when OpenGL itself is drawn by the processor
};

// TAVRIN_RENDERER's value: "software", "accelerated" or empty (automatic); nothing for others.
std::optional<RendererChoice> ParseRendererChoice(std::string_view value);

// Whether an OpenGL renderer string names one of Mesa's processor-drawn drivers, which cost
// more than SDL's own software renderer and take threads of their own.
bool IsProcessorGl(std::string_view glRenderer);

// Whether the window's display can give OpenGL a graphics card at all: an X server without
// direct rendering (Xvfb, a remote display) has none. True where it cannot be told.
bool DisplayMayHaveGpu(SDL_Window* window);

// The OpenGL renderer string of an accelerated SDL renderer just made (its context current);
// empty for renderers of other kinds.
std::string_view GlRendererString(SDL_Renderer* renderer);

// Makes the window's renderer as `choice` says; null (with SDL's reason) when none can be made.
// The software renderer is one of CreateSurfaceRenderer's.
SDL_Renderer* CreateWindowRenderer(SDL_Window* window, RendererChoice choice);

// A software renderer drawing into the window's surface (SDL_GetWindowSurface), which the caller
// then shows with SDL_UpdateWindowSurface(Rects), changed areas only, and may write into
// directly. SDL makes the surface anew when the window's size changes: the renderer must then be
// destroyed before the new surface is asked for, and made again on it.
SDL_Renderer* CreateSurfaceRenderer(SDL_Window* window);

}  // namespace tavrin

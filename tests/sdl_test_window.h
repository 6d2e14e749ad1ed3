#pragma once

// The window backend's tests run on SDL's offscreen (dummy) driver, whose window keeps the
// pixels the software renderer drew in its surface.

#include <SDL.h>

#include <cstring>

namespace tavrin::testing {

// The platform's window; null when there is none.
inline SDL_Window* TheWindow() {
    SDL_Window* window = nullptr;
    for (Uint32 id = 1; id < 1000 && !window; ++id) window = SDL_GetWindowFromID(id);
    return window;
}

// A pixel of the window as last drawn; all zero outside the window or without one.
inline SDL_Color WindowPixel(int x, int y) {
    SDL_Color c{0, 0, 0, 0};
    SDL_Window* window = TheWindow();
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface || x < 0 || y < 0 || x >= surface->w || y >= surface->h) return c;
    const auto* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
    Uint32 value = 0;
    std::memcpy(&value, row + x * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
    SDL_GetRGB(value, surface->format, &c.r, &c.g, &c.b);
    return c;
}

}  // namespace tavrin::testing

/*
 * Picks the window's SDL renderer. CreateWindowRenderer tries the accelerated renderer only when
 * DisplayMayHaveGpu allows it (or Accelerated is asked for). In automatic mode it then uses
 * GlRendererString and IsProcessorGl to drop a renderer whose OpenGL is drawn on the processor.
 * Otherwise it falls back to CreateSurfaceRenderer.
 */
#include "platform/sdl/renderer_choice.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <cctype>
#include <string>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace tavrin {
namespace {

bool ContainsNoCase(std::string_view text, std::string_view word) {
    const auto lower = [](unsigned char c) { return static_cast<char>(std::tolower(c)); };
    // Only the text is lowered, not the word, so every word passed must already be lower case, as
    // the three names IsProcessorGl passes are.
    std::string t(text.size(), '\0');
    std::transform(text.begin(), text.end(), t.begin(), lower);
    return t.find(word) != std::string::npos;
}

}  // namespace

std::optional<RendererChoice> ParseRendererChoice(std::string_view value) {
    // The match is exact: "Software" or " software" gives nothing, just as an unknown word does.
    if (value.empty()) return RendererChoice::Automatic;
    if (value == "software") return RendererChoice::Software;
    if (value == "accelerated") return RendererChoice::Accelerated;
    return std::nullopt;
}

bool IsProcessorGl(std::string_view glRenderer) {
    for (std::string_view name : {"llvmpipe", "softpipe", "swrast"}) {
        if (ContainsNoCase(glRenderer, name)) return true;
    }
    return false;
}

bool DisplayMayHaveGpu(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // Only an X11 window is asked; Wayland, other systems or a failed query all fall through to
    // true.
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        Display* display = info.info.x11.display;
        int opcode = 0;
        int event = 0;
        int error = 0;
        // Either extension means the server offers direct rendering, so a card may be reached.
        return XQueryExtension(display, "DRI3", &opcode, &event, &error) ||
               XQueryExtension(display, "DRI2", &opcode, &event, &error);
    }
#else
    static_cast<void>(window);
#endif
    return true;
}

std::string_view GlRendererString(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name ||
        std::string_view(info.name).rfind("opengl", 0) != 0) {
        return {};
    }
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* text = getString ? getString(kGlRenderer) : nullptr;
    return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

SDL_Renderer* CreateWindowRenderer(SDL_Window* window, RendererChoice choice) {
    // No vsync: the engine paces its own frames, and a present that waits for the display would
    // stretch every timed effect.
    SDL_Renderer* renderer = nullptr;
    const bool tryGpu = choice == RendererChoice::Accelerated ||
                        (choice == RendererChoice::Automatic && DisplayMayHaveGpu(window));
    if (tryGpu) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    // Only Automatic drops a processor-drawn OpenGL; Accelerated keeps it, as its name says.
    if (renderer && choice == RendererChoice::Automatic &&
        IsProcessorGl(GlRendererString(renderer))) {
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
    }
    // Reached for Software, when the card was not tried, when SDL could not make the accelerated
    // renderer, or when it was dropped above.
    if (!renderer) {
        // SDL would put the window's own pixels in an OpenGL texture of its own, which brings
        // back what the software renderer is there to avoid.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer = CreateSurfaceRenderer(window);
    }
    return renderer;
}

SDL_Renderer* CreateSurfaceRenderer(SDL_Window* window) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    // Null when SDL cannot give the window a surface.
    return surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
}

}  // namespace tavrin

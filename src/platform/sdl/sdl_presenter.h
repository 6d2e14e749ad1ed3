#pragma once

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/graphics/surface.h"
#include "core/graphics/surface_regions.h"
#include "platform/platform.h"
#include "platform/screen_presenter.h"
#include "platform/sdl/frame_stats.h"
#include "platform/sdl/renderer_choice.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/window_check.h"

namespace tavrin {

// What the window draws over the game screen: the tool bar, menus, boxes and dialogs.
class InterfaceLayer {
  public:
    virtual ~InterfaceLayer() = default;
    // Draws the interface's current frame; with a limit, only the part inside it (in content
    // coordinates: the tool bar row, when shown in a window, is above the game screen).
    virtual void Render(const SDL_Rect* limit) = 0;
    // The renderer was made anew (the window's size changed): textures go onto the new one.
    virtual void RendererChanged(SDL_Renderer* renderer) = 0;
    // Areas of the game screen (game-screen coordinates) the interface covers now; the window
    // check leaves them out.
    virtual std::vector<ScreenRect> CoveredGameAreas() const = 0;
};

// Where things sit in the window's content: the game screen below the tool bar row (in a
// window) and, when the developer panel is shown, its column and row beside and below.
struct ContentLayout {
    int gameTop = kToolbarHeight;
    int width = kScreenWidth;
    int height = kToolbarHeight + kScreenHeight;
    bool wholeScaling = false;
    bool operator==(const ContentLayout&) const = default;
};

// Presents the game screen in an SDL window: keeps the window, its renderer and what it shows,
// finds what changed since the last present and sends only that where the renderer allows. The
// software renderer draws into the window's own pixels, which stay between presents; the
// accelerated one draws every present whole from a texture. Every present first takes in all
// the engine drew since the last, wherever it drew it. With a window check, every present is
// read back and compared with the engine's screen.
class SdlPresenter {
  public:
    explicit SdlPresenter(bool printStats) : stats_(printStats) {}
    ~SdlPresenter();
    SdlPresenter(const SdlPresenter&) = delete;
    SdlPresenter& operator=(const SdlPresenter&) = delete;

    // Makes the (hidden, resizable) window and its renderer; false with the reason in error.
    bool Open(const char* caption, WindowSize size, RendererChoice choice, std::string& error);
    SDL_Window* Window() const { return window_.get(); }
    SDL_Renderer* Renderer() const { return renderer_.get(); }
    // Whether the game screen goes into the window's own surface (the software renderer).
    bool SoftwareSurface() const { return windowSurface_ != nullptr; }

    void SetInterface(InterfaceLayer* layer) { interface_ = layer; }
    // The game screen the engine draws; every present takes in what changed in it.
    void SetScreenSource(std::function<const Surface&()> source) { source_ = std::move(source); }
    // Turns the window check on; `clock` gives the time it names a failing present by.
    void EnableCheck(std::function<uint32_t()> clock);
    const WindowCheck* Check() const { return check_ ? check_.get() : nullptr; }

    void SetLayout(const ContentLayout& layout);
    const ContentLayout& Layout() const { return layout_; }
    Viewport CurrentViewport() const;
    // The renderer's output in pixels.
    Extent OutputSize() const;

    // Presents what changed in the game screen since the last present inside `drawn`, the
    // areas the engine drew on (the whole screen when it does not know); nothing when nothing
    // changed. With present false (an interface frame being built, which presents when done)
    // the changes are only taken in.
    void ShowChanges(const DirtyRegion& drawn, bool present = true);
    // Draws the whole window again with the interface's current frame, and presents it.
    void PresentAll(const DirtyRegion& drawn);
    // The window's pixels are no longer on show (exposed, new size): the next present is whole.
    void Invalidate() { redrawAll_ = true; }
    // The software renderer's surface is made anew by SDL when the window's size changes: the
    // renderer and its textures follow it, and everything is drawn again.
    void FollowWindowSurface();
    // SDL made the window's surface anew (a size-changed event): the renderer follows it.
    void SurfaceInvalidated();

    // The game screen as the window last presented it (800x600; black where it cannot be read:
    // a scaled window, or, on the accelerated renderer, before the first present with the check
    // on).
    Surface PresentedGameScreen();

    FrameStats& Stats() { return stats_; }

  private:
    struct WindowDeleter {
        void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
    };
    struct RendererDeleter {
        void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
    };
    struct TextureDeleter {
        void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
    };

    const Surface& Source() const { return source_ ? source_() : shown_; }
    // Keeps an area of the shown picture in shown_ and converts it into the window's surface
    // (DirectToWindow) or the paint texture.
    void Upload(const Surface& source, const ScreenRect& area);
    // Draws the window and presents it: everything, or on the software renderer (whose window
    // keeps its pixels between presents) only the changed areas of the game screen.
    void DrawFrame(const DirtyRegion* changed);
    void DrawWhole(bool direct);
    std::vector<SDL_Rect> DrawChanged(const DirtyRegion& changed, bool direct);
    // Whether the game screen's pixels go straight into the window's surface: the software
    // renderer at the game's own size, on a surface of the converter's format. Otherwise they go
    // through the paint texture, which the renderer scales.
    bool DirectToWindow() const;
    void ConvertIntoWindow(const ScreenRect& area);
    uint8_t* WindowPixelsAt(const ScreenRect& area) const;
    void AdoptWindowSurface();
    void SetPaintScaleMode();
    void ApplyLayout();
    // The paint texture holding shown_, made when first needed; null if it cannot be made.
    SDL_Texture* PaintTexture();
    // The game screen's pixels in the frame about to be presented (the accelerated renderer's
    // back buffer) or just presented (the window's surface); false at a scale where a window
    // pixel is not a game pixel.
    bool ReadBack(Surface& out);
    void CheckPresent(bool beforeSwap);
    // The check of a present left out because nothing changed where the engine drew: the
    // window's pixels are what was last uploaded.
    void CheckUnchanged();

    std::unique_ptr<SDL_Window, WindowDeleter> window_;
    std::unique_ptr<SDL_Renderer, RendererDeleter> renderer_;
    std::unique_ptr<SDL_Texture, TextureDeleter> paintTexture_;
    InterfaceLayer* interface_ = nullptr;
    std::function<const Surface&()> source_;
    ContentLayout layout_;

    // What the window shows of the game screen, as the engine drew it: changes are found
    // against it.
    Surface shown_{kScreenWidth, kScreenHeight};
    bool uploadAll_ = true;
    // The picture the last present showed (the paint box, or a movie's panel).
    const Surface* lastSource_ = nullptr;
    // What the software renderer draws into; null with the accelerated renderer.
    SDL_Surface* windowSurface_ = nullptr;
    int surfaceWidth_ = 0;  // its size when made
    int surfaceHeight_ = 0;
    bool textureCurrent_ = false;  // the paint texture holds all of shown_
    // The window's pixels are not all current (first frame, new size, exposed, new interface).
    bool redrawAll_ = true;
    bool surfaceStale_ = false;  // SDL freed windowSurface_ whatever its size says

    std::unique_ptr<WindowCheck> check_;
    std::function<uint32_t()> checkClock_;
    Surface readBack_;
    Surface lastPresented_;  // the accelerated renderer's last frame, read before its swap
    FrameStats stats_;
};

// A presenter with a window of its own and no interface, for the headless backend: a recorded
// play-through presented through the window's drawing on SDL's video driver (offscreen without
// a display), with the window check on.
std::unique_ptr<ScreenPresenter> CreateSdlScreenPresenter(RendererChoice choice,
                                                          std::function<uint32_t()> clock,
                                                          std::string& error);

}  // namespace tavrin

#include "platform/sdl/sdl_presenter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "core/graphics/pixel_ops_xrgb.h"
#include "platform/sdl/sdl_library.h"
#include "platform/sdl/x11_display_watch.h"

namespace tavrin {
namespace {

constexpr ScreenRect kGameScreen{0, 0, kScreenWidth, kScreenHeight};

// One game pixel from a window pixel of an 32-bit format, as the engine stores it (B, G, R).
void StoreWindowPixel(const SDL_PixelFormat* format, Uint32 value, uint8_t* bgr) {
    SDL_GetRGB(value, format, &bgr[2], &bgr[1], &bgr[0]);
}

}  // namespace

SdlPresenter::~SdlPresenter() {
    // On a display that is gone, destroying the window and the renderer's textures would only
    // send requests that cannot arrive; the process ends right after.
    if (X11DisplayLost()) {
        static_cast<void>(paintTexture_.release());
        static_cast<void>(renderer_.release());
        static_cast<void>(window_.release());
    }
}

bool SdlPresenter::Open(const char* caption, WindowSize size, RendererChoice choice,
                        std::string& error) {
    window_.reset(SDL_CreateWindow(caption, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   size.width, size.height,
                                   SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE));
    if (!window_) {
        error = SDL_GetError();
        return false;
    }
    renderer_.reset(CreateWindowRenderer(window_.get(), choice));
    if (!renderer_) {
        error = SDL_GetError();
        return false;
    }
    // Creating an accelerated renderer may have replaced the window system's window.
    WatchX11Display(window_.get());
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_.get(), &info) == 0 && info.name &&
        std::string_view(info.name) == "software") {
        AdoptWindowSurface();
    }
    if (!windowSurface_ && !PaintTexture()) {
        error = SDL_GetError();
        return false;
    }
    ApplyLayout();
    return true;
}

void SdlPresenter::EnableCheck(std::function<uint32_t()> clock) {
    check_ = std::make_unique<WindowCheck>();
    checkClock_ = std::move(clock);
}

void SdlPresenter::SetLayout(const ContentLayout& layout) {
    FollowWindowSurface();
    if (layout == layout_) return;
    layout_ = layout;
    redrawAll_ = true;
    ApplyLayout();
}

void SdlPresenter::ApplyLayout() {
    // The renderer's own whole scaling would not shrink a content larger than the window, which
    // FitContent still shows whole: it is asked for only where the content fits at least once.
    const Extent out = OutputSize();
    const bool fits =
        FitContent(out.width, out.height, layout_.width, layout_.height, false).scale >= 1.0;
    SDL_RenderSetIntegerScale(renderer_.get(), layout_.wholeScaling && fits ? SDL_TRUE : SDL_FALSE);
    SDL_RenderSetLogicalSize(renderer_.get(), layout_.width, layout_.height);
    SetPaintScaleMode();
}

Extent SdlPresenter::OutputSize() const {
    // The surface's size as it was made: the software renderer would read it from the surface,
    // which SDL frees once anyone asks for the window's surface after a resize.
    if (windowSurface_) return {surfaceWidth_, surfaceHeight_};
    int w = 0;
    int h = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_.get(), &w, &h);
    return {w, h};
}

Viewport SdlPresenter::CurrentViewport() const {
    const Extent out = OutputSize();
    return FitContent(out.width, out.height, layout_.width, layout_.height, layout_.wholeScaling);
}

void SdlPresenter::SetPaintScaleMode() {
    if (!paintTexture_) return;
    SDL_SetTextureScaleMode(paintTexture_.get(), CurrentViewport().WholeScale()
                                                     ? SDL_ScaleModeNearest
                                                     : SDL_ScaleModeLinear);
}

void SdlPresenter::ShowChanges(const DirtyRegion& drawn, bool present) {
    if (X11DisplayLost()) return;
    FollowWindowSurface();
    stats_.BeginPresent();
    const Surface& source = Source();
    DirtyRegion changed(kScreenWidth, kScreenHeight);
    if (uploadAll_) {
        uploadAll_ = false;
        changed.AddAll();
    } else if (&source != lastSource_ || drawn.Whole()) {
        // Another picture on show (a movie's panel), or a drawing anywhere.
        AddChangedAreas(changed, source, shown_, kGameScreen);
    } else {
        // The engine reports every area it drew on; only those are looked at.
        for (const ScreenRect& r : drawn.Rects()) AddChangedAreas(changed, source, shown_, r);
    }
    lastSource_ = &source;
    for (const ScreenRect& r : changed.Rects()) Upload(source, r);
    if (!present || (changed.Empty() && !redrawAll_)) {
        stats_.CancelPresent();
        // With the check on, what the window keeps must still be the engine's screen: a
        // drawing the engine did not report would otherwise stay unseen.
        if (present && check_) CheckUnchanged();
        return;
    }
    DrawFrame(&changed);
}

void SdlPresenter::PresentAll(const DirtyRegion& drawn) {
    if (X11DisplayLost()) return;
    // Whatever the engine drew goes with the interface's new frame.
    ShowChanges(drawn, false);
    stats_.BeginPresent();
    redrawAll_ = true;
    DrawFrame(nullptr);
}

void SdlPresenter::Upload(const Surface& source, const ScreenRect& area) {
    const size_t offset = static_cast<size_t>(area.x) * 3;
    const size_t bytes = static_cast<size_t>(area.width) * 3;
    const bool direct = DirectToWindow();
    // Into the window row by row, from the same source row while it is in the cache; a frame
    // drawn whole converts all of shown_ itself.
    uint8_t* out = direct && !redrawAll_ ? WindowPixelsAt(area) : nullptr;
    const size_t pitch = out ? static_cast<size_t>(windowSurface_->pitch) : 0;
    for (int y = 0; y < area.height; ++y) {
        const uint8_t* row = source.Row(area.y + y) + offset;
        std::memcpy(shown_.Row(area.y + y) + offset, row, bytes);
        if (out) ConvertBgrToXrgb(row, static_cast<size_t>(area.width), out + y * pitch);
    }
    if (direct) {
        textureCurrent_ = false;
        return;
    }
    SDL_Texture* texture = PaintTexture();
    const SDL_Rect rect{area.x, area.y, area.width, area.height};
    void* pixels = nullptr;
    int texturePitch = 0;
    if (!texture || SDL_LockTexture(texture, &rect, &pixels, &texturePitch) != 0) return;
    for (int y = 0; y < area.height; ++y) {
        ConvertBgrToXrgb(shown_.Row(area.y + y) + offset, static_cast<size_t>(area.width),
                         static_cast<uint8_t*>(pixels) +
                             static_cast<size_t>(y) * static_cast<size_t>(texturePitch));
    }
    SDL_UnlockTexture(texture);
}

SDL_Texture* SdlPresenter::PaintTexture() {
    if (!paintTexture_) {
        // The displays' own format: the renderer copies it without converting. The software
        // renderer smooths a scaled copy only between pictures of one format (another draws
        // nothing at all), so its texture takes the window surface's format; the converter's
        // pixels are opaque in either.
        Uint32 format = SDL_PIXELFORMAT_RGB888;
        if (windowSurface_ && windowSurface_->format->format == SDL_PIXELFORMAT_ARGB8888) {
            format = SDL_PIXELFORMAT_ARGB8888;
        }
        paintTexture_.reset(SDL_CreateTexture(renderer_.get(), format, SDL_TEXTUREACCESS_STREAMING,
                                              kScreenWidth, kScreenHeight));
        if (!paintTexture_) return nullptr;
        SDL_SetTextureBlendMode(paintTexture_.get(), SDL_BLENDMODE_NONE);
        textureCurrent_ = false;
        SetPaintScaleMode();
    }
    if (!textureCurrent_) {
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(paintTexture_.get(), nullptr, &pixels, &pitch) != 0) return nullptr;
        for (int y = 0; y < kScreenHeight; ++y) {
            ConvertBgrToXrgb(shown_.Row(y), kScreenWidth,
                             static_cast<uint8_t*>(pixels) +
                                 static_cast<size_t>(y) * static_cast<size_t>(pitch));
        }
        SDL_UnlockTexture(paintTexture_.get());
        textureCurrent_ = true;
    }
    return paintTexture_.get();
}

bool SdlPresenter::DirectToWindow() const {
    if (!windowSurface_) return false;
    const Uint32 format = windowSurface_->format->format;
    if (format != SDL_PIXELFORMAT_RGB888 && format != SDL_PIXELFORMAT_ARGB8888) return false;
    const Viewport v = CurrentViewport();
    return v.scale == 1.0 && v.x >= 0 && v.y >= 0 && v.x + kScreenWidth <= surfaceWidth_ &&
           v.y + layout_.gameTop + kScreenHeight <= surfaceHeight_;
}

uint8_t* SdlPresenter::WindowPixelsAt(const ScreenRect& area) const {
    const Viewport v = CurrentViewport();
    return static_cast<uint8_t*>(windowSurface_->pixels) +
           static_cast<size_t>(v.y + layout_.gameTop + area.y) *
               static_cast<size_t>(windowSurface_->pitch) +
           static_cast<size_t>(v.x + area.x) * 4;
}

void SdlPresenter::ConvertIntoWindow(const ScreenRect& area) {
    uint8_t* out = WindowPixelsAt(area);
    const size_t pitch = static_cast<size_t>(windowSurface_->pitch);
    for (int y = 0; y < area.height; ++y) {
        ConvertBgrToXrgb(shown_.Row(area.y + y) + static_cast<size_t>(area.x) * 3,
                         static_cast<size_t>(area.width), out + static_cast<size_t>(y) * pitch);
    }
}

void SdlPresenter::AdoptWindowSurface() {
    windowSurface_ = SDL_GetWindowSurface(window_.get());
    surfaceWidth_ = windowSurface_ ? windowSurface_->w : 0;
    surfaceHeight_ = windowSurface_ ? windowSurface_->h : 0;
}

void SdlPresenter::FollowWindowSurface() {
    if (!windowSurface_) return;
    int w = 0;
    int h = 0;
    SDL_GetWindowSizeInPixels(window_.get(), &w, &h);
    if (w == surfaceWidth_ && h == surfaceHeight_ && !surfaceStale_) return;
    surfaceStale_ = false;
    // Everything made on the old surface goes before SDL frees it.
    if (interface_) interface_->RendererChanged(nullptr);
    paintTexture_.reset();
    renderer_.reset();
    windowSurface_ = nullptr;
    renderer_.reset(CreateSurfaceRenderer(window_.get()));
    if (renderer_) {
        AdoptWindowSurface();
    } else {
        std::fprintf(stderr, "tavrin: software drawing at the new window size: %s\n",
                     SDL_GetError());
        renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
    }
    if (!renderer_) {
        EndRequest::Raise(EndRequest::kDisplayLost);
        return;
    }
    if (interface_) interface_->RendererChanged(renderer_.get());
    textureCurrent_ = false;
    redrawAll_ = true;
    ApplyLayout();
}

void SdlPresenter::SurfaceInvalidated() {
    if (!windowSurface_) return;
    surfaceStale_ = true;
    FollowWindowSurface();
}

void SdlPresenter::DrawWhole(bool direct) {
    SDL_Renderer* r = renderer_.get();
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    const SDL_Rect screen{0, layout_.gameTop, kScreenWidth, kScreenHeight};
    if (direct) {
        SDL_RenderFlush(r);
        ConvertIntoWindow(kGameScreen);
    } else if (SDL_Texture* texture = PaintTexture()) {
        SDL_RenderCopy(r, texture, nullptr, &screen);
    }
    if (interface_) interface_->Render(nullptr);
}

std::vector<SDL_Rect> SdlPresenter::DrawChanged(const DirtyRegion& changed, bool direct) {
    std::vector<SDL_Rect> shownRects;
    const Viewport v = CurrentViewport();
    // A smoothed scale reads the pixels around an area too.
    const int pad = v.WholeScale() ? 0 : 1;
    SDL_Texture* texture = direct ? nullptr : PaintTexture();
    const Extent out = OutputSize();
    for (const ScreenRect& c : changed.Rects()) {
        const ScreenRect g =
            Intersect({c.x - pad, c.y - pad, c.width + 2 * pad, c.height + 2 * pad}, kGameScreen);
        const SDL_Rect src{g.x, g.y, g.width, g.height};
        const SDL_Rect dst{g.x, g.y + layout_.gameTop, g.width, g.height};
        if (texture) SDL_RenderCopy(renderer_.get(), texture, &src, &dst);
        // The interface over the game screen (dialogs, boxes, the tool bar laid over it in full
        // screen) goes back on top of what changed under it.
        if (interface_) interface_->Render(&dst);
        if (direct) {
            shownRects.push_back({dst.x + v.x, dst.y + v.y, dst.w, dst.h});
        } else {
            const ScreenRect w =
                ScaledArea(v, layout_.width, layout_.height, {dst.x, dst.y, dst.w, dst.h}, out);
            if (!w.Empty()) shownRects.push_back({w.x, w.y, w.width, w.height});
        }
    }
    return shownRects;
}

void SdlPresenter::DrawFrame(const DirtyRegion* changed) {
    FollowWindowSurface();
    SDL_Renderer* r = renderer_.get();
    if (!r) return;
    const bool direct = DirectToWindow();
    const bool whole = redrawAll_ || !windowSurface_ || !changed;
    // The window pixels drawn, when the surface's changed areas alone are shown.
    std::vector<SDL_Rect> shownRects;
    if (whole) {
        DrawWhole(direct);
    } else {
        shownRects = DrawChanged(*changed, direct);
    }
    if (!windowSurface_) {
        // The back buffer holds the frame until the swap; after it, its pixels are undefined.
        CheckPresent(true);
        SDL_RenderPresent(r);
    } else {
        SDL_RenderFlush(r);
        if (shownRects.empty()) {
            SDL_UpdateWindowSurface(window_.get());
        } else {
            SDL_UpdateWindowSurfaceRects(window_.get(), shownRects.data(),
                                         static_cast<int>(shownRects.size()));
        }
        CheckPresent(false);
    }
    redrawAll_ = false;
    stats_.EndPresent();
}

void SdlPresenter::CheckPresent(bool beforeSwap) {
    if (!check_) return;
    if (!ReadBack(readBack_)) {
        check_->Unchecked();
        return;
    }
    if (beforeSwap) lastPresented_ = readBack_;
    const std::vector<ScreenRect> covered =
        interface_ ? interface_->CoveredGameAreas() : std::vector<ScreenRect>{};
    check_->AfterPresent(Source(), readBack_, covered, checkClock_ ? checkClock_() : 0);
}

void SdlPresenter::CheckUnchanged() {
    const std::vector<ScreenRect> covered =
        interface_ ? interface_->CoveredGameAreas() : std::vector<ScreenRect>{};
    check_->AfterPresent(Source(), shown_, covered, checkClock_ ? checkClock_() : 0);
}

bool SdlPresenter::ReadBack(Surface& out) {
    const Viewport v = CurrentViewport();
    if (!v.WholeScale() || !renderer_) return false;
    const int scale = static_cast<int>(v.scale);
    // Where the game screen's first pixel is in the window's pixels.
    const int left = v.x;
    const int top = v.y + layout_.gameTop * scale;
    out.Resize(kScreenWidth, kScreenHeight);
    if (windowSurface_) {
        if (left < 0 || top < 0 || left + kScreenWidth * scale > surfaceWidth_ ||
            top + kScreenHeight * scale > surfaceHeight_ ||
            windowSurface_->format->BytesPerPixel != 4) {
            return false;
        }
        for (int y = 0; y < kScreenHeight; ++y) {
            const auto* row =
                static_cast<const uint8_t*>(windowSurface_->pixels) +
                static_cast<size_t>(top + y * scale) * static_cast<size_t>(windowSurface_->pitch);
            uint8_t* bgr = out.Row(y);
            for (int x = 0; x < kScreenWidth; ++x) {
                Uint32 value = 0;
                std::memcpy(&value, row + static_cast<size_t>(left + x * scale) * 4, 4);
                StoreWindowPixel(windowSurface_->format, value, bgr + 3 * x);
            }
        }
        return true;
    }
    const SDL_Rect rect{left, top, kScreenWidth * scale, kScreenHeight * scale};
    std::vector<Uint32> pixels(static_cast<size_t>(rect.w) * static_cast<size_t>(rect.h));
    // The renderer reads in output pixels; its logical scaling is set aside meanwhile.
    if (SDL_RenderReadPixels(renderer_.get(), &rect, SDL_PIXELFORMAT_RGB888, pixels.data(),
                             rect.w * 4) != 0) {
        return false;
    }
    SDL_PixelFormat* format = SDL_AllocFormat(SDL_PIXELFORMAT_RGB888);
    if (!format) return false;
    for (int y = 0; y < kScreenHeight; ++y) {
        const Uint32* row = pixels.data() + static_cast<size_t>(y * scale) * rect.w;
        uint8_t* bgr = out.Row(y);
        for (int x = 0; x < kScreenWidth; ++x)
            StoreWindowPixel(format, row[x * scale], bgr + 3 * x);
    }
    SDL_FreeFormat(format);
    return true;
}

Surface SdlPresenter::PresentedGameScreen() {
    // The window's surface keeps what was presented; a swapped back buffer does not, so the
    // accelerated renderer's frame is the one read back before its last swap.
    Surface out(kScreenWidth, kScreenHeight);
    if (windowSurface_) {
        if (!ReadBack(out)) out.Fill(0, 0, 0);
    } else if (lastPresented_.Width() == kScreenWidth) {
        out = lastPresented_;
    }
    return out;
}

namespace {

// The headless backend's window: SDL for as long as it lives, one presenter, no interface.
class StandalonePresenter final : public ScreenPresenter {
  public:
    explicit StandalonePresenter() : presenter_(false) {}

    bool Open(RendererChoice choice, std::function<uint32_t()> clock, std::string& error) {
        if (!sdl_.Init(error)) return false;
        if (!presenter_.Open("Tamsefel", {kScreenWidth, kToolbarHeight + kScreenHeight}, choice,
                             error)) {
            return false;
        }
        if (choice == RendererChoice::Accelerated && presenter_.SoftwareSurface()) {
            error = "no accelerated renderer on this display";
            return false;
        }
        presenter_.SetScreenSource([this]() -> const Surface& { return *screen_; });
        presenter_.EnableCheck(std::move(clock));
        SDL_ShowWindow(presenter_.Window());
        return true;
    }

    void Present(const Surface& screen, const DirtyRegion& drawn) override {
        screen_ = &screen;
        presenter_.ShowChanges(drawn);
    }
    Surface PresentedScreen() override { return presenter_.PresentedGameScreen(); }
    bool CheckPassed() const override {
        const WindowCheck* check = presenter_.Check();
        return !check || check->Failures() == 0;
    }

  private:
    SdlLibrary sdl_;
    SdlPresenter presenter_;
    Surface blank_{kScreenWidth, kScreenHeight};
    const Surface* screen_ = &blank_;
};

}  // namespace

std::unique_ptr<ScreenPresenter> CreateSdlScreenPresenter(RendererChoice choice,
                                                          std::function<uint32_t()> clock,
                                                          std::string& error) {
    auto presenter = std::make_unique<StandalonePresenter>();
    if (!presenter->Open(choice, std::move(clock), error)) return nullptr;
    return presenter;
}

}  // namespace tavrin

#include "platform/sdl/sdl_platform.h"

#include <SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/ticks.h"
#include "core/graphics/pixel_ops_xrgb.h"
#include "core/graphics/surface_regions.h"
#include "core/text/sjis.h"
#include "platform/movie/ffmpeg_movie.h"
#include "platform/sdl/frame_stats.h"
#include "platform/sdl/imgui_font.h"
#include "platform/sdl/imgui_sdl_renderer.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_context_menu.h"
#include "platform/sdl/sdl_dev_panel.h"
#include "platform/sdl/sdl_dialog.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_library.h"
#include "platform/sdl/sdl_presenter.h"
#include "platform/sdl/sdl_widgets.h"
#include "platform/sdl/x11_display_watch.h"

namespace tavrin {
namespace {

constexpr const char* kWindowCaption = "Tamsefel";
constexpr int kWindowWidth = kScreenWidth;
constexpr int kWindowHeight = kToolbarHeight + kScreenHeight;
constexpr float kInterfaceFontPixels = 14.0f;
// Dialogs are laid out for a 12-pixel font.
constexpr float kDialogFontPixels = 12.0f;
constexpr float kMinFrameSeconds = 1e-6f;
constexpr const char* kPopupMenuId = "PopupMenu1";
// Placing the window: how often a place is asked for again, and how its settling is watched.
constexpr int kPlaceAttempts = 2;
// Room for the window's frame and title, which a display's usable area does not leave out.
constexpr int kFrameAllowance = 48;
constexpr int32_t kSettleMostMs = 400;
constexpr int32_t kSettleSteadyMs = 60;
constexpr uint32_t kSettlePollMs = 5;

// One ImGui context with its SDL input backend.
class ImGuiSession {
  public:
    void Create() { context_ = ImGui::CreateContext(); }
    bool AttachWindow(SDL_Window* window) {
        input_ = ImGui_ImplSDL2_InitForSDLRenderer(window);
        return input_;
    }
    ~ImGuiSession() {
        if (input_) ImGui_ImplSDL2_Shutdown();
        if (context_) ImGui::DestroyContext(context_);
    }

  private:
    ImGuiContext* context_ = nullptr;
    bool input_ = false;
};

uint32_t SdlButtonMask(uint8_t sdlButton) {
    return sdlButton >= 1 && sdlButton <= 32 ? SDL_BUTTON(sdlButton) : 0;
}

bool IsMouseEvent(uint32_t type) {
    return type == SDL_MOUSEMOTION || type == SDL_MOUSEBUTTONDOWN || type == SDL_MOUSEBUTTONUP ||
           type == SDL_MOUSEWHEEL;
}

class SdlPlatform final : public Platform, private InterfaceLayer {
  public:
    explicit SdlPlatform(const SdlOptions& options)
        : paintBox_(kScreenWidth, kScreenHeight),
          presenter_(options.stats),
          timer_(kTimerPeriodMs, 0),
          rendererChoice_(options.renderer),
          windowCheck_(options.windowCheck) {}
    ~SdlPlatform() override {
        SDL_DelEventWatch(&SdlPlatform::MapPointerEvent, this);
        for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
        // On a display that is gone, destroying the renderer's textures would only send
        // requests that cannot arrive; the process ends right after.
        if (X11DisplayLost()) static_cast<void>(imguiRenderer_.release());
    }

    bool Open(std::string& error);

    uint32_t TickCount() override { return SDL_GetTicks(); }
    void Sleep(uint32_t ms) override { SDL_Delay(ms); }
    uint32_t WallClockSeconds() override { return static_cast<uint32_t>(std::time(nullptr)); }
    int32_t UtcOffsetSeconds() override {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        return localtime_r(&now, &local) ? static_cast<int32_t>(local.tm_gmtoff) : 0;
    }
    int DesktopWidth() override;
    Surface& Screen() override { return paintBox_; }
    void PresentDrawn() override;
    bool DispatchOneEvent() override;
    void PumpMessages() override {
        while (DispatchOneEvent()) {
        }
    }
    Point WindowPosition() override;
    void MoveWindow(Point topLeft) override;
    Point CursorPosition() override;
    void SetCursorPosition(Point p) override;
    void ShowToolbar(const ToolbarModel& model) override;
    bool SetDisplayMode(DisplayMode mode) override;
    void SetWholeScaling(bool wholeOnly) override;
    void PopupMenu(Point at) override;
    int ContextMenu(Point at, const std::vector<std::string>& itemsSjis) override;
    Extent WindowSize() override;
    void PlaceWindow(Point topLeft, bool placed, Extent size) override;
    // The window's place once the window manager has stopped moving it.
    Point SettledWindowPosition();
    MessageBoxResult MessageBox(std::string_view textSjis, std::string_view captionSjis,
                                MessageBoxKind kind, MessageBoxIcon icon) override;
    void SetMessageBoxButtons(std::string_view okSjis, std::string_view cancelSjis) override {
        boxOk_ = Cp932ToUtf8(okSjis);
        boxCancel_ = Cp932ToUtf8(cancelSjis);
    }
    void RunDialog(Dialog& dialog) override;
    bool HasAudioDevice() override;
    AudioDevice& Audio() override {
        // Opened on first use: the engine starts its sound with the main script.
        if (!audioTried_) {
            audioTried_ = true;
            audio_.Open();
        }
        return audio_;
    }
    void SetClipboardText(std::string_view utf8) override {
        SDL_SetClipboardText(std::string(utf8).c_str());
    }
    MoviePlayer& Movies() override { return movies_; }
    void ShowDevPanel(DevPanelState* panel) override;
    void RequestClose() override { closed_ = true; }
    bool Closed() const override { return closed_; }
    SdlPresenter& Presenter() { return presenter_; }

  private:
    // Modal parts of the interface (a message box or the open menu) take all input; the game
    // gets none meanwhile.
    bool InterfaceIsModal() const {
        return !boxes_.empty() || menuOpen_ || !dialogs_.empty() || contextMenu_.waiting;
    }

    void HandleEvent(const SDL_Event& ev);
    // The next queued event, asking the window system for more when the queue is empty.
    bool NextEvent(SDL_Event& ev);
    void HandleModalEvent(const SDL_Event& ev);
    void HandleMouse(const SDL_Event& ev);
    void HandleKey(const SDL_Event& ev);
    void HandlePadPlug(const SDL_Event& ev);
    void HandlePadButton(const SDL_Event& ev);
    void HandleWindowEvent(const SDL_Event& ev);
    void ToInterface(const SDL_Event& ev);
    void FireTimer() {
        if (events_) events_->Timer();
        // The developer panel follows the engine's state (the watch list, the table); a dialog,
        // box or menu needs frames after the input that changed it (a list dropping down shows
        // from the frame after the click), and gets them at the timer's pace.
        if (devPanel_ || InterfaceIsModal()) RenderFrame();
    }
    // Pointer events over the developer panel's column and the rows below the game screen
    // belong to the panel, and all of them while its script selector (drawn over the game
    // screen) is open.
    bool OnDevPanel(int windowX, int windowY) const {
        if (!devPanel_ || router_.GameCapture() != 0) return false;
        return devPanel_->selectorOpen ||
               DevPanelHolds(windowX, windowY, router_.GameTop() + kScreenHeight);
    }
    // Runs a nested loop until done() holds: input goes to the modal interface, the timer keeps
    // ticking, the idle handler does not run.
    void ModalLoop(const std::function<bool()>& done);

    // A new frame of the interface, and the whole window drawn again with it.
    void RenderFrame();
    // What the game screen shows: the paint box, or the movie panel while it is shown.
    const Surface& ShownSource();
    // InterfaceLayer: the tool bar, menus, boxes and dialogs over the game screen.
    void Render(const SDL_Rect* limit) override;
    void RendererChanged(SDL_Renderer* renderer) override;
    std::vector<ScreenRect> CoveredGameAreas() const override;
    // SDL's renderer for a window gives the pointer's events in the content's units; the
    // software renderer made on the window's surface knows no window, so the platform maps
    // them, as they are queued.
    static int SDLCALL MapPointerEvent(void* self, SDL_Event* ev);
    // The display: the window's first size, and the game screen (with the tool bar row in a
    // window) scaled into whatever size the window has, aspect kept.
    tavrin::WindowSize ChooseFirstWindowSize() const;
    // The developer panel, when shown, widens the content to the right and below the game
    // screen, which keeps its place.
    int ContentWidth() const { return kScreenWidth + (devPanel_ ? kDevPanelWidth : 0); }
    int ContentHeight() const {
        return router_.GameTop() + kScreenHeight + (devPanel_ ? kDevPanelExtraHeight : 0);
    }
    void PlaceGameScreen();
    Viewport CurrentViewport() const { return presenter_.CurrentViewport(); }
    void DrawToolbar();
    void DrawPopupMenu();
    void DrawDialogs();
    // The interface font gets the characters of a dialog's strings.
    void WantDialogText(const Dialog& dialog);
    // Runs what the player did to a dialog in the last frame.
    void RunDialogActions();
    // Text input (and an input method's window) only while an edit field has the focus.
    void FollowTextInput();
    // What the interface's controls did in a frame, delivered to the game once the frame is
    // drawn (DispatchOneEvent): a button or menu item by name, or a track bar's new position.
    struct Command {
        std::string name;
        std::optional<int> position;
    };
    void QueueCommand(const std::string& name, std::optional<int> position = {}) {
        commands_.push_back({name, position});
    }

    SdlLibrary sdl_;
    Surface paintBox_;
    SdlPresenter presenter_;
    ImGuiFont font_;  // outlives the atlas that points into it
    ImGuiSession imgui_;
    std::unique_ptr<ImGuiSdlRenderer> imguiRenderer_;

    Surface movieScreen_;   // the movie panel on a black game screen, when its size differs
    ToolbarModel toolbar_;  // captions converted to UTF-8
    PointerRouter router_{kToolbarHeight};
    TimerGrid timer_;
    uint32_t sdlButtons_ = 0;
    bool pointerOnToolbar_ = false;
    ImVec2 pointer_{};  // window coordinates
    bool pointerInWindow_ = false;
    bool closed_ = false;
    bool inFrame_ = false;

    std::deque<Command> commands_;
    std::map<SDL_JoystickID, SDL_GameController*> pads_;  // plugged-in controllers, opened
    std::vector<MessageBoxView*> boxes_;
    std::string boxOk_ = "OK";
    std::string boxCancel_ = "キャンセル";
    bool menuOpenRequest_ = false;
    bool menuCloseRequest_ = false;
    bool menuOpen_ = false;
    ImVec2 menuAt_{};
    ContextMenuView contextMenu_;
    std::vector<Dialog*> dialogs_;
    bool dialogAppearing_ = false;
    std::vector<DialogAction> dialogActions_;
    bool textInput_ = false;
    DisplayMode displayMode_ = DisplayMode::Window;
    bool wholeScaling_ = false;
    AltTap altTap_;
    SDL_Rect savedWindow_{};  // the window's place while full screen

    SdlAudio audio_;
    bool audioTried_ = false;
    FfmpegMoviePlayer movies_{[this]() -> AudioDevice& { return Audio(); }, kMovieSoundBuffer,
                              [] { return SDL_GetTicks(); }};
    DevPanelState* devPanel_ = nullptr;
    RendererChoice rendererChoice_;
    bool windowCheck_;
};

bool SdlPlatform::Open(std::string& error) {
    // Compositors should keep running under a window that is not full screen.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // SDL would turn SIGTERM and SIGINT into a close request, which asks the player first; the
    // program's own handlers end the game without a question.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (!sdl_.Init(error)) return false;
    // Without a display SDL falls back to drivers that draw nowhere; a player would face a
    // program running unseen. Those drivers serve only when asked for by name.
    const std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if ((driver == "offscreen" || driver == "dummy") && !(asked && *asked)) {
        error = "no display found";
        return false;
    }

    if (!presenter_.Open(kWindowCaption, ChooseFirstWindowSize(), rendererChoice_, error)) {
        return false;
    }
    presenter_.SetInterface(this);
    presenter_.SetScreenSource([this]() -> const Surface& { return ShownSource(); });
    if (windowCheck_) presenter_.EnableCheck([] { return SDL_GetTicks(); });
    if (presenter_.SoftwareSurface()) SDL_AddEventWatch(&SdlPlatform::MapPointerEvent, this);
    PlaceGameScreen();

    imgui_.Create();
    ImGuiIO& io = ImGui::GetIO();
    // Nothing of the interface is kept between runs; no imgui.ini in the player's folder.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    // Dialogs answer Tab, the arrows, Space and Return without a mouse.
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    // ... and so do they to a game controller's pad and buttons.
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad;
    // The interface is drawn only when something changes; a blinking caret would need frames
    // for nothing else.
    io.ConfigInputTextCursorBlink = false;
    ApplyInterfaceStyle();
    font_.Load(kInterfaceFontPixels, kDialogFontPixels);
    if (!imgui_.AttachWindow(presenter_.Window())) {
        error = "cannot attach the interface to the window";
        return false;
    }
    imguiRenderer_ = std::make_unique<ImGuiSdlRenderer>(presenter_.Renderer());
    if (font_.Rebuild() && !imguiRenderer_->CreateFontTexture(error)) return false;

    // Typing goes to the game as key events; text input (and an input method popping up on
    // it) is only wanted while an edit field has the focus.
    SDL_StopTextInput();
    timer_ = TimerGrid(kTimerPeriodMs, SDL_GetTicks());
    Refresh();
    SDL_ShowWindow(presenter_.Window());
    RenderFrame();
    return true;
}

int SdlPlatform::DesktopWidth() {
    const int display = std::max(0, SDL_GetWindowDisplayIndex(presenter_.Window()));
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.w > 0) return mode.w;
    return kScreenWidth;
}

void SdlPlatform::PresentDrawn() {
    // A frame of the interface being built presents everything when it ends.
    presenter_.ShowChanges(TakeDrawn(), !inFrame_);
}

const Surface& SdlPlatform::ShownSource() {
    if (!movies_.PanelShown()) return paintBox_;
    const Surface& panel = movies_.Panel();
    if (panel.Width() == kScreenWidth && panel.Height() == kScreenHeight) return panel;
    // The panel covers the game screen from its top-left corner; black beyond it.
    movieScreen_.Resize(kScreenWidth, kScreenHeight);
    movieScreen_.Fill(0, 0, 0);
    const int rows = std::min(panel.Height(), kScreenHeight);
    const size_t bytes = static_cast<size_t>(std::clamp(panel.Width(), 0, kScreenWidth)) * 3;
    for (int y = 0; y < rows; ++y) std::copy_n(panel.Row(y), bytes, movieScreen_.Row(y));
    return movieScreen_;
}

int SDLCALL SdlPlatform::MapPointerEvent(void* self, SDL_Event* ev) {
    auto* p = static_cast<SdlPlatform*>(self);
    if (!p->presenter_.SoftwareSurface() || !p->presenter_.Renderer()) return 1;
    const Uint32 window = SDL_GetWindowID(p->presenter_.Window());
    auto map = [&](Sint32& x, Sint32& y) {
        const Point c =
            ContentFromWindow(p->CurrentViewport(), p->ContentWidth(), p->ContentHeight(), x, y);
        x = c.x;
        y = c.y;
    };
    if (ev->type == SDL_MOUSEMOTION && ev->motion.windowID == window) {
        map(ev->motion.x, ev->motion.y);
    } else if ((ev->type == SDL_MOUSEBUTTONDOWN || ev->type == SDL_MOUSEBUTTONUP) &&
               ev->button.windowID == window) {
        map(ev->button.x, ev->button.y);
    }
    return 1;
}

void SdlPlatform::Render(const SDL_Rect* limit) {
    if (imguiRenderer_) imguiRenderer_->Render(ImGui::GetDrawData(), limit);
}

void SdlPlatform::RendererChanged(SDL_Renderer* renderer) {
    imguiRenderer_.reset();
    if (!renderer) return;
    imguiRenderer_ = std::make_unique<ImGuiSdlRenderer>(renderer);
    std::string error;
    if (!imguiRenderer_->CreateFontTexture(error)) {
        std::fprintf(stderr, "tavrin: interface font texture: %s\n", error.c_str());
    }
}

std::vector<ScreenRect> SdlPlatform::CoveredGameAreas() const {
    // Each of the interface's windows covers the box of what it draws.
    std::vector<ScreenRect> covered;
    const ImDrawData* data = ImGui::GetDrawData();
    if (!data) return covered;
    const int top = router_.GameTop();
    for (int i = 0; i < data->CmdListsCount; ++i) {
        const ImDrawList* list = data->CmdLists[i];
        if (list->VtxBuffer.Size == 0) continue;
        float x0 = FLT_MAX, y0 = FLT_MAX, x1 = -FLT_MAX, y1 = -FLT_MAX;
        for (const ImDrawVert& v : list->VtxBuffer) {
            x0 = std::min(x0, v.pos.x);
            y0 = std::min(y0, v.pos.y);
            x1 = std::max(x1, v.pos.x);
            y1 = std::max(y1, v.pos.y);
        }
        // Whole pixels around the box, which smoothed edges reach into.
        const int left = static_cast<int>(std::floor(x0)) - 1;
        const int upper = static_cast<int>(std::floor(y0)) - 1 - top;
        const ScreenRect r{left, upper, static_cast<int>(std::ceil(x1)) + 1 - left,
                           static_cast<int>(std::ceil(y1)) + 1 - top - upper};
        const ScreenRect onGame = Intersect(r, {0, 0, kScreenWidth, kScreenHeight});
        if (!onGame.Empty()) covered.push_back(onGame);
    }
    return covered;
}

bool SdlPlatform::DispatchOneEvent() {
    if (closed_) return false;
    if (X11DisplayLost() && EndRequest::Reason() == 0) {
        EndRequest::Raise(EndRequest::kDisplayLost);
        return true;
    }
    if (movies_.Update()) Refresh();
    presenter_.Stats().Tick(SDL_GetTicks());
    if (timer_.Due(SDL_GetTicks())) {
        FireTimer();
        return true;
    }
    if (!commands_.empty() && !InterfaceIsModal()) {
        const Command command = commands_.front();
        commands_.pop_front();
        if (!events_) return true;
        // The menu button's click may open the menu (PopupMenu) from inside the call, if the
        // game is free to take it.
        if (command.position) {
            events_->ToolbarTrack(command.name, *command.position);
        } else {
            events_->ToolbarCommand(command.name);
        }
        return true;
    }
    SDL_Event ev;
    if (!NextEvent(ev)) return false;
    HandleEvent(ev);
    return true;
}

bool SdlPlatform::NextEvent(SDL_Event& ev) {
    // SDL_PollEvent asks the window system again for every event it returns, and each asking is
    // several system calls. The queue is read as it is; the window system is asked when it runs
    // dry, so a burst of events costs one asking and the last call still sees everything new.
    if (SDL_PeepEvents(&ev, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) return true;
    SDL_PumpEvents();
    return SDL_PeepEvents(&ev, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1;
}

void SdlPlatform::HandleEvent(const SDL_Event& ev) {
    if (ev.type == SDL_SYSWMEVENT) {
        NoteWindowSystemEvent(ev.syswm.msg);
        return;
    }
    if (ev.type == SDL_MOUSEMOTION) {
        pointer_ = {static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)};
        pointerInWindow_ = true;
    } else if (ev.type == SDL_MOUSEBUTTONDOWN || ev.type == SDL_MOUSEBUTTONUP) {
        pointer_ = {static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)};
        pointerInWindow_ = true;
    }
    if (ev.type == SDL_WINDOWEVENT) {
        HandleWindowEvent(ev);
        return;
    }
    if (ev.type == SDL_CONTROLLERDEVICEADDED || ev.type == SDL_CONTROLLERDEVICEREMOVED) {
        HandlePadPlug(ev);
        return;
    }
    if (InterfaceIsModal()) {
        HandleModalEvent(ev);
        return;
    }
    switch (ev.type) {
        case SDL_QUIT:
            if (!events_ || events_->CloseQuery()) closed_ = true;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            HandleKey(ev);
            break;
        case SDL_TEXTINPUT:
            font_.Want(ev.text.text);
            ImGui_ImplSDL2_ProcessEvent(&ev);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            HandlePadButton(ev);
            break;
        default:
            if (IsMouseEvent(ev.type)) HandleMouse(ev);
            break;
    }
}

void SdlPlatform::HandleWindowEvent(const SDL_Event& ev) {
    ImGui_ImplSDL2_ProcessEvent(&ev);
    switch (ev.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // SDL frees the window's surface at a new size even when the size read back before
            // the event was already the new one.
            presenter_.SurfaceInvalidated();
            PlaceGameScreen();
            RenderFrame();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            // The game repaints its screen; the window then draws all of it even where the
            // game changed nothing.
            presenter_.Invalidate();
            if (events_) events_->Paint();
            RenderFrame();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            altTap_.Interrupt();
            // A menu closes when the player turns to another program.
            if (menuOpen_ || contextMenu_.waiting) {
                menuCloseRequest_ = true;
                contextMenu_.closeRequest = true;
                RenderFrame();
            }
            if (events_) events_->FocusChanged(false);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (events_) events_->FocusChanged(true);
            break;
        case SDL_WINDOWEVENT_LEAVE:
            pointerInWindow_ = false;
            if (pointerOnToolbar_) {
                pointerOnToolbar_ = false;
                RenderFrame();
            }
            break;
        default:
            break;
    }
}

void SdlPlatform::HandleModalEvent(const SDL_Event& ev) {
    altTap_.Interrupt();
    if (ev.type == SDL_MOUSEBUTTONDOWN || ev.type == SDL_MOUSEBUTTONUP) {
        // A click that closes a menu or box ends on the interface: its release, often queued
        // behind the press that closed it, must not reach the game as a stray click.
        MouseButton button;
        if (ev.type == SDL_MOUSEBUTTONDOWN) {
            sdlButtons_ |= SdlButtonMask(ev.button.button);
            if (MapSdlButton(ev.button.button, button)) router_.PressOnInterface(button);
        } else {
            sdlButtons_ &= ~SdlButtonMask(ev.button.button);
            if (MapSdlButton(ev.button.button, button)) router_.Release(button, ev.button.y);
        }
    }
    if (ev.type == SDL_QUIT) {
        if (boxes_.empty() && !dialogs_.empty()) {
            // The close box of the window cancels the dialog (a dialog that must be answered
            // stays); the game is asked only once no dialog is up.
            Dialog& top = *dialogs_.back();
            top.Cancel();
            RenderFrame();
            return;
        }
        if (!boxes_.empty()) {
            MessageBoxView& top = *boxes_.back();
            top.answer = top.kind == MessageBoxKind::OkCancel ? MessageBoxResult::Cancel
                                                              : MessageBoxResult::Ok;
        } else {
            // Closing the window while the menu is open closes the menu first, then asks the
            // game as usual.
            menuCloseRequest_ = true;
            contextMenu_.closeRequest = true;
            SDL_Event again = ev;
            SDL_PushEvent(&again);
        }
        RenderFrame();
        return;
    }
    if (ev.type == SDL_KEYDOWN && !ev.key.repeat) {
        const Key key = MapSdlKey(ev.key.keysym.sym);
        if (!boxes_.empty()) {
            MessageBoxView& top = *boxes_.back();
            if (key == Key::Return) top.answer = MessageBoxResult::Ok;
            if (key == Key::Escape) {
                top.answer = top.kind == MessageBoxKind::OkCancel ? MessageBoxResult::Cancel
                                                                  : MessageBoxResult::Ok;
            }
        } else if (!dialogs_.empty()) {
            Dialog& top = *dialogs_.back();
            if (key == Key::Return) dialogActions_.push_back([&top] { top.PressDefault(); });
            if (key == Key::Escape) dialogActions_.push_back([&top] { top.Cancel(); });
        } else if (key == Key::Escape) {
            menuCloseRequest_ = true;
            contextMenu_.closeRequest = true;
        } else if (key == Key::Return) {
            // A menu item is pressed by Return as on any desktop menu; ImGui's menus take only
            // Space, so the menu is shown a Space pressed and let go, in a frame each.
            SDL_Event space = ev;
            space.key.keysym.sym = SDLK_SPACE;
            space.key.keysym.scancode = SDL_SCANCODE_SPACE;
            ToInterface(space);
            space.type = SDL_KEYUP;
            space.key.state = SDL_RELEASED;
            ToInterface(space);
            return;
        }
    }
    ToInterface(ev);
}

void SdlPlatform::ToInterface(const SDL_Event& ev) {
    // Typed text (a name entered in kana or kanji) may need characters the font lacks.
    if (ev.type == SDL_TEXTINPUT) font_.Want(ev.text.text);
    ImGui_ImplSDL2_ProcessEvent(&ev);
    RenderFrame();
}

void SdlPlatform::HandleMouse(const SDL_Event& ev) {
    const uint16_t mods = static_cast<uint16_t>(SDL_GetModState());
    switch (ev.type) {
        case SDL_MOUSEMOTION: {
            if (OnDevPanel(ev.motion.x, ev.motion.y)) {
                ToInterface(ev);
                return;
            }
            const uint32_t shift = ShiftFromSdl(mods, ev.motion.state);
            if (router_.Move(ev.motion.y, shift) == PointerTarget::Interface) {
                pointerOnToolbar_ = true;
                ToInterface(ev);
                return;
            }
            if (pointerOnToolbar_) {
                // The tool bar loses its hover look as the pointer leaves it.
                pointerOnToolbar_ = false;
                RenderFrame();
            }
            const Point p = router_.ToGame(ev.motion.x, ev.motion.y);
            if (events_) events_->MouseMove(p.x, p.y, shift);
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (OnDevPanel(ev.button.x, ev.button.y)) {
                // A press the panel took is the interface's until released, even when the
                // selector closes on it.
                MouseButton button;
                if (ev.type == SDL_MOUSEBUTTONDOWN && MapSdlButton(ev.button.button, button))
                    router_.PressOnInterface(button);
                ToInterface(ev);
                return;
            }
            const bool down = ev.type == SDL_MOUSEBUTTONDOWN;
            altTap_.Interrupt();
            if (down) {
                sdlButtons_ |= SdlButtonMask(ev.button.button);
            } else {
                sdlButtons_ &= ~SdlButtonMask(ev.button.button);
            }
            MouseButton button;
            if (!MapSdlButton(ev.button.button, button)) return;
            const PointerTarget target =
                down ? router_.Press(button, ev.button.y) : router_.Release(button, ev.button.y);
            if (target == PointerTarget::Interface) {
                ToInterface(ev);
                return;
            }
            const Point p = router_.ToGame(ev.button.x, ev.button.y);
            const uint32_t shift = ShiftFromSdl(mods, sdlButtons_);
            if (!events_) return;
            if (down) {
                events_->MouseDown(button, p.x, p.y, shift);
            } else {
                events_->MouseUp(button, p.x, p.y, shift);
            }
            return;
        }
        case SDL_MOUSEWHEEL: {
            altTap_.Interrupt();
            if (devPanel_ && pointer_.x >= kScreenWidth) {
                ToInterface(ev);
                return;
            }
            const uint32_t shift = ShiftFromSdl(mods, sdlButtons_);
            for (int delta :
                 WheelDeltas(ev.wheel.y, ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)) {
                if (!events_ || closed_) break;
                events_->MouseWheel(delta, shift);
            }
            return;
        }
        default:
            return;
    }
}

void SdlPlatform::HandleKey(const SDL_Event& ev) {
    // ImGui keeps its own key state; it must see the releases of keys it saw pressed.
    ImGui_ImplSDL2_ProcessEvent(&ev);
    if (devPanel_) {
        // F5 reloads the current script; typing into a field of the panel is the panel's.
        if (ev.type == SDL_KEYDOWN && ev.key.keysym.sym == SDLK_F5 && !ev.key.repeat) {
            devPanel_->requests.push_back({DevRequest::Kind::ReloadScript});
            return;
        }
        if (ImGui::GetIO().WantTextInput) {
            RenderFrame();
            return;
        }
    }
    if (!events_) return;
    if (altTap_.Key(ev.key.keysym.sym, ev.type == SDL_KEYDOWN, ev.key.repeat != 0)) {
        events_->KeyDown(Key::F10, 0);
        if (!closed_) events_->KeyUp(Key::F10, 0);
        return;
    }
    Key key = MapSdlKey(ev.key.keysym.sym);
    const uint32_t shift = ShiftFromSdl(ev.key.keysym.mod, sdlButtons_);
    // Alt+Return switches full screen as F11 does, as desktop games do.
    if (key == Key::Return && (shift & kAltKey)) key = Key::F11;
    if (ev.type == SDL_KEYUP) {
        events_->KeyUp(key, shift);
        return;
    }
    events_->KeyDown(key, shift);
    if (const char c = KeyPressChar(key); c != 0 && !closed_) events_->KeyPress(c);
}

void SdlPlatform::HandlePadPlug(const SDL_Event& ev) {
    if (ev.type == SDL_CONTROLLERDEVICEADDED) {
        if (SDL_GameController* pad = SDL_GameControllerOpen(ev.cdevice.which)) {
            const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
            if (pads_.count(id) != 0) {
                SDL_GameControllerClose(pad);  // opened twice: SDL counts the references
            } else {
                pads_[id] = pad;
            }
        }
        return;
    }
    if (auto it = pads_.find(ev.cdevice.which); it != pads_.end()) {
        SDL_GameControllerClose(it->second);
        pads_.erase(it);
    }
}

void SdlPlatform::HandlePadButton(const SDL_Event& ev) {
    if (!events_) return;
    const bool down = ev.type == SDL_CONTROLLERBUTTONDOWN;
    uint32_t shift = ShiftFromSdl(SDL_GetModState(), sdlButtons_);
    auto key = [&](Key k, uint32_t flag) {
        if (down) {
            events_->KeyDown(k, shift | flag);
        } else {
            events_->KeyUp(k, shift & ~flag);
        }
    };
    auto click = [&](MouseButton b, uint32_t flag) {
        const Point p = CursorPosition();
        if (down) {
            events_->MouseDown(b, p.x, p.y, shift | flag);
        } else {
            events_->MouseUp(b, p.x, p.y, shift & ~flag);
        }
    };
    switch (PadButtonAction(ev.cbutton.button)) {
        case PadAction::Click:
            click(MouseButton::Left, kLeftButton);
            break;
        case PadAction::RightClick:
            click(MouseButton::Right, kRightButton);
            break;
        case PadAction::Up:
            key(Key::Up, 0);
            break;
        case PadAction::Down:
            key(Key::Down, 0);
            break;
        case PadAction::Left:
            key(Key::Left, 0);
            break;
        case PadAction::Right:
            key(Key::Right, 0);
            break;
        case PadAction::Skip:
            key(Key::Shift, kShiftKey);
            break;
        case PadAction::Auto:
            key(Key::Control, kControlKey);
            break;
        case PadAction::Menu:
            if (down) QueueCommand("SpeedButton1");
            break;
        case PadAction::None:
            break;
    }
}

void SdlPlatform::ModalLoop(const std::function<bool()>& done) {
    // An end request leaves the loop unanswered; the main loop then ends the game.
    while (!done() && EndRequest::Reason() == 0 && !X11DisplayLost()) {
        SDL_Event ev;
        const uint32_t wait = timer_.MsUntilNext(SDL_GetTicks());
        if (SDL_WaitEventTimeout(&ev, static_cast<int>(wait)) != 0) HandleEvent(ev);
        presenter_.Stats().Tick(SDL_GetTicks());
        if (timer_.Due(SDL_GetTicks())) FireTimer();
    }
}

void SdlPlatform::PopupMenu(Point at) {
    if (closed_ || InterfaceIsModal()) return;
    menuAt_ = {static_cast<float>(at.x), static_cast<float>(at.y)};
    menuOpenRequest_ = true;
    menuCloseRequest_ = false;
    // A menu is measured in its first frame and shown from the second.
    RenderFrame();
    RenderFrame();
    ModalLoop([this] { return !menuOpen_; });
    RenderFrame();
}

int SdlPlatform::ContextMenu(Point at, const std::vector<std::string>& itemsSjis) {
    if (closed_ || InterfaceIsModal()) return -1;
    // The menu takes the pointer: the press that asked for it ends there.
    router_.ReleaseCapture();
    std::vector<std::string> items;
    for (const std::string& item : itemsSjis) {
        items.push_back(Cp932ToUtf8(item));
        font_.Want(items.back());
    }
    contextMenu_.Open({static_cast<float>(at.x), static_cast<float>(at.y + router_.GameTop())},
                      std::move(items));
    RenderFrame();
    ModalLoop([this] {
        // A pop-up is measured in its first frame and shown from the second.
        if (contextMenu_.appearing) {
            contextMenu_.appearing = false;
            RenderFrame();
        }
        return !contextMenu_.waiting || closed_;
    });
    contextMenu_.waiting = false;
    RenderFrame();
    return contextMenu_.picked;
}

MessageBoxResult SdlPlatform::MessageBox(std::string_view textSjis, std::string_view captionSjis,
                                         MessageBoxKind kind, MessageBoxIcon icon) {
    MessageBoxView box;
    box.textUtf8 = Cp932ToUtf8(textSjis);
    std::erase(box.textUtf8, '\r');
    box.captionUtf8 = Cp932ToUtf8(captionSjis);
    font_.Want(box.textUtf8);
    font_.Want(box.captionUtf8);
    box.kind = kind;
    box.icon = icon;
    box.okUtf8 = boxOk_;
    box.cancelUtf8 = boxCancel_;
    font_.Want(box.okUtf8);
    font_.Want(box.cancelUtf8);
    // The box takes the pointer: a press that started on the game screen ends here.
    router_.ReleaseCapture();
    if (menuOpen_) menuCloseRequest_ = true;
    const MessageBoxResult unanswered =
        kind == MessageBoxKind::OkCancel ? MessageBoxResult::Cancel : MessageBoxResult::Ok;
    if (EndRequest::Reason() != 0 || X11DisplayLost()) return unanswered;
    boxes_.push_back(&box);
    // A window that sizes itself to its text is measured in its first frame and shown from the
    // second.
    RenderFrame();
    RenderFrame();
    ModalLoop([&box] { return box.answer.has_value(); });
    boxes_.pop_back();
    RenderFrame();
    return box.answer.value_or(unanswered);
}

void SdlPlatform::RenderFrame() {
    if (inFrame_ || X11DisplayLost()) return;
    presenter_.FollowWindowSurface();
    inFrame_ = true;
    presenter_.Stats().BeginPresent();
    // A dialog's strings change as the player uses it (an edit field, a list filled anew).
    if (!dialogs_.empty()) WantDialogText(*dialogs_.back());
    if (devPanel_) ForEachDevPanelText(*devPanel_, [this](std::string_view t) { font_.Want(t); });
    if (font_.Rebuild()) {
        std::string error;
        if (!imguiRenderer_->CreateFontTexture(error)) {
            std::fprintf(stderr, "tavrin: interface font texture: %s\n", error.c_str());
        }
    }
    ImGui_ImplSDL2_NewFrame();
    // Buttons held since a press on the game screen belong to the game; ImGui must not take
    // them for a click on a tool bar button the pointer is dragged over.
    ImGuiIO& io = ImGui::GetIO();
    // Two frames within one tick of the performance counter would give no time step, which
    // ImGui refuses.
    io.DeltaTime = std::max(io.DeltaTime, kMinFrameSeconds);
    // The pointer's place as the last event gave it: SDL's own notion needs the window to have
    // the pointer's focus, which not every video driver reports.
    io.MousePos = pointerInWindow_ ? pointer_ : ImVec2(-FLT_MAX, -FLT_MAX);
    const uint32_t captured = router_.GameCapture();
    if (captured & kLeftButton) io.MouseDown[0] = false;
    if (captured & kRightButton) io.MouseDown[1] = false;
    if (captured & kMiddleButton) io.MouseDown[2] = false;
    // The interface lives in game-screen units; the renderer scales them with the game.
    io.DisplaySize = {static_cast<float>(ContentWidth()), static_cast<float>(ContentHeight())};
    io.DisplayFramebufferScale = {1.0f, 1.0f};
    ImGui::NewFrame();
    if (displayMode_ == DisplayMode::Window || toolbar_.visible) DrawToolbar();
    DrawDialogs();
    DrawContextMenu(contextMenu_);
    if (devPanel_) {
        DrawDevPanel(*devPanel_, static_cast<float>(kScreenWidth),
                     static_cast<float>(ContentHeight()));
    }
    const ImVec2 centre{kScreenWidth / 2.0f,
                        static_cast<float>(router_.GameTop()) + kScreenHeight / 2.0f};
    for (size_t i = 0; i < boxes_.size(); ++i) {
        DrawMessageBox(*boxes_[i], static_cast<int>(i), centre, i + 1 == boxes_.size());
    }
    ImGui::Render();
    presenter_.PresentAll(TakeDrawn());
    inFrame_ = false;
    FollowTextInput();
    RunDialogActions();
}

void SdlPlatform::WantDialogText(const Dialog& dialog) {
    font_.Want(Cp932ToUtf8(dialog.caption));
    for (const DialogControl& c : dialog.controls) {
        font_.Want(Cp932ToUtf8(c.caption));
        font_.Want(Cp932ToUtf8(c.text));
        for (const std::string& item : c.items) font_.Want(Cp932ToUtf8(item));
    }
}

void SdlPlatform::DrawDialogs() {
    if (dialogs_.empty()) return;
    const ImVec2 centre{kScreenWidth / 2.0f,
                        static_cast<float>(router_.GameTop()) + kScreenHeight / 2.0f};
    if (ImFont* font = font_.DialogFont()) ImGui::PushFont(font);
    DrawDialog(*dialogs_.back(), centre, 1.0f, dialogAppearing_, dialogActions_);
    if (font_.DialogFont()) ImGui::PopFont();
    dialogAppearing_ = false;
}

void SdlPlatform::RunDialogActions() {
    // An action may refresh the screen, which draws a frame that queues more.
    std::vector<DialogAction> actions;
    actions.swap(dialogActions_);
    for (auto& action : actions) action();
}

void SdlPlatform::FollowTextInput() {
    const bool want = ImGui::GetIO().WantTextInput;
    if (want == textInput_) return;
    textInput_ = want;
    if (want) {
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

void SdlPlatform::RunDialog(Dialog& dialog) {
    if (closed_) return;
    // The dialog takes the pointer: a press that started on the game screen ends here.
    router_.ReleaseCapture();
    if (menuOpen_) menuCloseRequest_ = true;
    dialogs_.push_back(&dialog);
    dialogAppearing_ = true;
    RenderFrame();
    RenderFrame();
    ModalLoop([&dialog, this] { return !dialog.open || closed_; });
    dialogs_.pop_back();
    dialogActions_.clear();
    RenderFrame();
}

void SdlPlatform::ShowDevPanel(DevPanelState* panel) {
    // The window grows by the panel at the scale the game is shown at, so the game keeps its size.
    const Viewport before = CurrentViewport();
    const int scale = std::max(1, static_cast<int>(before.scale));
    devPanel_ = panel;
    PlaceGameScreen();
    if (displayMode_ == DisplayMode::Window) {
        // ... unless the wider window would not fit the display: then it is scaled down to fit.
        tavrin::WindowSize size{ContentWidth() * scale, ContentHeight() * scale};
        SDL_Rect usable{};
        const int display = std::max(0, SDL_GetWindowDisplayIndex(presenter_.Window()));
        if (SDL_GetDisplayUsableBounds(display, &usable) == 0) {
            size = PanelWindowSize(usable.w, usable.h - kFrameAllowance, ContentWidth(),
                                   ContentHeight(), scale);
        }
        SDL_SetWindowSize(presenter_.Window(), size.width, size.height);
        SDL_SetWindowPosition(presenter_.Window(), SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                              SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    }
    RenderFrame();
}

void SdlPlatform::DrawToolbar() {
    ImGui::SetNextWindowPos({0.0f, 0.0f});
    ImGui::SetNextWindowSize({static_cast<float>(kWindowWidth), kToolbarHeight});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0.0f, 0.0f});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    // ImGui's smallest window is taller than the row; the row must not cover the game screen.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, {1.0f, 1.0f});
    constexpr ImGuiWindowFlags kFlags =
        ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
        ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoFocusOnAppearing |
        ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoScrollWithMouse;
    ImGui::Begin("##Panel1", nullptr, kFlags);
    ImGui::PopStyleVar(3);
    ImGui::BeginDisabled(!boxes_.empty());
    for (const ToolbarSlot& slot : LayOutToolbar(toolbar_, kWindowWidth)) {
        const ToolbarControl& c = *slot.control;
        ImGui::SetCursorPos({static_cast<float>(slot.x), static_cast<float>(slot.y)});
        const ImVec2 size{static_cast<float>(slot.width), static_cast<float>(slot.height)};
        ImGui::PushID(c.name.c_str());
        if (c.kind == ToolbarControl::Kind::TrackBar) {
            ImGui::SetNextItemWidth(size.x);
            int position = c.position;
            ImGui::BeginDisabled(!c.enabled);
            if (ImGui::SliderInt("##track", &position, c.minimum, c.maximum, "")) {
                toolbar_.controls[static_cast<size_t>(&c - toolbar_.controls.data())].position =
                    position;
                QueueCommand(c.name, position);
            }
            ImGui::EndDisabled();
        } else if (FlatButton("##button", c.caption, size, c.enabled, c.highlighted, c.focused)) {
            // The game sees the click once the frame is drawn (DispatchOneEvent); the first
            // button's menu opens only if the game then asks for it.
            QueueCommand(c.name);
        }
        ImGui::PopID();
    }
    DrawPopupMenu();
    ImGui::EndDisabled();
    ImGui::End();
}

void SdlPlatform::DrawPopupMenu() {
    if (menuOpenRequest_) {
        ImGui::OpenPopup(kPopupMenuId);
        menuOpenRequest_ = false;
    }
    ImGui::SetNextWindowPos(menuAt_);
    if (!ImGui::BeginPopup(kPopupMenuId)) {
        menuOpen_ = false;
        menuCloseRequest_ = false;
        return;
    }
    menuOpen_ = true;
    if (menuCloseRequest_) {
        menuCloseRequest_ = false;
        menuOpen_ = false;
        ImGui::CloseCurrentPopup();
    }
    for (const ToolbarControl* item : VisibleMenuItems(toolbar_)) {
        ImGui::PushID(item->name.c_str());
        if (ImGui::MenuItem(item->caption.c_str(), nullptr, false, item->enabled)) {
            QueueCommand(item->name);
            menuOpen_ = false;
        }
        ImGui::PopID();
    }
    ImGui::EndPopup();
}

Point SdlPlatform::WindowPosition() {
    Point p;
    SDL_GetWindowPosition(presenter_.Window(), &p.x, &p.y);
    return p;
}

void SdlPlatform::MoveWindow(Point topLeft) {
    // Some window systems wait a while for a move that changes nothing; shaking effects ask for
    // the same place often.
    if (WindowPosition() == topLeft) return;
    SDL_SetWindowPosition(presenter_.Window(), topLeft.x, topLeft.y);
}

Extent SdlPlatform::WindowSize() {
    Extent size;
    SDL_GetWindowSize(presenter_.Window(), &size.width, &size.height);
    return size;
}

void SdlPlatform::PlaceWindow(Point topLeft, bool placed, Extent size) {
    std::vector<DesktopRect> displays;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect r{};
        if (SDL_GetDisplayUsableBounds(i, &r) == 0) displays.push_back({r.x, r.y, r.w, r.h});
    }
    const DesktopRect r =
        SaneWindowRect({topLeft.x, topLeft.y, size.width, size.height}, placed,
                       ChooseFirstWindowSize(), {kWindowWidth / 2, kWindowHeight / 2}, displays);
    SDL_Window* w = presenter_.Window();
    SDL_SetWindowSize(w, r.width, r.height);
    const Point wanted{r.x, r.y};
    SDL_SetWindowPosition(w, wanted.x, wanted.y);
    // A window manager may place the frame's corner where the client area was asked for (it
    // tells its frame's size only once it has framed the window): the client is then moved by
    // what it landed off, so the place stored at the end comes back exactly.
    Point asked = wanted;
    for (int attempt = 0; attempt < kPlaceAttempts; ++attempt) {
        const Point landed = SettledWindowPosition();
        const auto again = CorrectedWindowRequest(wanted, asked, landed);
        if (!again) break;
        asked = *again;
        SDL_SetWindowPosition(w, asked.x, asked.y);
    }
    // The game is drawn at the new size now, not once the player resizes the window.
    PlaceGameScreen();
    RenderFrame();
}

Point SdlPlatform::SettledWindowPosition() {
    // The window manager answers a move asynchronously; the place is read once it has stayed
    // the same for a while, or after the longest wait a window manager takes.
    Point last = WindowPosition();
    const uint32_t start = SDL_GetTicks();
    uint32_t steadySince = start;
    while (TicksBetween(start, SDL_GetTicks()) < kSettleMostMs) {
        SDL_PumpEvents();
        const Point now = WindowPosition();
        if (!(now == last)) {
            last = now;
            steadySince = SDL_GetTicks();
        } else if (TicksBetween(steadySince, SDL_GetTicks()) >= kSettleSteadyMs) {
            break;
        }
        SDL_Delay(kSettlePollMs);
    }
    return last;
}

tavrin::WindowSize SdlPlatform::ChooseFirstWindowSize() const {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return {kWindowWidth, kWindowHeight};
    return FirstWindowSize(usable.w, usable.h - kFrameAllowance, kWindowWidth, kWindowHeight);
}

void SdlPlatform::PlaceGameScreen() {
    presenter_.FollowWindowSurface();
    router_.SetGameTop(displayMode_ == DisplayMode::Window ? kToolbarHeight : 0);
    presenter_.SetLayout({router_.GameTop(), ContentWidth(), ContentHeight(), wholeScaling_});
    // The interface's text is drawn at the window's scale, sharp on a dense display.
    font_.SetScale(static_cast<float>(CurrentViewport().scale));
}

void SdlPlatform::SetWholeScaling(bool wholeOnly) {
    if (wholeOnly == wholeScaling_) return;
    wholeScaling_ = wholeOnly;
    PlaceGameScreen();
    RenderFrame();
}

// A borderless window on the whole of the display it is on, raised over the others.
void CoverDisplay(SDL_Window* w) {
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(w)), &bounds) != 0) return;
    SDL_SetWindowBordered(w, SDL_FALSE);
    SDL_SetWindowPosition(w, bounds.x, bounds.y);
    SDL_SetWindowSize(w, bounds.w, bounds.h);
    SDL_RaiseWindow(w);
}

bool SdlPlatform::SetDisplayMode(DisplayMode mode) {
    SDL_Window* w = presenter_.Window();
    if (mode == displayMode_) return true;
    if (displayMode_ == DisplayMode::Window) {
        SDL_GetWindowPosition(w, &savedWindow_.x, &savedWindow_.y);
        SDL_GetWindowSize(w, &savedWindow_.w, &savedWindow_.h);
    }
    switch (mode) {
        case DisplayMode::FullScreen:
            if (!X11WindowManagerRunning(w)) {
                // Nobody would honour the request, and the window would keep its size while
                // SDL takes it for the display's: the window covers its display itself.
                CoverDisplay(w);
                break;
            }
            // The desktop's own mode, scaled: compositors refuse or fake a mode change.
            if (SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return false;
            break;
        case DisplayMode::Borderless:
            SDL_SetWindowFullscreen(w, 0);
            SDL_SetWindowBordered(w, SDL_FALSE);
            SDL_SetWindowPosition(w, 0, 0);
            SDL_SetWindowSize(w, kScreenWidth, kScreenHeight);
            break;
        case DisplayMode::Window:
            SDL_SetWindowFullscreen(w, 0);
            SDL_SetWindowBordered(w, SDL_TRUE);
            if (savedWindow_.w > 0) {
                SDL_SetWindowSize(w, savedWindow_.w, savedWindow_.h);
                SDL_SetWindowPosition(w, savedWindow_.x, savedWindow_.y);
            }
            break;
    }
    displayMode_ = mode;
    PlaceGameScreen();
    RenderFrame();
    return true;
}

Point SdlPlatform::CursorPosition() {
    int x = 0;
    int y = 0;
    if (SDL_GetMouseFocus() == presenter_.Window()) {
        SDL_GetMouseState(&x, &y);
    } else {
        // Outside the window only the desktop knows where the pointer is.
        SDL_GetGlobalMouseState(&x, &y);
        const Point w = WindowPosition();
        x -= w.x;
        y -= w.y;
    }
    // Window pixels to the scaled content, then to the game screen under the tool bar row.
    const Point c = ContentFromWindow(CurrentViewport(), ContentWidth(), ContentHeight(), x, y);
    return router_.ToGame(c.x, c.y);
}

void SdlPlatform::SetCursorPosition(Point p) {
    const Point w = WindowFromContent(CurrentViewport(), ContentWidth(), ContentHeight(), p.x,
                                      p.y + router_.GameTop());
    SDL_WarpMouseInWindow(presenter_.Window(), w.x, w.y);
}

void SdlPlatform::ShowToolbar(const ToolbarModel& model) {
    toolbar_ = model;
    for (auto* list : {&toolbar_.controls, &toolbar_.popupItems}) {
        for (ToolbarControl& c : *list) {
            c.caption = Cp932ToUtf8(c.caption);
            font_.Want(c.caption);
        }
    }
    RenderFrame();
}

bool SdlPlatform::HasAudioDevice() {
    // Asked once at start; the sound output brings the audio subsystem up for good later.
    const bool wasUp = SDL_WasInit(SDL_INIT_AUDIO) != 0;
    if (!wasUp && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    const bool present = SDL_GetNumAudioDevices(0) > 0;
    if (!wasUp) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return present;
}

}  // namespace

std::unique_ptr<Platform> CreateSdlPlatform(std::string& error, SdlOptions options) {
    auto platform = std::make_unique<SdlPlatform>(options);
    if (!platform->Open(error)) return nullptr;
    return platform;
}

uint64_t SdlPresentCount(Platform& sdlPlatform) {
    return static_cast<SdlPlatform&>(sdlPlatform).Presenter().Stats().Presents();
}

const WindowCheck* SdlWindowCheck(Platform& sdlPlatform) {
    return static_cast<SdlPlatform&>(sdlPlatform).Presenter().Check();
}

}  // namespace tavrin

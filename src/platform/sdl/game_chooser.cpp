/*
 * Runs a window of its own before the game starts, where the player picks a game folder from the
 * recent list, the installed demo, an in-window folder browser or the desktop's folder picker.
 * RunGameChooser starts SDL video, a window, a renderer, an ImGui context and a font, then loops:
 * it gathers events, polls the desktop picker, rebuilds the font atlas when new characters were
 * asked for, and draws one Chooser frame. Chooser keeps the view, the folder being browsed and the
 * latest problem text; only Try sets the chosen folder. Every text that will be shown is first
 * passed to the font's Want, so that its glyphs are in the atlas before a frame draws it.
 */
#include "platform/sdl/game_chooser.h"

#include <SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/sdl/imgui_font.h"
#include "platform/sdl/imgui_sdl_renderer.h"
#include "platform/sdl/renderer_choice.h"
#include "platform/sdl/sdl_widgets.h"
#include "core/resources/game_folders.h"
#include "shell/paths.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;

constexpr int kWindowWidth = 720;
constexpr int kWindowHeight = 520;
constexpr float kFontPixels = 15.0f;
constexpr char kCaption[] = "Tavrin: choose a game";
// Grey for headings and the paths under games, red for problem text, green for browser entries
// that hold a game.
const ImVec4 kDim{0.35f, 0.35f, 0.35f, 1.0f};
const ImVec4 kProblem{0.70f, 0.05f, 0.05f, 1.0f};
const ImVec4 kGame{0.05f, 0.40f, 0.10f, 1.0f};

// These deleters let unique_ptr destroy the window and renderer on every early return, the
// renderer first because it is declared after the window.
struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct RendererDeleter {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};

// SDL's video for as long as the chooser lives; the game's window starts it again.
class SdlVideo {
  public:
    // SDL_InitSubSystem answers 0 on success; up_ records it so that the destructor quits the
    // subsystem only when it came up.
    bool Init() { return up_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; }
    ~SdlVideo() {
        if (up_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

  private:
    bool up_ = false;
};

// An ImGui context with SDL input, the chooser's alone.
class ImGuiContextOwner {
  public:
    ImGuiContextOwner() : context_(ImGui::CreateContext()) {}
    // input_ records whether the SDL input backend started, so the destructor shuts it down only
    // then; the context is destroyed in either case.
    bool Attach(SDL_Window* window) { return input_ = ImGui_ImplSDL2_InitForSDLRenderer(window); }
    ~ImGuiContextOwner() {
        if (input_) ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext(context_);
    }

  private:
    ImGuiContext* context_;
    bool input_ = false;
};

void Heading(const char* text) {
    ImGui::TextColored(kDim, "%s", text);
    ImGui::Separator();
}

// A path ending in a separator has an empty filename, so its parent's name is used: "/games/abc/"
// gives "abc". For "/" both names are empty and the whole path is shown.
std::string Label(const fs::path& dir) {
    const fs::path name = dir.filename().empty() ? dir.parent_path().filename() : dir.filename();
    return name.empty() ? dir.string() : name.string();
}

// The chooser's state and its widgets, one frame at a time.
class Chooser {
  public:
    // Asks for the glyphs of everything the list shows before the first frame, so the first atlas
    // build already holds them.
    Chooser(const GameChooserOptions& options, ImGuiFont& font) : options_(options), font_(font) {
        font_.Want(options.notice);
        for (const fs::path& game : options.recent) font_.Want(game.string());
        if (options.demo) font_.Want(options.demo->string());
    }

    bool Done() const { return done_; }
    const std::optional<fs::path>& Chosen() const { return chosen_; }
    bool Picking() const { return view_ == View::Picking; }
    // Closes the desktop picker if it is still open; done_ without chosen_ makes RunGameChooser
    // return an empty optional.
    void Close() {
        if (view_ == View::Picking && options_.picker) options_.picker->Close();
        done_ = true;
    }

    // Called once a frame. A folder chosen on the desktop returns to the list and is tried there,
    // so a folder without a game shows its problem under the list.
    void Poll() {
        if (view_ != View::Picking) return;
        fs::path folder;
        switch (options_.picker->Poll(folder)) {
            case ExternalFolderPicker::State::Open:
                return;
            case ExternalFolderPicker::State::Chosen:
                view_ = View::List;
                Try(folder);
                return;
            case ExternalFolderPicker::State::Cancelled:
                view_ = View::List;
                return;
        }
    }

    // One undecorated, fixed window filling the viewport's work area; while the desktop picker is
    // open, the list is drawn with its buttons disabled.
    void Draw() {
        const ImGuiViewport* viewport = ImGui::GetMainViewport();
        ImGui::SetNextWindowPos(viewport->WorkPos);
        ImGui::SetNextWindowSize(viewport->WorkSize);
        constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoDecoration |
                                            ImGuiWindowFlags_NoMove |
                                            ImGuiWindowFlags_NoSavedSettings;
        ImGui::Begin("##chooser", nullptr, kFlags);
        if (view_ == View::Browser)
            DrawBrowser();
        else
            DrawList();
        ImGui::End();
    }

  private:
    enum class View { List, Browser, Picking };

    // Plays the folder when it holds a game; otherwise the window says why and stays.
    void Try(const fs::path& dir) {
        // An empty problem means the folder holds a game; otherwise the text is shown by
        // DrawProblem and the chooser stays open.
        problem_ = GameFolderProblem(dir, kRequiredArchive);
        font_.Want(problem_);
        if (problem_.empty()) {
            chosen_ = dir;
            done_ = true;
        }
    }

    // When the folder cannot be read, the browser keeps the previous folder, list and typed path
    // and only shows the problem. On success snprintf copies at most 4095 bytes of the path into
    // the field, NUL-terminated.
    void Enter(const fs::path& dir) {
        auto folders = ListSubfolders(dir, kRequiredArchive);
        if (!folders) {
            problem_ = "The folder " + dir.string() + " cannot be read: " + folders.error();
            font_.Want(problem_);
            return;
        }
        browsing_ = dir;
        folders_ = std::move(*folders);
        selected_ = -1;
        problem_.clear();
        font_.Want(browsing_.string());
        for (const FolderEntry& f : folders_) font_.Want(f.name);
        std::snprintf(pathField_, sizeof pathField_, "%s", browsing_.c_str());
        scrollToTop_ = true;
    }

    // The desktop picker is preferred; without one, or when it fails to open, the in-window
    // browser opens on the last folder browsed, or on browseStart the first time.
    void ChooseFolder() {
        problem_.clear();
        const fs::path start = options_.browseStart;
        if (options_.picker && options_.picker->Open("Choose a game folder", start)) {
            view_ = View::Picking;
            return;
        }
        view_ = View::Browser;
        Enter(browsing_.empty() ? start : browsing_);
    }

    void DrawProblem() {
        if (problem_.empty()) return;
        ImGui::PushStyleColor(ImGuiCol_Text, kProblem);
        ImGui::TextWrapped("%s", problem_.c_str());
        ImGui::PopStyleColor();
    }

    // One game of the list: its folder's name, the whole path below it in grey.
    bool GameRow(const char* id, const std::string& title, const fs::path& dir) {
        const float lineHeight = ImGui::GetTextLineHeight();
        const ImVec2 at = ImGui::GetCursorPos();
        const bool picked = ImGui::Selectable(id, false, ImGuiSelectableFlags_AllowDoubleClick,
                                              ImVec2(0, lineHeight * 2 + 2));
        const bool activated =
            picked || (ImGui::IsItemFocused() &&
                       ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false));
        ImGui::SetCursorPos(at);
        ImGui::TextUnformatted(title.c_str());
        ImGui::PushStyleColor(ImGuiCol_Text, kDim);
        ImGui::TextUnformatted(dir.c_str());
        ImGui::PopStyleColor();
        return activated;
    }

    void DrawList() {
        ImGui::TextWrapped("%s", options_.notice.c_str());
        ImGui::Spacing();
        // The games list fills the height left after 2.5 frame heights kept for the problem text
        // and the button row.
        const float buttons = ImGui::GetFrameHeightWithSpacing() * 2.5f;
        ImGui::BeginChild("games", ImVec2(0, -buttons), true);
        int row = 0;
        std::optional<fs::path> activated;
        if (options_.recent.empty() && !options_.demo) {
            ImGui::PushStyleColor(ImGuiCol_Text, kDim);
            ImGui::TextWrapped(
                "No game has been played yet. Choose the folder that holds a game's archives.");
            ImGui::PopStyleColor();
        }
        if (!options_.recent.empty()) Heading("Played lately");
        for (const fs::path& game : options_.recent) {
            // Ids come from the row index, because two recent games may have the same label; "##"
            // keeps the id from being drawn.
            const std::string id = "##game" + std::to_string(row++);
            if (GameRow(id.c_str(), Label(game), game)) activated = game;
        }
        if (options_.demo) {
            Heading("Installed");
            if (GameRow("##demo", "The demo game", *options_.demo)) activated = *options_.demo;
        }
        ImGui::EndChild();
        // Tried after EndChild; a folder with a game sets done_, and the loop stops before the
        // next frame.
        if (activated) Try(*activated);
        DrawProblem();
        // The buttons are disabled while the desktop picker is open, so that a second one cannot
        // be opened.
        const bool picking = view_ == View::Picking;
        ImGui::BeginDisabled(picking);
        if (ImGui::Button("Choose a folder...")) ChooseFolder();
        ImGui::SameLine();
        if (ImGui::Button("Quit")) done_ = true;
        ImGui::EndDisabled();
        if (picking) {
            ImGui::SameLine();
            ImGui::TextColored(kDim, "Choose the folder in the desktop's window.");
        }
    }

    void DrawBrowser() {
        ImGui::TextUnformatted("Choose the folder that holds the game's archives (qz_data.tvn).");
        if (ImGui::Button("Up") && browsing_.has_parent_path()) Enter(browsing_.parent_path());
        ImGui::SameLine();
        if (ImGui::Button("Home")) Enter(options_.browseStart);
        ImGui::SameLine();
        ImGui::SetNextItemWidth(-1);
        // The typed path is entered only when Enter is pressed in the field.
        if (ImGui::InputText("##path", pathField_, sizeof pathField_,
                             ImGuiInputTextFlags_EnterReturnsTrue)) {
            Enter(fs::path(pathField_));
        }
        const float buttons = ImGui::GetFrameHeightWithSpacing() * 2.5f;
        ImGui::BeginChild("folders", ImVec2(0, -buttons), true);
        // Applied inside the child, so that it scrolls the folder list that Enter just replaced.
        if (scrollToTop_) {
            ImGui::SetScrollY(0);
            scrollToTop_ = false;
        }
        std::optional<fs::path> enter;
        if (folders_.empty()) ImGui::TextColored(kDim, "(no folders here)");
        for (size_t i = 0; i < folders_.size(); ++i) {
            const FolderEntry& f = folders_[i];
            // Pushing the index keeps ids distinct for entries with the same text.
            ImGui::PushID(static_cast<int>(i));
            if (f.holdsGame) ImGui::PushStyleColor(ImGuiCol_Text, kGame);
            const std::string text = f.holdsGame ? f.name + "    (a game)" : f.name + "/";
            if (ImGui::Selectable(text.c_str(), selected_ == static_cast<int>(i),
                                  ImGuiSelectableFlags_AllowDoubleClick)) {
                // Each click selects; a double click also returns true from Selectable, and
                // IsMouseDoubleClicked tells that case apart so that it enters the folder.
                selected_ = static_cast<int>(i);
                if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) enter = browsing_ / f.name;
            }
            if (ImGui::IsItemFocused() &&
                ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false))
                enter = browsing_ / f.name;
            if (f.holdsGame) ImGui::PopStyleColor();
            ImGui::PopID();
        }
        ImGui::EndChild();
        // The folder is entered only after the loop, because Enter replaces folders_, which the
        // loop walks.
        if (enter) {
            // A game folder is played; any other is opened.
            if (GameFolderProblem(*enter, kRequiredArchive).empty())
                Try(*enter);
            else
                Enter(*enter);
        }
        DrawProblem();
        // The selected folder, or the browsed one when none is selected; every Enter resets
        // selected_ to -1, so it only ever indexes the current folders_.
        const fs::path target =
            selected_ >= 0 ? browsing_ / folders_[static_cast<size_t>(selected_)].name : browsing_;
        if (ImGui::Button("Play this folder")) Try(target);
        ImGui::SameLine();
        if (ImGui::Button("Back") ||
            ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
            view_ = View::List;
            problem_.clear();
        }
    }

    const GameChooserOptions& options_;
    ImGuiFont& font_;
    View view_ = View::List;
    bool done_ = false;
    std::optional<fs::path> chosen_;
    std::string problem_;
    fs::path browsing_;
    std::vector<FolderEntry> folders_;
    int selected_ = -1;
    bool scrollToTop_ = false;
    char pathField_[4096] = {};
};

}  // namespace

Result<std::optional<fs::path>> RunGameChooser(const GameChooserOptions& options) {
    SdlVideo video;
    // On each early error the unique_ptrs and SdlVideo undo whatever was already created.
    if (!video.Init()) return Error{SDL_GetError()};
    std::unique_ptr<SDL_Window, WindowDeleter> window(
        SDL_CreateWindow(kCaption, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWindowWidth,
                         kWindowHeight, SDL_WINDOW_RESIZABLE));
    if (!window) return Error{SDL_GetError()};
    // OpenGL on a graphics card, else SDL's software renderer (as the game's window chooses).
    std::unique_ptr<SDL_Renderer, RendererDeleter> renderer;
    if (DisplayMayHaveGpu(window.get())) {
        renderer.reset(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_ACCELERATED));
        if (renderer && IsProcessorGl(GlRendererString(renderer.get()))) renderer.reset();
    }
    if (!renderer) renderer.reset(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_SOFTWARE));
    if (!renderer) return Error{SDL_GetError()};

    ImGuiFont font;  // outlives the atlas that points into it
    ImGuiContextOwner context;
    ImGuiIO& io = ImGui::GetIO();
    // No settings or log file is written for this window.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    // Keyboard navigation lets Enter activate the focused row in GameRow and in the browser.
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad;
    ApplyInterfaceStyle();
    font.Load(kFontPixels, kFontPixels);
    if (!context.Attach(window.get())) return Error{"cannot attach the interface to the window"};
    ImGuiSdlRenderer drawer(renderer.get());
    Chooser chooser(options, font);

    // Frames still to draw after the last event. An event sets it to 2; the next two waits time
    // out at once and draw, then the loop waits 500 ms, or 100 ms while the desktop picker is open
    // so its answer is seen soon.
    int settle = 0;
    while (!chooser.Done()) {
        SDL_Event ev;
        // What an event changes shows in the frame after the one that saw it; an idle window
        // draws again only when an event or the desktop's chooser asks it to.
        const int timeout = settle > 0 ? 0 : chooser.Picking() ? 100 : 500;
        // A frame is drawn whether an event came or the wait timed out.
        bool pending = SDL_PollEvent(&ev) || SDL_WaitEventTimeout(&ev, timeout);
        settle = pending ? 2 : std::max(0, settle - 1);
        while (pending) {
            ImGui_ImplSDL2_ProcessEvent(&ev);
            // Typed characters join the atlas, so that a path typed in any script can be shown.
            if (ev.type == SDL_TEXTINPUT) font.Want(ev.text.text);
            if (ev.type == SDL_QUIT ||
                (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_CLOSE))
                chooser.Close();
            // ImGui reads the buttons and keys once a frame: a press and its release, or the two
            // clicks of a double click, each get a frame of their own.
            if (ev.type == SDL_MOUSEBUTTONDOWN || ev.type == SDL_MOUSEBUTTONUP ||
                ev.type == SDL_KEYDOWN || ev.type == SDL_KEYUP)
                break;
            pending = SDL_PollEvent(&ev);
        }
        // Stops before drawing again once the window was closed or the player quit.
        if (chooser.Done()) break;
        chooser.Poll();
        // Rebuild reports a changed atlas; its texture must be created again before NewFrame draws
        // with it.
        if (font.Rebuild()) {
            std::string error;
            if (!drawer.CreateFontTexture(error)) return Error{error};
        }
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        chooser.Draw();
        ImGui::Render();
        // Light grey behind the interface, in case any part of the window is left undrawn.
        SDL_SetRenderDrawColor(renderer.get(), 240, 240, 240, 255);
        SDL_RenderClear(renderer.get());
        drawer.Render(ImGui::GetDrawData());
        SDL_RenderPresent(renderer.get());
    }
    // Empty when the player quit or closed the window without a choice.
    return chooser.Chosen();
}

}  // namespace tavrin

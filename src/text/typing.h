#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/graphics/surface.h"
#include "core/graphics/surface_regions.h"
#include "core/script/system_vars.h"
#include "core/script/variables.h"
#include "core/settings/settings.h"
#include "core/text/text_page.h"
#include "core/text/window_pictures.h"
#include "extras/glossary.h"
#include "shell/frame_loop.h"
#include "shell/modes.h"
#include "text/backlog.h"
#include "text/glyphs.h"
#include "text/quick_buttons.h"
#include "text/text_log.h"

namespace tavrin {

// All state of the text subsystem: glyphs, the page, the log, the window's pictures and the
// quick buttons, plus the typing state of the current line.
struct TextState {
    GlyphState glyphs;
    TextPage page;
    TextLog log;
    PageHistory history;
    BacklogList backlogList;
    PageHistoryView historyView;
    WindowPictures window;
    QuickButtons quick;
    WindowKindValue WindowKind = kNoTextLayer;
    int CharDelay = 1;
    bool FinishPage = false;
    bool speakerLine = false;
    // A translation patch is in use: Latin words are not broken across rows.
    bool latinWordWrap = false;
    std::string InsertText;
    size_t insertPosition = 0;
    bool insertionEnded = false;
    int pendingHotSpot = -1;  // the glossary entry whose word is about to be placed
    std::string PageVoiceList;
    std::string lastVoice;
    Surface hiddenWindowCopy;  // the frame kept while the player hides the window
};

// What typing needs from the subsystems around it. The engine supplies the real ones; tests
// supply fakes. Every call has a harmless default so that a missing subsystem only means a
// missing effect.
class TextServices {
  public:
    virtual ~TextServices() = default;
    virtual int32_t Evaluate(std::string_view /*expression*/) { return 0; }
    virtual void PictureCommand(std::string_view /*arguments*/) {}
    virtual void ClearCharacters(std::string_view /*arguments*/) {}
    virtual void PlayVoice(std::string_view /*name*/) {}
    // Recomposes the scene from its pictures and shows it with a transition.
    virtual void RecomposeAndShow(int /*transition*/) {}
    virtual SceneNames CurrentScene() { return {}; }
    // Shows the paint box now: whatever changed anywhere on it.
    virtual void Refresh() {}
    // Records an area drawn on the paint box, and shows every area recorded since the last
    // refresh: the window looks for changes there alone.
    virtual void Drawn(const ScreenRect& /*area*/) {}
    virtual void ShowDrawn() { Refresh(); }
    // The platform clock, waiting (keeping the window alive) and the abort flag of fades.
    virtual uint32_t Now() { return 0; }
    virtual void WaitUntil(uint32_t /*ms*/) {}
    virtual bool AbortRequested() { return true; }
};

// The pieces of the engine typing works on.
struct TextContext {
    TextState& t;
    Variables& vars;
    Modes& modes;
    const SettingsMirror& settings;
    Glossary& glossary;
    Surface& frame;     // FrameSurface
    Surface& scene;     // SceneSurface
    Surface& paintBox;  // PB
    TextServices& services;
    // The frame loop's pacing: WaitCountdown, AutoCountdown, HiddenText and the voice wait.
    FrameState& timing;

    int32_t& S(int n) { return vars.S[static_cast<size_t>(n)]; }
    bool FullScreen() const { return vars.S[sv::kFullScreenText] != 0; }
    bool Skipping() const { return modes.SkipState != kSkipOff; }
};

enum class TypingOutcome {
    EndStep,       // a character was shown with its pause, a wait or pause began, or the line ended
    LineFinished,  // an empty line: the next line is fetched in this same step
};

// The typing entry: types the line from position until a pause, a wait or the line's end.
// Sets needNextLine when the line is done. Reads only inside line (up to its first NUL).
TypingOutcome TypeLine(TextContext& c, std::string_view line, int& position, bool& needNextLine);

// Puts a picture (or an area of one, at the same place) on the paint box and records the area
// for the window.
void PutOnPaintBox(TextContext& c, const Surface& picture, int x, int y);
void CopyOntoPaintBox(TextContext& c, const Surface& from, const ScreenRect& area);

void PutChar(TextContext& c, std::string_view bytes);
void NewPage(TextContext& c);
void SetTextSize(TextContext& c);
void RedrawPage(TextContext& c);
void DrawCharToScreen(TextContext& c, int x, int y);
}  // namespace tavrin

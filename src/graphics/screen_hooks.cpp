/*
 * Gives the screen's hooks their bodies: the window, redraw and font hooks wrap the engine in an
 * EngineText and pass its c to the text subsystem, the cache hook clears the window's cacheValid
 * flag, the expression hook evaluates with the engine's variables and random source, and the
 * scroll hook refreshes the tool bar.
 */
#include "graphics/screen_hooks.h"

#include "screens/toolbar.h"
#include "script/expression.h"
#include "shell/engine.h"
#include "text/text_hooks.h"

namespace tavrin {

void ComposeWindowOntoFrame(TForm1& e) {
    EngineText t(e);
    BuildWindowSurface(t.c);
    ComposeWindow(t.c);
}

void ClearTextPageForFrame(TForm1& e) {
    ClearTextPage(e.text.page);
}

void RedrawPageOntoFrame(TForm1& e) {
    EngineText t(e);
    RedrawPage(t.c);
}

void RestoreWindowOntoFrame(TForm1& e) {
    EngineText t(e);
    DrawWindowOntoFrame(t.c);
}

void InvalidateWindowCache(TForm1& e) {
    e.text.window.cacheValid = false;
}

void RestoreTextFont(TForm1& e) {
    EngineText t(e);
    SetTextSize(t.c);
    e.text.glyphs.rasteriser.SetFont(e.text.glyphs.MessageFont);
}

void RedrawWindowBackgroundAndButtons(TForm1& e) {
    InvalidateWindowCache(e);
    ComposeWindowOntoFrame(e);
}

void MarkCgSeenIfListed(TForm1&, std::string_view) {}

int EvaluatePictureExpression(TForm1& e, std::string_view expression) {
    return EvalExpression(expression, e.vars, e.rng);
}

void LockToolbarForScroll(TForm1& e, bool) {
    RefreshToolbar(e);
}

}  // namespace tavrin

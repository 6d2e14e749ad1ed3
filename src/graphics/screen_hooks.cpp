#include "graphics/screen_hooks.h"

#include "screens/toolbar.h"
#include "script/expression.h"
#include "shell/engine.h"

namespace tavrin {

void ComposeWindowOntoFrame(TForm1&) {}
void ClearTextPageForFrame(TForm1&) {}
void RedrawPageOntoFrame(TForm1&) {}
void RestoreWindowOntoFrame(TForm1&) {}
void InvalidateWindowCache(TForm1&) {}
void RestoreTextFont(TForm1&) {}
void RedrawWindowBackgroundAndButtons(TForm1&) {}
void MarkCgSeenIfListed(TForm1&, std::string_view) {}

int EvaluatePictureExpression(TForm1& e, std::string_view expression) {
    return EvalExpression(expression, e.vars, e.rng);
}

void LockToolbarForScroll(TForm1& e, bool) {
    RefreshToolbar(e);
}

}  // namespace tavrin

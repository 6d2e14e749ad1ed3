#include "graphics/screen_hooks.h"

#include <charconv>

#include "screens/toolbar.h"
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

int EvaluatePictureExpression(TForm1&, std::string_view expression) {
    // Plain integers until the expression evaluator is wired in here.
    while (!expression.empty() && expression.front() == ' ') expression.remove_prefix(1);
    int value = 0;
    std::from_chars(expression.data(), expression.data() + expression.size(), value);
    return value;
}

void LockToolbarForScroll(TForm1& e, bool) {
    RefreshToolbar(e);
}

}  // namespace tavrin

#pragma once

#include <string_view>

#include "script/command_table.h"
#include "shell/hooks.h"
#include "text/typing.h"

namespace tavrin {

struct TForm1;

// The engine behind the text subsystem's services: expressions, the picture commands, voices,
// the screen update, the platform clock and the fades' abort flag.
class EngineTextServices final : public TextServices {
  public:
    explicit EngineTextServices(TForm1& e) : e_(e) {}
    int32_t Evaluate(std::string_view expression) override;
    void PictureCommand(std::string_view arguments) override;
    void ClearCharacters(std::string_view arguments) override;
    void PlayVoice(std::string_view name) override;
    void RecomposeAndShow(int transition) override;
    SceneNames CurrentScene() override;
    void Refresh() override;
    uint32_t Now() override;
    void WaitUntil(uint32_t ms) override;
    bool AbortRequested() override;

  private:
    TForm1& e_;
};

// The engine's state bound for calls into the text subsystem (t.c is the TextContext).
struct EngineText {
    explicit EngineText(TForm1& e);
    EngineTextServices services;
    TextContext c;
};

// The text subsystem as the interpreter, the frame loop and input call it.

// Interpreter and frame loop hooks.
TypingResult TypeCurrentLine(TForm1& e);
// The typing part of ResetWaitState: CharDelay 1, FinishPage off, the cursor to row 0, column 0.
void ResetTyping(TForm1& e);
void NewPage(TForm1& e);
void DrawClickWaitFrame(TForm1& e, int frame);
void HideGlossaryPopup(TForm1& e);
// The quick-button strip onto the frame, the paint box and the window (target 1).
void RedrawQuickButtons(TForm1& e);

// Commands.
CommandResult CommandMode(TForm1& e, const CommandCall& call);
CommandResult CommandWinOpen(TForm1& e, const CommandCall& call);
CommandResult CommandWinClose(TForm1& e, const CommandCall& call);
CommandResult CommandTwSet(TForm1& e, const CommandCall& call);
CommandResult CommandSubtitle(TForm1& e, const CommandCall& call);
// "special " 5 and 6.
void SpecialCreditsRoll(TForm1& e, std::string_view argument);
void SpecialCompletion(TForm1& e, std::string_view argument);

// Input's calls: the player hiding and restoring the window, the quick buttons, the glossary.
void HideWindow(TForm1& e);
void RestoreHiddenWindow(TForm1& e);
void QuickButtonHover(TForm1& e, int x, int y, uint32_t shift);
QuickAction QuickButtonPress(TForm1& e, bool duringChoice);
void GlossaryPointerMove(TForm1& e, int x, int y);

}  // namespace tavrin

/*
 * Adapts the picture commands to the handler shape that CommandTable dispatches. Each handler
 * passes the call's argument, or nothing, to a worker function and reports how the script goes on.
 * Scroll and Effect return EndStep. The other nine handlers return Continue. The two special
 * handlers return nothing and are called with the raw argument text.
 */
#include "graphics/picture_handlers.h"

#include "graphics/screen.h"
#include "graphics/transitions.h"
#include "shell/engine.h"

namespace tavrin {

CommandResult CommandGra(TForm1& e, const CommandCall& call) {
    GraCommand(e, call.argument);
    return CommandResult::Continue;
}
CommandResult CommandGrb(TForm1& e, const CommandCall& call) {
    GrbCommand(e, call.argument);
    return CommandResult::Continue;
}
CommandResult CommandClrb(TForm1& e, const CommandCall& call) {
    ClrbCommand(e, call.argument);
    return CommandResult::Continue;
}
CommandResult CommandPtset(TForm1& e, const CommandCall& call) {
    PtsetCommand(e, call.argument);
    return CommandResult::Continue;
}
CommandResult CommandPartsload(TForm1& e, const CommandCall& call) {
    PartsloadCommand(e, call.argument);
    return CommandResult::Continue;
}
CommandResult CommandIris(TForm1& e, const CommandCall&) {
    IrisCommand(e);
    return CommandResult::Continue;
}
CommandResult CommandFix(TForm1& e, const CommandCall&) {
    FixCommand(e);
    return CommandResult::Continue;
}
CommandResult CommandUpdate(TForm1& e, const CommandCall&) {
    UpdateCommand(e);
    return CommandResult::Continue;
}
CommandResult CommandDirect(TForm1& e, const CommandCall& call) {
    DirectCommand(e, call.argument);
    return CommandResult::Continue;
}
// Like Effect below, this returns EndStep where the handlers above return Continue.
CommandResult CommandScroll(TForm1& e, const CommandCall& call) {
    ScrollCommand(e, call.argument);
    return CommandResult::EndStep;
}
CommandResult CommandEffect(TForm1& e, const CommandCall& call) {
    EffectCommand(e, call.argument);
    return CommandResult::EndStep;
}

// The darken-bands hook forwards its argument to SpecialPictureEffect. The sepia hook ignores its
// argument and runs SepiaFade.
void SpecialDarkenBands(TForm1& e, std::string_view argument) {
    SpecialPictureEffect(e, argument);
}
void SpecialSepia(TForm1& e, std::string_view) {
    SepiaFade(e);
}

}  // namespace tavrin

/*
 * Declares the picture-command handlers for the CommandTable and two special-effect hooks. Each
 * handler takes the engine form and the parsed call, and returns whether the script continues or
 * ends its step. The hooks take only a view of the argument text and return nothing.
 */
#pragma once

#include "script/command_table.h"

namespace tavrin {

// The CommandTable entries of the picture layers, transitions and effects.
CommandResult CommandGra(TForm1& e, const CommandCall& call);
CommandResult CommandGrb(TForm1& e, const CommandCall& call);
CommandResult CommandClrb(TForm1& e, const CommandCall& call);
CommandResult CommandPtset(TForm1& e, const CommandCall& call);
CommandResult CommandPartsload(TForm1& e, const CommandCall& call);
CommandResult CommandIris(TForm1& e, const CommandCall& call);
CommandResult CommandFix(TForm1& e, const CommandCall& call);
CommandResult CommandUpdate(TForm1& e, const CommandCall& call);
CommandResult CommandDirect(TForm1& e, const CommandCall& call);
CommandResult CommandScroll(TForm1& e, const CommandCall& call);
CommandResult CommandEffect(TForm1& e, const CommandCall& call);
// "special " kinds 2, 3 and 4.
void SpecialDarkenBands(TForm1& e, std::string_view argument);
void SpecialSepia(TForm1& e, std::string_view argument);

}  // namespace tavrin

/*
 * Maps each CommandTable row to the function that carries it out. kHandlers pairs every Command
 * with its handler in table order, and a compile-time check rejects any table whose length or
 * order differs from CommandTable. Because of that check, HandlerOf can find a handler by the
 * row's position with one array read instead of a search. "return" and "chgprm" share the
 * do-nothing handlers, and "se" and "seloop" share one sound-effect handler.
 */
#include "script/command_handlers.h"

#include <utility>

#include "extras/ending_roll.h"
#include "extras/recollection.h"
#include "extras/selection_tree.h"
#include "extras/viewer.h"
#include "graphics/animation.h"
#include "graphics/effects.h"
#include "graphics/screen.h"
#include "graphics/scroll_roll.h"
#include "graphics/sprites.h"
#include "screens/movie.h"
#include "screens/name_entry.h"
#include "screens/save_load.h"
#include "screens/save_slots.h"
#include "script/choices.h"
#include "script/flow_commands.h"
#include "sound/channels.h"
#include "text/text_engine.h"

namespace tavrin {
namespace {

using C = Command;

// Each row's handler, named by the row it serves; the check below holds them in table order,
// so a row without a handler, or a handler given twice, does not compile.
constexpr std::pair<Command, CommandHandler> kHandlers[] = {
    {C::Gra, &CommandGra},
    {C::Music, &CommandMusic},
    {C::Voice, &CommandVoice},
    {C::Go, &CommandGo},
    {C::Clrb, &CommandClrb},
    {C::Select, &CommandSelect},
    {C::Clickmap, &CommandClickmap},
    {C::Switch, &CommandSwitch},
    {C::Chain, &CommandChain},
    {C::WaitVoiceEnd, &CommandWaitVoiceEnd},
    {C::String, &CommandString},
    {C::Calc, &CommandCalc},
    {C::If, &CommandIf},
    {C::Ptset, &CommandPtset},
    {C::Call, &CommandCallScript},
    {C::End, &CommandEnd},
    {C::Mode, &CommandMode},
    {C::Load, &CommandLoad},
    {C::Gameinit, &CommandGameinit},
    {C::Grb, &CommandGrb},
    {C::WinClose, &CommandWinClose},
    {C::Special, &CommandSpecial},
    {C::Gameclr, &CommandGameclr},
    {C::Partsload, &CommandPartsload},
    {C::Movie, &CommandMovie},
    {C::Mark, &CommandMark},
    {C::Iris, &CommandIris},
    {C::Fix, &CommandFix},
    {C::Sleep, &CommandSleep},
    {C::Seltree, &CommandSeltree},
    {C::Update, &CommandUpdate},
    {C::Direct, &CommandDirect},
    {C::Save, &CommandSave},
    {C::Break, &CommandBreak},
    {C::WinOpen, &CommandWinOpen},
    {C::Title, &CommandTitle},
    {C::Backto, &CommandBackto},
    {C::Sel2, &CommandSel2},
    {C::Return, &CommandNothing},
    {C::Roll, &CommandRoll},
    {C::Anim, &CommandAnim},
    {C::Shake, &CommandShake},
    {C::Cjmp, &CommandCjmp},
    {C::Setname, &CommandSetname},
    {C::Subtitle, &CommandSubtitle},
    {C::Viewer, &CommandViewer},
    {C::Se, &CommandSoundEffect},
    {C::Seloop, &CommandSoundEffect},
    {C::Seoff, &CommandSoundEffectOff},
    {C::Exitgame, &CommandExitgame},
    {C::Rec, &CommandRec},
    {C::TwSet, &CommandTwSet},
    {C::Exit, &CommandExit},
    {C::Obj, &CommandObj},
    {C::Sroll, &CommandSroll},
    {C::Scroll, &CommandScroll},
    {C::Kaisou, &CommandKaisou},
    {C::Chgprm, &CommandNothingEndStep},
    {C::Cgfull, &CommandCgfull},
    {C::Effect, &CommandEffect},
    {C::Naviload, &CommandNaviload},
};

// Passes only when entry i names the Command whose IndexOf is i, for every i. For example,
// swapping the Go and Clrb entries puts Clrb at position 3; IndexOf then disagrees with 3, the
// function returns false, and the static_assert below stops the build.
constexpr bool EveryRowInOrder() {
    // The length is compared first so that the loop never reads past the end of kHandlers when it
    // holds fewer entries than the table has rows.
    if (std::size(kHandlers) != kCommandCount) return false;
    for (int i = 0; i < kCommandCount; ++i) {
        // Every entry names a function, so none is null; the sanitizer build's compiler cannot
        // compare a function's address with null in a constant expression anyway.
        if (IndexOf(kHandlers[i].first) != i) return false;
    }
    return true;
}
static_assert(EveryRowInOrder(), "kHandlers holds one handler per CommandTable row, in order");

}  // namespace

// A negative or too-large index gives nullptr rather than reading outside the array. Any other
// index returns the handler stored at that same position, which the static_assert above has
// matched to the row.
CommandHandler HandlerOf(int index) {
    if (index < 0 || index >= kCommandCount) return nullptr;
    return kHandlers[index].second;
}

}  // namespace tavrin

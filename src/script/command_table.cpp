#include "script/command_table.h"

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
#include "core/text/sjis.h"
#include "text/text_engine.h"

namespace tavrin {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && SjisEqualNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

// A subsystem takes over its commands by putting its handler into their entries.
const std::array<CommandEntry, kCommandCount> CommandTable = {{
    {"gra ", 5, &CommandGra},
    {"music ", 7, &CommandMusic},
    {"voice", 7, &CommandVoice},
    {"go ", 4, &CommandGo},
    {"clrb", 6, &CommandClrb},
    {"select", 8, &CommandSelect},
    {"clickmap ", 10, &CommandClickmap},
    {"switch", 8, &CommandSwitch},
    {"chain ", 7, &CommandChain},
    {"wait_v_end", 12, &CommandWaitVoiceEnd},
    {"string ", 8, &CommandString},
    {"calc ", 6, &CommandCalc},
    {"if ", 4, &CommandIf},
    {"ptset ", 7, &CommandPtset},
    {"call ", 6, &CommandCallScript},
    {"end", 5, &CommandEnd},
    {"mode ", 6, &CommandMode},
    {"load", 6, &CommandLoad},
    {"gameinit", 10, &CommandGameinit},
    {"grb ", 5, &CommandGrb},
    {"win_close", 11, &CommandWinClose},
    {"special ", 9, &CommandSpecial},
    {"gameclr", 9, &CommandGameclr},
    {"partsload ", 11, &CommandPartsload},
    {"movie ", 7, &CommandMovie},
    {"mark ", 6, &CommandMark},
    {"iris", 6, &CommandIris},
    {"fix", 5, &CommandFix},
    {"sleep ", 7, &CommandSleep},
    {"seltree", 9, &CommandSeltree},
    {"update", 8, &CommandUpdate},
    {"direct ", 8, &CommandDirect},
    {"save", 6, &CommandSave},
    {"break", 7, &CommandBreak},
    {"win_open", 10, &CommandWinOpen},
    {"title ", 7, &CommandTitle},
    {"backto", 8, &CommandBackto},
    {"sel2", 6, &CommandSel2},
    {"return ", 8, &CommandNothing},
    {"roll ", 6, &CommandRoll},
    {"anim", 6, &CommandAnim},
    {"shake", 7, &CommandShake},
    {"cjmp", 6, &CommandCjmp},
    {"setname", 9, &CommandSetname},
    {"subtitle", 10, &CommandSubtitle},
    {"viewer", 8, &CommandViewer},
    {"se ", 4, &CommandSoundEffect},
    {"seloop ", 8, &CommandSoundEffect},
    {"seoff", 7, &CommandSoundEffectOff},
    {"exitgame", 10, &CommandExitgame},
    {"rec", 5, &CommandRec},
    {"tw_set ", 8, &CommandTwSet},
    {"exit", 6, &CommandExit},
    // The sprite command follows the keyword without a separator.
    {"obj_", 5, &CommandObj},
    {"sroll", 7, &CommandSroll},
    {"scroll ", 8, &CommandScroll},
    {"kaisou", 8, &CommandKaisou},
    {"chgprm", 8, &CommandNothingEndStep},
    {"cgfull", 8, &CommandCgfull},
    {"effect", 8, &CommandEffect},
    {"naviload", 10, &CommandNaviload},
}};

const std::array<std::string_view, kTagCount> TagTable = {
    "gra", "1", "2", "col", "wait", "voice", "clrb", "delay", "?", "$", "@", "=",
};

CommandResult SkipCommand(TForm1&, const CommandCall&) {
    return CommandResult::Continue;
}

size_t ArgumentStart(const CommandCall& call) {
    return static_cast<size_t>(CommandTable[static_cast<size_t>(call.index)].argumentOffset);
}

std::optional<int> FindCommand(std::string_view textAfterPrefix) {
    for (int i = 0; i < kCommandCount; ++i) {
        if (StartsWithNoCase(textAfterPrefix, CommandTable[static_cast<size_t>(i)].keyword)) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<int> FindTag(std::string_view textAfterBracket) {
    for (int i = 0; i < kTagCount; ++i) {
        if (StartsWithNoCase(textAfterBracket, TagTable[static_cast<size_t>(i)])) return i;
    }
    return std::nullopt;
}

}  // namespace tavrin

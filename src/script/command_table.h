#pragma once

// The command table: one row per script command, in the fixed order that decides between
// keywords sharing a beginning ("exitgame" before "exit") and whose index is what
// ExecuteCommand receives. A row says how the command's argument reads, how it behaves towards
// skipping, transitions and the step, what it names and where its state is kept. The
// interpreter (its dispatch and the rules before and after a command), the script checker and
// the writer's guide's command reference all read these rows; the handler of each row is bound
// in command_handlers.cpp. Plain data: no engine context.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/script/command_call.h"

namespace tavrin {

struct TForm1;

using CommandHandler = CommandResult (*)(TForm1& e, const CommandCall& call);

inline constexpr int kCommandCount = 61;
inline constexpr int kTagCount = 12;

// The commands by name, in table order.
enum class Command : uint8_t {
    Gra,
    Music,
    Voice,
    Go,
    Clrb,
    Select,
    Clickmap,
    Switch,
    Chain,
    WaitVoiceEnd,
    String,
    Calc,
    If,
    Ptset,
    Call,
    End,
    Mode,
    Load,
    Gameinit,
    Grb,
    WinClose,
    Special,
    Gameclr,
    Partsload,
    Movie,
    Mark,
    Iris,
    Fix,
    Sleep,
    Seltree,
    Update,
    Direct,
    Save,
    Break,
    WinOpen,
    Title,
    Backto,
    Sel2,
    Return,
    Roll,
    Anim,
    Shake,
    Cjmp,
    Setname,
    Subtitle,
    Viewer,
    Se,
    Seloop,
    Seoff,
    Exitgame,
    Rec,
    TwSet,
    Exit,
    Obj,
    Sroll,
    Scroll,
    Kaisou,
    Chgprm,
    Cgfull,
    Effect,
    Naviload,
};

constexpr int IndexOf(Command c) {
    return static_cast<int>(c);
}

// What one field of an argument holds.
enum class ArgKind : uint8_t {
    Number,          // a decimal number in [low, high]
    Expression,      // an expression (numbers, variables, operators), read left to right
    Assignments,     // NAME=EXPRESSION, separated by ";"
    Text,            // any text of at most `high` bytes
    Label,           // a label of this script
    ScriptJump,      // a script, optionally ":" and a label of it; or "$" and a string slot
    BlockName,       // the name of "{:NAME" blocks that follow
    Picture,         // an entry of the picture archives
    LayeredPicture,  // a picture whose first letter picks its layer: A, B (and its M mask), S
    Position,        // L, R or C
    Transition,      // a transition number
    Sound,           // a sound effect entry
    Voice,           // a voice entry
    MusicTrack,      // n: plays track M<n> (two digits at least), 0 stops, below 0 fades out
    Animation,       // an entry of the animation archives
    Movie,           // a movie file beside the archives
    ClickMap,        // a click map of the side script "map"
    EffectName,      // an effect sequence of the side script "effect"
    ViewerPage,      // a page of the side script "view"
    RollScript,      // a script read as an ending roll
    SpriteCommand,   // a sprite sub-command and its arguments, right after "obj_"
    Condition,       // "(" condition ")"
};

struct ArgField {
    ArgKind kind = ArgKind::Text;
    std::string_view name;  // as the guide writes it: "TRANSITION"
    bool optional = false;
    int32_t low = 0;  // Number: the range; Text: at most `high` bytes (0: any length)
    int32_t high = 0;
};

// How the text after the keyword divides into fields.
enum class ArgForm : uint8_t {
    None,     // no argument: anything after the keyword is ignored
    Ignored,  // the argument is read by nobody
    Whole,    // one field: the rest of the line
    Commas,   // fields separated by commas
    Picture,  // a name, then a position letter and a transition number in any order
    Clrb,     // a transition number, then a position letter as the last byte
    Blank,    // a number, one separator, then text ("string ")
    If,       // "(" condition ")", then a label, a command or an assignment list
    Special,  // a kind digit; kind 2 takes three numbers after a separator
    Sprite,   // the sprite sub-command follows the keyword at once
};

inline constexpr size_t kMaxArgFields = 6;

struct ArgShape {
    ArgForm form = ArgForm::None;
    size_t count = 0;
    std::array<ArgField, kMaxArgFields> fields{};

    std::span<const ArgField> Fields() const { return {fields.data(), count}; }
    // Fields a line must have: those before the first optional one.
    size_t Required() const;
};

// What a command does besides its own effect.
enum CommandFlag : uint32_t {
    kEndsStep = 1u << 0,            // the interpreter step ends after it
    kStopsSkipUnforced = 1u << 1,   // stops skipping and auto mode when "BreakonSelect" is on
    kStopsSkipForced = 1u << 2,     // stops skipping and auto mode always
    kRebuildsSceneFirst = 1u << 3,  // under fast skip the scene is rebuilt before it runs
    kChoiceSave = 1u << 4,          // the automatic choice save follows it
    kRunsTransition = 1u << 5,      // may run a screen transition
    kAbortCheck = 1u << 6,          // a click during its transition ends the step (or asks to quit)
    kOptionGroup = 1u << 7,         // a "{" option group follows it
    kAlternatives = 1u << 8,        // a "{" group of alternatives it enters one of follows it
};

// Where what a command changes is kept when the game is saved.
enum class SavedIn : uint8_t {
    Nothing,       // changes nothing that lasts
    Variables,     // the variable blocks of a save (V, F, T, S000..S199, string slots)
    PictureNames,  // the names record; a load rebuilds the layers from the names
    SoundNames,    // the names record (looping sound, last voice) and S003/S005 (music)
    Interpreter,   // the interpreter record (position, call stack, window state)
    ReadMarks,     // the read marks, in the save and the system data
    SystemData,    // the cross-save system data (CG, E bits, play-throughs)
    ScreenOnly,    // drawn on the screen only: the next scene update or a load paints over it
    NotKept,       // lives only until the game ends or a load (sprites, recording)
};

struct CommandRow {
    std::string_view keyword;  // lower case, with its trailing blank where it has one
    int argumentOffset;        // into the line, prefix included
    ArgShape shape;
    uint32_t flags = 0;  // CommandFlag bits
    SavedIn saved = SavedIn::Nothing;
    std::string_view systemPicture;  // the "sys_" picture it draws with, if any
    std::string_view summary;        // one line for the writer's guide
};

extern const std::array<CommandRow, kCommandCount> CommandTable;

inline const CommandRow& RowOf(Command c) {
    return CommandTable[static_cast<size_t>(c)];
}
inline const CommandRow& RowOf(int index) {
    return CommandTable[static_cast<size_t>(index)];
}
inline bool HasFlag(int index, CommandFlag f) {
    return (RowOf(index).flags & f) != 0;
}

// The keyword as a writer types it: without its trailing blank.
std::string_view WrittenKeyword(const CommandRow& row);

// The argument as the guide writes it: "NAME [POSITION] [TRANSITION]".
std::string ArgumentSynopsis(const CommandRow& row);

// The commands' reference for the writer's guide, as a Markdown table.
std::string CommandReference();

// The inline tags of text lines ("[" tag ... "]"), in their matching order.
extern const std::array<std::string_view, kTagCount> TagTable;

enum class TagId : uint8_t {
    Gra,
    Small,
    Large,
    Col,
    Wait,
    Voice,
    Clrb,
    Delay,
    Eval,
    String,
    Glossary,
    Go
};

// Symbol tags ("[?", "[$", "[@", "[=") take their argument right after themselves; named tags
// after a separator.
bool TagArgumentFollowsAtOnce(TagId tag);

// Where the call's argument starts in its line (the prefix counted).
size_t ArgumentStart(const CommandCall& call);

// The first row whose keyword the text (the line after its prefix) begins with, case ignored;
// nothing when none does.
std::optional<int> FindCommand(std::string_view textAfterPrefix);

// The first tag that the text after "[" begins with, case ignored.
std::optional<int> FindTag(std::string_view textAfterBracket);

}  // namespace tavrin

/*
 * Defines the command table that script lines are matched against. Each row gives a keyword, an
 * argument offset, an argument shape, behaviour flags, where its effect is kept for saving, an
 * optional system picture and a one-line summary. Small constexpr builders assemble the ArgField
 * and ArgShape values the rows use. FindCommand and FindTag match script text by prefix, without
 * regard to case, against the command and tag tables. ArgumentSynopsis and CommandReference turn
 * the table into a Markdown reference. Row order follows Command, and the handler table checks
 * that order at compile time.
 */
#include "script/command_table.h"

#include <initializer_list>
#include <limits>
#include <string>

#include "core/script/variables.h"
#include "core/text/sjis.h"

namespace tavrin {
namespace {

using K = ArgKind;
using F = ArgForm;

// Used as the bounds of numeric fields that accept any 32-bit value, such as the sprite X and Y or
// the music track.
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
// Transitions are numbered 0 to this; the picture commands check it against their effects.
constexpr int32_t kLastTransition = 24;
// The longest TEXT that "string" and "title" take, passed to Text as its upper bound.
constexpr int32_t kLongestTitle = 63;
// String slots run from 0 to this value, so "string" accepts SLOT 0 to 19.
constexpr int32_t kLastStringSlot = 19;
// These are the top values of the KIND and DIRECTION numbers, matching the row summaries: special
// 0–6, shake 0–2, scroll 0–3 and naviload 0–3.
constexpr int32_t kLastSpecialKind = 6;
constexpr int32_t kLastShakeKind = 2;
constexpr int32_t kLargestShake = 800;
constexpr int32_t kLastScrollDirection = 3;
constexpr int32_t kLastSaveLoadKind = 3;

// Builds a field with both bounds set to 0. Number, Text and TransitionField are the builders that
// set real bounds.
constexpr ArgField Field(ArgKind kind, std::string_view name, bool optional = false) {
    return {kind, name, optional, 0, 0};
}
constexpr ArgField Optional(ArgKind kind, std::string_view name) {
    return Field(kind, name, true);
}
// Builds a numeric field limited to low to high. For example, "mode" uses 0 and 1, so LAYER can
// only be 0 or 1.
constexpr ArgField Number(std::string_view name, int32_t low, int32_t high, bool optional = false) {
    return {K::Number, name, optional, low, high};
}
// A text field keeps its longest length in the high bound and 0 in the low bound.
constexpr ArgField Text(std::string_view name, int32_t longest, bool optional = false) {
    return {K::Text, name, optional, 0, longest};
}
// Every transition field is named TRANSITION and covers 0 to kLastTransition. It is optional for
// the picture commands and "clrb", and required for "scroll".
constexpr ArgField TransitionField(bool optional) {
    return {K::Transition, "TRANSITION", optional, 0, kLastTransition};
}

// Copies the fields into the fixed array in the order given and counts them. Required and
// ArgumentSynopsis both read the fields in that order.
constexpr ArgShape Shape(ArgForm form, std::initializer_list<ArgField> fields = {}) {
    ArgShape s;
    s.form = form;
    for (const ArgField& f : fields) s.fields[s.count++] = f;
    return s;
}

constexpr ArgShape kNone = Shape(F::None);
// Shared by "gra" and "grb": NAME is required, while POSITION and TRANSITION may be left out.
constexpr ArgShape kPictureCommand = Shape(
    F::Picture,
    {Field(K::LayeredPicture, "NAME"), Optional(K::Position, "POSITION"), TransitionField(true)});

// Shared by "select" and "sel2". "clickmap" uses the same flags except kChoiceSave.
constexpr uint32_t kChoiceFlags = kEndsStep | kStopsSkipUnforced | kChoiceSave | kOptionGroup;

}  // namespace

// Counts only the leading run of required fields and stops at the first optional one, so a
// required field after an optional one is not counted. kPictureCommand gives 1, "ptset" gives 6
// and the "clrb" shape gives 0.
size_t ArgShape::Required() const {
    size_t n = 0;
    while (n < count && !fields[n].optional) ++n;
    return n;
}

// Rows must stay in Command order, or the kHandlers check fails to compile. A trailing space in a
// keyword makes FindCommand require a space after it, so "go " does not match "gosub". "anim" has
// no trailing space, so it also matches "animq". The second number of each row is the argument
// offset that ArgumentStart returns.
const std::array<CommandRow, kCommandCount> CommandTable = {{
    {"gra ",
     5,
     kPictureCommand,
     kRunsTransition | kAbortCheck,
     SavedIn::PictureNames,
     {},
     "shows a background (A), a character (B, at L, R or C; none: one full-screen character) or "
     "a solid colour (S and blue, green, red digits) with a transition"},
    {"music ",
     7,
     Shape(F::Whole, {{K::MusicTrack, "TRACK", false, kIntMin, kIntMax}}),
     0,
     SavedIn::SoundNames,
     {},
     "plays track M<TRACK> (looping); 0 stops; a negative number fades out"},
    {"voice",
     7,
     Shape(F::Whole, {Field(K::Voice, "NAME")}),
     0,
     SavedIn::SoundNames,
     {},
     "plays a voice; the backlog keeps it with the line. Write it after the speaker line"},
    {"go ",
     4,
     Shape(F::Whole, {Field(K::Label, "LABEL")}),
     0,
     SavedIn::Interpreter,
     {},
     "jumps to :LABEL of this script"},
    {"clrb",
     6,
     Shape(F::Clrb, {TransitionField(true), Optional(K::Position, "POSITION")}),
     kRunsTransition,
     SavedIn::PictureNames,
     {},
     "removes every character, or the one at L, R or C, with a transition"},
    {"select", 8, kNone, kChoiceFlags, SavedIn::Nothing, "sys_sw",
     "shows the options of the { group below; the pick runs its block"},
    {"clickmap ",
     10,
     Shape(F::Whole, {Field(K::ClickMap, "MAP")}),
     kEndsStep | kStopsSkipUnforced | kOptionGroup,
     SavedIn::Nothing,
     {},
     "makes the places of click map MAP (side script map) clickable; the { group below holds "
     "their blocks"},
    {"switch",
     8,
     Shape(F::Whole, {Optional(K::BlockName, "NAME")}),
     kAlternatives,
     SavedIn::Nothing,
     {},
     "enters the first {(CONDITION) block that holds, or the default {; with NAME, over "
     "{:NAME blocks"},
    {"chain ",
     7,
     Shape(F::Whole, {Field(K::ScriptJump, "SCRIPT[:LABEL]")}),
     kEndsStep,
     SavedIn::Interpreter,
     {},
     "continues in another script, forgetting every call"},
    {"wait_v_end", 12, kNone, kEndsStep, SavedIn::Nothing, {}, "waits until the voice has ended"},
    {"string ",
     8,
     Shape(F::Blank, {Number("SLOT", 0, kLastStringSlot), Text("TEXT", kLongestTitle)}),
     0,
     SavedIn::Variables,
     {},
     "sets string slot SLOT ($0 also becomes the player's surname)"},
    {"calc ",
     6,
     Shape(F::Whole, {Field(K::Assignments, "ASSIGNMENTS")}),
     0,
     SavedIn::Variables,
     {},
     "runs assignments, as a ! line does"},
    {"if ",
     4,
     Shape(F::If, {Field(K::Condition, "(CONDITION)"), Field(K::Label, "LABEL/COMMAND")}),
     kEndsStep,
     SavedIn::Nothing,
     {},
     "when the condition holds, jumps to LABEL, or runs the *command or !assignments after it"},
    {"ptset ",
     7,
     Shape(F::Commas,
           {Field(K::Expression, "X1"), Field(K::Expression, "Y1"), Field(K::Expression, "X2"),
            Field(K::Expression, "Y2"), Field(K::Expression, "DX"), Field(K::Expression, "DY")}),
     0,
     SavedIn::ScreenOnly,
     {},
     "copies a rectangle of the parts sheet onto the screen (cyan is transparent)"},
    {"call ",
     6,
     Shape(F::Whole, {Field(K::ScriptJump, "SCRIPT[:LABEL]")}),
     kEndsStep,
     SavedIn::Interpreter,
     {},
     "runs another script and comes back when it ends or says *end; $N names it by a string "
     "slot"},
    {"end", 5, kNone, kEndsStep, SavedIn::Interpreter, {}, "returns from a call"},
    {"mode ",
     6,
     Shape(F::Whole, {Number("LAYER", 0, 1)}),
     kEndsStep,
     SavedIn::Variables,
     {},
     "0: text in the message window; 1: the full-screen text layer"},
    {"load",
     6,
     kNone,
     kEndsStep | kStopsSkipUnforced | kRebuildsSceneFirst,
     SavedIn::Nothing,
     {},
     "opens the load screen"},
    {"gameinit", 10, kNone, 0, SavedIn::Variables, {}, "clears V, F and T for a new story"},
    {"grb ",
     5,
     kPictureCommand,
     0,
     SavedIn::PictureNames,
     {},
     "loads a layer as gra does without showing it (then *update or a gra)"},
    {"win_close", 11, kNone, 0, SavedIn::Interpreter, {}, "closes the message window"},
    {"special ",
     9,
     Shape(F::Special, {Number("KIND", 0, kLastSpecialKind)}),
     kEndsStep,
     SavedIn::ScreenOnly,
     {},
     "0 flash, 1 jolt, 2,TOP,BOTTOM,LEVEL darkens bands, 3 and 4 sepia, 5 credits roll "
     "(side script endroll), 6 completion"},
    {"gameclr", 9, kNone, 0, SavedIn::SystemData, {}, "counts a finished play-through (S100)"},
    {"partsload ",
     11,
     Shape(F::Commas, {Field(K::Picture, "NAME"), Optional(K::Picture, "HOVER")}),
     0,
     SavedIn::NotKept,
     {},
     "loads the parts sheet (and the hover sheet of a click map)"},
    {"movie ",
     7,
     Shape(F::Whole, {Field(K::Movie, "FILE")}),
     kEndsStep,
     SavedIn::Nothing,
     {},
     "plays a movie file that lies beside the archives"},
    {"mark ",
     6,
     Shape(F::Whole, {Number("N", 0, kHighestMarkNumber)}),
     0,
     SavedIn::ReadMarks,
     {},
     "marks a passage as read (skipping can stop at unread text)"},
    {"iris",
     6,
     Shape(F::Ignored),
     kRunsTransition,
     SavedIn::ScreenOnly,
     {},
     "closes the screen to black"},
    {"fix", 5, kNone, 0, SavedIn::ScreenOnly, {}, "keeps what the screen shows as the scene"},
    {"sleep ",
     7,
     Shape(F::Whole, {Number("MS", 0, kIntMax)}),
     kEndsStep,
     SavedIn::Nothing,
     {},
     "waits MS milliseconds; below 30 waits for a click"},
    {"seltree", 9, Shape(F::Whole, {Number("TREE", 0, 999)}), kEndsStep, SavedIn::Nothing, "sys_st",
     "opens selection tree TREE (side script seltree)"},
    {"update", 8, kNone, 0, SavedIn::Nothing, {}, "shows the composed frame at once"},
    {"direct ",
     8,
     Shape(F::Commas, {Field(K::Picture, "NAME"), Number("WAIT", 0, kIntMax, true),
                       Number("X", kIntMin, kIntMax, true), Number("Y", kIntMin, kIntMax, true)}),
     0,
     SavedIn::ScreenOnly,
     {},
     "draws a picture straight on the screen and waits WAIT ms"},
    {"save",
     6,
     kNone,
     kEndsStep | kStopsSkipUnforced,
     SavedIn::Nothing,
     {},
     "opens the save screen"},
    {"break", 7, kNone, kEndsStep | kStopsSkipForced, SavedIn::Nothing, {}, "ends the step"},
    {"win_open", 10, kNone, 0, SavedIn::Interpreter, {}, "opens the message window"},
    {"title ",
     7,
     Shape(F::Whole, {Text("TEXT", kLongestTitle)}),
     0,
     SavedIn::Variables,
     {},
     "sets the scene title that save slots show (string slot 9)"},
    {"backto", 8, kNone, 0, SavedIn::Variables, {}, "a save taken at the next choice resumes here"},
    {"sel2", 6, kNone, kChoiceFlags, SavedIn::Nothing, "sys_sw",
     "as select, but the last option needs F100 to be picked"},
    {"return ", 8, Shape(F::Ignored), 0, SavedIn::Nothing, {}, "does nothing"},
    {"roll ",
     6,
     Shape(F::Whole, {Field(K::RollScript, "SCRIPT")}),
     kEndsStep | kStopsSkipForced,
     SavedIn::Nothing,
     {},
     "plays the ending roll SCRIPT"},
    {"anim",
     6,
     Shape(F::Commas, {Field(K::Animation, "NAME"), Number("X", kIntMin, kIntMax),
                       Number("Y", kIntMin, kIntMax), Field(K::Expression, "STOP")}),
     kEndsStep,
     SavedIn::ScreenOnly,
     {},
     "plays an animation at X,Y until STOP is nonzero or a click; animq plays it doubled"},
    {"shake",
     7,
     Shape(F::Commas,
           {Number("KIND", 0, kLastShakeKind), Number("AMPLITUDE", 1, kLargestShake, true),
            Number("PERIOD", 1, kIntMax, true)}),
     kEndsStep,
     SavedIn::Nothing,
     {},
     "shakes the window: 0 vertical, 1 horizontal, 2 random; amplitude 20 and period 50 ms "
     "unless given"},
    {"cjmp",
     6,
     Shape(F::Whole, {Optional(K::Expression, "EXPRESSION")}),
     kAlternatives,
     SavedIn::Nothing,
     {},
     "enters alternative number EXPRESSION (from 0; G1 when none) of the { group below"},
    {"setname",
     9,
     kNone,
     kEndsStep | kStopsSkipUnforced,
     SavedIn::Variables,
     {},
     "asks the player's name ($0, $1)"},
    {"subtitle",
     10,
     Shape(F::Commas, {Text("FIRST", 0), Text("SECOND", 0, true)}),
     kEndsStep | kStopsSkipUnforced,
     SavedIn::ScreenOnly,
     {},
     "shows a title card"},
    {"viewer",
     8,
     Shape(F::Whole, {Field(K::ViewerPage, "PAGE")}),
     kEndsStep | kStopsSkipForced,
     SavedIn::Nothing,
     {},
     "opens a page of the gallery (side script view)"},
    {"se ",
     4,
     Shape(F::Whole, {Field(K::Sound, "NAME")}),
     0,
     SavedIn::Nothing,
     {},
     "plays a sound effect"},
    {"seloop ",
     8,
     Shape(F::Whole, {Field(K::Sound, "NAME")}),
     0,
     SavedIn::SoundNames,
     {},
     "plays a looping sound effect (keep those in qz_se2.tvn)"},
    {"seoff", 7, kNone, 0, SavedIn::SoundNames, {}, "stops the looping sound"},
    {"exitgame", 10, kNone, kEndsStep, SavedIn::Nothing, {}, "asks the player whether to quit"},
    {"rec",
     5,
     kNone,
     0,
     SavedIn::Variables,
     {},
     "starts recording the picks for automatic navigation (clears F and V)"},
    {"tw_set ",
     8,
     Shape(F::Whole, {Number("SHOWN", kIntMin, kIntMax)}),
     0,
     SavedIn::Interpreter,
     {},
     "marks the message window shown (nonzero) or closed (0) without drawing"},
    {"exit", 6, kNone, kEndsStep, SavedIn::Nothing, {}, "ends a scene replayed from the extras"},
    {"obj_",
     5,
     Shape(F::Sprite, {Field(K::SpriteCommand, "COMMAND")}),
     0,
     SavedIn::NotKept,
     {},
     "sprites: load SLOT,NAME; del SLOT; set/era/fix SLOT,X,Y[,WAIT]; b_make; b_reset; "
     "b_set SLOT,X,Y; b_show; b_end (slots 0 to 31)"},
    {"sroll",
     7,
     kNone,
     kEndsStep,
     SavedIn::Nothing,
     {},
     "plays the staff roll (side script sroll)"},
    {"scroll ",
     8,
     Shape(F::Commas, {Field(K::Picture, "NAME"), Number("DIRECTION", 0, kLastScrollDirection),
                       Number("PERIOD", 0, kIntMax), TransitionField(false)}),
     kEndsStep | kRunsTransition,
     SavedIn::ScreenOnly,
     {},
     "scrolls over a picture larger than the screen: 0 up, 1 right, 2 down, 3 left, one pixel "
     "per PERIOD ms"},
    {"kaisou",
     8,
     kNone,
     kEndsStep,
     SavedIn::Nothing,
     {},
     "opens the recollection screen (side script sys_flashbak)"},
    {"chgprm", 8, Shape(F::Ignored), kEndsStep, SavedIn::Nothing, {}, "does nothing"},
    {"cgfull", 8, kNone, kEndsStep, SavedIn::SystemData, {}, "marks every CG seen"},
    {"effect",
     8,
     Shape(F::Whole, {Field(K::EffectName, "NAME")}),
     kEndsStep | kRunsTransition,
     SavedIn::ScreenOnly,
     {},
     "plays a sequence of the side script effect"},
    {"naviload",
     10,
     Shape(F::Whole, {Number("KIND", 0, kLastSaveLoadKind, true)}),
     kEndsStep,
     SavedIn::Nothing,
     {},
     "opens the save and load screen (3 unless KIND is given)"},
}};

// Holds the tags in TagId order. FindTag returns the position in this array, so reordering these
// entries changes which TagId each tag maps to.
const std::array<std::string_view, kTagCount> TagTable = {
    "gra", "1", "2", "col", "wait", "voice", "clrb", "delay", "?", "$", "@", "=",
};

// For these four tags, the argument starts directly after the tag text, with nothing between them.
bool TagArgumentFollowsAtOnce(TagId tag) {
    return tag == TagId::Eval || tag == TagId::String || tag == TagId::Glossary || tag == TagId::Go;
}

// Removes one trailing space, so "go " is written as "go". "voice" is left unchanged, and an empty
// keyword stays empty.
std::string_view WrittenKeyword(const CommandRow& row) {
    std::string_view k = row.keyword;
    if (!k.empty() && k.back() == ' ') k.remove_suffix(1);
    return k;
}

// Builds the argument line for the reference. kPictureCommand gives "NAME [POSITION]
// [TRANSITION]", "direct" gives "NAME[,WAIT[,X[,Y]]]", and "clrb" gives "[TRANSITION][POSITION]".
// A command with no arguments or ignored arguments gives an empty string.
std::string ArgumentSynopsis(const CommandRow& row) {
    const ArgShape& s = row.shape;
    if (s.form == F::None || s.form == F::Ignored) return {};
    // "3L": the position letter of "clrb" follows the number at once.
    const std::string_view separator = s.form == F::Commas ? "," : s.form == F::Clrb ? "" : " ";
    std::string out;
    // Counts the brackets left open by optional comma fields, since each one stays open until all
    // later fields have been written.
    size_t opened = 0;
    for (size_t i = 0; i < s.count; ++i) {
        const ArgField& f = s.fields[i];
        const std::string_view before = i == 0 ? std::string_view{} : separator;
        if (!f.optional) {
            out.append(before).append(f.name);
        } else if (s.form == F::Commas) {
            // Optional fields after commas nest: each needs the one before it.
            out.append("[").append(before).append(f.name);
            ++opened;
        } else {
            out.append(before).append("[").append(f.name).append("]");
        }
    }
    // Closes all the nested brackets at once. For "direct", this appends "]]]" after Y.
    out.append(opened, ']');
    // "special" takes more comma-separated numbers after KIND for some kinds (such as
    // 2,TOP,BOTTOM,LEVEL), and its shape does not list them, so a marker stands in for them.
    if (s.form == F::Special) out += "[,…]";
    return out;
}

// Produces a Markdown table with one row per command, in table order. Each row holds the keyword
// with its "*", the synopsis in backticks (or an empty cell), and the summary followed by notes.
// For "select", the notes add that skipping stops when the choice setting is on and that the
// picture sys_sw is needed.
std::string CommandReference() {
    std::string out = "| command | arguments | effect |\n|---|---|---|\n";
    for (const CommandRow& row : CommandTable) {
        const std::string synopsis = ArgumentSynopsis(row);
        out += "| `*" + std::string(WrittenKeyword(row)) + "` | ";
        if (!synopsis.empty()) out += "`" + synopsis + "`";
        out += " | " + std::string(row.summary);
        std::string notes;
        // The forced and unforced notes are checked separately, so a row that had both flags would
        // show both notes.
        if (row.flags & kStopsSkipForced) notes += "; stops skipping and automatic reading";
        if (row.flags & kStopsSkipUnforced)
            notes += "; stops skipping when 選択時にスキップ等を解除 is on";
        if (!row.systemPicture.empty())
            notes += "; needs the picture " + std::string(row.systemPicture);
        out += notes + " |\n";
    }
    return out;
}

// Returns the offset where a call's arguments begin, taken from the argument offset of the call's
// row.
size_t ArgumentStart(const CommandCall& call) {
    return static_cast<size_t>(RowOf(call.index).argumentOffset);
}

// Returns the first row, in table order, whose keyword begins the text, ignoring case; text
// shorter than a keyword is skipped for that keyword. Order matters: "exitgame" comes before
// "exit", so "*exitgame" reaches its own row. If "exit" came first, "*exitgame" would be matched
// as "exit".
std::optional<int> FindCommand(std::string_view textAfterPrefix) {
    for (int i = 0; i < kCommandCount; ++i) {
        const std::string_view keyword = RowOf(i).keyword;
        if (textAfterPrefix.size() >= keyword.size() &&
            SjisEqualNoCase(textAfterPrefix.substr(0, keyword.size()), keyword)) {
            return i;
        }
    }
    return std::nullopt;
}

// Works the same way over TagTable: the first tag that prefixes the text wins, ignoring case, and
// the result is that tag's position, or nothing if no tag matches.
std::optional<int> FindTag(std::string_view textAfterBracket) {
    for (int i = 0; i < kTagCount; ++i) {
        const std::string_view tag = TagTable[static_cast<size_t>(i)];
        if (textAfterBracket.size() >= tag.size() &&
            SjisEqualNoCase(textAfterBracket.substr(0, tag.size()), tag)) {
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace tavrin

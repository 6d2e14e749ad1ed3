/*
 * Lints a game's scripts without running them. ReadGameForCheck reads each script of the script
 * archives (a name's first archive wins) and the media indexes. OverlayScriptSources may then
 * replace or add scripts from UTF-8 .txt files. CheckGame runs a Checker over the result and sorts
 * the findings. The Checker visits scripts in upper-cased name order: each is checked for code
 * page 932 bytes, four side scripts get their own format checks, and story scripts are walked line
 * by line. Commands are matched against the command table's argument shapes and the archives, and
 * text lines are laid out on a TextPage to catch overflowing pages.
 */
#include "devtools/script_checker.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "core/resources/file_io.h"
#include "core/script/arguments.h"
#include "core/script/expression.h"
#include "core/script/expression_syntax.h"
#include "core/script/script_text.h"
#include "core/text/cp932_check.h"
#include "core/text/sjis.h"
#include "core/text/text_page.h"
#include "extras/glossary.h"
#include "graphics/effects.h"
#include "graphics/screen.h"
#include "graphics/sprites.h"
#include "graphics/transitions.h"
#include "script/choices.h"
#include "script/command_table.h"
#include "script/flow_commands.h"
#include "text/title_effects.h"

namespace tavrin {
namespace fs = std::filesystem;
namespace {

constexpr int32_t kLastTextColour = 8;  // nine colours
constexpr int32_t kLastTypedSlot = 9;   // text codes reach $0 to $9

// "animq": the byte after "anim" that makes the doubled form.
constexpr size_t kAnimQ = 5;
constexpr int32_t kIntLow = std::numeric_limits<int32_t>::min();
constexpr int32_t kIntHigh = std::numeric_limits<int32_t>::max();
// Transition numbers run from 0 to kTransitionCount - 1.
constexpr int32_t kLastTransitionNumber = kTransitionCount - 1;
constexpr int32_t kLastStringSlot = 19;
constexpr size_t kSlotTextBytes = 63;  // a text may run on into the next slot
constexpr size_t kLastSlotBytes = 31;  // but not past the last one
constexpr int32_t kObjectSlots = kObjectSlotCount;

// "if " looks for its ")" this far into the argument.
constexpr size_t kIfParenSearch = 200;
// A number typed by "[?" expression "]" is taken to need this many cells: its value is only
// known while the game runs.
constexpr std::string_view kEvalPlaceholder = "000";

constexpr uint32_t kMarkWaitFilled = 0x81A5;  // ▼ waits, then turns the page
constexpr uint32_t kMarkPageTurn = 0x81A4;    // ▽ turns the page
constexpr uint32_t kMarkWaitGo = 0x81AC;      // 〓 waits on the same page
constexpr uint32_t kDollar = 0x8190;          // ＄ and a full-width digit: a string slot

// The side scripts, read by the commands and screens that use them, never run as story.
constexpr std::string_view kSideScripts[] = {"MAP",          "TIPS",    "EFFECT", "ENDROLL", "VIEW",
                                             "SYS_FLASHBAK", "SELTREE", "SROLL",  "SPEAKERS"};

// Folds only ASCII A to Z, for matching against the lower-case keyword lists.
std::string AsciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string Utf8(std::string_view sjis) {
    return Cp932ToUtf8(sjis);
}

std::string_view AsView(const Bytes& b) {
    return {reinterpret_cast<const char*>(b.data()), b.size()};
}

struct Line {
    int offset;  // where the line starts in the script
    int next;    // where the next line starts (the read position after this one)
    std::string_view text;
};

// Splits the script at the terminator that LineAt finds. next is capped at the script size, so a
// last line without a terminator still ends the loop. Findings later give a line's index in this
// list plus one as its line number.
std::vector<Line> SplitLines(ScriptBytes script) {
    std::vector<Line> lines;
    const int size = static_cast<int>(script.size());
    for (int at = 0; at < size;) {
        const std::string_view text = LineAt(script, at);
        const int next = std::min(size, at + static_cast<int>(text.size()) + 1);
        lines.push_back({at, next, text});
        at = next;
    }
    return lines;
}

// Turns a one- or two-byte character into one number, lead byte high: bytes 0x81 0xA5 give 0x81A5.
// An empty view gives 0.
uint32_t CodeOf(std::string_view ch) {
    if (ch.empty()) return 0;
    const auto lead = static_cast<uint8_t>(ch[0]);
    return ch.size() == 2 ? (uint32_t{lead} << 8) | static_cast<uint8_t>(ch[1]) : lead;
}

// The byte offset of the first byte run that is no code page 932 character, if any.
std::optional<size_t> FirstBadCharacter(std::string_view text) {
    // Tabs are accepted without the code page look-up. Otherwise the scan stops at a lead byte
    // with no trail byte left, or at a character that maps to code point 0, and returns that
    // byte's offset.
    for (size_t at = 0; at < text.size();) {
        const auto b = static_cast<uint8_t>(text[at]);
        if (b == '\t') {
            ++at;
            continue;
        }
        const size_t n = IsSjisLeadByte(b) ? 2 : 1;
        if (at + n > text.size()) return at;
        if (Cp932CodePoint(CodeOf(text.substr(at, n))) == 0) return at;
        at += n;
    }
    return std::nullopt;
}

// Returns the prefix before the first stop character, or all of s when none occurs.
std::string_view UpTo(std::string_view s, std::string_view stops) {
    return s.substr(0, s.find_first_of(stops));
}

// Keeps empty parts: "a,,b" gives three parts and "" gives one empty part.
std::vector<std::string_view> SplitAt(std::string_view s, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const size_t at = s.find(separator);
        parts.push_back(s.substr(0, at));
        if (at == std::string_view::npos) return parts;
        s.remove_prefix(at + 1);
    }
}

// Allows blanks around the number, a trailing carriage return and one leading minus. " -12\r"
// passes; "1 2", "+3" and "-" do not.
bool IsPlainDecimal(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.remove_suffix(1);
    if (!s.empty() && s.front() == '-') s.remove_prefix(1);
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Holds the state of one check over a whole game. That state is the case-folded name index, the
// glossary and drama-speaker lists read from side scripts, the findings gathered so far, and a
// TextPage that follows the cursor through the current story script. The constructor reads the
// side scripts that other checks depend on, and Run then visits every script.
class Checker {
  public:
    Checker(const GameUnderCheck& game, const CheckOptions& options)
        : game_(game),
          surname_(options.surname.empty() ? Sjis("山田") : options.surname),
          wordWrap_(options.latinWordWrap) {
        // Scripts are indexed by upper-cased name, so Find matches a name written in any case.
        // When two scripts share an upper-cased name, the later one is indexed.
        for (size_t i = 0; i < game.scripts.size(); ++i) {
            byName_[SjisUpper(game.scripts[i].name)] = i;
        }
        // TIPS and SPEAKERS are read before any script is checked, because glossary tags and the
        // voice order check in every story script use them.
        if (const CheckedScript* tips = Find("TIPS")) ReadGlossary(*tips);
        if (const CheckedScript* speakers = Find("SPEAKERS")) {
            dramaSpeakers_ = ParseSpeakerTags(ScriptBytes(speakers->text));
        }
        // The roll scripts are side scripts too: find their names first.
        for (const CheckedScript& s : game.scripts) {
            for (const Line& l : SplitLines(s.text)) {
                const std::optional<int> c = CommandAt(l.text);
                // The *roll argument is taken as a script name, upper-cased like the index keys,
                // so IsSideScript can exclude it from the story checks.
                if (c && *c == IndexOf(Command::Roll))
                    rollScripts_.insert(SjisUpper(Argument(*c, l.text)));
            }
        }
    }

    std::vector<Finding> Run() {
        std::vector<const CheckedScript*> order;
        for (const CheckedScript& s : game_.scripts) order.push_back(&s);
        // Sorting by upper-cased name makes the visiting order, and so the script that first
        // reports a shared system picture, independent of archive order.
        std::sort(order.begin(), order.end(), [](const auto* a, const auto* b) {
            return SjisUpper(a->name) < SjisUpper(b->name);
        });
        for (const CheckedScript* s : order) {
            const std::string key = SjisUpper(s->name);
            CheckCharacters(*s);
            // Every script gets the character check. MAP, TIPS, EFFECT and ENDROLL also get their
            // format check, the other side scripts get nothing more, and all remaining scripts are
            // checked as story.
            if (key == "MAP") {
                CheckMapScript(*s);
            } else if (key == "TIPS") {
                CheckGlossaryScript(*s);
            } else if (key == "EFFECT") {
                CheckEffectScript(*s);
            } else if (key == "ENDROLL") {
                CheckCreditsScript(*s);
            } else if (!IsSideScript(key)) {
                CheckStory(*s);
            }
        }
        return std::move(findings_);
    }

  private:
    // --- look-ups -------------------------------------------------------------------------

    const CheckedScript* Find(std::string_view name) const {
        const auto it = byName_.find(SjisUpper(name));
        return it == byName_.end() ? nullptr : &game_.scripts[it->second];
    }

    bool IsSideScript(const std::string& key) const {
        return std::find(std::begin(kSideScripts), std::end(kSideScripts), key) !=
                   std::end(kSideScripts) ||
               rollScripts_.count(key) != 0;
    }

    bool Has(std::span<const ArchiveId> order, std::string_view name) const {
        return FindInOrder(game_.archives, order, name).has_value();
    }

    // A command line starts with * or @, and the text after that marker is matched against the
    // command table. The result is empty when no command matches.
    static std::optional<int> CommandAt(std::string_view line) {
        if (line.empty() || (line[0] != '*' && line[0] != '@')) return std::nullopt;
        return FindCommand(line.substr(1));
    }

    // The argument starts at the row's fixed offset into the whole line, the marker byte included.
    // A line no longer than that offset has no argument.
    static std::string_view Argument(int command, std::string_view line) {
        const auto offset = static_cast<size_t>(RowOf(command).argumentOffset);
        return offset < line.size() ? line.substr(offset) : std::string_view{};
    }

    // --- reporting ------------------------------------------------------------------------

    void Report(const CheckedScript& s, int line, FindingKind kind, std::string message) {
        findings_.push_back({Utf8(s.name), line, kind, std::move(message)});
    }

    // --- every script ---------------------------------------------------------------------

    void CheckCharacters(const CheckedScript& s) {
        const std::vector<Line> lines = SplitLines(s.text);
        for (size_t i = 0; i < lines.size(); ++i) {
            // Only the first bad character of a line is reported. Its position is 1-based, so
            // offset 0 is reported as byte 1.
            if (const auto bad = FirstBadCharacter(lines[i].text)) {
                char hex[16];
                const auto b = static_cast<uint8_t>(lines[i].text[*bad]);
                std::snprintf(hex, sizeof(hex), "0x%02X", b);
                Report(s, static_cast<int>(i) + 1, FindingKind::NotCodePage932,
                       "byte " + std::to_string(*bad + 1) + " (" + hex +
                           ") begins no code page 932 character");
            }
        }
    }

    // --- story scripts --------------------------------------------------------------------

    void CheckStory(const CheckedScript& s) {
        const std::vector<Line> lines = SplitLines(s.text);
        const ScriptBytes script(s.text);
        // Each story script starts on a blank message-window page, so layout state does not carry
        // over from the previous script.
        NewPage();
        fullScreen_ = false;
        // Only the first unmatched { is kept. A { while a group is open is not pushed, and a }
        // clears the whole group.
        std::vector<int> openGroup;  // line number of the "{" that opened the current group
        std::map<std::string, int> openNamed;  // named block -> line of its first "{:"
        std::map<std::string, int> labels;     // label -> line of its first definition
        lastVoiceLine_ = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            const int number = static_cast<int>(i) + 1;
            const Line& l = lines[i];
            const char first = l.text.empty() ? '\0' : l.text[0];
            // lastVoiceLine_ survives only across comment lines, because any other line clears it
            // once its value is saved in voiceBefore. A *voice line followed by comments and then
            // a > speaker line is therefore still paired.
            const int voiceBefore = lastVoiceLine_;
            if (first != ';') lastVoiceLine_ = 0;
            if (first == '>' && voiceBefore != 0) CheckVoiceOrder(s, l.text, voiceBefore);
            switch (first) {
                case '*':
                case '@':
                    CheckCommand(s, script, l, number);
                    break;
                case '{':
                    // Plain { and } lines, like the named ones, end the current page of typed
                    // text.
                    NewPage();
                    if (l.text.size() > 1 && l.text[1] == ':') {
                        const std::string name = SjisUpper(UpTo(l.text.substr(2), "("));
                        // FindBlockEnd gives the script size or more when no }:name follows. The
                        // block is still recorded, so its closing line is not reported as well.
                        if (FindBlockEnd(script, l.next, name) >= static_cast<int>(script.size())) {
                            Report(
                                s, number, FindingKind::UnbalancedBlock,
                                "block {:" + Utf8(name) + " has no }:" + Utf8(name) + " after it");
                        }
                        openNamed.emplace(name, number);
                    } else if (openGroup.empty()) {
                        openGroup.push_back(number);
                    }
                    break;
                case '}':
                    NewPage();
                    if (l.text.size() > 1 && l.text[1] == ':') {
                        const std::string name = SjisUpper(l.text.substr(2));
                        // A }:name only needs some earlier {:name, so the same opening may be
                        // closed more than once without a finding.
                        if (!openNamed.count(name)) {
                            Report(s, number, FindingKind::UnbalancedBlock,
                                   "}:" + Utf8(name) + " closes no block");
                        }
                    } else if (openGroup.empty()) {
                        Report(s, number, FindingKind::UnbalancedBlock, "} closes no { group");
                    } else {
                        openGroup.clear();
                    }
                    break;
                case ':': {
                    // Labels are compared upper-cased. The first definition stays in the map, and
                    // its line is named in the finding about the duplicate.
                    const auto [at, added] = labels.emplace(SjisUpper(l.text.substr(1)), number);
                    if (!added) {
                        Report(s, number, FindingKind::DuplicateLabel,
                               "label " + Utf8(l.text.substr(1)) + " is already at line " +
                                   std::to_string(at->second) + "; jumps go there");
                    }
                    break;
                }
                case '!':
                    // A ! line holds assignments; the text after the ! is checked as assignments
                    // are.
                    if (auto fault = AssignmentFault(l.text.substr(1))) {
                        Report(s, number, FindingKind::BadExpression, Utf8(*fault));
                    }
                    break;
                case ';':
                    break;
                default:
                    TypeLine(s, l.text, number);
                    break;
            }
        }
        // The finding points at the line of the opening {.
        if (!openGroup.empty()) {
            Report(s, openGroup.front(), FindingKind::UnbalancedBlock,
                   "this { group is never closed by a } line");
        }
    }

    // --- commands -------------------------------------------------------------------------

    // In drama mode a listed speaker's line stays hidden until that line's voice starts; a
    // voice started before the speaker line belongs to no line, so the line never shows.
    void CheckVoiceOrder(const CheckedScript& s, std::string_view speakerLine, int voiceLine) {
        // The name is compared byte for byte with the SPEAKERS list, so its case and blanks must
        // match exactly.
        const std::string_view speaker = speakerLine.substr(1);
        if (std::find(dramaSpeakers_.begin(), dramaSpeakers_.end(), speaker) ==
            dramaSpeakers_.end()) {
            return;
        }
        Report(s, voiceLine, FindingKind::VoiceBeforeSpeaker,
               "*voice comes before the speaker line " + Utf8(speaker) +
                   ": in drama mode that line is never shown; put *voice after it");
    }

    void CheckCommand(const CheckedScript& s, ScriptBytes script, const Line& l, int number) {
        const std::optional<int> command = CommandAt(l.text);
        // Text after * or @ that matches no table row goes to UnknownCommand, which reports either
        // a missing argument or an unknown command with a hint.
        if (!command) {
            UnknownCommand(s, l.text, number);
            return;
        }
        const CommandRow& row = RowOf(*command);
        const Command id = static_cast<Command>(*command);
        std::string_view arg = Argument(*command, l.text);
        // "animq": the doubled form puts its "q" where the separator goes.
        if (id == Command::Anim && l.text.size() > kAnimQ &&
            (l.text[kAnimQ] == 'q' || l.text[kAnimQ] == 'Q')) {
            arg = l.text.size() > kAnimQ + 2 ? l.text.substr(kAnimQ + 2) : std::string_view{};
        }
        const Site at{s, number, row};
        // The row's argument shape picks the checker. Forms with their own syntax have their own
        // readers: pictures, clrb, string, if, special and sprites.
        switch (row.shape.form) {
            case ArgForm::None:
                if (!TrimBlanks(arg).empty()) {
                    Report(s, number, FindingKind::ExtraArgument,
                           Written(row) + " takes no argument; \"" + Utf8(TrimBlanks(arg)) +
                               "\" is ignored");
                }
                break;
            case ArgForm::Ignored:
                break;
            case ArgForm::Whole:
                CheckField(at, row.shape.fields[0], arg);
                break;
            case ArgForm::Commas:
                CheckCommaFields(at, arg);
                break;
            case ArgForm::Picture:
                CheckPictureCommand(at, arg);
                break;
            case ArgForm::Clrb:
                CheckClrb(at, arg);
                break;
            case ArgForm::Blank:
                CheckStringCommand(at, arg);
                break;
            case ArgForm::If:
                CheckIf(s, script, l, number, arg);
                break;
            case ArgForm::Special:
                CheckSpecial(at, arg);
                break;
            case ArgForm::Sprite:
                CheckSprite(at, arg);
                break;
        }
        // A command that draws with a system picture needs that picture in an archive. Each
        // missing picture is reported only once per game.
        if (!row.systemPicture.empty()) NeedSystemPicture(s, number, row.systemPicture, row);
        // Commands flagged as option groups start a new page of text.
        if (row.flags & kOptionGroup) NewPage();
        switch (id) {
            case Command::Switch:
                CheckSwitch(s, script, l, number, arg);
                break;
            case Command::Cjmp:
                // cjmp needs a { line below it that comes before the next } line.
                if (FindLineStart(script, l.next, '{') >= FindLineStart(script, l.next, '}')) {
                    Report(s, number, FindingKind::MissingBlock,
                           "cjmp has no { alternatives before the next } line");
                }
                break;
            case Command::Select:
            case Command::Sel2:
                CheckOptions(s, script, l, number);
                break;
            case Command::Clickmap:
                CheckClickmapGroup(s, script, l, number);
                break;
            case Command::WinClose:
                NewPage();
                break;
            case Command::Mode:
                NewPage();
                // *mode switches layers for the page check. A nonzero value selects the
                // full-screen layout and zero selects the message window.
                fullScreen_ = ReadDecimal(arg) != 0;
                break;
            case Command::Voice:
                // Remembered so that CheckVoiceOrder can pair it with a > speaker line that
                // follows, with only comments allowed in between.
                lastVoiceLine_ = number;
                break;
            case Command::Viewer:
                NeedScript(s, number, "view", "the viewer pages");
                break;
            case Command::Seltree:
                NeedScript(s, number, "seltree", "the selection tree");
                break;
            case Command::Kaisou:
                NeedScript(s, number, "sys_flashbak", "the recollection screen");
                break;
            case Command::Sroll:
                NeedScript(s, number, "sroll", "the scrolling roll");
                break;
            default:
                break;
        }
    }

    // Where a finding about an argument goes, and the command it belongs to.
    struct Site {
        const CheckedScript& s;
        int number;
        const CommandRow& row;
    };

    static std::string Written(const CommandRow& row) {
        return "*" + std::string(WrittenKeyword(row));
    }

    void UnknownCommand(const CheckedScript& s, std::string_view line, int number) {
        const std::string_view word = UpTo(line.substr(1), " \t,");
        // "*music" alone: the keyword is there, its blank and argument are not.
        for (const CommandRow& row : CommandTable) {
            // A row whose keyword ends in a blank needs an argument. When the line is that keyword
            // alone, in any case, the finding is a missing argument rather than an unknown
            // command.
            if (row.keyword.back() == ' ' &&
                SjisEqualNoCase(TrimBlanks(line.substr(1)), WrittenKeyword(row))) {
                Report(s, number, FindingKind::MissingArgument,
                       Written(row) + " needs " + ArgumentSynopsis(row) + " after it");
                return;
            }
        }
        std::vector<std::string> keywords;
        for (const CommandRow& row : CommandTable) keywords.emplace_back(WrittenKeyword(row));
        // animq has no table row of its own but is a valid spelling, so it is offered as a
        // suggestion too.
        keywords.emplace_back("animq");
        Report(s, number, FindingKind::UnknownCommand,
               "unknown command " + Utf8(UpTo(line, " ")) +
                   DidYouMean(AsciiLower(word), keywords, "*"));
    }

    // One field of a command: present when required, and what it names or holds.
    void CheckField(const Site& at, const ArgField& field, std::string_view text) {
        const std::string_view trimmed = TrimBlanks(text);
        // A blank field is reported only when it is required; an optional blank field is not
        // checked any further.
        if (trimmed.empty()) {
            if (!field.optional) {
                Report(at.s, at.number, FindingKind::MissingArgument,
                       Written(at.row) + " needs its " + std::string(field.name) + ": " +
                           Written(at.row) + " " + ArgumentSynopsis(at.row));
            }
            return;
        }
        const CheckedScript& s = at.s;
        const int number = at.number;
        switch (field.kind) {
            case ArgKind::Number:
            case ArgKind::Transition:
                CheckNumber(at, field, trimmed);
                break;
            case ArgKind::MusicTrack: {
                if (!CheckNumber(at, field, trimmed)) break;
                // Music tracks are named M followed by at least two digits: 12 looks for M12 and 5
                // for M05. Track 0 and below are not looked up.
                const int32_t n = ReadDecimal(trimmed);
                char name[16];
                std::snprintf(name, sizeof(name), "M%02d", static_cast<int>(n));
                if (n > 0 && !Has(kMusicOrder, name)) {
                    Report(s, number, FindingKind::MissingMusic,
                           std::string("no music track ") + name +
                               DidYouMean(name, NamesIn(kMusicOrder)));
                }
                break;
            }
            case ArgKind::Expression:
                // Only "ptset" folds case; no reader drops blanks inside an expression.
                if (auto fault = ExpressionFault(at.row.keyword == "ptset " ? SjisUpper(text)
                                                                            : std::string(text))) {
                    Report(s, number, FindingKind::BadExpression,
                           Written(at.row) + " " + std::string(field.name) + ": " + Utf8(*fault));
                }
                break;
            case ArgKind::Assignments:
                if (auto fault = AssignmentFault(text)) {
                    Report(s, number, FindingKind::BadExpression, Utf8(*fault));
                }
                break;
            case ArgKind::Text:
                // For text fields, field.high is the byte limit; a value of 0 means no limit.
                if (field.high > 0 && text.size() > static_cast<size_t>(field.high)) {
                    Report(s, number, FindingKind::BadArgument,
                           Written(at.row) + " " + std::string(field.name) + " is " +
                               std::to_string(text.size()) + " bytes; only the first " +
                               std::to_string(field.high) + " are kept");
                }
                break;
            case ArgKind::Label:
                // A label argument must name a label in the same script.
                CheckLabel(s, number, s, text);
                break;
            case ArgKind::ScriptJump:
                CheckScriptJump(s, at.row, text, number);
                break;
            case ArgKind::Picture:
                CheckPicture(s, number, trimmed, false);
                break;
            case ArgKind::LayeredPicture:
                CheckPicture(s, number, trimmed, true);
                break;
            case ArgKind::Sound:
                if (!Has(kSoundOrder, text)) {
                    Report(s, number, FindingKind::MissingSound,
                           "no sound " + Utf8(text) + DidYouMean(text, NamesIn(kSoundOrder)));
                }
                break;
            case ArgKind::Voice:
                CheckVoice(s, number, text);
                break;
            case ArgKind::Animation: {
                // An animation may be in either animation archive; they are searched in this
                // order.
                constexpr ArchiveId kAnimOrder[] = {ArchiveId::Anim, ArchiveId::Anim2};
                if (!Has(kAnimOrder, trimmed)) {
                    Report(
                        s, number, FindingKind::MissingAnimation,
                        "no animation " + Utf8(trimmed) + DidYouMean(trimmed, NamesIn(kAnimOrder)));
                }
                break;
            }
            case ArgKind::Movie:
                // Movies are files in the game folder, matched without regard to case.
                if (!FindFileNoCase(game_.gameDir, std::string(text))) {
                    Report(s, number, FindingKind::MissingMovie,
                           "no movie file " + Utf8(text) + " beside the archives");
                }
                break;
            case ArgKind::ClickMap:
                CheckClickmap(s, number, text);
                break;
            case ArgKind::EffectName:
                CheckEffect(s, number, text);
                break;
            case ArgKind::RollScript:
                NeedScript(s, number, text, "the ending roll");
                break;
            case ArgKind::ViewerPage:
            // These kinds name nothing that is checked here.
            case ArgKind::BlockName:
            case ArgKind::Position:
            case ArgKind::SpriteCommand:
            case ArgKind::Condition:
                break;
        }
    }

    // A plain decimal in the field's range; false when it is not one.
    bool CheckNumber(const Site& at, const ArgField& field, std::string_view text) {
        if (!IsPlainDecimal(text)) {
            Report(at.s, at.number, FindingKind::BadArgument,
                   Written(at.row) + " " + std::string(field.name) + " \"" + Utf8(text) +
                       "\" is not a number" +
                       (field.kind == ArgKind::Number ? std::string() : std::string()));
            return false;
        }
        // The value is read clamped to int32_t, so a huge number is reported out of range instead
        // of wrapping: 99999999999 is reported as 2147483647.
        const DecimalRead read = ReadDecimalClampedAt(text, 0, kIntLow, kIntHigh);
        // Transition fields get the same low/high check as number fields.
        if (read.value < field.low || read.value > field.high) {
            Report(at.s, at.number, FindingKind::BadArgument,
                   Written(at.row) + " " + std::string(field.name) + " " +
                       std::to_string(read.value) + " is outside " + std::to_string(field.low) +
                       " to " + std::to_string(field.high));
            return false;
        }
        return true;
    }

    void CheckCommaFields(const Site& at, std::string_view arg) {
        const std::span<const ArgField> fields = at.row.shape.Fields();
        const std::vector<std::string_view> parts = SplitCommas(arg);
        // Too many parts are reported once, with the count: for example, three parts for a
        // two-field command.
        if (parts.size() > fields.size()) {
            Report(at.s, at.number, FindingKind::ExtraArgument,
                   Written(at.row) + " takes " + std::to_string(fields.size()) +
                       (fields.size() == 1 ? " argument" : " arguments") + " (" +
                       ArgumentSynopsis(at.row) + "), not " + std::to_string(parts.size()));
        }
        for (size_t i = 0; i < fields.size(); ++i) {
            // Fields beyond the written parts are checked as blank, so a missing required field is
            // reported.
            const std::string_view part = i < parts.size() ? parts[i] : std::string_view{};
            CheckField(at, fields[i], part);
            // One missing field is told; the ones after it are missing for the same reason.
            if (!fields[i].optional && TrimBlanks(part).empty()) break;
        }
    }

    // "gra"/"grb": a name, then a position letter and a transition number in any order.
    void CheckPictureCommand(const Site& at, std::string_view arg) {
        const GraArguments a = ParseGraArguments(arg);
        if (a.name.empty()) {
            // With no name, the first field's missing-argument message is given.
            CheckField(at, at.row.shape.fields[0], {});
            return;
        }
        CheckPicture(at.s, at.number, a.name, true);
        // The options are whatever follows the name in the argument.
        CheckPictureOptions(at.s, at.number, Written(at.row), arg.substr(a.name.size()));
    }

    void CheckPictureOptions(const CheckedScript& s, int number, const std::string& what,
                             std::string_view options) {
        int transitions = 0;
        int positions = 0;
        // Scans to the first ] (the end of a [gra] tag) or to the end of the text. Digits form a
        // transition number, and L, R and C in either case count as positions. Blanks, commas and
        // tabs separate.
        for (size_t i = 0; i < options.size() && options[i] != ']';) {
            const char c = options[i];
            if (c >= '0' && c <= '9') {
                // ReadDecimalClampedAt returns the value and how many bytes it spans, so i skips
                // the whole number: "12" moves i forward by two.
                const DecimalRead read = ReadDecimalClampedAt(options, i, 0, kIntHigh);
                ++transitions;
                if (read.value > kLastTransitionNumber) {
                    Report(s, number, FindingKind::BadArgument,
                           what + " transition " + std::to_string(read.value) +
                               " does not exist (0 to " + std::to_string(kLastTransitionNumber) +
                               ")");
                }
                i += read.length;
                continue;
            }
            // Clearing bit 0x20 upper-cases an ASCII letter, so l becomes L.
            const char up = static_cast<char>(c & ~0x20);
            if (up == 'L' || up == 'R' || up == 'C') {
                ++positions;
            } else if (c != ' ' && c != ',' && c != '\t') {
                const std::string_view word = UpTo(options.substr(i), " ,]");
                Report(s, number, FindingKind::BadArgument,
                       what + ": \"" + Utf8(word) +
                           "\" is neither a position (L, R, C) nor a transition number");
                // The first unrecognised word ends the scan, so the counts below are not reported
                // for this line.
                return;
            }
            ++i;
        }
        if (transitions > 1) {
            Report(s, number, FindingKind::ExtraArgument,
                   what + " has " + std::to_string(transitions) +
                       " transition numbers; only the last is used");
        }
        if (positions > 1) {
            Report(s, number, FindingKind::ExtraArgument,
                   what + " has " + std::to_string(positions) +
                       " position letters; only the last is used");
        }
    }

    // "clrb": an optional transition number, then an optional position letter.
    void CheckClrb(const Site& at, std::string_view arg) {
        std::string_view rest = TrimBlanks(arg);
        size_t digits = 0;
        while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
        if (digits > 0) CheckNumber(at, at.row.shape.fields[0], rest.substr(0, digits));
        rest.remove_prefix(digits);
        rest = TrimBlanks(rest);
        if (rest.empty()) return;
        const char up = static_cast<char>(rest[0] & ~0x20);
        if (rest.size() > 1 || (up != 'L' && up != 'R' && up != 'C')) {
            Report(
                at.s, at.number, FindingKind::BadArgument,
                "*clrb takes a transition number and then L, R or C, not \"" + Utf8(rest) + "\"");
        }
    }

    // "string": a slot number, one separator, then the text.
    void CheckStringCommand(const Site& at, std::string_view arg) {
        size_t digits = 0;
        while (digits < arg.size() && arg[digits] >= '0' && arg[digits] <= '9') ++digits;
        if (digits == 0) {
            if (TrimBlanks(arg).empty()) {
                CheckField(at, at.row.shape.fields[0], {});
            } else {
                Report(at.s, at.number, FindingKind::BadArgument,
                       "*string needs a slot number (0 to 19) first; the line does nothing");
            }
            return;
        }
        if (!CheckNumber(at, at.row.shape.fields[0], arg.substr(0, digits))) return;
        // The byte right after the digits is the separator and is skipped whatever it is:
        // "5,hello" and "5 hello" both give "hello".
        const std::string_view text = digits + 1 < arg.size() ? arg.substr(digits + 1) : "";
        // ReadDecimal reads the same leading digits that were checked above.
        const size_t longest =
            ReadDecimal(arg) == kLastStringSlot ? kLastSlotBytes : kSlotTextBytes;
        if (text.size() > longest) {
            Report(at.s, at.number, FindingKind::BadArgument,
                   "*string text is " + std::to_string(text.size()) + " bytes; slot " +
                       std::to_string(ReadDecimal(arg)) + " keeps " + std::to_string(longest));
        }
    }

    void CheckSpecial(const Site& at, std::string_view arg) {
        const std::string_view t = TrimBlanks(arg);
        if (t.empty()) {
            CheckField(at, at.row.shape.fields[0], {});
            return;
        }
        // The kind is the first non-blank character on its own, checked as a number against the
        // first field's range.
        if (!CheckNumber(at, at.row.shape.fields[0], t.substr(0, 1))) return;
        const char kind = t[0];
        if (kind == '2') {
            // Three numbers after the kind and one separator: rows a and b, level c.
            const std::vector<std::string_view> parts =
                SplitCommas(arg.size() > 2 ? arg.substr(2) : "");
            const bool three =
                parts.size() == 3 && std::all_of(parts.begin(), parts.end(), IsPlainDecimal);
            if (!three) {
                Report(at.s, at.number, FindingKind::BadArgument,
                       "*special 2 needs three numbers: *special 2,TOP,BOTTOM,LEVEL");
            }
        } else if (t.size() > 1) {
            Report(at.s, at.number, FindingKind::ExtraArgument,
                   "*special " + std::string(1, kind) + " takes nothing after its kind; \"" +
                       Utf8(t.substr(1)) + "\" is ignored");
        }
        // Kind 5 needs the endroll script for the credits roll.
        if (kind == '5') NeedScript(at.s, at.number, "endroll", "the credits roll");
    }

    // "obj_": the sub-command's own fields, with sprite slots 0 to 31.
    void CheckSprite(const Site& at, std::string_view arg) {
        const ObjectCommandText sub = MatchObjectCommand(arg);
        // This table is indexed by the kind's value to name the sub-command in messages.
        static constexpr std::string_view kSubcommands[] = {
            "load", "del", "set", "era", "b_make", "b_end", "b_reset", "b_set", "b_show", "fix"};
        if (sub.kind == ObjectCommandKind::None) {
            Report(at.s, at.number, FindingKind::UnknownCommand,
                   "obj_" + Utf8(UpTo(arg, " ")) +
                       " names no sprite command (load, del, set, era, fix, b_make, b_end, "
                       "b_reset, b_set, b_show)" +
                       DidYouMean(AsciiLower(UpTo(arg, " ")),
                                  std::vector<std::string>(std::begin(kSubcommands),
                                                           std::end(kSubcommands)),
                                  "obj_"));
            return;
        }
        const std::string what = "*obj_" + std::string(kSubcommands[static_cast<size_t>(sub.kind)]);
        // least and most bound the number of comma-separated arguments. load takes 2, del takes 1,
        // set, era and fix take 3 or 4, b_set takes 3, and the other sub-commands take none.
        size_t most = 0;
        size_t least = 0;
        switch (sub.kind) {
            case ObjectCommandKind::Load:
                most = least = 2;
                break;
            case ObjectCommandKind::Del:
                most = least = 1;
                break;
            case ObjectCommandKind::Set:
            case ObjectCommandKind::Era:
            case ObjectCommandKind::Fix:
                least = 3;
                most = 4;
                break;
            case ObjectCommandKind::BSet:
                most = least = 3;
                break;
            default:
                break;
        }
        const std::vector<std::string_view> parts = SplitCommas(sub.argument);
        // A blank argument counts as zero given.
        const size_t given = TrimBlanks(sub.argument).empty() ? 0 : parts.size();
        if (given < least) {
            Report(at.s, at.number, FindingKind::MissingArgument,
                   what + " needs " + std::to_string(least) + " arguments, not " +
                       std::to_string(given));
            return;
        }
        if (given > most) {
            Report(
                at.s, at.number, FindingKind::ExtraArgument,
                what + " takes " +
                    (most == 0 ? std::string("no argument") : "at most " + std::to_string(most)) +
                    ", not " + std::to_string(given));
            return;
        }
        for (size_t i = 0; i < given; ++i) {
            const std::string_view field = TrimBlanks(parts[i]);
            // load's second argument is a picture name, checked without the layer rules.
            if (sub.kind == ObjectCommandKind::Load && i == 1) {
                CheckPicture(at.s, at.number, field, false);
                continue;
            }
            // A plain decimal first argument is a sprite slot and must be 0 to kObjectSlots - 1.
            // Every other argument, including a slot written as an expression, is checked as an
            // expression.
            if (i == 0 && IsPlainDecimal(field)) {
                const int32_t slot = ReadDecimal(field);
                if (slot < 0 || slot >= kObjectSlots) {
                    Report(at.s, at.number, FindingKind::BadArgument,
                           what + " slot " + std::to_string(slot) + " is outside 0 to " +
                               std::to_string(kObjectSlots - 1));
                }
                continue;
            }
            if (auto fault = ExpressionFault(field)) {
                Report(at.s, at.number, FindingKind::BadExpression, what + ": " + Utf8(*fault));
            }
        }
    }

    void NeedSystemPicture(const CheckedScript& s, int number, std::string_view picture,
                           const CommandRow& row) {
        // insert fails for a picture already reported, so each missing system picture is reported
        // once per game, at its first use in script name order.
        if (Has(kPictureOrder, picture) ||
            !systemPicturesTold_.insert(std::string(picture)).second) {
            return;
        }
        Report(s, number, FindingKind::MissingPicture,
               Written(row) + " draws with the picture " + std::string(picture) +
                   ", which no archive holds");
    }

    void NeedSystemPicture(const CheckedScript& s, int number, std::string_view picture,
                           std::string_view forWhat) {
        // The same once-per-game rule, for pictures that something other than a command row draws
        // with.
        if (Has(kPictureOrder, picture) ||
            !systemPicturesTold_.insert(std::string(picture)).second) {
            return;
        }
        Report(s, number, FindingKind::MissingPicture,
               std::string(forWhat) + " draws with the picture " + std::string(picture) +
                   ", which no archive holds");
    }

    void CheckPicture(const CheckedScript& s, int number, std::string_view name, bool layered) {
        if (name.empty()) return;
        // Layered picture names give their layer by their first letter, case-folded: A for
        // backgrounds, B for characters (which also need a mask), S for plain colours.
        const char first = static_cast<char>(name[0] & ~0x20);
        if (layered && first == 'S') {
            // A colour is S followed by exactly three characters from 0-9 and a-g in either case,
            // such as S08g. Nothing is looked up for it.
            const bool colour =
                name.size() == 4 && std::all_of(name.begin() + 1, name.end(), [](char c) {
                    return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'g');
                });
            if (!colour) {
                Report(s, number, FindingKind::BadArgument,
                       "colour " + Utf8(name) +
                           " is S and three digits of blue, green and red (0-9, a-f, g)");
            }
            return;
        }
        if (layered && first != 'A' && first != 'B') {
            Report(s, number, FindingKind::MissingPicture,
                   "picture " + Utf8(name) +
                       " names no layer (backgrounds begin with A, characters with B, colours "
                       "with S)");
            return;
        }
        if (!Has(kPictureOrder, name)) {
            Report(s, number, FindingKind::MissingPicture,
                   "no picture " + Utf8(name) + DidYouMean(name, NamesIn(kPictureOrder)));
        } else if (layered && first == 'B') {
            // A character's mask name replaces the B with M: B012 needs M012.
            const std::string mask = "M" + std::string(name.substr(1));
            if (!Has(kPictureOrder, mask)) {
                Report(s, number, FindingKind::MissingPicture,
                       "no mask " + Utf8(mask) + " for character " + Utf8(name));
            }
        }
    }

    void CheckVoice(const CheckedScript& s, int number, std::string_view name) {
        // An empty voice name is not looked up.
        if (!name.empty() && !Has(kSoundOrder, name)) {
            Report(s, number, FindingKind::MissingVoice,
                   "no voice " + Utf8(name) + DidYouMean(name, NamesIn(kSoundOrder)));
        }
    }

    void CheckLabel(const CheckedScript& s, int number, const CheckedScript& in,
                    std::string_view label) {
        // s is where the finding goes and in is the script that is searched, so a jump into
        // another script is reported in the jumping script.
        if (FindLabel(ScriptBytes(in.text), label) < 0) {
            Report(s, number, FindingKind::MissingLabel,
                   "no label " + Utf8(label) + " in " + Utf8(in.name) +
                       DidYouMean(label, LabelsOf(in)));
        }
    }

    void CheckScriptJump(const CheckedScript& s, const CommandRow& row, std::string_view arg,
                         int number) {
        // The jump's own reader takes the whole line and the argument's offset.
        const std::string line =
            std::string(static_cast<size_t>(row.argumentOffset), ' ') + std::string(arg);
        const ScriptAndLabel target =
            ParseScriptAndLabel(line, static_cast<size_t>(row.argumentOffset));
        if (target.name.empty() || target.name[0] == '$') return;  // named by a string slot
        const CheckedScript* to = Find(target.name);
        if (!to) {
            Report(s, number, FindingKind::MissingScript,
                   "no script " + Utf8(target.name) + DidYouMean(target.name, ScriptNames()));
            return;
        }
        // A label, when one is given, must be in the target script.
        if (!target.label.empty()) CheckLabel(s, number, *to, target.label);
    }

    void CheckIf(const CheckedScript& s, ScriptBytes script, const Line& l, int number,
                 std::string_view arg) {
        // paren is an offset into arg, or npos when no ) appears in the first kIfParenSearch
        // bytes.
        const size_t paren = arg.substr(0, kIfParenSearch).find(')');
        if (TrimBlanks(arg).empty()) {
            Report(s, number, FindingKind::MissingArgument,
                   "*if needs (CONDITION) and then a label, a command or an assignment");
            return;
        }
        // A missing ( is reported, but the check goes on with the condition up to ). Without a ),
        // there is nothing more to read.
        if (arg.front() != '(' || paren == std::string_view::npos) {
            Report(s, number, FindingKind::UnclosedCondition,
                   std::string("*if needs its condition in brackets, (CONDITION)") +
                       (paren == std::string_view::npos
                            ? "; without ) in its first " + std::to_string(kIfParenSearch) +
                                  " bytes the line never does anything"
                            : ""));
            if (paren == std::string_view::npos) return;
        }
        // inside is the text between the ( (when present) and the ): "(X) L" gives "X".
        const std::string_view inside =
            arg.substr(arg.front() == '(' ? 1 : 0, paren - (arg.front() == '(' ? 1 : 0));
        if (auto fault = ConditionFault(inside)) {
            Report(s, number, FindingKind::BadExpression, "*if " + Utf8(*fault));
        }
        // After the ) and any blanks comes one of three things: ! and assignments, a command at *
        // or @, or a label of this script.
        std::string_view rest = arg.substr(paren + 1);
        while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        if (rest.empty()) {
            Report(s, number, FindingKind::MissingArgument,
                   "*if needs a label, a command or an assignment after its condition");
            return;
        }
        if (rest.front() == '!') {
            if (auto fault = AssignmentFault(rest.substr(1))) {
                Report(s, number, FindingKind::BadExpression, Utf8(*fault));
            }
            return;
        }
        if (rest.front() == '*' || rest.front() == '@') {
            // The nested command is checked as if it were its own line, keeping the line's offsets
            // so block searches start after it.
            CheckCommand(s, script, {l.offset, l.next, rest}, number);
        } else {
            CheckLabel(s, number, s, rest);
        }
    }

    void CheckSwitch(const CheckedScript& s, ScriptBytes script, const Line& l, int number,
                     std::string_view name) {
        const int size = static_cast<int>(script.size());
        // An unnamed switch only needs a } line below it.
        if (name.empty()) {
            if (FindLineStart(script, l.next, '}') >= size) {
                Report(s, number, FindingKind::MissingBlock, "switch has no } line after it");
            }
            return;
        }
        // A named switch needs a }:name below it, and a {:name before that end.
        const int end = FindBlockEnd(script, l.next, name);
        if (end >= size) {
            Report(s, number, FindingKind::MissingBlock,
                   "switch " + Utf8(name) + " has no }:" + Utf8(name) + " after it");
        } else if (FindBlockStart(script, l.next, name) >= end) {
            Report(s, number, FindingKind::MissingBlock,
                   "switch " + Utf8(name) + " has no {:" + Utf8(name) + " block to enter");
        }
    }

    // The "{" line right after a choice command opens its group; anything else there means
    // the options are elsewhere or missing.
    bool GroupFollows(ScriptBytes script, const Line& l) const {
        const int size = static_cast<int>(script.size());
        for (int at = l.next; at < size;) {
            const std::string_view next = LineAt(script, at);
            // Blank and comment lines between the command and its { are skipped, and the first
            // other line decides.
            if (next.empty() || next[0] == ';') {
                at += static_cast<int>(next.size()) + 1;
                continue;
            }
            return next[0] == '{';
        }
        return false;
    }

    void CheckOptions(const CheckedScript& s, ScriptBytes script, const Line& l, int number) {
        if (!GroupFollows(script, l)) {
            Report(s, number, FindingKind::MissingBlock,
                   "this choice has no { option lines right after it");
            return;
        }
        std::vector<std::string> faults;
        // The condition callback records faults and accepts every option, so ReadSelectOptions
        // reads all the options. The slot callback returns fixed text for string slots.
        const OptionGroup group = ReadSelectOptions(
            script, l.next,
            [&](std::string_view condition) {
                // The callback gets the condition with its brackets, so a leading ( is dropped and
                // the text is cut at the first ).
                if (!condition.empty() && condition.front() == '(') condition.remove_prefix(1);
                const size_t close = condition.find(')');
                if (auto fault = ConditionFault(condition.substr(0, close)))
                    faults.push_back(*fault);
                return true;
            },
            [](int) { return std::string("slot"); });
        for (const std::string& fault : faults) {
            Report(s, number, FindingKind::BadExpression, "option condition " + Utf8(fault));
        }
        if (group.options.empty()) {
            Report(s, number, FindingKind::MissingBlock, "this choice has no { option lines");
        }
        for (const ChoiceOption& o : group.options) {
            // Any option text longer than kNarrowButtonText bytes needs the wide button picture
            // sys_sw2. One such option is enough for the finding.
            if (o.text.size() > kNarrowButtonText) {
                NeedSystemPicture(s, number, "sys_sw2",
                                  "a choice with an option longer than 27 bytes");
                break;
            }
        }
    }

    void CheckClickmapGroup(const CheckedScript& s, ScriptBytes script, const Line& l, int number) {
        if (!GroupFollows(script, l)) {
            Report(s, number, FindingKind::MissingBlock,
                   "*clickmap has no { group of its places' blocks right after it");
        }
    }

    void CheckClickmap(const CheckedScript& s, int number, std::string_view name) {
        const CheckedScript* map = NeedScript(s, number, "map", "click maps");
        // The map is only searched when the map script exists. A name that yields no areas counts
        // as missing.
        if (map && ReadClickMap(ScriptBytes(map->text), name).empty()) {
            Report(s, number, FindingKind::MissingMap,
                   "no click map " + Utf8(name) + " in map" + DidYouMean(name, LabelsOf(*map)));
        }
    }

    void CheckEffect(const CheckedScript& s, int number, std::string_view name) {
        const CheckedScript* effect = NeedScript(s, number, "effect", "effect sequences");
        // The same rule for effects: a name with no parsed steps counts as missing.
        if (effect && ParseEffectSequence(ScriptBytes(effect->text), name).empty()) {
            Report(s, number, FindingKind::MissingEffect,
                   "no effect sequence " + Utf8(name) + " in effect" +
                       DidYouMean(name, LabelsOf(*effect)));
        }
    }

    // Returns the script so that callers can look inside it, or null after reporting.
    const CheckedScript* NeedScript(const CheckedScript& s, int number, std::string_view name,
                                    std::string_view forWhat) {
        const CheckedScript* found = Find(name);
        if (!found) {
            Report(s, number, FindingKind::MissingScript,
                   "no script " + Utf8(name) + " (" + std::string(forWhat) + " read it)" +
                       DidYouMean(name, ScriptNames()));
        }
        return found;
    }

    // --- names for "did you mean" ---------------------------------------------------------

    std::vector<std::string> NamesIn(std::span<const ArchiveId> order) const {
        std::vector<std::string> names;
        for (ArchiveId id : order) {
            const ArchiveSlot& slot = game_.archives[id];
            // The stored names are used when there is one for every name; otherwise the names list
            // is offered.
            const auto& list =
                slot.storedNames.size() == slot.names.size() ? slot.storedNames : slot.names;
            names.insert(names.end(), list.begin(), list.end());
        }
        return names;
    }

    std::vector<std::string> ScriptNames() const {
        std::vector<std::string> names;
        for (const CheckedScript& s : game_.scripts) names.push_back(s.name);
        return names;
    }

    static std::vector<std::string> LabelsOf(const CheckedScript& s) {
        std::vector<std::string> labels;
        for (const Line& l : SplitLines(s.text)) {
            if (l.text.size() > 1 && l.text[0] == ':') labels.emplace_back(l.text.substr(1));
        }
        return labels;
    }

    // " (did you mean X?)" when one known name is close to the written one; nothing otherwise.
    static std::string DidYouMean(std::string_view written, const std::vector<std::string>& known,
                                  std::string_view prefix = {}, std::string_view suffix = {}) {
        const std::optional<std::string> near = ClosestName(written, known);
        return near ? " (did you mean " + std::string(prefix) + Utf8(*near) + std::string(suffix) +
                          "?)"
                    : std::string();
    }

    // --- text layout ----------------------------------------------------------------------

    void NewPage() {
        // A fresh page also allows one more overflow finding.
        ClearTextPage(page_);
        overflowReported_ = false;
    }

    // Lays a text-kind line out with the engine's cursor rules, and checks the names its tags
    // use on the way.
    void TypeLine(const CheckedScript& s, std::string_view line, int number) {
        // An empty line only moves the cursor down a row.
        if (line.empty()) {
            page_.row += 1;
            return;
        }
        switch (line[0]) {
            // Lines starting with \, ~ or + start a new page and type nothing; lines starting with
            // = type nothing.
            case '\\':
            case '~':
            case '+':
                NewPage();
                return;
            case '=':
                return;
            default:
                break;
        }
        // A > line is a speaker line: the > is not typed, and PlaceCursor applies the speaker
        // rules.
        const bool speaker = line[0] == '>';
        size_t pos = speaker ? 1 : 0;
        while (pos < line.size()) {
            const auto b = static_cast<uint8_t>(line[pos]);
            // A % and the digits and blanks after it take no cells.
            if (b == '%') {
                ++pos;
                while (pos < line.size() &&
                       (line[pos] == ' ' || (line[pos] >= '0' && line[pos] <= '9')))
                    ++pos;
                continue;
            }
            if (b == '[') {
                pos = Tag(s, line, pos, number, speaker);
                continue;
            }
            if (b == '<') {  // ruby, drawn above the row: takes no cells
                const size_t close = line.find('>', pos);
                pos = close == std::string_view::npos ? line.size() : close + 1;
                continue;
            }
            const std::string_view ch = line.substr(pos, TypedCharBytes(line.substr(pos)));
            const uint32_t code = CodeOf(ch);
            if (wordWrap_) {
                // previous is the byte before pos only when that byte on its own counts as a
                // one-byte character; otherwise it is 0, as at the start of a line.
                const char previous =
                    pos > 0 && TypedCharBytes(line.substr(pos - 1)) == 1 ? line[pos - 1] : '\0';
                const LatinWrap wrap =
                    LatinWrapBefore(page_, !fullScreen_, previous, line.substr(pos));
                // A dropped blank moves on one byte. NewRow puts the cursor at the row's end, so
                // the next PlaceCursor wraps.
                if (wrap == LatinWrap::Drop) {
                    ++pos;
                    continue;
                }
                if (wrap == LatinWrap::NewRow) ForceRowEnd(page_);
            }
            // These marks turn the page, and the rest of the line after them is not laid out.
            if (code == kMarkWaitFilled || code == kMarkPageTurn) {
                NewPage();
                return;
            }
            if (code == kMarkWaitGo) return;  // the line ends where the mark stands
            if (code == kDollar) {
                // The two bytes after ＄ are the digit: codes 0x824F to 0x8258 give slots 0 to 9.
                // The four bytes are skipped even when no digit is there.
                const std::string_view digit = line.substr(std::min(line.size(), pos + 2), 2);
                const uint32_t d = CodeOf(digit);
                if (digit.size() == 2 && d >= 0x824F && d <= 0x8258)
                    Put(s, number, SlotText(d - 0x824F), speaker);
                pos = std::min(line.size(), pos + 4);
                continue;
            }
            Put(s, number, ch, speaker);
            pos += ch.size();
        }
        // Each line ends with the cursor at the start of the next row.
        page_.column = 0;
        page_.row += 1;
    }

    size_t Tag(const CheckedScript& s, std::string_view line, size_t pos, int number,
               bool speaker) {
        const size_t close = line.find(']', pos + 1);
        // end is just past the ], or the line's end when no ] follows.
        const size_t end = close == std::string_view::npos ? line.size() : close + 1;
        const std::optional<int> index = FindTag(line.substr(pos + 1));
        if (!index) {
            const std::string_view written = line.substr(pos, end - pos);
            // An unknown tag is skipped to its ]. Its lower-cased first word is matched against
            // the tag names for a hint.
            std::vector<std::string> tags(TagTable.begin(), TagTable.end());
            Report(s, number, FindingKind::UnknownTag,
                   "unknown tag " + Utf8(written) + " is skipped with what it holds" +
                       DidYouMean(AsciiLower(UpTo(written.substr(1), " ]")), tags, "[", "]"));
            return end;
        }
        const auto tag = static_cast<TagId>(*index);
        const size_t nameLength = TagTable[static_cast<size_t>(*index)].size();
        // A tag whose argument follows at once starts it right after the name; any other tag skips
        // one separator byte. So for a three-byte name at pos 0, the argument starts at byte 4 or
        // byte 5.
        const size_t argStart =
            std::min(line.size(), pos + 1 + nameLength + (TagArgumentFollowsAtOnce(tag) ? 0 : 1));
        // The argument runs to the ], or to the line's end when there is no ] or the ] comes
        // before argStart.
        const std::string_view arg = line.substr(
            argStart, close == std::string_view::npos || close < argStart ? std::string_view::npos
                                                                          : close - argStart);
        // A voice tag may run to the end of its line; every other tag ends at "]".
        if (close == std::string_view::npos && tag != TagId::Voice) {
            Report(s, number, FindingKind::UnclosedTag,
                   "tag [" + std::string(TagTable[static_cast<size_t>(*index)]) +
                       " has no ]: the rest of the line is taken into it and never shown");
        }
        const std::string what = "[" + std::string(TagTable[static_cast<size_t>(*index)]) + "]";
        switch (tag) {
            case TagId::Gra: {
                const GraArguments a = ParseGraArguments(arg);
                // The tag's argument is checked the way the picture commands' arguments are: a
                // layered picture name, then its options.
                CheckPicture(s, number, a.name, true);
                CheckPictureOptions(s, number, what,
                                    arg.substr(std::min(arg.size(), a.name.size())));
                break;
            }
            case TagId::Voice:
                CheckVoice(s, number, arg);
                break;
            case TagId::Small:
                page_.largeText = false;
                break;
            case TagId::Large:
                page_.largeText = true;
                break;
            case TagId::Col:
                CheckTagNumber(s, number, what, arg, 0, kLastTextColour);
                break;
            case TagId::Wait:
            case TagId::Delay:
                CheckTagNumber(s, number, what, arg, 0, kIntHigh);
                break;
            case TagId::Eval:
                if (auto fault = ExpressionFault(arg)) {
                    Report(s, number, FindingKind::BadExpression, what + " " + Utf8(*fault));
                }
                Put(s, number, kEvalPlaceholder, speaker);
                break;
            case TagId::String:
                if (CheckTagNumber(s, number, what, arg, 0, kLastTypedSlot)) {
                    Put(s, number, SlotText(static_cast<uint32_t>(ReadDecimal(arg))), speaker);
                }
                break;
            case TagId::Glossary: {
                const int32_t n = ReadDecimal(arg);
                // The entry is looked up for its title even when its number is undefined. Whether
                // the number is defined is decided by glossaryNumbers_, the numbers the TIPS entry
                // lines define.
                const GlossaryEntry* entry = GlossaryEntryFor(glossary_, n);
                if (!glossaryNumbers_.count(n)) {
                    Report(s, number, FindingKind::MissingGlossary,
                           "no glossary entry " + std::to_string(n) + " in tips");
                }
                NeedSystemPicture(s, number, "sys_tips", "a glossary word's pop-up");
                // When an entry is found, its title is laid out in the text.
                if (entry) Put(s, number, entry->title, speaker);
                break;
            }
            case TagId::Clrb:
            case TagId::Go:
                break;
        }
        return end;
    }

    bool CheckTagNumber(const CheckedScript& s, int number, const std::string& what,
                        std::string_view arg, int32_t low, int32_t high) {
        const std::string_view t = TrimBlanks(arg);
        if (!IsPlainDecimal(t)) {
            // A blank argument is reported as missing; anything else that is not a plain decimal
            // is reported as bad.
            Report(s, number, t.empty() ? FindingKind::MissingArgument : FindingKind::BadArgument,
                   what + " needs a number" + (t.empty() ? "" : ", not \"" + Utf8(t) + "\""));
            return false;
        }
        const int32_t n = ReadDecimalClamped(t, kIntLow, kIntHigh);
        if (n < low || n > high) {
            Report(s, number, FindingKind::BadArgument,
                   what + " " + std::to_string(n) + " is outside " + std::to_string(low) + " to " +
                       std::to_string(high));
            return false;
        }
        return true;
    }

    // What a string slot types: the player's name for slots 0 and 1, nothing known for others.
    std::string SlotText(uint32_t slot) const { return slot <= 1 ? surname_ : std::string(); }

    void Put(const CheckedScript& s, int number, std::string_view text, bool speaker) {
        // The last row shown is rows - 1 of the current layout: 3 in the message window and 15 on
        // the full-screen layer.
        const int lastRow = LayoutFor(fullScreen_).rows - 1;
        for (size_t at = 0; at < text.size();) {
            const size_t n = TypedCharBytes(text.substr(at));
            PlaceCursor(page_, PlaceRules{!fullScreen_, speaker}, CodeOf(text.substr(at, n)));
            // The row after placing is where the character would be drawn. The first row beyond
            // the layout is reported once per page.
            if (page_.row > lastRow && !overflowReported_) {
                Report(s, number, FindingKind::PageOverflow,
                       std::string("text runs to row ") + std::to_string(page_.row) + " of " +
                           (fullScreen_ ? "the full-screen layer" : "the message window") +
                           ", which shows rows 0 to " + std::to_string(lastRow));
                overflowReported_ = true;
            }
            AdvanceCursor(page_, static_cast<int>(n), !fullScreen_);
            at += n;
        }
    }

    // --- side scripts ---------------------------------------------------------------------

    // The glossary as the engine reads it; which numbers it defines (the engine shows entry 0
    // for any other) come from the same entry lines, up to where its reading stops.
    void ReadGlossary(const CheckedScript& tips) {
        ParseGlossary(glossary_, ScriptBytes(tips.text));
        const std::vector<Line> lines = SplitLines(tips.text);
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string_view l = lines[i].text;
            if (l.empty() || l[0] != ':') continue;
            // Reading stops at :END or at the first entry number that is not a decimal. Each entry
            // is its number line followed by two lines, which the i += 2 skips.
            if (SjisUpper(l) == ":END" || !IsPlainDecimal(l.substr(1))) break;
            glossaryNumbers_.insert(ReadDecimal(l.substr(1)));
            i += 2;
        }
    }

    void CheckGlossaryScript(const CheckedScript& s) {
        const std::vector<Line> lines = SplitLines(s.text);
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string_view l = lines[i].text;
            if (l.empty() || l[0] != ':') continue;
            if (SjisUpper(l) == ":END") return;
            const int number = static_cast<int>(i) + 1;
            if (!IsPlainDecimal(l.substr(1))) {
                Report(s, number, FindingKind::SideScript,
                       "glossary entry number " + Utf8(l.substr(1)) +
                           " is not a decimal: the glossary stops here");
                return;
            }
            // An entry needs two more lines after its number line; i += 2 then skips them.
            if (i + 2 >= lines.size()) {
                Report(s, number, FindingKind::SideScript,
                       "glossary entry " + Utf8(l.substr(1)) +
                           " needs a title and a description line");
            }
            i += 2;
        }
    }

    void CheckMapScript(const CheckedScript& s) {
        const std::vector<Line> lines = SplitLines(s.text);
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string_view l = lines[i].text;
            // Only :name lines with a name open a map; :END and a bare : are skipped.
            if (l.size() < 2 || l[0] != ':' || SjisUpper(l) == ":END") continue;
            const int number = static_cast<int>(i) + 1;
            const std::string_view name = l.substr(1);
            // The line after the name holds the area count, which must be 1 to kMaxOptions.
            if (i + 1 >= lines.size() || !IsPlainDecimal(lines[i + 1].text) ||
                ReadDecimal(lines[i + 1].text) < 1 ||
                ReadDecimal(lines[i + 1].text) > kMaxOptions) {
                Report(s, number, FindingKind::SideScript,
                       "click map " + Utf8(name) + " needs a count of areas (1 to " +
                           std::to_string(kMaxOptions) + ") on its next line");
                continue;
            }
            const int count = ReadDecimal(lines[i + 1].text);
            // ReadClickMap reads the map as the game uses it. Fewer areas than the count means the
            // script ended early.
            const size_t areas = ReadClickMap(ScriptBytes(s.text), name).size();
            for (int k = 0; k < count; ++k) {
                const size_t at = i + 2 + static_cast<size_t>(k);
                if (at >= lines.size()) break;
                // Each area line is label,x1,y1,x2,y2: five fields, the last four plain decimals.
                const std::vector<std::string_view> fields = SplitAt(lines[at].text, ',');
                const bool numbers = fields.size() == 5 &&
                                     std::all_of(fields.begin() + 1, fields.end(), IsPlainDecimal);
                if (!numbers) {
                    Report(s, static_cast<int>(at) + 1, FindingKind::SideScript,
                           "click map area is not label,x1,y1,x2,y2");
                }
            }
            if (static_cast<int>(areas) < count) {
                Report(s, number, FindingKind::SideScript,
                       "click map " + Utf8(name) + " promises " + std::to_string(count) +
                           " areas but the script ends after " + std::to_string(areas));
            }
            // Skips the count line and the area lines; the loop's ++i then moves past the last of
            // them.
            i += 1 + static_cast<size_t>(count);
        }
    }

    void CheckEffectScript(const CheckedScript& s) {
        const std::vector<Line> lines = SplitLines(s.text);
        std::string current;
        int currentLine = 0;
        // One extra pass reads a lone ":" after the last line, so the last sequence also gets the
        // empty-sequence check.
        for (size_t i = 0; i <= lines.size(); ++i) {
            const std::string_view l = i < lines.size() ? lines[i].text : std::string_view(":");
            if (l.empty() || l[0] == ';') continue;
            if (l[0] == ':') {
                if (!current.empty() && ParseEffectSequence(ScriptBytes(s.text), current).empty()) {
                    Report(s, currentLine, FindingKind::SideScript,
                           "effect sequence " + Utf8(current) + " has no steps");
                }
                current = SjisUpper(l.substr(1));
                currentLine = static_cast<int>(i) + 1;
                // :END closes the current sequence without opening a new one, so the lines after
                // it are not checked.
                if (current == "END") current.clear();
                continue;
            }
            // Step lines begin with F, N or S in either case; blank and comment lines were skipped
            // above.
            const char kind = static_cast<char>(l[0] & ~0x20);
            if (!current.empty() && kind != 'F' && kind != 'N' && kind != 'S') {
                Report(s, static_cast<int>(i) + 1, FindingKind::SideScript,
                       "effect lines begin with F, N or S");
            }
        }
    }

    void CheckCreditsScript(const CheckedScript& s) {
        const CreditsRoll roll = ParseCreditsRoll(AsView(s.text));
        // A frame period of zero is taken as missing.
        if (roll.periodMs == 0) {
            Report(s, 1, FindingKind::SideScript,
                   "the credits roll needs its frame period in milliseconds on its first line");
        }
        if (roll.lines.empty()) {
            Report(s, 1, FindingKind::SideScript,
                   "the credits roll has no credit lines after a * line");
        }
    }

    const GameUnderCheck& game_;
    std::string surname_;
    std::map<std::string, size_t> byName_;
    // Names of the scripts that *roll uses, upper-cased; they count as side scripts.
    std::set<std::string> rollScripts_;
    Glossary glossary_;
    // Entry numbers that TIPS defines, read up to where the glossary stops.
    std::set<int32_t> glossaryNumbers_;
    std::vector<Finding> findings_;
    std::set<std::string> systemPicturesTold_;  // reported once for the whole game
    // Speaker names from SPEAKERS, compared against > lines.
    std::vector<std::string> dramaSpeakers_;
    int lastVoiceLine_ = 0;  // the "*voice" line just before the current line, if any
    TextPage page_;
    // True after *mode selects the full-screen layer; reset for each story script.
    bool fullScreen_ = false;
    // Set at a page's first overflow, so each page reports only one.
    bool overflowReported_ = false;
    bool wordWrap_ = false;
};

}  // namespace

// Gives the name each finding kind shows in its formatted line; a value not listed gives
// "finding".
std::string_view FindingKindName(FindingKind kind) {
    switch (kind) {
        case FindingKind::UnknownCommand:
            return "unknown-command";
        case FindingKind::MissingLabel:
            return "missing-label";
        case FindingKind::MissingBlock:
            return "missing-block";
        case FindingKind::MissingScript:
            return "missing-script";
        case FindingKind::MissingPicture:
            return "missing-picture";
        case FindingKind::MissingSound:
            return "missing-sound";
        case FindingKind::MissingVoice:
            return "missing-voice";
        case FindingKind::MissingMusic:
            return "missing-music";
        case FindingKind::MissingAnimation:
            return "missing-animation";
        case FindingKind::MissingMovie:
            return "missing-movie";
        case FindingKind::MissingMap:
            return "missing-map";
        case FindingKind::MissingEffect:
            return "missing-effect";
        case FindingKind::MissingGlossary:
            return "missing-glossary";
        case FindingKind::PageOverflow:
            return "page-overflow";
        case FindingKind::NotCodePage932:
            return "not-cp932";
        case FindingKind::UnbalancedBlock:
            return "unbalanced-block";
        case FindingKind::SideScript:
            return "side-script";
        case FindingKind::MissingArgument:
            return "missing-argument";
        case FindingKind::ExtraArgument:
            return "extra-argument";
        case FindingKind::BadArgument:
            return "bad-argument";
        case FindingKind::BadExpression:
            return "bad-expression";
        case FindingKind::UnclosedCondition:
            return "unclosed-condition";
        case FindingKind::DuplicateLabel:
            return "duplicate-label";
        case FindingKind::UnclosedTag:
            return "unclosed-tag";
        case FindingKind::UnknownTag:
            return "unknown-tag";
        case FindingKind::VoiceBeforeSpeaker:
            return "voice-before-speaker";
    }
    return "finding";
}

// Formats a finding as script:line: kind: message, for example "A01:12: missing-label: no label X
// in A01".
std::string FormatFinding(const Finding& f) {
    return f.script + ":" + std::to_string(f.line) + ": " + std::string(FindingKindName(f.kind)) +
           ": " + f.message;
}

Result<GameUnderCheck> ReadGameForCheck(const fs::path& dir) {
    GameUnderCheck game;
    game.gameDir = dir;
    // The media indexes are read too, for the picture, sound, music and animation look-ups; only
    // script entries are read in full.
    LoadScriptIndexes(game.archives, dir);
    LoadMediaIndexes(game.archives, dir);
    std::set<std::string> seen;
    bool anyScriptArchive = false;
    for (ArchiveId id : kScriptOrder) {
        const ArchiveSlot& slot = game.archives[id];
        anyScriptArchive |= slot.Present();
        for (int i = 0; i < slot.Count(); ++i) {
            const auto k = static_cast<size_t>(i);
            // A name already read from an earlier archive in kScriptOrder is skipped.
            if (!seen.insert(slot.names[k]).second) continue;  // the earlier archive wins
            // The limit is the script buffer's size, and a single oversized script fails the whole
            // read.
            if (slot.sizes[k] > static_cast<uint32_t>(kScriptBufferSize)) {
                return Error{"script " + Utf8(slot.names[k]) + " of " + slot.fileName +
                             " is larger than " + std::to_string(kScriptBufferSize) +
                             " bytes, which the engine refuses to load"};
            }
            auto data = ReadEntry(slot, i);
            if (!data) {
                return Error{"cannot read script " + Utf8(slot.names[k]) + " of " + slot.fileName};
            }
            // Entries are negated on reading, so the checks work on plain script text.
            NegateBytes(*data);
            // The stored name is used when there is one for this index, otherwise the index name.
            const std::string name =
                k < slot.storedNames.size() ? slot.storedNames[k] : slot.names[k];
            game.scripts.push_back({name, std::move(*data)});
        }
    }
    // Missing archives are not an error as long as at least one script archive is present.
    if (!anyScriptArchive) return Error{"no script archive (qz_data.tvn) in " + dir.string()};
    return game;
}

std::vector<Finding> OverlayScriptSources(GameUnderCheck& game, const fs::path& dir) {
    std::vector<Finding> findings;
    std::error_code ec;
    std::vector<fs::path> files;
    // Directory errors go to ec, leaving files empty so nothing is overlaid.
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        if (e.path().extension() == ".txt") files.push_back(e.path());
    }
    // Files are sorted so the order of replacements and findings does not depend on the directory
    // listing.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const auto bytes = ReadWholeFile(file);
        if (!bytes) continue;
        // The file stem is the script name, converted to Shift-JIS to match the archive names.
        const std::string name = Sjis(file.stem().string());
        std::string_view source = AsView(*bytes);
        // A UTF-8 byte order mark is dropped.
        if (source.substr(0, 3) == "\xEF\xBB\xBF") source.remove_prefix(3);
        Bytes text;
        bool ok = true;
        std::vector<std::string_view> lines = SplitAt(source, '\n');
        // A final newline ends the last line instead of starting an empty one.
        if (!source.empty() && source.back() == '\n') lines.pop_back();
        int number = 0;
        for (std::string_view line : lines) {
            ++number;
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            // Every character the line cannot hold, each by its column.
            bool held = true;
            // Characters whose fault has storedAs set are still stored by the conversion, so only
            // characters it cannot store are reported, each by its column.
            for (const Cp932Fault& f : Cp932Faults(line)) {
                if (!f.storedAs.empty()) continue;
                findings.push_back({file.stem().string(), number, FindingKind::NotCodePage932,
                                    "column " + std::to_string(f.column) + ": " +
                                        DescribeCharacter(f.character) +
                                        " cannot be written in code page 932"});
                held = false;
            }
            // A line with any character that cannot be stored is not converted. ok then stays
            // false, but the remaining lines are still checked for faults.
            const auto sjis = held ? Utf8ToCp932(line) : std::nullopt;
            if (!sjis) {
                ok = false;
                continue;
            }
            text.insert(text.end(), sjis->begin(), sjis->end());
            // Each converted line is ended by a 0 byte.
            text.push_back(0);
        }
        if (!ok) continue;
        const auto same =
            std::find_if(game.scripts.begin(), game.scripts.end(),
                         [&](const auto& s) { return SjisEqualNoCase(s.name, name); });
        // A script with the same name, compared case-folded, is replaced in place; a new name is
        // appended.
        if (same != game.scripts.end()) {
            same->text = std::move(text);
        } else {
            game.scripts.push_back({name, std::move(text)});
        }
    }
    return findings;
}

void SortFindings(std::vector<Finding>& findings) {
    // Orders findings by script, then line, kind and message; the stable sort keeps equal findings
    // in their original order.
    std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
        return std::tie(a.script, a.line, a.kind, a.message) <
               std::tie(b.script, b.line, b.kind, b.message);
    });
}

namespace {

// Edits (insert, delete, replace) from a to b, upper-cased bytes compared.
size_t EditDistance(std::string_view a, std::string_view b) {
    // Insertions, deletions, substitutions and swaps of two neighbours each cost one: "wiat"
    // is one slip from "wait", as a writer's typing goes.
    const size_t width = b.size() + 1;
    // d is an (|a|+1) by (|b|+1) table kept in one vector, with row i starting at i * width. d[i *
    // width + j] is the distance between the first i bytes of a and the first j bytes of b.
    std::vector<size_t> d((a.size() + 1) * width);
    for (size_t j = 0; j <= b.size(); ++j) d[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        d[i * width] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            size_t best = std::min({d[(i - 1) * width + j] + 1, d[i * width + j - 1] + 1,
                                    d[(i - 1) * width + j - 1] + cost});
            // A swap of neighbours costs 1: "wiat" to "wait" is one step instead of two
            // substitutions.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                best = std::min(best, d[(i - 2) * width + j - 2] + 1);
            }
            d[i * width + j] = best;
        }
    }
    return d[a.size() * width + b.size()];
}

}  // namespace

std::optional<std::string> ClosestName(std::string_view written,
                                       const std::vector<std::string>& known) {
    if (written.empty()) return std::nullopt;
    const std::string w = SjisUpper(written);
    // The allowed distance is a third of the written length, and at least one: a 7-byte name
    // allows 2 edits, a 2-byte name allows 1.
    const size_t limit = std::max<size_t>(1, w.size() / 3);
    std::optional<std::string> best;
    size_t bestDistance = limit + 1;
    bool tie = false;
    for (const std::string& name : known) {
        const std::string upper = SjisUpper(name);
        // An exact case-folded match means the name exists, so nothing is suggested.
        if (upper == w) return std::nullopt;  // known after all: nothing to suggest
        const size_t d = EditDistance(w, upper);
        if (d < bestDistance) {
            best = name;
            bestDistance = d;
            tie = false;
        } else if (d == bestDistance && best && SjisUpper(*best) != upper) {
            tie = true;
        }
    }
    // bestDistance starts above limit, so it is still above limit when no name came within it,
    // including for an empty list.
    if (tie || bestDistance > limit) return std::nullopt;
    return best;
}

std::vector<Finding> CheckGame(const GameUnderCheck& game, const CheckOptions& options) {
    // Each call builds a fresh Checker, so no state carries over between games.
    std::vector<Finding> findings = Checker(game, options).Run();
    SortFindings(findings);
    return findings;
}

}  // namespace tavrin

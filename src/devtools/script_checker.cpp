#include "devtools/script_checker.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

#include "extras/glossary.h"
#include "graphics/effects.h"
#include "graphics/screen.h"
#include "graphics/sprites.h"
#include "graphics/transitions.h"
#include "core/resources/file_io.h"
#include "core/script/arguments.h"
#include "script/choices.h"
#include "script/command_table.h"
#include "core/script/expression.h"
#include "script/flow_commands.h"
#include "core/script/script_text.h"
#include "core/text/sjis.h"
#include "core/text/text_page.h"
#include "text/title_effects.h"

namespace tavrin {
namespace fs = std::filesystem;
namespace {

// Command indexes the checker looks into, by keyword (the table's order is fixed).
enum Command : int {
    kGra = 0,
    kMusic = 1,
    kVoice = 2,
    kGo = 3,
    kSelect = 5,
    kClickmap = 6,
    kSwitch = 7,
    kChain = 8,
    kIf = 12,
    kCall = 14,
    kMode = 16,
    kGrb = 19,
    kWinClose = 20,
    kSpecial = 21,
    kPartsload = 23,
    kMovie = 24,
    kSeltree = 29,
    kDirect = 31,
    kSel2 = 37,
    kRoll = 39,
    kAnim = 40,
    kCjmp = 42,
    kViewer = 45,
    kSe = 46,
    kSeloop = 47,
    kObj = 53,
    kSroll = 54,
    kScroll = 55,
    kKaisou = 56,
    kEffect = 59,
};

// Tags of text lines, by their TagTable index.
enum TagIndex : int {
    kTagGra = 0,
    kTagSmall = 1,
    kTagLarge = 2,
    kTagVoice = 5,
    kTagEval = 8,
    kTagString = 9,
    kTagGlossary = 10,
    kTagGo = 11,
};

// "if " looks for its ")" this far into the argument.
constexpr size_t kIfParenSearch = 200;
// The name field of "direct " holds this much.
constexpr size_t kDirectNameMax = 32;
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

uint32_t CodeOf(std::string_view ch) {
    if (ch.empty()) return 0;
    const auto lead = static_cast<uint8_t>(ch[0]);
    return ch.size() == 2 ? (uint32_t{lead} << 8) | static_cast<uint8_t>(ch[1]) : lead;
}

// The byte offset of the first byte run that is no code page 932 character, if any.
std::optional<size_t> FirstBadCharacter(std::string_view text) {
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

std::string_view UpTo(std::string_view s, std::string_view stops) {
    return s.substr(0, s.find_first_of(stops));
}

std::vector<std::string_view> SplitAt(std::string_view s, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const size_t at = s.find(separator);
        parts.push_back(s.substr(0, at));
        if (at == std::string_view::npos) return parts;
        s.remove_prefix(at + 1);
    }
}

bool IsPlainDecimal(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.remove_suffix(1);
    if (!s.empty() && s.front() == '-') s.remove_prefix(1);
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

class Checker {
  public:
    Checker(const GameUnderCheck& game, const CheckOptions& options)
        : game_(game),
          surname_(options.surname.empty() ? Sjis("山田") : options.surname),
          wordWrap_(options.latinWordWrap) {
        for (size_t i = 0; i < game.scripts.size(); ++i) {
            byName_[SjisUpper(game.scripts[i].name)] = i;
        }
        if (const CheckedScript* tips = Find("TIPS")) ReadGlossary(*tips);
        // The roll scripts are side scripts too: find their names first.
        for (const CheckedScript& s : game.scripts) {
            for (const Line& l : SplitLines(s.text)) {
                const std::optional<int> c = CommandAt(l.text);
                if (c && *c == kRoll) rollScripts_.insert(SjisUpper(Argument(*c, l.text)));
            }
        }
    }

    std::vector<Finding> Run() {
        std::vector<const CheckedScript*> order;
        for (const CheckedScript& s : game_.scripts) order.push_back(&s);
        std::sort(order.begin(), order.end(), [](const auto* a, const auto* b) {
            return SjisUpper(a->name) < SjisUpper(b->name);
        });
        for (const CheckedScript* s : order) {
            const std::string key = SjisUpper(s->name);
            CheckCharacters(*s);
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

    static std::optional<int> CommandAt(std::string_view line) {
        if (line.empty() || (line[0] != '*' && line[0] != '@')) return std::nullopt;
        return FindCommand(line.substr(1));
    }

    static std::string_view Argument(int command, std::string_view line) {
        const auto offset =
            static_cast<size_t>(CommandTable[static_cast<size_t>(command)].argumentOffset);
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
        NewPage();
        fullScreen_ = false;
        std::vector<int> openGroup;  // line number of the "{" that opened the current group
        std::map<std::string, int> openNamed;  // named block -> line of its first "{:"
        for (size_t i = 0; i < lines.size(); ++i) {
            const int number = static_cast<int>(i) + 1;
            const Line& l = lines[i];
            const char first = l.text.empty() ? '\0' : l.text[0];
            switch (first) {
                case '*':
                case '@':
                    CheckCommand(s, script, l, number);
                    break;
                case '{':
                    NewPage();
                    if (l.text.size() > 1 && l.text[1] == ':') {
                        const std::string name = SjisUpper(UpTo(l.text.substr(2), "("));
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
                case ';':
                case ':':
                case '!':
                    break;
                default:
                    TypeLine(s, l.text, number);
                    break;
            }
        }
        if (!openGroup.empty()) {
            Report(s, openGroup.front(), FindingKind::UnbalancedBlock,
                   "this { group is never closed by a } line");
        }
    }

    void CheckCommand(const CheckedScript& s, ScriptBytes script, const Line& l, int number) {
        const std::optional<int> command = CommandAt(l.text);
        if (!command) {
            Report(s, number, FindingKind::UnknownCommand,
                   "unknown command " + Utf8(UpTo(l.text, " ")));
            return;
        }
        const std::string_view arg = Argument(*command, l.text);
        switch (*command) {
            case kGra:
            case kGrb:
                CheckPicture(s, number, ParseGraArguments(arg).name, true);
                break;
            case kPartsload:
                for (std::string_view name : SplitAt(arg, ','))
                    CheckPicture(s, number, name, false);
                break;
            case kDirect:
                CheckPicture(s, number, UpTo(arg, ",").substr(0, kDirectNameMax), false);
                break;
            case kScroll:
                CheckPicture(s, number, UpTo(arg, ","), false);
                break;
            case kVoice:
                CheckVoice(s, number, arg);
                break;
            case kSe:
            case kSeloop:
                if (!Has(kSoundOrder, arg)) {
                    Report(s, number, FindingKind::MissingSound, "no sound " + Utf8(arg));
                }
                break;
            case kMusic: {
                const int32_t n = ReadDecimal(arg);
                char name[16];
                std::snprintf(name, sizeof(name), "M%02d", static_cast<int>(n));
                if (n > 0 && !Has(kMusicOrder, name)) {
                    Report(s, number, FindingKind::MissingMusic,
                           std::string("no music track ") + name);
                }
                break;
            }
            case kGo:
                CheckLabel(s, number, s, arg);
                break;
            case kChain:
            case kCall:
                CheckScriptJump(s, l.text, *command, number);
                break;
            case kIf:
                CheckIf(s, script, l, number, arg);
                break;
            case kSwitch:
                CheckSwitch(s, script, l, number, arg);
                break;
            case kCjmp:
                if (FindLineStart(script, l.next, '{') >= FindLineStart(script, l.next, '}')) {
                    Report(s, number, FindingKind::MissingBlock,
                           "cjmp has no { alternatives before the next } line");
                }
                break;
            case kSelect:
            case kSel2:
                NewPage();
                CheckOptions(s, script, l, number);
                break;
            case kClickmap:
                NewPage();
                CheckClickmap(s, number, arg);
                break;
            case kWinClose:
                NewPage();
                break;
            case kMode:
                NewPage();
                fullScreen_ = ReadDecimal(arg) != 0;
                break;
            case kEffect:
                CheckEffect(s, number, arg);
                break;
            case kAnim: {
                // "animq" is the doubled form: its arguments start one byte later.
                const bool doubled =
                    !arg.empty() && l.text.size() > 5 && (l.text[5] == 'q' || l.text[5] == 'Q');
                const std::string_view name = UpTo(doubled ? arg.substr(1) : arg, ",");
                constexpr ArchiveId kAnimOrder[] = {ArchiveId::Anim, ArchiveId::Anim2};
                if (!Has(kAnimOrder, name)) {
                    Report(s, number, FindingKind::MissingAnimation, "no animation " + Utf8(name));
                }
                break;
            }
            case kMovie:
                if (!FindFileNoCase(game_.gameDir, std::string(arg))) {
                    Report(s, number, FindingKind::MissingMovie,
                           "no movie file " + Utf8(arg) + " beside the archives");
                }
                break;
            case kSpecial:
                if (!arg.empty() && arg[0] == '5')
                    NeedScript(s, number, "endroll", "the credits roll");
                break;
            case kViewer:
                NeedScript(s, number, "view", "the viewer pages");
                break;
            case kSeltree:
                NeedScript(s, number, "seltree", "the selection tree");
                break;
            case kKaisou:
                NeedScript(s, number, "sys_flashbak", "the recollection screen");
                break;
            case kSroll:
                NeedScript(s, number, "sroll", "the scrolling roll");
                break;
            case kRoll:
                NeedScript(s, number, arg, "the ending roll");
                break;
            case kObj:
                // The sub-command follows the keyword without a blank; a line naming none
                // does nothing in play.
                if (MatchObjectCommand(arg).kind == ObjectCommandKind::None) {
                    Report(s, number, FindingKind::UnknownCommand,
                           "obj_" + Utf8(UpTo(arg, " ")) +
                               " names no sprite command (load, del, set, era, fix, b_make, "
                               "b_end, b_reset, b_set, b_show)");
                }
                break;
            default:
                break;
        }
    }

    void CheckPicture(const CheckedScript& s, int number, std::string_view name, bool layered) {
        if (name.empty()) return;
        const char first = static_cast<char>(name[0] & ~0x20);
        if (layered && first == 'S' && name.size() == 4) return;  // a solid colour
        if (layered && first != 'A' && first != 'B') {
            Report(s, number, FindingKind::MissingPicture,
                   "picture " + Utf8(name) +
                       " names no layer (backgrounds begin with A, characters with B, colours "
                       "with S)");
            return;
        }
        if (!Has(kPictureOrder, name)) {
            Report(s, number, FindingKind::MissingPicture, "no picture " + Utf8(name));
        } else if (layered && first == 'B') {
            const std::string mask = "M" + std::string(name.substr(1));
            if (!Has(kPictureOrder, mask)) {
                Report(s, number, FindingKind::MissingPicture,
                       "no mask " + Utf8(mask) + " for character " + Utf8(name));
            }
        }
    }

    void CheckVoice(const CheckedScript& s, int number, std::string_view name) {
        if (!name.empty() && !Has(kSoundOrder, name)) {
            Report(s, number, FindingKind::MissingVoice, "no voice " + Utf8(name));
        }
    }

    void CheckLabel(const CheckedScript& s, int number, const CheckedScript& in,
                    std::string_view label) {
        if (FindLabel(ScriptBytes(in.text), label) < 0) {
            Report(s, number, FindingKind::MissingLabel,
                   "no label " + Utf8(label) + " in " + Utf8(in.name));
        }
    }

    void CheckScriptJump(const CheckedScript& s, std::string_view line, int command, int number) {
        const auto offset =
            static_cast<size_t>(CommandTable[static_cast<size_t>(command)].argumentOffset);
        const ScriptAndLabel target = ParseScriptAndLabel(line, offset);
        if (target.name.empty() || target.name[0] == '$') return;  // named by a string slot
        const CheckedScript* to = Find(target.name);
        if (!to) {
            Report(s, number, FindingKind::MissingScript, "no script " + Utf8(target.name));
            return;
        }
        if (!target.label.empty()) CheckLabel(s, number, *to, target.label);
    }

    void CheckIf(const CheckedScript& s, ScriptBytes script, const Line& l, int number,
                 std::string_view arg) {
        const size_t paren = arg.substr(0, kIfParenSearch).find(')');
        if (paren == std::string_view::npos) {
            Report(s, number, FindingKind::UnknownCommand,
                   "if without ) in its first " + std::to_string(kIfParenSearch) +
                       " bytes never does anything");
            return;
        }
        std::string_view rest = arg.substr(paren + 1);
        while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        if (rest.empty() || rest.front() == '!') return;
        if (rest.front() == '*' || rest.front() == '@') {
            CheckCommand(s, script, {l.offset, l.next, rest}, number);
        } else {
            CheckLabel(s, number, s, rest);
        }
    }

    void CheckSwitch(const CheckedScript& s, ScriptBytes script, const Line& l, int number,
                     std::string_view name) {
        const int size = static_cast<int>(script.size());
        if (name.empty()) {
            if (FindLineStart(script, l.next, '}') >= size) {
                Report(s, number, FindingKind::MissingBlock, "switch has no } line after it");
            }
            return;
        }
        const int end = FindBlockEnd(script, l.next, name);
        if (end >= size) {
            Report(s, number, FindingKind::MissingBlock,
                   "switch " + Utf8(name) + " has no }:" + Utf8(name) + " after it");
        } else if (FindBlockStart(script, l.next, name) >= end) {
            Report(s, number, FindingKind::MissingBlock,
                   "switch " + Utf8(name) + " has no {:" + Utf8(name) + " block to enter");
        }
    }

    void CheckOptions(const CheckedScript& s, ScriptBytes script, const Line& l, int number) {
        const OptionGroup group = ReadSelectOptions(
            script, l.next, [](std::string_view) { return true; },
            [](int) { return std::string("slot"); });
        if (group.options.empty()) {
            Report(s, number, FindingKind::MissingBlock, "this choice has no { option lines");
        }
    }

    void CheckClickmap(const CheckedScript& s, int number, std::string_view name) {
        const CheckedScript* map = NeedScript(s, number, "map", "click maps");
        if (map && ReadClickMap(ScriptBytes(map->text), name).empty()) {
            Report(s, number, FindingKind::MissingMap, "no click map " + Utf8(name) + " in map");
        }
    }

    void CheckEffect(const CheckedScript& s, int number, std::string_view name) {
        const CheckedScript* effect = NeedScript(s, number, "effect", "effect sequences");
        if (effect && ParseEffectSequence(ScriptBytes(effect->text), name).empty()) {
            Report(s, number, FindingKind::MissingEffect,
                   "no effect sequence " + Utf8(name) + " in effect");
        }
    }

    const CheckedScript* NeedScript(const CheckedScript& s, int number, std::string_view name,
                                    std::string_view forWhat) {
        const CheckedScript* found = Find(name);
        if (!found) {
            Report(s, number, FindingKind::MissingScript,
                   "no script " + Utf8(name) + " (" + std::string(forWhat) + " read it)");
        }
        return found;
    }

    // --- text layout ----------------------------------------------------------------------

    void NewPage() {
        ClearTextPage(page_);
        overflowReported_ = false;
    }

    // Lays a text-kind line out with the engine's cursor rules, and checks the names its tags
    // use on the way.
    void TypeLine(const CheckedScript& s, std::string_view line, int number) {
        if (line.empty()) {
            page_.row += 1;
            return;
        }
        switch (line[0]) {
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
        const bool speaker = line[0] == '>';
        size_t pos = speaker ? 1 : 0;
        while (pos < line.size()) {
            const auto b = static_cast<uint8_t>(line[pos]);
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
                const char previous =
                    pos > 0 && TypedCharBytes(line.substr(pos - 1)) == 1 ? line[pos - 1] : '\0';
                const LatinWrap wrap =
                    LatinWrapBefore(page_, !fullScreen_, previous, line.substr(pos));
                if (wrap == LatinWrap::Drop) {
                    ++pos;
                    continue;
                }
                if (wrap == LatinWrap::NewRow) ForceRowEnd(page_);
            }
            if (code == kMarkWaitFilled || code == kMarkPageTurn) {
                NewPage();
                return;
            }
            if (code == kMarkWaitGo) return;  // the line ends where the mark stands
            if (code == kDollar) {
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
        page_.column = 0;
        page_.row += 1;
    }

    size_t Tag(const CheckedScript& s, std::string_view line, size_t pos, int number,
               bool speaker) {
        const size_t close = line.find(']', pos + 1);
        const size_t end = close == std::string_view::npos ? line.size() : close + 1;
        const std::optional<int> tag = FindTag(line.substr(pos + 1));
        if (!tag) return end;
        const size_t nameLength = TagTable[static_cast<size_t>(*tag)].size();
        const bool symbol =
            *tag == kTagEval || *tag == kTagString || *tag == kTagGlossary || *tag == kTagGo;
        const size_t argStart = std::min(line.size(), pos + 1 + nameLength + (symbol ? 0 : 1));
        const std::string_view arg = line.substr(
            argStart, close == std::string_view::npos || close < argStart ? std::string_view::npos
                                                                          : close - argStart);
        switch (*tag) {
            case kTagGra:
                CheckPicture(s, number, ParseGraArguments(arg).name, true);
                break;
            case kTagVoice:
                CheckVoice(s, number, arg);
                break;
            case kTagSmall:
                page_.largeText = false;
                break;
            case kTagLarge:
                page_.largeText = true;
                break;
            case kTagEval:
                Put(s, number, kEvalPlaceholder, speaker);
                break;
            case kTagString:
                Put(s, number, SlotText(static_cast<uint32_t>(ReadDecimal(arg))), speaker);
                break;
            case kTagGlossary: {
                const int32_t n = ReadDecimal(arg);
                const GlossaryEntry* entry = GlossaryEntryFor(glossary_, n);
                if (!glossaryNumbers_.count(n)) {
                    Report(s, number, FindingKind::MissingGlossary,
                           "no glossary entry " + std::to_string(n) + " in tips");
                }
                if (entry) Put(s, number, entry->title, speaker);
                break;
            }
            default:
                break;
        }
        return end;
    }

    // What a string slot types: the player's name for slots 0 and 1, nothing known for others.
    std::string SlotText(uint32_t slot) const { return slot <= 1 ? surname_ : std::string(); }

    void Put(const CheckedScript& s, int number, std::string_view text, bool speaker) {
        const int lastRow = LayoutFor(fullScreen_).rows - 1;
        for (size_t at = 0; at < text.size();) {
            const size_t n = TypedCharBytes(text.substr(at));
            PlaceCursor(page_, PlaceRules{!fullScreen_, speaker}, CodeOf(text.substr(at, n)));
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
            if (l.size() < 2 || l[0] != ':' || SjisUpper(l) == ":END") continue;
            const int number = static_cast<int>(i) + 1;
            const std::string_view name = l.substr(1);
            if (i + 1 >= lines.size() || !IsPlainDecimal(lines[i + 1].text) ||
                ReadDecimal(lines[i + 1].text) < 1 ||
                ReadDecimal(lines[i + 1].text) > kMaxOptions) {
                Report(s, number, FindingKind::SideScript,
                       "click map " + Utf8(name) + " needs a count of areas (1 to " +
                           std::to_string(kMaxOptions) + ") on its next line");
                continue;
            }
            const int count = ReadDecimal(lines[i + 1].text);
            const size_t areas = ReadClickMap(ScriptBytes(s.text), name).size();
            for (int k = 0; k < count; ++k) {
                const size_t at = i + 2 + static_cast<size_t>(k);
                if (at >= lines.size()) break;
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
            i += 1 + static_cast<size_t>(count);
        }
    }

    void CheckEffectScript(const CheckedScript& s) {
        const std::vector<Line> lines = SplitLines(s.text);
        std::string current;
        int currentLine = 0;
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
                if (current == "END") current.clear();
                continue;
            }
            const char kind = static_cast<char>(l[0] & ~0x20);
            if (!current.empty() && kind != 'F' && kind != 'N' && kind != 'S') {
                Report(s, static_cast<int>(i) + 1, FindingKind::SideScript,
                       "effect lines begin with F, N or S");
            }
        }
    }

    void CheckCreditsScript(const CheckedScript& s) {
        const CreditsRoll roll = ParseCreditsRoll(AsView(s.text));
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
    std::set<std::string> rollScripts_;
    Glossary glossary_;
    std::set<int32_t> glossaryNumbers_;
    std::vector<Finding> findings_;
    TextPage page_;
    bool fullScreen_ = false;
    bool overflowReported_ = false;
    bool wordWrap_ = false;
};

}  // namespace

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
    }
    return "finding";
}

std::string FormatFinding(const Finding& f) {
    return f.script + ":" + std::to_string(f.line) + ": " + std::string(FindingKindName(f.kind)) +
           ": " + f.message;
}

Result<GameUnderCheck> ReadGameForCheck(const fs::path& dir) {
    GameUnderCheck game;
    game.gameDir = dir;
    LoadScriptIndexes(game.archives, dir);
    LoadMediaIndexes(game.archives, dir);
    std::set<std::string> seen;
    bool anyScriptArchive = false;
    for (ArchiveId id : kScriptOrder) {
        const ArchiveSlot& slot = game.archives[id];
        anyScriptArchive |= slot.Present();
        for (int i = 0; i < slot.Count(); ++i) {
            const auto k = static_cast<size_t>(i);
            if (!seen.insert(slot.names[k]).second) continue;  // the earlier archive wins
            auto data = ReadEntry(slot, i);
            if (!data) {
                return Error{"cannot read script " + Utf8(slot.names[k]) + " of " + slot.fileName};
            }
            NegateBytes(*data);
            const std::string name =
                k < slot.storedNames.size() ? slot.storedNames[k] : slot.names[k];
            game.scripts.push_back({name, std::move(*data)});
        }
    }
    if (!anyScriptArchive) return Error{"no script archive (qz_data.tvn) in " + dir.string()};
    return game;
}

std::vector<Finding> OverlayScriptSources(GameUnderCheck& game, const fs::path& dir) {
    std::vector<Finding> findings;
    std::error_code ec;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        if (e.path().extension() == ".txt") files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const auto bytes = ReadWholeFile(file);
        if (!bytes) continue;
        const std::string name = Sjis(file.stem().string());
        std::string_view source = AsView(*bytes);
        if (source.substr(0, 3) == "\xEF\xBB\xBF") source.remove_prefix(3);
        Bytes text;
        bool ok = true;
        std::vector<std::string_view> lines = SplitAt(source, '\n');
        if (!source.empty() && source.back() == '\n') lines.pop_back();
        int number = 0;
        for (std::string_view line : lines) {
            ++number;
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            size_t bad = 0;
            const auto sjis = Utf8ToCp932(line, &bad);
            if (!sjis) {
                findings.push_back({file.stem().string(), number, FindingKind::NotCodePage932,
                                    "byte " + std::to_string(bad + 1) +
                                        " begins a character that code page 932 cannot hold"});
                ok = false;
                continue;
            }
            text.insert(text.end(), sjis->begin(), sjis->end());
            text.push_back(0);
        }
        if (!ok) continue;
        const auto same =
            std::find_if(game.scripts.begin(), game.scripts.end(),
                         [&](const auto& s) { return SjisEqualNoCase(s.name, name); });
        if (same != game.scripts.end()) {
            same->text = std::move(text);
        } else {
            game.scripts.push_back({name, std::move(text)});
        }
    }
    return findings;
}

std::vector<Finding> CheckGame(const GameUnderCheck& game, const CheckOptions& options) {
    return Checker(game, options).Run();
}

}  // namespace tavrin

/*
 * Takes every line a player reads out of a game's scripts as TextUnits, writes them as a gettext
 * template, and puts a translated catalog back into the scripts. Collector walks each script once
 * and picks a parser by the script's upper-cased name. Each parser splits a line into prefix, text
 * and suffix, so that only the text is translated. ApplyTranslation collects the same units again
 * and matches catalog entries to them by msgctxt "script:line" and msgid. It checks each
 * translation, rebuilds the changed scripts, and runs the checker to report page overflows that
 * only the translation causes. Both directions depend on CollectTextUnits giving the same units
 * for the same game, because line numbers and context strings are what join them.
 */
#include "devtools/translation.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

#include "core/script/choice_script.h"
#include "core/script/script_text.h"
#include "core/text/sjis.h"
#include "script/command_table.h"

namespace tavrin {
namespace {

constexpr std::string_view kFullWidthDollar = "＄";
constexpr std::string_view kPageMarks[] = {"▼", "▽", "〓"};
// Tags whose text the engine fills in while the game runs: "?" (a number), "$" (a string
// slot), "@" (a glossary word). A translation may put them where its grammar wants them.
constexpr std::string_view kMovableTags[] = {"?", "$", "@"};

// Walks the script from offset 0 with NextLine and keeps one view per line, in order, so that
// index i is line i + 1 for every parser below.
std::vector<std::string_view> ScriptLines(const Bytes& text) {
    std::vector<std::string_view> lines;
    const ScriptBytes script(text);
    const int size = static_cast<int>(script.size());
    for (int at = 0; at < size; at = NextLine(script, at)) lines.push_back(LineAt(script, at));
    return lines;
}

// substr clamps to the string's length, so a prefix longer than s compares unequal instead of
// throwing.
bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// Blank to the eye: nothing, or only half- and full-width spaces.
bool IsBlank(std::string_view sjis) {
    while (!sjis.empty()) {
        if (sjis[0] == ' ') {
            sjis.remove_prefix(1);
        } else if (StartsWith(sjis, "\x81\x40")) {
            sjis.remove_prefix(2);
        } else {
            // Any other byte makes the line visible; an empty string counts as blank.
            return false;
        }
    }
    return true;
}

// The text serves twice: as the translator's comment in the template, and inside fault messages
// built as "a " + name + "...".
std::string_view KindName(TextUnitKind kind) {
    switch (kind) {
        case TextUnitKind::Message:
            return "message";
        case TextUnitKind::Speaker:
            return "speaker name";
        case TextUnitKind::Option:
            return "choice option (at most 64 bytes in code page 932)";
        case TextUnitKind::Title:
            return "window title";
        case TextUnitKind::Subtitle:
            return "chapter caption: two parts split by a comma";
        case TextUnitKind::StringSlot:
            return "text a choice or the page shows through a string slot";
        case TextUnitKind::GlossaryTitle:
            return "glossary word";
        case TextUnitKind::GlossaryText:
            return "glossary description";
        case TextUnitKind::SceneName:
            return "recollection scene name (no comma)";
        case TextUnitKind::TreeLabel:
            return "selection tree branch (no comma)";
        case TextUnitKind::MapLabel:
            return "click map label (no comma)";
        case TextUnitKind::Credit:
            return "roll text";
        case TextUnitKind::SpeakerList:
            return "speaker list: must read as the speaker lines' translation";
    }
    // Reached only for a value outside the enumerators.
    return "text";
}

// The bytes a translation may not begin with, because the engine would read the line as
// another kind of line or the side script would read it otherwise.
std::string_view ForbiddenStarts(TextUnitKind kind) {
    // Each set lists the bytes that would make the line start as something else. For a Message
    // these are the first bytes that Story treats as comments, labels, commands, speakers, options
    // or speaker resets; a translated message "*Oui" would be read as a command. Kinds that reach
    // the default, such as Speaker, Title, Subtitle and StringSlot, may begin with anything.
    switch (kind) {
        case TextUnitKind::Message:
            return ";:{}!*@>=\\~+";
        case TextUnitKind::Option:
            return "($";
        case TextUnitKind::GlossaryTitle:
        case TextUnitKind::GlossaryText:
            return ":";
        case TextUnitKind::Credit:
        case TextUnitKind::SpeakerList:
            return "*;}";
        case TextUnitKind::SceneName:
            return "*:";
        case TextUnitKind::TreeLabel:
        case TextUnitKind::MapLabel:
            return ":( ";
        default:
            return "";
    }
}

// How many commas a translation must hold (the side scripts split their lines at commas);
// -1 when commas are free.
int RequiredCommas(const TextUnit& unit) {
    // A Subtitle keeps the original's comma count: "Part one,Dawn" has one, so its translation
    // needs exactly one. For scene, tree and map labels the suffix begins at the comma that ends
    // the text, so the text may hold none. A scene group line has no suffix, and its commas are
    // free.
    switch (unit.kind) {
        case TextUnitKind::Subtitle:
            return static_cast<int>(std::count(unit.text.begin(), unit.text.end(), ','));
        case TextUnitKind::SceneName:
        case TextUnitKind::TreeLabel:
        case TextUnitKind::MapLabel:
            return unit.suffix.empty() ? -1 : 0;
        default:
            return -1;
    }
}

// A line of waits, tags and blanks only: nothing in it to translate.
bool OnlyMarkup(std::string_view sjis) {
    // FindPlaceholders works on UTF-8, so the line is converted first. The first occurrence of
    // each placeholder is cut out, and the rest is encoded again for IsBlank. For example, "%30▼"
    // leaves nothing and is skipped.
    std::string rest = Cp932ToUtf8(sjis);
    for (const Placeholder& p : FindPlaceholders(rest))
        rest.erase(rest.find(p.text), p.text.size());
    return IsBlank(Sjis(rest));
}

// The constructor scans all scripts for "roll" commands first, so a roll script is known whatever
// its place in the game's order. Run then sends each script to its parser, and Add filters and
// records the units.
class Collector {
  public:
    explicit Collector(const GameUnderCheck& game) : game_(game) {
        for (const CheckedScript& s : game.scripts) {
            for (std::string_view l : ScriptLines(s.text)) {
                // Stored upper-cased, because Run looks scripts up by their upper-cased name.
                if (CommandIs(l, "roll ")) rolls_.insert(SjisUpper(Argument(l, "roll ")));
            }
        }
    }

    // The named side scripts take precedence over the roll list, since they are tested first.
    // EFFECT and VIEW yield no units, and every other script is read as story.
    std::vector<TextUnit> Run() {
        for (const CheckedScript& s : game_.scripts) {
            const std::string key = SjisUpper(s.name);
            const std::vector<std::string_view> lines = ScriptLines(s.text);
            if (key == "TIPS") {
                Glossary(s, lines);
            } else if (key == "SYS_FLASHBAK") {
                Commas(s, lines, TextUnitKind::SceneName);
            } else if (key == "SELTREE") {
                Commas(s, lines, TextUnitKind::TreeLabel);
            } else if (key == "MAP") {
                Map(s, lines);
            } else if (key == "ENDROLL") {
                Credits(s, lines);
            } else if (key == "SROLL") {
                ScrollRoll(s, lines);
            } else if (key == "SPEAKERS") {
                Plain(s, lines, TextUnitKind::SpeakerList);
            } else if (rolls_.count(key)) {
                Plain(s, lines, TextUnitKind::Credit);
            } else if (key != "EFFECT" && key != "VIEW") {
                Story(s, lines);
            }
        }
        // Moves the units out, so each Collector yields its units only once; CollectTextUnits
        // makes a new one per call.
        return std::move(units_);
    }

  private:
    // The line must start with '*' or '@', followed by the keyword compared case-insensitively as
    // a prefix. A keyword ending in a blank, such as "title ", also demands that blank, so
    // "*titles" does not match it.
    static bool CommandIs(std::string_view line, std::string_view keyword) {
        if (line.empty() || (line[0] != '*' && line[0] != '@')) return false;
        return SjisUpper(line.substr(1, keyword.size())) == SjisUpper(keyword);
    }

    // The argument starts after the marker byte and the keyword; min clamps it, so a line shorter
    // than that yields an empty view.
    static std::string_view Argument(std::string_view line, std::string_view keyword) {
        return line.substr(std::min(line.size(), 1 + keyword.size()));
    }

    // Blank and markup-only lines are dropped here, for every parser. The line number is stored
    // from 1, the same count that UnitContext and the rebuild in ApplyTranslation use.
    void Add(const CheckedScript& s, size_t index, TextUnitKind kind, std::string_view prefix,
             std::string_view text, std::string_view suffix = {}, std::string_view speaker = {}) {
        if (IsBlank(text) || OnlyMarkup(text)) return;
        units_.push_back({s.name, static_cast<int>(index) + 1, kind, std::string(prefix),
                          std::string(text), std::string(suffix), std::string(speaker)});
    }

    // A ">" line sets the speaker for the messages that follow, until a "\\", "~" or "+" line
    // clears it. Empty, comment, label, "!" and "=" lines leave it as it is.
    void Story(const CheckedScript& s, const std::vector<std::string_view>& lines) {
        std::string speaker;
        bool options = false;  // between "select"/"sel2" and the "}" closing its group
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string_view l = lines[i];
            const char first = l.empty() ? '\0' : l[0];
            switch (first) {
                case '\0':
                case ';':
                case ':':
                case '!':
                case '=':
                    break;
                case '\\':
                case '~':
                case '+':
                    speaker.clear();
                    break;
                case '>':
                    speaker = std::string(l.substr(1));
                    Add(s, i, TextUnitKind::Speaker, ">", l.substr(1));
                    break;
                case '}':
                    // Only a bare "}" closes an option group; "}" followed by more text is
                    // ignored.
                    if (l.size() == 1) options = false;
                    break;
                case '{':
                    // "{:" lines are not options. A leading "(...)" condition stays in the prefix:
                    // "{(f1)Go" gives prefix "{(f1)" and text "Go". With no ")" the start lands at
                    // the end, and nothing is added. An option that begins with '$' is not
                    // collected.
                    if (options && l.size() > 1 && l[1] != ':') {
                        size_t start = 1;
                        if (l[1] == '(') {
                            const size_t close = l.find(')');
                            start = close == std::string_view::npos ? l.size() : close + 1;
                        }
                        if (start < l.size() && l[start] != '$')
                            Add(s, i, TextUnitKind::Option, l.substr(0, start), l.substr(start));
                    }
                    break;
                case '*':
                case '@':
                    if (CommandIs(l, "select") || CommandIs(l, "sel2")) {
                        options = true;
                    } else if (CommandIs(l, "title ")) {
                        // The prefix is the marker and "title ", 1 + 6 bytes.
                        Add(s, i, TextUnitKind::Title, l.substr(0, 7), l.substr(7));
                    } else if (CommandIs(l, "subtitle ")) {
                        // The prefix is the marker and "subtitle ", 1 + 9 bytes.
                        Add(s, i, TextUnitKind::Subtitle, l.substr(0, 10), l.substr(10));
                    } else if (CommandIs(l, "string ")) {
                        // "string N text": the slot's number and one blank stay.
                        const size_t space = l.find(' ', 8);
                        // For "*string 3 Hello" the search starts after "*string " and finds the
                        // blank at offset 9. That gives prefix "*string 3 " and text "Hello". With
                        // no blank after the number, nothing is collected.
                        if (space != std::string_view::npos)
                            Add(s, i, TextUnitKind::StringSlot, l.substr(0, space + 1),
                                l.substr(space + 1));
                    }
                    break;
                default:
                    // Any other first byte makes a message line, with an empty prefix and the
                    // speaker in effect.
                    Add(s, i, TextUnitKind::Message, {}, l, {}, speaker);
                    break;
            }
        }
    }

    // Each ':' label is followed by an entry's word and then its description. The loop skips past
    // those two lines, so they are never read as labels, and ":END" in any case ends the list.
    void Glossary(const CheckedScript& s, const std::vector<std::string_view>& lines) {
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string_view l = lines[i];
            if (l.empty() || l[0] != ':') continue;
            if (SjisUpper(l) == ":END") return;
            if (i + 1 < lines.size()) Add(s, i + 1, TextUnitKind::GlossaryTitle, {}, lines[i + 1]);
            if (i + 2 < lines.size()) Add(s, i + 2, TextUnitKind::GlossaryText, {}, lines[i + 2]);
            i += 2;
        }
    }

    // Lines "text,fields...": the text before the first comma; "*" lines of the recollection
    // list are group names.
    void Commas(const CheckedScript& s, const std::vector<std::string_view>& lines,
                TextUnitKind kind) {
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string_view l = lines[i];
            // Comment and label lines are never text.
            if (l.empty() || l[0] == ';' || l[0] == ':') continue;
            if (kind == TextUnitKind::SceneName && l[0] == '*') {
                Add(s, i, kind, "*", l.substr(1));
                continue;
            }
            // A line without a comma carries no label and is skipped. Leading blanks stay in the
            // prefix, so the indentation survives, and the suffix starts at the comma. "
            // Dawn,12,3" gives "  ", "Dawn" and ",12,3".
            const size_t comma = l.find(',');
            if (comma == std::string_view::npos) continue;
            size_t start = 0;
            while (start < comma && l[start] == ' ') ++start;
            Add(s, i, kind, l.substr(0, start), l.substr(start, comma - start), l.substr(comma));
        }
    }

    void Map(const CheckedScript& s, const std::vector<std::string_view>& lines) {
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string_view l = lines[i];
            if (l.empty() || l[0] == ';' || l[0] == ':') continue;
            // Only lines with exactly four commas are area lines; the label is everything before
            // the first comma.
            if (std::count(l.begin(), l.end(), ',') != 4) continue;
            const size_t comma = l.find(',');
            Add(s, i, TextUnitKind::MapLabel, {}, l.substr(0, comma), l.substr(comma));
        }
    }

    // Everything up to and including the first '*' line is skipped, and the next '*' line ends the
    // credits. Blank lines in between are dropped by Add.
    void Credits(const CheckedScript& s, const std::vector<std::string_view>& lines) {
        bool started = false;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (!started) {
                started = !lines[i].empty() && lines[i][0] == '*';
                continue;
            }
            if (!lines[i].empty() && lines[i][0] == '*') return;  // the credits end here
            Add(s, i, TextUnitKind::Credit, {}, lines[i]);
        }
    }

    // Every line up to the first bare "}" is roll text, with no filter other than Add's blank
    // check.
    void ScrollRoll(const CheckedScript& s, const std::vector<std::string_view>& lines) {
        for (size_t i = 0; i < lines.size() && lines[i] != "}"; ++i)
            Add(s, i, TextUnitKind::Credit, {}, lines[i]);
    }

    void Plain(const CheckedScript& s, const std::vector<std::string_view>& lines,
               TextUnitKind kind) {
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string_view l = lines[i];
            // Comment lines and '*' lines are not text.
            if (l.empty() || l[0] == ';' || l[0] == '*') continue;
            Add(s, i, kind, {}, l);
        }
    }

    // Only a reference to the game is held, so a Collector must not outlive the game it reads.
    const GameUnderCheck& game_;
    // Upper-cased names of the scripts that some "roll" command plays.
    std::set<std::string> rolls_;
    std::vector<TextUnit> units_;
};

// The UTF-8 character that starts at offset, and where it is counted in characters from 1.
std::string CharacterAt(std::string_view utf8, size_t offset, int& column) {
    column = 1;
    for (size_t i = 0; i < offset && i < utf8.size(); ++i) {
        if ((static_cast<uint8_t>(utf8[i]) & 0xC0) != 0x80) ++column;
    }
    size_t end = std::min(utf8.size(), offset + 1);
    while (end < utf8.size() && (static_cast<uint8_t>(utf8[end]) & 0xC0) == 0x80) ++end;
    return std::string(utf8.substr(offset, end - offset));
}

// "U+00E9" for a UTF-8 character; "byte 0xE9" for bytes that are no UTF-8.
std::string CodePointName(std::string_view ch) {
    // The size and lead-byte pattern choose a 2-, 3- or 4-byte decode. "é" is C3 A9, so (0x03 <<
    // 6) | 0x29 = 0xE9, and the result is "\"é\" (U+00E9)". Any other input, such as a lone byte
    // or an empty string, is named as its first byte, or 0x00.
    const auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(ch[i])); };
    uint32_t cp = 0;
    if (ch.size() == 2 && (b(0) & 0xE0) == 0xC0) {
        cp = ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    } else if (ch.size() == 3 && (b(0) & 0xF0) == 0xE0) {
        cp = ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    } else if (ch.size() == 4 && (b(0) & 0xF8) == 0xF0) {
        cp = ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    } else {
        char hex[16];
        std::snprintf(hex, sizeof(hex), "byte 0x%02X", ch.empty() ? 0u : b(0));
        return hex;
    }
    char hex[16];
    std::snprintf(hex, sizeof(hex), "U+%04X", cp);
    return "\"" + std::string(ch) + "\" (" + hex + ")";
}

}  // namespace

// Each call reads the game afresh with a new Collector.
std::vector<TextUnit> CollectTextUnits(const GameUnderCheck& game) {
    return Collector(game).Run();
}

// The script name keeps its stored case; ApplyTranslation upper-cases both sides before it
// compares them.
std::string UnitContext(const TextUnit& unit) {
    return Cp932ToUtf8(unit.script) + ":" + std::to_string(unit.line);
}

// The header carries the project name and an empty Language, flagged fuzzy in the usual manner of
// a template. Each unit gets an entry with one empty msgstr, the kind as a comment and, for
// messages, the speaker.
std::vector<PoEntry> TemplateEntries(const GameUnderCheck& game, std::string_view project) {
    std::vector<PoEntry> entries;
    PoEntry header;
    header.extractedComments.push_back("Every line a player reads, by script and line.");
    header.flags.push_back("fuzzy");
    header.strings.push_back("Project-Id-Version: " + std::string(project) +
                             "\n"
                             "MIME-Version: 1.0\n"
                             "Content-Type: text/plain; charset=UTF-8\n"
                             "Content-Transfer-Encoding: 8bit\n"
                             "Language: \n");
    entries.push_back(std::move(header));
    for (const TextUnit& u : CollectTextUnits(game)) {
        PoEntry e;
        e.extractedComments.emplace_back(KindName(u.kind));
        if (!u.speaker.empty()) e.extractedComments.push_back("speaker: " + Cp932ToUtf8(u.speaker));
        e.context = UnitContext(u);
        e.id = Cp932ToUtf8(u.text);
        e.strings.emplace_back();
        entries.push_back(std::move(e));
    }
    return entries;
}

// The string is scanned left to right; bytes that start no placeholder are stepped over one at a
// time. A "[" runs to the next "]", or to the end if none follows. It is movable only when FindTag
// knows it and its TagTable name is one of kMovableTags; unknown tags are still placeholders, but
// fixed. A "%" takes the digits after it, so "%30" is a single wait.
std::vector<Placeholder> FindPlaceholders(std::string_view s) {
    std::vector<Placeholder> out;
    for (size_t at = 0; at < s.size();) {
        const char c = s[at];
        if (c == '[') {
            const size_t close = s.find(']', at);
            const size_t end = close == std::string_view::npos ? s.size() : close + 1;
            const std::string_view tag = s.substr(at, end - at);
            const std::optional<int> known = FindTag(tag.substr(1));
            bool movable = false;
            if (known) {
                const std::string_view name = TagTable[static_cast<size_t>(*known)];
                movable = std::find(std::begin(kMovableTags), std::end(kMovableTags), name) !=
                          std::end(kMovableTags);
            }
            out.push_back({std::string(tag), movable});
            at = end;
        } else if (c == '%') {
            size_t end = at + 1;
            while (end < s.size() && s[end] >= '0' && s[end] <= '9') ++end;
            out.push_back({std::string(s.substr(at, end - at)), false});
            at = end;
        } else if (StartsWith(s.substr(at), kFullWidthDollar)) {
            // "＄" and a full-width digit: the text of a string slot.
            const size_t end = std::min(s.size(), at + kFullWidthDollar.size() + 3);
            out.push_back({std::string(s.substr(at, end - at)), true});
            at = end;
        } else {
            bool mark = false;
            for (std::string_view m : kPageMarks) {
                if (StartsWith(s.substr(at), m)) {
                    out.push_back({std::string(m), false});
                    at += m.size();
                    mark = true;
                    break;
                }
            }
            if (!mark) ++at;
        }
    }
    return out;
}

// The two sides are first compared as multisets: each original placeholder uses up one equal one
// in the translation, and whatever is left over is extra. The order of the fixed placeholders is
// checked only when the counts agree. "A%B▼" against "A▼B%" has the same multiset, but the fixed
// order differs, so one fault is given, listing "% ▼".
std::vector<std::string> ComparePlaceholders(std::string_view original,
                                             std::string_view translation) {
    const std::vector<Placeholder> want = FindPlaceholders(original);
    const std::vector<Placeholder> have = FindPlaceholders(translation);
    std::vector<std::string> faults;
    std::multiset<std::string> left;
    for (const Placeholder& p : have) left.insert(p.text);
    for (const Placeholder& p : want) {
        const auto it = left.find(p.text);
        if (it == left.end()) {
            faults.push_back("placeholder " + p.text + " is missing");
        } else {
            left.erase(it);
        }
    }
    for (const std::string& extra : left) faults.push_back("placeholder " + extra + " is extra");
    // With missing or extra placeholders, an order fault would only repeat the same problem.
    if (!faults.empty()) return faults;
    std::vector<std::string> fixedWant;
    std::vector<std::string> fixedHave;
    for (const Placeholder& p : want) {
        if (!p.movable) fixedWant.push_back(p.text);
    }
    for (const Placeholder& p : have) {
        if (!p.movable) fixedHave.push_back(p.text);
    }
    if (fixedWant != fixedHave) {
        std::string order;
        for (const std::string& p : fixedWant) order += (order.empty() ? "" : " ") + p;
        faults.push_back("placeholders must keep their order: " + order);
    }
    return faults;
}

// Refused entries leave their lines untouched and are counted as untranslated. Only the scripts
// that actually change are returned.
AppliedTranslation ApplyTranslation(const GameUnderCheck& game, const PoFile& catalog) {
    AppliedTranslation out;
    if (const auto language = PoHeaderField(catalog, "Language")) out.language = *language;
    const std::vector<TextUnit> units = CollectTextUnits(game);
    std::map<std::string, const TextUnit*> byContext;
    for (const TextUnit& u : units) byContext[SjisUpper(UnitContext(u))] = &u;

    // The replaced lines, by script (upper-cased) and line; and the catalog line of each.
    std::map<std::string, std::map<int, std::string>> replaced;
    std::map<std::string, std::map<int, int>> poLineOf;
    for (const PoEntry& e : catalog.entries) {
        // The header is the one entry with neither msgctxt nor msgid.
        if (!e.context && e.id.empty()) continue;  // the header
        const std::string& translation = e.Translation();
        // Empty and fuzzy translations are left out quietly and count as untranslated.
        if (translation.empty() || e.HasFlag("fuzzy")) continue;
        const auto report = [&](const std::string& message) {
            out.findings.push_back({e.strLine, message});
        };
        const auto it = e.context ? byContext.find(SjisUpper(*e.context)) : byContext.end();
        // Both the context and the msgid must still match, so an entry made from an older export
        // of a changed line is refused and not applied to different text.
        if (it == byContext.end() || Cp932ToUtf8(it->second->text) != e.id) {
            report("no line of the game reads this msgid at " + e.context.value_or("(no msgctxt)") +
                   ": export again and merge the catalog with msgmerge");
            continue;
        }
        const TextUnit& u = *it->second;
        std::vector<std::string> faults = ComparePlaceholders(e.id, translation);
        if (const auto control = std::find_if(
                translation.begin(), translation.end(),
                [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
            control != translation.end()) {
            faults.push_back("a line break or control character cannot be part of a script line");
        }
        const std::string_view forbidden = ForbiddenStarts(u.kind);
        // Empty translations were skipped above, so the first byte exists; the forbidden sets hold
        // only ASCII bytes.
        if (forbidden.find(translation[0]) != std::string_view::npos) {
            faults.push_back(std::string("a ") + std::string(KindName(u.kind)) +
                             " cannot begin with \"" + translation[0] + "\"");
        }
        const int commas = RequiredCommas(u);
        if (commas >= 0 &&
            std::count(translation.begin(), translation.end(), ',') != static_cast<long>(commas)) {
            faults.push_back("a " + std::string(KindName(u.kind)) + " needs exactly " +
                             std::to_string(commas) + " comma" + (commas == 1 ? "" : "s"));
        }
        size_t bad = 0;
        // On failure, bad receives the byte offset of the first character that cannot be encoded,
        // which CharacterAt turns into a column.
        const std::optional<std::string> sjis = Utf8ToCp932(translation, &bad);
        if (!sjis) {
            int column = 0;
            const std::string ch = CharacterAt(translation, bad, column);
            faults.push_back("code page 932 cannot hold " + CodePointName(ch) + " at column " +
                             std::to_string(column));
        } else if (u.kind == TextUnitKind::Option &&
                   sjis->size() > static_cast<size_t>(kOptionTextSize)) {
            faults.push_back("a choice option holds at most " + std::to_string(kOptionTextSize) +
                             " bytes; this one has " + std::to_string(sjis->size()));
        } else if (u.prefix.size() + sjis->size() + u.suffix.size() + 1 >
                   static_cast<size_t>(kLineBufferSize)) {
            faults.push_back("the line would be longer than the engine's " +
                             std::to_string(kLineBufferSize - 1) + " bytes");
        }
        // Every fault of an entry is reported, and the entry is not applied, so a line is replaced
        // whole or not at all.
        if (!faults.empty()) {
            for (const std::string& f : faults) report(f);
            continue;
        }
        const std::string key = SjisUpper(u.script);
        replaced[key][u.line] = u.prefix + *sjis + u.suffix;
        poLineOf[key][u.line] = e.strLine;
        ++out.translated;
    }
    // Refused entries and units missing from the catalog both count here.
    out.untranslated = static_cast<int>(units.size()) - out.translated;

    // The whole game is copied, so the checker below sees translated and untouched scripts
    // together.
    GameUnderCheck translated = game;
    for (CheckedScript& s : translated.scripts) {
        const auto lines = replaced.find(SjisUpper(s.name));
        if (lines == replaced.end()) continue;
        Bytes text;
        const std::vector<std::string_view> old = ScriptLines(s.text);
        // Each line, old or new, is written followed by a zero byte, and line numbers come from i
        // + 1, as units count from 1.
        for (size_t i = 0; i < old.size(); ++i) {
            const auto line = lines->second.find(static_cast<int>(i) + 1);
            const std::string_view use = line == lines->second.end() ? old[i] : line->second;
            text.insert(text.end(), use.begin(), use.end());
            text.push_back(0);
        }
        s.text = std::move(text);
        out.scripts.push_back(s);
    }

    // Pages that fitted before and no longer do, laid out by the checker.
    const auto overflows = [](const GameUnderCheck& g) {
        std::set<std::pair<std::string, int>> found;
        for (const Finding& f : CheckGame(g)) {
            if (f.kind == FindingKind::PageOverflow)
                found.insert({SjisUpper(Sjis(f.script)), f.line});
        }
        return found;
    };
    // Without replaced lines, the checker is not run at all.
    if (!replaced.empty()) {
        // The untranslated game is checked with the default options, which gives the baseline of
        // overflows already there.
        const auto before = overflows(game);
        // The engine lays Latin text out word by word when a translation is in use.
        CheckOptions options;
        options.latinWordWrap = true;
        for (const Finding& f : CheckGame(translated, options)) {
            if (f.kind != FindingKind::PageOverflow) continue;
            const std::pair<std::string, int> key{SjisUpper(Sjis(f.script)), f.line};
            // Overflows the untranslated game already had are not blamed on the translation.
            if (before.count(key)) continue;
            // The page's last translated line at or before the one that runs over.
            int poLine = 0;
            if (const auto script = poLineOf.find(key.first); script != poLineOf.end()) {
                auto at = script->second.upper_bound(f.line);
                if (at != script->second.begin()) poLine = std::prev(at)->second;
            }
            out.findings.push_back({poLine, FormatFinding(f)});
        }
    }
    // The sort is stable, so the findings of one catalog line keep their order, and findings with
    // poLine 0 come first.
    std::stable_sort(out.findings.begin(), out.findings.end(),
                     [](const auto& a, const auto& b) { return a.poLine < b.poLine; });
    return out;
}

}  // namespace tavrin

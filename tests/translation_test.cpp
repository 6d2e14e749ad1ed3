// Translations: the PO reader and writer, the placeholders of a line, and a catalog put back into
// a game's scripts with every fault found by its catalog line.
#include <gtest/gtest.h>

#include "core/resources/po_file.h"
#include "core/text/sjis.h"
#include "core/text/text_page.h"
#include "devtools/translation.h"

namespace tavrin::testing {
namespace {

// --- PO files ------------------------------------------------------------------------------

struct PoCase {
    // Each case runs under SCOPED_TRACE with this label, so a failed comparison names the case it
    // came from.
    const char* name;
    const char* text;
    // Entries are listed in file order, keyed the way Key builds them and paired with what
    // Translation() returns.
    std::vector<std::pair<std::string, std::string>> entries;  // msgctxt|msgid -> msgstr
    // The line of each PoProblem in report order, for the problems ParsePo puts in file.problems;
    // an empty list means the text parsed with no report.
    std::vector<int> problemLines;
};

// Joins context and id with "|", writing "-" when msgctxt is absent, so a plain msgid "a" keys as
// "-|a" and a context "main:3" with id "one two" as "main:3|one two".
std::string Key(const PoEntry& e) {
    return e.context.value_or("-") + "|" + e.id;
}

TEST(PoFile, ReadsWhatGettextWrites) {
    const PoCase cases[] = {
        {"plain entry", "msgid \"a\"\nmsgstr \"b\"\n", {{"-|a", "b"}}, {}},
        {"context, comments, flags and a continued string",
         "# translator\n#. extracted\n#: ref:1\n#, fuzzy, c-format\nmsgctxt \"main:3\"\n"
         "msgid \"\"\n\"one \"\n\"two\"\nmsgstr \"x\"\n\"y\"\n",
         {{"main:3|one two", "xy"}},
         {}},
        {"escapes",
         "msgid \"q\\\"\\\\\\t\\n\\101\\x42\"\nmsgstr \"\"\n",
         {{"-|q\"\\\t\nAB", ""}},
         {}},
        {"CRLF lines and a byte order mark",
         "\xEF\xBB\xBFmsgid \"a\"\r\nmsgstr \"b\"\r\n",
         {{"-|a", "b"}},
         {}},
        {"obsolete and previous entries are left out",
         "#| msgid \"old\"\nmsgid \"a\"\nmsgstr \"b\"\n#~ msgid \"gone\"\n#~ msgstr \"x\"\n",
         {{"-|a", "b"}},
         {}},
        {"plural forms keep msgstr[0]",
         "msgid \"one\"\nmsgid_plural \"many\"\nmsgstr[0] \"un\"\nmsgstr[1] \"des\"\n",
         {{"-|one", "un"}},
         {}},
        {"an unterminated string is reported and the next entry read",
         "msgid \"a\nmsgstr \"b\"\n\nmsgid \"c\"\nmsgstr \"d\"\n",
         {{"-|c", "d"}},
         {1}},
        {"unknown escape", "msgid \"\\q\"\nmsgstr \"\"\n", {}, {1}},
        {"msgid without msgstr", "msgid \"a\"\n\nmsgid \"b\"\nmsgstr \"c\"\n", {{"-|b", "c"}}, {1}},
        {"duplicate context and id",
         "msgid \"a\"\nmsgstr \"1\"\nmsgid \"a\"\nmsgstr \"2\"\n",
         {{"-|a", "1"}},
         {3}},
        {"unknown keyword and a stray string",
         "msgfoo \"a\"\n\"b\"\nmsgid \"c\"\nmsgstr \"\"\n",
         {{"-|c", ""}},
         {1}},
        {"plural index out of order",
         "msgid \"a\"\nmsgid_plural \"b\"\nmsgstr[1] \"x\"\nmsgid \"c\"\nmsgstr \"\"\n",
         {{"-|c", ""}},
         {3}},
        {"a backslash at the end of the line", "msgid \"a\\", {}, {1}},
        {"text after the closing quote", "msgid \"a\" b\nmsgstr \"\"\n", {}, {1}},
    };
    for (const PoCase& c : cases) {
        SCOPED_TRACE(c.name);
        // ParsePo takes the whole catalog text at once and returns the entries and the problems
        // together, so one call checks both.
        const PoFile file = ParsePo(c.text);
        std::vector<std::pair<std::string, std::string>> got;
        // Translation() is the joined msgstr: continued strings "x" and "y" give "xy", and for
        // plural forms only msgstr[0] is returned.
        for (const PoEntry& e : file.entries) got.emplace_back(Key(e), e.Translation());
        EXPECT_EQ(got, c.entries);
        std::vector<int> lines;
        for (const PoProblem& p : file.problems) lines.push_back(p.line);
        EXPECT_EQ(lines, c.problemLines);
    }
}

// Writes entries with WritePo and reads them back with ParsePo. Every field that is compared, and
// the catalog lines, must survive the round trip.
TEST(PoFile, WrittenEntriesReadBackWithTheirLines) {
    // An entry with an empty id and no context is the PO header, and PoHeaderField reads its
    // fields below.
    std::vector<PoEntry> entries(3);
    entries[0].flags = {"fuzzy"};
    entries[0].strings = {"Language: en\nContent-Type: text/plain; charset=UTF-8\n"};
    entries[1].translatorComments = {"checked"};
    entries[1].extractedComments = {"speaker: 【千代】"};
    entries[1].context = "chapter1:42";
    // Mixes double quotes, a backslash, a tab and full-width characters so that the writer's
    // escaping is checked against the reader.
    entries[1].id = "「まあ、＄０さん」[col 8]\"quoted\"\\ and\ttab";
    entries[1].strings = {"\"Oh, ＄０!\""};
    entries[2].context = "x:1";
    // A newline inside an id must be escaped on write, not split into a new catalog line.
    entries[2].id = "line\nbreak";
    entries[2].strings = {""};
    // Finding no problems shows that the writer emits only what the reader accepts.
    const PoFile back = ParsePo(WritePo(entries));
    ASSERT_TRUE(back.problems.empty());
    ASSERT_EQ(back.entries.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back.entries[i].context, entries[i].context);
        EXPECT_EQ(back.entries[i].id, entries[i].id);
        EXPECT_EQ(back.entries[i].Translation(), entries[i].Translation());
        EXPECT_EQ(back.entries[i].flags, entries[i].flags);
        EXPECT_EQ(back.entries[i].extractedComments, entries[i].extractedComments);
        EXPECT_EQ(back.entries[i].translatorComments, entries[i].translatorComments);
    }
    EXPECT_EQ(PoHeaderField(back, "Language"), "en");
    // A field the header does not carry comes back as nullopt rather than as an empty string.
    EXPECT_EQ(PoHeaderField(back, "Plural-Forms"), std::nullopt);
    // The catalog lines: the header takes lines 1 to 5, a blank line follows it, then two
    // comments.
    EXPECT_EQ(back.entries[1].line, 9);
    // `line` is the msgctxt line, after the two comment lines, and strLine is the msgstr two lines
    // further down: 9 for msgctxt, 10 for msgid and 11 for msgstr.
    EXPECT_EQ(back.entries[1].strLine, 11);
}

// --- placeholders --------------------------------------------------------------------------

TEST(Placeholders, FoundWithWhetherTheyMayMove) {
    // Placeholders are reported in text order. The second field tells whether a placeholder may
    // move: ＄０, [?V001], [$1] and [@2] may, while the colour tags, %30, ▼ and a lone % must stay
    // in order.
    const std::vector<Placeholder> found =
        FindPlaceholders("「[col 8]千代[col 0]、＄０さん」%30[?V001][$1][@2]▼ 100%");
    const std::vector<Placeholder> expected = {
        {"[col 8]", false}, {"[col 0]", false}, {"＄０", true}, {"%30", false}, {"[?V001]", true},
        {"[$1]", true},     {"[@2]", true},     {"▼", false},   {"%", false}};
    EXPECT_EQ(found, expected);
}

// ComparePlaceholders returns its fault messages, and an empty list means the translation passes.
// Movable slots are compared as a set, but fixed ones also by their order.
TEST(Placeholders, ComparedBySetAndFixedOrder) {
    struct Case {
        const char* original;
        const char* translation;
        std::vector<std::string> faults;
    };
    // "Chiyo%%" has two % against the original's one, so exactly one is extra. A ruby group such
    // as <2 ゆうがお> is not a placeholder, so dropping it raises nothing.
    const Case cases[] = {
        {"[col 8]千代[col 0]さん", "Miss [col 8]Chiyo[col 0]", {}},
        {"＄０さんと[$1]", "[$1] and ＄０", {}},  // slots may change places
        {"[col 8]千代[col 0]", "Chiyo[col 0]", {"placeholder [col 8] is missing"}},
        {"千代%", "Chiyo%%", {"placeholder % is extra"}},
        {"[col 8]a[col 0]b",
         "[col 0]a[col 8]b",
         {"placeholders must keep their order: [col 8] [col 0]"}},
        {"<2 ゆうがお>夕顔", "moonflower", {}},  // ruby is the translator's to keep or drop
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.translation);
        EXPECT_EQ(ComparePlaceholders(c.original, c.translation), c.faults);
    }
}

// --- word wrap for Latin text ---------------------------------------------------------------

// The rows of the message window after typing text as one line, with or without word wrap.
std::vector<std::string> WindowRows(std::string_view text, bool wrap) {
    // Feeds the text to the page one byte at a time, the way the interpreter types a message line.
    TextPage page;
    for (size_t pos = 0; pos < text.size();) {
        if (wrap) {
            // The byte before the current one, or '\0' at the start, lets LatinWrapBefore tell
            // whether pos begins a word.
            const char previous = pos > 0 ? text[pos - 1] : '\0';
            // LatinWrapBefore is asked before each byte is placed. It sees the rest of the text,
            // so it can tell whether the whole word still fits on the row.
            const LatinWrap action = LatinWrapBefore(page, true, previous, text.substr(pos));
            // Drop skips the byte without placing it: a blank that would open a row is left out,
            // as the row46 + " next" case shows.
            if (action == LatinWrap::Drop) {
                ++pos;
                continue;
            }
            // NewRow ends the row early so that the word starts the next row whole; the byte
            // itself is then placed as usual.
            if (action == LatinWrap::NewRow) ForceRowEnd(page);
        }
        PlaceCursor(page, PlaceRules{true, false}, static_cast<uint8_t>(text[pos]));
        StoreChar(page, text.substr(pos, 1));
        AdvanceCursor(page, 1, true);
        ++pos;
    }
    // The dump starts with an empty row, and text rows begin with a two-space indent. That indent
    // leaves 46 characters up to column 48, as the unwrapped case "  In the garden … by th" shows.
    std::vector<std::string> rows = PageRowsForDump(page);
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
}

TEST(LatinWordWrap, WordsMoveToTheNextRowWhole) {
    struct Case {
        const char* name;
        std::string text;
        bool wrap;
        std::vector<std::string> rows;
    };
    const std::string row46(46, 'a');  // fills a row from the indent to the wrap column
    const Case cases[] = {
        {"without a translation the row breaks at column 48",
         "In the garden the summer grass grew tall by the old pond.",
         false,
         {"", "  In the garden the summer grass grew tall by th", "  e old pond."}},
        {"a word that would cross the row's end goes down whole",
         "In the garden the summer grass grew tall by the old pond.",
         true,
         {"", "  In the garden the summer grass grew tall by", "  the old pond."}},
        {"a blank that would begin a row is dropped",
         row46 + " next",
         true,
         {"", "  " + row46, "  next"}},
        {"a word longer than a row still breaks",
         std::string(50, 'b'),
         true,
         {"", "  " + std::string(46, 'b'), "  bbbb"}},
        {"punctuation belongs to its word",
         row46.substr(0, 40) + " words, end",
         true,
         {"", "  " + row46.substr(0, 40), "  words, end"}},
        {"a word that ends on the last column stays",
         row46.substr(0, 39) + " words, end",
         true,
         {"", "  " + row46.substr(0, 39) + " words,", "  end"}},
        {"a word longer than a row moves down, then breaks",
         "a " + std::string(47, 'c'),
         true,
         {"", "  a", "  " + std::string(46, 'c'), "  c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WindowRows(c.text, c.wrap), c.rows);
    }
}

// --- a catalog put into a game -------------------------------------------------------------

CheckedScript Script(std::string_view name, std::string_view utf8) {
    // Builds a script from UTF-8 source: the name and the text are converted to code page 932, and
    // each '\n' becomes a 0 byte, so every script line ends with a NUL.
    CheckedScript s{Sjis(name), {}};
    const std::string sjis = Sjis(utf8);
    for (char c : sjis) s.text.push_back(c == '\n' ? 0 : static_cast<uint8_t>(c));
    return s;
}

// The reverse of Script: each 0 byte turns back into '\n' before the bytes are converted from code
// page 932 to UTF-8, so results compare against readable text.
std::string LinesOf(const CheckedScript& s) {
    std::string text;
    for (uint8_t b : s.text) text.push_back(b == 0 ? '\n' : static_cast<char>(b));
    return Cp932ToUtf8(text);
}

// The numbered comments are the script line numbers that contexts such as "main:3" refer to.
GameUnderCheck SmallGame() {
    GameUnderCheck game;
    game.scripts.push_back(Script("main",
                                  "*title 庭\n"                         // 1
                                  ">【千代】\n"                         // 2
                                  "「まあ、[col 8]＄０[col 0]さん」\n"  // 3
                                  "\\\n"                                // 4
                                  "*select\n"                           // 5
                                  "{(F1=0)温室へ\n"                     // 6
                                  "温室は暑い。\n"                      // 7
                                  "{池へ\n"                             // 8
                                  "}\n"                                 // 9
                                  "短い。\n"                            // 10
                                  "\\\n"));                             // 11
    // ":0" and ":END" are markers; only the two lines between them are text a player reads.
    game.scripts.push_back(Script("tips", ":0\n夕顔\n夏の花。\n:END\n"));
    // The third line's ",MAIN" after the comma is not text, so it becomes the unit's suffix.
    game.scripts.push_back(Script("sys_flashbak", ":A\n*第一章\n庭の午後,MAIN\n:END\n"));
    return game;
}

TEST(Translation, CollectsEveryLineAPlayerReads) {
    const std::vector<TextUnit> units = CollectTextUnits(SmallGame());
    std::vector<std::string> got;
    for (const TextUnit& u : units) {
        got.push_back(UnitContext(u) + " " + Cp932ToUtf8(u.prefix) + "|" + Cp932ToUtf8(u.text) +
                      "|" + Cp932ToUtf8(u.suffix) + " " + Cp932ToUtf8(u.speaker));
    }
    const std::vector<std::string> expected = {
        "main:1 *title |庭| ",
        "main:2 >|【千代】| ",
        "main:3 |「まあ、[col 8]＄０[col 0]さん」| 【千代】",
        "main:6 {(F1=0)|温室へ| ",
        "main:7 |温室は暑い。| ",
        "main:8 {|池へ| ",
        "main:10 |短い。| ",
        "tips:2 |夕顔| ",
        "tips:3 |夏の花。| ",
        "sys_flashbak:2 *|第一章| ",
        "sys_flashbak:3 |庭の午後|,MAIN ",
    };
    EXPECT_EQ(got, expected);
}

TEST(Translation, TranslatedLinesReplacedAndUntranslatedKept) {
    // The main:7 entry is marked fuzzy, and the expected script keeps its Japanese line, so a
    // fuzzy translation is not put in.
    const std::string po =
        "msgid \"\"\nmsgstr \"Language: en\\n\"\n\n"
        "msgctxt \"main:1\"\nmsgid \"庭\"\nmsgstr \"The Garden\"\n\n"
        "msgctxt \"main:3\"\nmsgid \"「まあ、[col 8]＄０[col 0]さん」\"\n"
        "msgstr \"\\\"Oh, [col 8]＄０[col 0]!\\\"\"\n\n"
        "msgctxt \"main:6\"\nmsgid \"温室へ\"\nmsgstr \"To the greenhouse\"\n\n"
        "#, fuzzy\nmsgctxt \"main:7\"\nmsgid \"温室は暑い。\"\nmsgstr \"Hot.\"\n\n"
        "msgctxt \"sys_flashbak:3\"\nmsgid \"庭の午後\"\nmsgstr \"Afternoon\"\n";
    const AppliedTranslation applied = ApplyTranslation(SmallGame(), ParsePo(po));
    EXPECT_TRUE(applied.findings.empty());
    EXPECT_EQ(applied.language, "en");
    // Four translations go in (main:1, main:3, main:6 and sys_flashbak:3), and the other 7 of the
    // 11 units, the fuzzy one among them, count as untranslated.
    EXPECT_EQ(applied.translated, 4);
    EXPECT_EQ(applied.untranslated, 7);
    // Only the scripts that changed are returned, main and sys_flashbak; tips, with no
    // translation, is left out.
    ASSERT_EQ(applied.scripts.size(), 2u);
    // Prefixes stay in place around the new text, as "*title " and "{(F1=0)" show.
    EXPECT_EQ(LinesOf(applied.scripts[0]),
              "*title The Garden\n>【千代】\n\"Oh, [col 8]＄０[col 0]!\"\n\\\n*select\n"
              "{(F1=0)To the greenhouse\n温室は暑い。\n{池へ\n}\n短い。\n\\\n");
    EXPECT_EQ(LinesOf(applied.scripts[1]), ":A\n*第一章\nAfternoon,MAIN\n:END\n");
}

// Each finding carries the catalog line of its msgstr, so a translator can go straight to it.
// Placeholders missing from one entry give one finding each, in the original's order.
TEST(Translation, EveryFaultFoundByItsCatalogLine) {
    const std::string po =
        "msgctxt \"main:3\"\n"                                // 1
        "msgid \"「まあ、[col 8]＄０[col 0]さん」\"\n"        // 2
        "msgstr \"Oh, ＄０!\"\n"                              // 3: dropped placeholders
        "\n"                                                  // 4
        "msgctxt \"main:7\"\n"                                // 5
        "msgid \"温室は暑い。\"\n"                            // 6
        "msgstr \"It is hot in the serre, café and all.\"\n"  // 7: not code page 932
        "\n"                                                  // 8
        "msgctxt \"main:10\"\n"                               // 9
        "msgid \"短い。\"\n"                                  // 10
        "msgstr \"" +
        std::string(300, 'x') +
        "\"\n"                           // 11: overflows the window
        "\n"                             // 12
        "msgctxt \"main:8\"\n"           // 13
        "msgid \"池へ\"\n"               // 14
        "msgstr \"(To the pond\"\n"      // 15: reads as a condition
        "\n"                             // 16
        "msgctxt \"main:99\"\n"          // 17
        "msgid \"池へ\"\n"               // 18
        "msgstr \"To the pond\"\n"       // 19: no such line
        "\n"                             // 20
        "msgctxt \"sys_flashbak:3\"\n"   // 21
        "msgid \"庭の午後\"\n"           // 22
        "msgstr \"Afternoon, late\"\n";  // 23: a comma of its own
    const AppliedTranslation applied = ApplyTranslation(SmallGame(), ParsePo(po));
    std::vector<std::pair<int, std::string>> got;
    // Pairs are compared in report order, which follows the catalog's order.
    for (const TranslationFinding& f : applied.findings) got.emplace_back(f.poLine, f.message);
    const std::vector<std::pair<int, std::string>> expected = {
        {3, "placeholder [col 8] is missing"},
        {3, "placeholder [col 0] is missing"},
        {7, "code page 932 cannot hold \"é\" (U+00E9) at column 28"},
        {11,
         "main:10: page-overflow: text runs to row 4 of the message window, which shows "
         "rows 0 to 3"},
        {15, "a choice option (at most 64 bytes in code page 932) cannot begin with \"(\""},
        {19,
         "no line of the game reads this msgid at main:99: export again and merge the catalog "
         "with msgmerge"},
        {23, "a recollection scene name (no comma) needs exactly 0 commas"},
    };
    EXPECT_EQ(got, expected);
    EXPECT_EQ(applied.translated, 1);  // only the overlong line is put in: it is a fit finding
}

// Twelve entries are the header plus the 11 units CollectTextUnits finds. Index 3 is main:3
// because the header comes first and is followed by main:1 and main:2.
TEST(Translation, TemplateHasAHeaderAndOneEntryPerLine) {
    const std::vector<PoEntry> entries = TemplateEntries(SmallGame(), "small");
    ASSERT_EQ(entries.size(), 12u);
    EXPECT_TRUE(entries[0].id.empty());
    EXPECT_NE(entries[0].Translation().find("charset=UTF-8"), std::string::npos);
    const PoEntry& line = entries[3];
    EXPECT_EQ(line.context, "main:3");
    EXPECT_EQ(line.id, "「まあ、[col 8]＄０[col 0]さん」");
    // The extracted comments give the kind of line first and then its speaker, for the translator
    // to read in the catalog.
    EXPECT_EQ(line.extractedComments, (std::vector<std::string>{"message", "speaker: 【千代】"}));
    EXPECT_EQ(line.Translation(), "");
}

}  // namespace
}  // namespace tavrin::testing

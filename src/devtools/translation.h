#pragma once

// Translations: every line of a game that a player reads, taken out of its scripts as a gettext
// template, and a translated catalog put back into the scripts as a patch. The scripts are read
// as the script checker reads them, and the translated game's pages are laid out by the
// checker, so a line that no longer fits is found before anyone plays it. Pure: a game and a
// catalog in, entries, scripts and findings out.

#include <string>
#include <string_view>
#include <vector>

#include "core/resources/po_file.h"
#include "devtools/script_checker.h"

namespace tavrin {

// What a line that a player reads is, by where the engine shows it.
enum class TextUnitKind {
    Message,        // a text line typed into the message window or the full-screen layer
    Speaker,        // ">" speaker line
    Option,         // "{" option of "select" or "sel2"
    Title,          // "title": the window's caption
    Subtitle,       // "subtitle": the chapter caption, two parts split by a comma
    StringSlot,     // "string N text": text a choice or the page shows through a slot
    GlossaryTitle,  // "tips": an entry's word
    GlossaryText,   // "tips": an entry's description
    SceneName,      // "sys_flashbak": a group or scene name of the recollection screen
    TreeLabel,      // "seltree": a branch of the selection tree
    MapLabel,       // "map": a click map area's label
    Credit,         // "endroll", "sroll" and the ending rolls' text lines
    SpeakerList,    // "speakers": a speaker name the backlog and the hidden-name rule compare
};

// One line a player reads: the script line is prefix + text + suffix, and only text is
// translated (Shift-JIS, as the script holds it).
struct TextUnit {
    std::string script;  // as stored in the archive, Shift-JIS
    int line = 0;        // counting from 1
    TextUnitKind kind = TextUnitKind::Message;
    std::string prefix;
    std::string text;
    std::string suffix;
    std::string speaker;  // a message line's speaker, Shift-JIS; empty for narration
};

// Every line a player reads, script by script in the game's order and line by line.
std::vector<TextUnit> CollectTextUnits(const GameUnderCheck& game);

// The msgctxt of a line: "script:line", the script's name in UTF-8 as stored.
std::string UnitContext(const TextUnit& unit);

// The template: a header and one entry per line, msgid the text in UTF-8, the speaker and the
// kind of line in comments for the translator.
std::vector<PoEntry> TemplateEntries(const GameUnderCheck& game, std::string_view project);

// The parts of a line that the engine reads as markup: inline tags ("[col 2]", "[?V001]",
// "[$0]"), waits ("%", "%30"), string slots ("＄０") and the page marks ("▼", "▽", "〓").
// Movable ones (the text of a slot, a number, a glossary word) may change places in a
// translation; the others keep their order.
struct Placeholder {
    std::string text;  // UTF-8, as written
    bool movable = false;
    bool operator==(const Placeholder&) const = default;
};
std::vector<Placeholder> FindPlaceholders(std::string_view utf8);

// What a translation does wrong with the original's placeholders: each missing or extra one,
// and fixed ones out of order. Empty when they agree.
std::vector<std::string> ComparePlaceholders(std::string_view original,
                                             std::string_view translation);

// A fault of a translation, by the catalog's line (0 when it is no line of the catalog).
struct TranslationFinding {
    int poLine = 0;
    std::string message;  // UTF-8
};

struct AppliedTranslation {
    std::vector<CheckedScript> scripts;  // every script that a translated line changed
    std::vector<TranslationFinding> findings;
    std::string language;  // the catalog's "Language"
    int translated = 0;    // lines replaced
    int untranslated = 0;  // lines of the game the catalog leaves as they are
};

// Puts the catalog's translations into the game's scripts. A translation is used when it is not
// empty and not fuzzy and its msgctxt and msgid still name a line of the game; it is refused,
// with a finding, when its placeholders differ from the original's, a character cannot be
// written in code page 932, it would change what kind of line it is, or it breaks the line's
// own format. Pages of the translated game that no longer fit their layer are findings too.
AppliedTranslation ApplyTranslation(const GameUnderCheck& game, const PoFile& catalog);

}  // namespace tavrin

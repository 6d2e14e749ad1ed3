/*
 * Builds the messages that tell the player why the game cannot start, and shows them. StopAtStart
 * prints the detail on stderr, turns the UTF-8 headline and detail into Shift-JIS for a stop box,
 * and marks the start as failed with the exit status kExitCannotRun. The three Problem functions
 * build those details, each naming the file, script or font at fault and what the player can do.
 */
#include "shell/startup_checks.h"

#include <cstdio>

#include "core/resources/file_io.h"
#include "shell/engine.h"
#include "core/text/font_rasteriser.h"
#include "core/text/sjis.h"

namespace tavrin {
namespace {

// The bytes of the UTF-8 sequence that starts with lead (1 for a stray byte).
size_t Utf8SequenceLength(uint8_t lead) {
    // Lead bytes from 0xF0 count 4, from 0xE0 count 3 and from 0xC0 count 2; ASCII and
    // continuation bytes count 1, so a stray byte is skipped alone.
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// Shift-JIS for the box; a character code page 932 lacks (a file name in another script)
// shows as "?".
std::string SjisOrQuestionMarks(std::string_view utf8) {
    std::string out;
    while (!utf8.empty()) {
        size_t bad = 0;
        // bad receives the offset of the first character that cannot be converted. The text before
        // it is kept, that character becomes one '?', and conversion goes on after it: "x", a
        // Cyrillic letter and then "y" give "x?y".
        if (auto sjis = Utf8ToCp932(utf8, &bad)) return out + *sjis;
        if (auto head = Utf8ToCp932(utf8.substr(0, bad))) out += *head;
        out += '?';
        const size_t skip = Utf8SequenceLength(static_cast<uint8_t>(utf8[bad]));
        // The min keeps remove_prefix inside the view when a cut-off sequence ends the text.
        utf8.remove_prefix(std::min(utf8.size(), bad + skip));
    }
    return out;
}

constexpr char kCopyAgain[] =
    "The game's files are damaged or incomplete: copy the game's .tvn files again from its "
    "disc or download.";

}  // namespace

void StopAtStart(TForm1& e, std::string_view headlineUtf8, std::string_view captionUtf8,
                 std::string_view detailUtf8) {
    const std::string detail(detailUtf8);
    std::fprintf(stderr, "tavrin: the game cannot start: %s\n", detail.c_str());
    std::string text = Sjis(headlineUtf8);
    if (!detail.empty()) {
        // A sentence of its own under the headline.
        std::string sentence = detail;
        // Only an ASCII lowercase first letter is raised: "there is no ..." becomes "There is no
        // ...".
        if (sentence[0] >= 'a' && sentence[0] <= 'z')
            sentence[0] = static_cast<char>(sentence[0] - 'a' + 'A');
        text += '\n';
        text += SjisOrQuestionMarks(sentence);
    }
    e.platform.MessageBox(text, Sjis(captionUtf8), MessageBoxKind::Ok, MessageBoxIcon::Stop);
    e.modes.QuitAtStart = true;
    e.exitStatus = kExitCannotRun;
}

std::optional<std::string> ScriptArchiveProblem(const Archives& archives,
                                                const std::filesystem::path& gameDir) {
    const ArchiveSlot& slot = archives[ArchiveId::Data];
    // A present script archive is no problem. Otherwise the message says whether the file is
    // missing or could not be used.
    if (slot.Present()) return std::nullopt;
    const std::string name(ArchiveFileName(ArchiveId::Data));
    const auto file = FindFileNoCase(gameDir, name);
    if (!file) {
        return "there is no " + name + " in " + gameDir.string() +
               ". Start the game from the folder that holds its .tvn files, or name that "
               "folder with --game.";
    }
    // The reason recorded while the archive was loaded, when there is one.
    const std::string why = slot.problem.empty() ? "cannot be read" : slot.problem;
    return file->string() + ": " + why + ". " + kCopyAgain;
}

std::string MainScriptProblem(const Archives& archives) {
    // Not found means "main" is missing; found means it could not be read, and the message names
    // the archive that holds it.
    const auto ref = FindInOrder(archives, kScriptOrder, "MAIN");
    if (!ref) {
        return "the script \"main\" is not in " + std::string(ArchiveFileName(ArchiveId::Data)) +
               ". " + kCopyAgain;
    }
    return "the script \"main\" in " + archives[ref->archive].path.string() + " cannot be read. " +
           kCopyAgain;
}

std::optional<std::string> JapaneseFontProblem() {
    if (JapaneseFontInstalled()) return std::nullopt;
    std::string families;
    for (const std::string& f : JapaneseFamilies()) {
        families += (families.empty() ? "" : ", ") + f;
    }
    return "no installed font has Japanese characters (looked for " + families +
           "). Install one, for example the Debian package fonts-ipafont: "
           "sudo apt install fonts-ipafont";
}

}  // namespace tavrin

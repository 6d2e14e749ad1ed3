/*
 * Runs tvntool's "text" subcommand. Export reads a game's scripts, turns every line a player reads
 * into gettext template entries and writes them to a file. Import reads the game the same way and
 * parses a .po catalog, then applies it. It prints each catalog problem and translation finding to
 * stdout as "file:line: message". It then builds qz_data2.tvn from the changed scripts, the
 * scripts of the game's own Data2 archive and a LANGUAGE entry. Both refuse a game whose Data2
 * archive already holds a LANGUAGE entry.
 */
#include "text_commands.h"

#include <cstdio>
#include <filesystem>
#include <string_view>

#include "core/resources/archive.h"
#include "core/resources/file_io.h"
#include "core/resources/output_file.h"
#include "core/resources/po_file.h"
#include "core/text/sjis.h"
#include "devtools/script_checker.h"
#include "devtools/translation.h"

namespace tvntool {
namespace {
namespace fs = std::filesystem;
using namespace tavrin;

// The entry of a patch archive that says a translation is in use, and in which language.
constexpr std::string_view kLanguageEntry = "LANGUAGE";
// A catalog larger than this is no translation of a game.
constexpr uint64_t kCatalogLimit = uint64_t{256} << 20;

// Printed after every command-line error, so the user sees both forms.
constexpr char kTextUsage[] =
    "usage: tvntool text export GAMEDIR OUT.pot\n"
    "       tvntool text import GAMEDIR LANG.po OUT_DIR [--strict]\n"
    "  (export writes every line a player reads as a gettext template, one entry per script\n"
    "   line; import writes OUT_DIR/qz_data2.tvn, the game's scripts with the catalog's\n"
    "   translations, and reports every fault with the catalog's line: it exits 1 with\n"
    "   findings, and with --strict writes no patch then)\n";

// A wrong command line: the message and the usage go to stderr, exit status 2.
int Usage(const std::string& message) {
    std::fprintf(stderr, "tvntool: %s\n%s", message.c_str(), kTextUsage);
    return 2;
}

// A failure that is not a usage error: the message alone goes to stderr, exit status 1.
int Fail(const std::string& message) {
    std::fprintf(stderr, "tvntool: %s\n", message.c_str());
    return 1;
}

// FindEntry answers a negative index when the slot has no entry of that name.
bool HoldsTranslation(const ArchiveSlot& slot) {
    return FindEntry(slot, kLanguageEntry) >= 0;
}

// The game as its own scripts say; a folder that holds a translation patch is refused, since
// its lines would be read already translated.
Result<GameUnderCheck> ReadGame(const fs::path& dir) {
    auto game = ReadGameForCheck(dir);
    if (!game) return game;
    // A patch would feed already translated lines into both export and import, so it must be moved
    // away first.
    if (HoldsTranslation(game->archives[ArchiveId::Data2])) {
        return Error{(dir / "qz_data2.tvn").string() +
                     " is a translation patch: move it away to read the game's own text"};
    }
    return game;
}

int Export(const std::vector<std::string>& args) {
    if (args.size() != 2) return Usage("text export takes GAMEDIR OUT.pot");
    const auto game = ReadGame(args[0]);
    if (!game) return Fail(game.error());
    // For "games/x" the project is "x". A path whose normal form ends in a separator, such as
    // "x/", has an empty filename and falls back to "game".
    const std::string project = fs::path(args[0]).lexically_normal().filename().string();
    const std::vector<PoEntry> entries = TemplateEntries(*game, project.empty() ? "game" : project);
    const std::string text = WritePo(entries);
    std::string why;
    if (!WriteOutputFile(
            args[1], ByteSpan(reinterpret_cast<const uint8_t*>(text.data()), text.size()), why)) {
        return Fail("cannot write " + args[1] + ": " + why);
    }
    // The count leaves out one of the entries, which is not counted as a line to translate.
    std::fprintf(stderr, "tvntool: %zu lines to translate\n", entries.size() - 1);
    return 0;
}

int Import(const std::vector<std::string>& args) {
    std::vector<std::string> positional;
    bool strict = false;
    // --strict may come anywhere among the arguments. rfind(..., 0) == 0 is a prefix test, so any
    // other word starting with "--" is an unknown option.
    for (const std::string& a : args) {
        if (a == "--strict") {
            strict = true;
        } else if (a.rfind("--", 0) == 0) {
            return Usage("unknown option " + a);
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 3) return Usage("text import takes GAMEDIR LANG.po OUT_DIR");
    const fs::path gameDir = positional[0];
    const fs::path poFile = positional[1];
    const fs::path outDir = positional[2];
    const auto game = ReadGame(gameDir);
    if (!game) return Fail(game.error());
    // The read stops at kCatalogLimit, 256 << 20 bytes (256 MiB).
    const auto bytes = ReadWholeFile(poFile, kCatalogLimit);
    if (!bytes) return Fail("cannot read " + poFile.string());
    // ParsePo collects faults into catalog.problems rather than failing, so they are reported
    // below with the other findings.
    const PoFile catalog =
        ParsePo(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    const AppliedTranslation applied = ApplyTranslation(*game, catalog);

    size_t findings = 0;
    const std::string where = poFile.string();
    // Catalog problems and translation findings share one count, and both use the catalog's line
    // numbers.
    for (const PoProblem& p : catalog.problems) {
        std::printf("%s:%d: %s\n", where.c_str(), p.line, p.message.c_str());
        ++findings;
    }
    for (const TranslationFinding& f : applied.findings) {
        std::printf("%s:%d: %s\n", where.c_str(), f.poLine, f.message.c_str());
        ++findings;
    }
    std::fprintf(stderr, "tvntool: %d lines translated, %d kept, %zu finding%s\n",
                 applied.translated, applied.untranslated, findings, findings == 1 ? "" : "s");
    // Only --strict turns findings into a missing patch; without it the patch is still written and
    // the exit status is 1.
    if (strict && findings > 0) {
        std::fprintf(stderr, "tvntool: --strict: no patch written\n");
        return 1;
    }

    // The patch holds every script of the game's own override archive, so that it can take
    // that archive's place, and every script a translation changed.
    std::vector<ArchiveMember> members;
    // Finds the translated version of a script by a case-insensitive Shift JIS name comparison,
    // scanning all translated scripts each time.
    const auto changed = [&](const std::string& name) -> const CheckedScript* {
        for (const CheckedScript& s : applied.scripts) {
            if (SjisEqualNoCase(s.name, name)) return &s;
        }
        return nullptr;
    };
    const ArchiveSlot& own = game->archives[ArchiveId::Data2];
    // A script goes into the patch when a translation changed it or the game's own Data2 archive
    // has an entry of its name. The translated text takes the place of the original.
    for (const CheckedScript& s : game->scripts) {
        const CheckedScript* use = changed(s.name);
        if (!use && FindEntry(own, s.name) < 0) continue;
        ArchiveMember m{s.name, use ? use->text : s.text};
        // Every member's data passes through NegateBytes before BuildArchive, the LANGUAGE entry
        // too.
        NegateBytes(m.data);
        members.push_back(std::move(m));
    }
    // The LANGUAGE entry holds the catalog's language followed by a zero byte.
    ArchiveMember language{std::string(kLanguageEntry), {}};
    language.data.assign(applied.language.begin(), applied.language.end());
    language.data.push_back(0);
    NegateBytes(language.data);
    members.push_back(std::move(language));

    auto archive = BuildArchive(IndexLayout::S, members);
    if (!archive) return Fail(archive.error());
    std::error_code ec;
    // A folder that cannot be made is not reported here; it shows up as a failed write below.
    fs::create_directories(outDir, ec);
    const fs::path out = outDir / "qz_data2.tvn";
    // Refuses to overwrite the game's own Data2 file. When out does not exist yet, equivalent
    // answers false and the write goes on.
    if (own.Present() && fs::equivalent(out, gameDir / own.fileName, ec)) {
        return Fail("the patch would replace the game's own " + own.fileName +
                    ": write it to another folder");
    }
    if (std::string why; !WriteOutputFile(out, *archive, why)) {
        return Fail("cannot write " + out.string() + ": " + why);
    }
    if (own.Present()) {
        std::fprintf(stderr,
                     "tvntool: the game has its own %s; the patch holds its scripts too and "
                     "takes its place (keep a copy to remove the patch)\n",
                     own.fileName.c_str());
    }
    // The patch was written, but findings still give exit status 1.
    return findings > 0 ? 1 : 0;
}

}  // namespace

// The first argument picks the subcommand, and the rest go to it unchanged.
int TextCommand(const std::vector<std::string>& args) {
    if (args.empty()) return Usage("text needs export or import");
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "export") return Export(rest);
    if (args[0] == "import") return Import(rest);
    return Usage("text takes export or import, not " + args[0]);
}

}  // namespace tvntool

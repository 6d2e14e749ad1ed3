// What a translator does with tvntool on the demo: export its text, translate it, import the
// catalog as a patch; gettext's own tools take the files, and the game's archives stay as they
// were.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/resources/archive.h"
#include "core/resources/file_io.h"
#include "core/resources/po_file.h"
#include "test_game.h"
#include "test_paths.h"

namespace tavrin::testing {
namespace {
namespace fs = std::filesystem;

#ifdef TAVRIN_DEMO_BUILD_DIR
// The demo game's directory comes from the build; when the build does not define it, the path
// stays empty and SetUp skips every test.
const fs::path kDemoDir = fs::path(TAVRIN_DEMO_BUILD_DIR) / "game";
#else
const fs::path kDemoDir;
#endif

// Wraps the path in single quotes so that spaces in it survive the shell command line built for
// std::system.
std::string Q(const fs::path& p) {
    return "'" + p.string() + "'";
}

// Runs the command through the shell, with stdout and stderr both sent to output for the failure
// messages. It returns the exit status, or -1 when the process did not exit normally.
int Shell(const std::string& command, const fs::path& output) {
    const int raw = std::system((command + " >" + Q(output) + " 2>&1").c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

class TranslationTool : public ::testing::Test {
  protected:
    // Every .tvn archive in the demo directory is copied into memory first, so TearDown can show
    // that neither export nor import changed the game's own archives.
    void SetUp() override {
        if (kDemoDir.empty()) GTEST_SKIP() << "the demo game is not part of this build";
        for (const auto& e : fs::directory_iterator(kDemoDir)) {
            if (e.path().extension() == ".tvn") before_[e.path()] = ReadText(e.path());
        }
        pot_ = dir_.Path() / "demo.pot";
        ASSERT_EQ(Shell(std::string(TVNTOOL_BINARY) + " text export " + Q(kDemoDir) + " " + Q(pot_),
                        dir_.Path() / "export.log"),
                  0)
            << ReadText(dir_.Path() / "export.log");
        // Every test starts from this parsed template, which must parse with no problems.
        templ_ = ParsePo(ReadText(pot_));
        ASSERT_TRUE(templ_.problems.empty());
    }

    void TearDown() override {
        for (const auto& [file, bytes] : before_) EXPECT_EQ(ReadText(file), bytes) << file;
    }

    // The template with translations put in by context; the header names the language.
    std::string Catalog(const std::map<std::string, std::string>& translations) {
        // entries[0] is taken to be the header; its text is replaced with a full header naming the
        // language, which the import reads.
        std::vector<PoEntry> entries = templ_.entries;
        entries[0].flags.clear();
        entries[0].strings[0] =
            "Project-Id-Version: demo\nPO-Revision-Date: 2026-12-14 00:00+0000\n"
            "Last-Translator: Tester <t@example.org>\nLanguage-Team: English\nLanguage: en\n"
            "MIME-Version: 1.0\nContent-Type: text/plain; charset=UTF-8\n"
            "Content-Transfer-Encoding: 8bit\nPlural-Forms: nplurals=2; plural=(n != 1);\n";
        for (PoEntry& e : entries) {
            // The header has no context, so it is never matched against a translation.
            if (!e.context) continue;
            if (const auto t = translations.find(*e.context); t != translations.end())
                e.strings[0] = t->second;
        }
        return WritePo(entries);
    }

    // The catalog line of the msgstr of the entry with this context.
    static int StrLine(const std::string& po, const std::string& context) {
        for (const PoEntry& e : ParsePo(po).entries) {
            if (e.context == context) return e.strLine;
        }
        return -1;
    }

    // Reads the template's msgid for a context, and a missing context fails the test with an empty
    // result.
    std::string MsgId(const std::string& context) const {
        for (const PoEntry& e : templ_.entries) {
            if (e.context == context) return e.id;
        }
        ADD_FAILURE() << "no entry " << context;
        return {};
    }

    TempDir dir_;
    fs::path pot_;
    PoFile templ_;
    std::map<fs::path, std::string> before_;
};

TEST_F(TranslationTool, ExportGivesATemplateGettextTakes) {
    // Every line a player reads, in script order: the first title of chapter one among them.
    EXPECT_GT(templ_.entries.size(), 400u);
    EXPECT_EQ(MsgId("chapter1:6"), "第一章　庭の午後");
    EXPECT_EQ(MsgId("chapter1:160"), "温室の修理を手伝う");
    const std::string po = Catalog({{"chapter1:6", "Chapter One: An Afternoon in the Garden"}});
    WriteText(dir_.Path() / "en.po", po);
    const fs::path log = dir_.Path() / "gettext.log";
    // msgfmt --check shows that the written catalog is valid gettext input.
    EXPECT_EQ(Shell("msgfmt --check -o /dev/null " + Q(dir_.Path() / "en.po"), log), 0)
        << ReadText(log);
    // Exported again after the game changed, msgmerge keeps the translation.
    EXPECT_EQ(Shell("msgmerge --quiet --update " + Q(dir_.Path() / "en.po") + " " + Q(pot_), log),
              0)
        << ReadText(log);
    const std::string merged = ReadText(dir_.Path() / "en.po");
    EXPECT_NE(merged.find("Chapter One: An Afternoon in the Garden"), std::string::npos);
    EXPECT_EQ(ParsePo(merged).entries.size(), templ_.entries.size());
}

TEST_F(TranslationTool, ImportWritesAPatchAndFindsEveryFaultByLine) {
    const std::string po = Catalog({
        {"chapter1:6", "Chapter One: An Afternoon in the Garden"},
        {"chapter1:16", "Its sender was [col 8]Chiyo[col 0]."},  // keeps its tags
        {"chapter1:15", "A letter came, just before Obon."},
        {"chapter1:41", "\"Oh, ＄０! How good of you to come.\""},
        {"chapter1:160", "Help mend the greenhouse"},
    });
    WriteText(dir_.Path() / "en.po", po);
    const fs::path out = dir_.Path() / "patch";
    const fs::path log = dir_.Path() / "import.log";
    ASSERT_EQ(Shell(std::string(TVNTOOL_BINARY) + " text import " + Q(kDemoDir) + " " +
                        Q(dir_.Path() / "en.po") + " " + Q(out),
                    log),
              0)
        << ReadText(log);
    // The patch is read back as an archive index from the output directory, so its script entries
    // can be looked up by name. FindEntry returns a negative value for a name the patch lacks.
    ArchiveSlot patch;
    patch.fileName = "qz_data2.tvn";
    patch.layout = IndexLayout::S;
    LoadArchiveIndex(patch, out);
    ASSERT_TRUE(patch.Present());
    EXPECT_GE(FindEntry(patch, "LANGUAGE"), 0);
    EXPECT_GE(FindEntry(patch, "CHAPTER1"), 0);
    EXPECT_LT(FindEntry(patch, "CHAPTER2"), 0);  // untouched scripts stay in the game's archive

    // A dropped placeholder, a character code page 932 lacks and a page that runs over.
    const std::string bad = Catalog({
        {"chapter1:16", "Its sender was Chiyo."},
        {"chapter1:15", "A letter came, a naïve one."},
        {"chapter1:34", "The garden. " + std::string(60, 'x') + " " + std::string(40, 'y') + " " +
                            std::string(40, 'z') + " " + std::string(40, 'w')},
    });
    WriteText(dir_.Path() / "bad.po", bad);
    fs::remove_all(out);
    const std::string import = std::string(TVNTOOL_BINARY) + " text import " + Q(kDemoDir) + " " +
                               Q(dir_.Path() / "bad.po") + " " + Q(out);
    // With --strict, any finding makes the import exit with 1 and write no patch.
    EXPECT_EQ(Shell(import + " --strict", log), 1);
    EXPECT_FALSE(fs::exists(out / "qz_data2.tvn"));
    // Without --strict, the same findings still give exit status 1, but the patch is written.
    EXPECT_EQ(Shell(import, log), 1);
    EXPECT_TRUE(fs::exists(out / "qz_data2.tvn"));  // written all the same
    // Each finding is reported as "catalog path:line: message", with the line being the msgstr
    // line that StrLine recovers from the same text.
    const std::string where = (dir_.Path() / "bad.po").string() + ":";
    const std::string report = ReadText(log);
    EXPECT_NE(report.find(where + std::to_string(StrLine(bad, "chapter1:16")) +
                          ": placeholder [col 8] is missing"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find(where + std::to_string(StrLine(bad, "chapter1:15")) +
                          ": code page 932 cannot hold \"ï\" (U+00EF) at column 20"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find(where + std::to_string(StrLine(bad, "chapter1:34")) +
                          ": chapter1:34: page-overflow"),
              std::string::npos)
        << report;
}

#ifdef TAVRIN_DEMO_SOURCE_DIR
// The demo's English catalog imports without a finding: after a change to the story, export
// again and merge it with msgmerge.
TEST_F(TranslationTool, DemoCatalogImportsClean) {
    // Imports the demo's own English catalog with --strict, so any finding at all fails the test.
    const fs::path log = dir_.Path() / "en.log";
    EXPECT_EQ(Shell(std::string(TVNTOOL_BINARY) + " text import " + Q(kDemoDir) + " " +
                        Q(fs::path(TAVRIN_DEMO_SOURCE_DIR) / "translations" / "en.po") + " " +
                        Q(dir_.Path() / "en") + " --strict",
                    log),
              0)
        << ReadText(log);
}
#endif

}  // namespace
}  // namespace tavrin::testing

// The engine's own interface in the player's language: catalogs read from PO files, the
// language chosen by the setting or the translation patch, every interface text translated in
// every catalog the program ships, and the English texts the game screen draws fitting their
// places.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/resources/file_io.h"
#include "core/resources/script_codec.h"
#include "core/text/interface_catalog.h"
#include "core/text/sjis.h"
#include "screens/system.h"
#include "screens/toolbar.h"
#include "shell/engine.h"
#include "shell/startup.h"
#include "test_game.h"
#include "test_paths.h"
#include "text/interface_text.h"

namespace fs = std::filesystem;

namespace tavrin {
namespace {

const fs::path kCatalogs = fs::path(TAVRIN_SOURCE_DIR) / "po";

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(InterfaceCatalog, KeepsTranslatedEntriesAndReportsWhatTheScreenCannotShow) {
    const PoFile po = ParsePo(R"po(msgid ""
msgstr "Language: en\n"

msgid "はい"
msgstr "Yes"

#, fuzzy
msgid "いいえ"
msgstr "No"

msgid "終了"
msgstr ""

msgctxt "menu"
msgid "確認"
msgstr "View"

msgid "確認"
msgstr "Confirm"

msgid "設定"
msgstr "Réglages"

msgid "%d 件"
msgstr "%s items"

msgid "%d 件目"
msgstr "item %d (100%%)")po");
    ASSERT_TRUE(po.problems.empty());
    std::vector<PoProblem> problems;
    const InterfaceCatalog c = InterfaceCatalog::FromPo(po, &problems);
    struct Case {
        std::string_view context, text, shown;
    };
    const Case cases[] = {
        {"", "はい", "Yes"},
        {"", "いいえ", "いいえ"},  // fuzzy: not yet a translation
        {"", "終了", "終了"},      // untranslated
        {"menu", "確認", "View"},
        {"", "確認", "Confirm"},
        {"other", "確認", "確認"},  // a context the catalog lacks
        {"", "設定", "設定"},       // é is not in code page 932
        {"", "%d 件", "%d 件"},     // conversions changed
        {"", "%d 件目", "item %d (100%%)"},
        {"", "知らない", "知らない"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(k.context.empty() ? c.Find(k.text) : c.Find(k.context, k.text), k.shown)
            << k.context << " " << k.text;
    }
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].line, 22);
    EXPECT_NE(problems[0].message.find("cannot draw"), std::string::npos);
    EXPECT_EQ(problems[1].line, 25);
    EXPECT_NE(problems[1].message.find("conversions"), std::string::npos);
}

TEST(InterfaceCatalog, NamesTheCatalogsOfALanguageMostParticularFirst) {
    const std::pair<std::string_view, std::vector<std::string>> cases[] = {
        {"en", {"en"}},
        {"pt_BR", {"pt_BR", "pt"}},
        {"pt-BR", {"pt-BR", "pt"}},
        {"de_DE.UTF-8", {"de_DE", "de"}},
        {"ca_ES@valencia", {"ca_ES@valencia", "ca_ES", "ca@valencia", "ca"}},
        {"", {}},
        {"C", {}},
        {"POSIX", {}},
        {"ja", {}},
        {"ja_JP.UTF-8", {}},
        {"../../etc/passwd", {}},
        {"en/../x", {}},
        {"en us", {}},
    };
    for (const auto& [language, names] : cases) {
        EXPECT_EQ(CatalogNames(language), names) << language;
    }
}

TEST(InterfaceCatalog, FindsPrintfConversions) {
    const std::pair<std::string_view, std::vector<std::string>> cases[] = {
        {"no conversions", {}}, {"%d of %s", {"%d", "%s"}},        {"100%% sure", {}},
        {"%3d%%", {"%3d"}},     {"%-8.2f %lu", {"%-8.2f", "%lu"}}, {"ends in %", {}},
    };
    for (const auto& [text, found] : cases) EXPECT_EQ(PrintfConversions(text), found) << text;
}

// Every text passed to Tr in the program, as the catalogs' template lists it, has a translation
// in every catalog the program ships, and every catalog is read without a fault.
TEST(InterfaceCatalogs, EveryCatalogTranslatesEveryInterfaceText) {
    const testing::TempDir temp;
    const fs::path pot = temp.Path() / "tavrin.pot";
    const std::string command = "'" + std::string(TAVRIN_SOURCE_DIR) +
                                "/scripts/update-interface-catalogs' --template '" + pot.string() +
                                "' 2>/dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "xgettext (package gettext) could not list the interface texts";
    const PoFile templ = ParsePo(ReadText(pot));
    ASSERT_TRUE(templ.problems.empty());
    std::vector<std::pair<std::string, std::string>> texts;
    for (const PoEntry& entry : templ.entries) {
        if (!entry.id.empty()) texts.emplace_back(entry.context.value_or(""), entry.id);
    }
    // A few texts of each kind, so that a template that lost its keywords fails here.
    const std::set<std::pair<std::string, std::string>> known(texts.begin(), texts.end());
    for (const auto& text : {std::pair<std::string, std::string>{"", "終了"},
                             {"", "システム設定"},
                             {"", "名前の変更"},
                             {"", "上書きしてよろしいですか？"},
                             {"", "セーブしました"},
                             {"scene menu", "確認"}}) {
        EXPECT_TRUE(known.count(text)) << "the template lacks " << text.second;
    }

    int catalogs = 0;
    for (const auto& file : fs::directory_iterator(kCatalogs)) {
        if (file.path().extension() != ".po") continue;
        ++catalogs;
        const PoFile po = ParsePo(ReadText(file.path()));
        EXPECT_TRUE(po.problems.empty()) << file.path();
        std::vector<PoProblem> problems;
        const InterfaceCatalog catalog = InterfaceCatalog::FromPo(po, &problems);
        for (const PoProblem& p : problems) {
            ADD_FAILURE() << file.path().string() << ":" << p.line << ": " << p.message;
        }
        for (const auto& [context, text] : texts) {
            // The catalog's own text for it, whatever it says ("OK" may stay "OK").
            bool translated = false;
            for (const PoEntry& entry : po.entries) {
                translated |= entry.id == text && entry.context.value_or("") == context &&
                              !entry.Translation().empty() && !entry.HasFlag("fuzzy");
            }
            EXPECT_TRUE(translated) << file.path().filename().string() << " does not translate "
                                    << (context.empty() ? "" : context + ": ") << text;
        }
    }
    EXPECT_GT(catalogs, 0);
}

// The language: the "Language" setting when set, else the translation patch's, else the texts
// as written.
TEST(InterfaceLanguage, TheSettingOrThePatchChoosesTheCatalog) {
    struct Case {
        const char* patch;    // the override archive's LANGUAGE entry; nullptr: no patch
        const char* setting;  // nullptr: not set
        const char* exitButton;
        const char* yes;
    };
    const Case cases[] = {
        {nullptr, nullptr, "終了", "はい"},
        {"en", nullptr, "Exit", "Yes"},
        {"en_GB\n", nullptr, "Exit", "Yes"},
        {nullptr, "en", "Exit", "Yes"},
        {"en", "ja", "終了", "はい"},
        {"xx", nullptr, "終了", "はい"},  // no catalog for the language
        {nullptr, "../po/en", "終了", "はい"},
    };
    for (const Case& k : cases) {
        testing::TestGame game;
        game.Script("main", "\\\n").Catalogs(kCatalogs);
        if (k.patch) {
            auto entry = EncodeScriptSource(k.patch);  // as tvntool text import writes it
            ASSERT_TRUE(entry);
            game.Entry(ArchiveId::Data2, "LANGUAGE", *entry);
        }
        if (k.setting) game.Setting("Language", k.setting);
        TForm1& e = game.Start();
        const std::string label =
            std::string(k.patch ? k.patch : "-") + "/" + std::string(k.setting ? k.setting : "-");
        EXPECT_EQ(FindToolbarControl(e.toolbar, "SpeedButton1")->caption, Sjis(k.exitButton))
            << label;
        EXPECT_EQ(Tr(e, "はい"), k.yes) << label;
    }
}

TEST(InterfaceLanguage, TheQuitQuestionAsksInThePlayersLanguage) {
    testing::TestGame game;
    game.Script("main", "\\\n").Catalogs(kCatalogs).Setting("Language", "en");
    TForm1& e = game.Start();
    FormCloseQuery(e);
    ASSERT_FALSE(game.Platform().MessageBoxes().empty());
    EXPECT_EQ(game.Platform().MessageBoxes().back().text, "Quit the game?");
    EXPECT_EQ(game.Platform().MessageBoxes().back().caption, "Confirm");
}

// The confirmation box and the notices draw their texts on the game screen in the player's
// font, at places of fixed width.
TEST(InterfaceLanguage, EnglishTextsOfTheGameScreenFitTheirPlaces) {
    testing::TestGame game;
    game.Script("main", "\\\n").Catalogs(kCatalogs).Setting("Language", "en");
    TForm1& e = game.Start();
    using P = SystemTextPlace;
    const std::pair<P, const char*> texts[] = {
        {P::Question, "タイトルへ戻りますか？"},
        {P::Question, "上書きしてよろしいですか？"},
        {P::Question, "クイックロードしますか？"},
        {P::Yes, "はい"},
        {P::No, "いいえ"},
        {P::Notice, "セーブしました"},
        {P::Notice, "セーブできませんでした"},
        {P::Notice, "セーブデータが壊れています"},
        {P::Notice, "ロードします"},
    };
    for (const auto& [place, japanese] : texts) {
        const std::string shown = Sjis(Tr(e, japanese));
        ASSERT_NE(shown, Sjis(japanese)) << japanese << " has no English text";
        const SystemTextFit fit = MeasureSystemText(e, place, shown);
        EXPECT_GT(fit.width, 0) << shown;
        EXPECT_LE(fit.width, fit.room) << shown;
    }
}

}  // namespace
}  // namespace tavrin

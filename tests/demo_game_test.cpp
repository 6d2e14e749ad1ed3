// The bundled demo game as a whole: its scripts ask only for scripts, labels, pictures, sounds,
// maps, effects and glossary entries that exist, the generator draws the system pictures in the
// layouts the engine reads, and the scripts survive packing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "resources/archive.h"
#include "resources/file_io.h"
#include "resources/png_io.h"
#include "resources/script_codec.h"
#include "text/sjis.h"
#include "text/text_page.h"

namespace fs = std::filesystem;

namespace tavrin {
namespace {

#ifdef TAVRIN_DEMO_SOURCE_DIR
const fs::path kSourceDir = TAVRIN_DEMO_SOURCE_DIR;
const fs::path kBuildDir = TAVRIN_DEMO_BUILD_DIR;
#else
const fs::path kSourceDir;
const fs::path kBuildDir;
#endif

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::vector<std::string> ReadLines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
    }
    return lines;
}

// Everything the demo's sources define, by kind, names upper-cased.
struct Game {
    std::map<std::string, std::vector<std::string>> scripts;  // name -> lines
    std::set<std::string> pictures, sounds, music;
    std::set<std::string> maps, effects;
    std::set<int> glossary;

    std::set<std::string> Labels(const std::string& script) const {
        std::set<std::string> labels;
        auto it = scripts.find(script);
        if (it == scripts.end()) return labels;
        for (const auto& l : it->second) {
            if (!l.empty() && l[0] == ':') labels.insert(Upper(l.substr(1)));
        }
        return labels;
    }
};

Game LoadGame() {
    Game g;
    for (const auto& e : fs::directory_iterator(kSourceDir / "scripts")) {
        if (e.path().extension() == ".txt") {
            g.scripts[Upper(e.path().stem().string())] = ReadLines(e.path());
        }
    }
    for (const auto& rel : ReadLines(kBuildDir / "game-assets" / "assets.list")) {
        const fs::path p(rel);
        const std::string kind = p.parent_path().string();
        const std::string name = Upper(p.stem().string());
        if (kind == "pictures" || kind == "jpeg") g.pictures.insert(name);
        if (kind == "effects" || kind == "loops" || kind == "voices") g.sounds.insert(name);
        if (kind == "music") g.music.insert(name);
    }
    auto names = [&](const std::string& script, std::set<std::string>& out) {
        for (const auto& l : g.scripts[script]) {
            if (l.size() > 1 && l[0] == ':' && Upper(l) != ":END") out.insert(Upper(l.substr(1)));
        }
    };
    names("MAP", g.maps);
    names("EFFECT", g.effects);
    for (const auto& l : g.scripts["TIPS"]) {
        if (l.size() > 1 && l[0] == ':' && std::isdigit(static_cast<unsigned char>(l[1]))) {
            g.glossary.insert(std::stoi(l.substr(1)));
        }
    }
    return g;
}

// Side scripts have line formats of their own.
bool IsSideScript(const std::string& name) {
    return name == "MAP" || name == "TIPS" || name == "EFFECT" || name == "ENDROLL" ||
           name == "SPEAKERS";
}

// The engine's command keywords, in its table order: the first that matches wins, so "sel2"
// is not "select" and "seloop " is not "se ".
constexpr const char* kKeywords[] = {
    "gra ",     "music ",  "voice",      "go ",     "clrb",     "select",  "clickmap ",
    "switch",   "chain ",  "wait_v_end", "string ", "calc ",    "if ",     "ptset ",
    "call ",    "end",     "mode ",      "load",    "gameinit", "grb ",    "win_close",
    "special ", "gameclr", "partsload ", "movie ",  "mark ",    "iris",    "fix",
    "sleep ",   "seltree", "update",     "direct ", "save",     "break",   "win_open",
    "title ",   "backto",  "sel2",       "return ", "roll ",    "anim",    "shake",
    "cjmp",     "setname", "subtitle",   "viewer",  "se ",      "seloop ", "seoff",
    "exitgame", "rec",     "tw_set ",    "exit",    "obj_",     "sroll",   "scroll ",
    "kaisou",   "chgprm",  "cgfull",     "effect",  "naviload"};

std::string Keyword(const std::string& line) {
    const std::string low = [&] {
        std::string s = line.substr(1);
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }();
    for (const char* k : kKeywords) {
        if (low.rfind(k, 0) == 0) return k;
    }
    return {};
}

// The argument as the engine takes it: after a keyword ending in a blank at once, otherwise
// after one separator.
std::string Argument(const std::string& line, const std::string& keyword) {
    const size_t at = keyword.back() == ' ' ? 1 + keyword.size() : 2 + keyword.size();
    return at <= line.size() ? line.substr(at) : std::string();
}

std::string UpTo(const std::string& s, const std::string& stops) {
    return s.substr(0, std::min(s.size(), s.find_first_of(stops)));
}

// Checks one command line (or the command an "if " runs) and the tags of a text line; every
// problem is one message naming the script and line.
void CheckLine(const Game& g, const std::string& script, const std::string& line,
               std::vector<std::string>& problems, const std::string& where) {
    auto problem = [&](const std::string& what) { problems.push_back(where + ": " + what); };
    auto picture = [&](const std::string& name) {
        const std::string n = Upper(name);
        if (n.empty() || (n[0] == 'S' && n.size() == 4)) return;  // a solid colour
        if (!g.pictures.count(n)) problem("no picture " + name);
        if (n[0] == 'B' && !g.pictures.count("M" + n.substr(1))) problem("no mask for " + name);
    };
    auto sound = [&](const std::string& name) {
        if (!g.sounds.count(Upper(name))) problem("no sound " + name);
    };
    auto jump = [&](const std::string& target) {
        // "name" or "name:label" of another script.
        const std::string name = Upper(UpTo(target, ": "));
        if (!g.scripts.count(name)) return problem("no script " + name);
        const size_t colon = target.find(':');
        if (colon != std::string::npos && !g.Labels(name).count(Upper(target.substr(colon + 1)))) {
            problem("no label " + target);
        }
    };
    auto label = [&](const std::string& l) {
        if (!g.Labels(script).count(Upper(l))) problem("no label " + l + " in " + script);
    };
    if (line.empty()) return;
    if (line[0] == '*' || line[0] == '@') {
        const std::string k = Keyword(line);
        if (k.empty()) return problem("unknown command " + line);
        const std::string arg = Argument(line, k);
        if (k == "gra " || k == "grb ") picture(UpTo(arg, " ,]"));
        if (k == "partsload ") {
            std::stringstream ss(arg);
            for (std::string part; std::getline(ss, part, ',');) picture(part);
        }
        if (k == "scroll ") picture(UpTo(arg, ","));
        if (k == "voice" || k == "se " || k == "seloop ") sound(arg);
        if (k == "music ") {
            const int n = std::atoi(arg.c_str());
            char name[8];
            std::snprintf(name, sizeof(name), "M%02d", n);
            if (n > 0 && !g.music.count(name)) problem(std::string("no music ") + name);
        }
        if (k == "chain ") jump(arg);
        if (k == "call " && arg.rfind('$', 0) != 0) jump(arg);
        if (k == "go ") label(arg);
        if (k == "clickmap " && !g.maps.count(Upper(arg))) problem("no map " + arg);
        if (k == "effect" && !g.effects.count(Upper(arg))) problem("no effect " + arg);
        if (k == "special " && arg.rfind('5', 0) == 0 && !g.scripts.count("ENDROLL")) {
            problem("the credits need the endroll script");
        }
        if (k == "if ") {
            const size_t close = arg.find(')');
            if (close == std::string::npos) return problem("an if without ')'");
            std::string rest = arg.substr(close + 1);
            rest.erase(0, rest.find_first_not_of(' '));
            if (!rest.empty() && (rest[0] == '*' || rest[0] == '@')) {
                CheckLine(g, script, rest, problems, where);
            } else if (!rest.empty() && rest[0] != '!') {
                label(rest);
            }
        }
        return;
    }
    if (std::string(";:{}!>\\=~+").find(line[0]) != std::string::npos) return;
    // A text line: the tags that name things.
    for (size_t at = line.find('['); at != std::string::npos; at = line.find('[', at + 1)) {
        const std::string tag = line.substr(at + 1);
        const std::string low = Upper(tag);
        if (low.rfind("GRA ", 0) == 0) picture(UpTo(tag.substr(4), " ,]"));
        if (low.rfind("VOICE ", 0) == 0) sound(tag.substr(6));
        if (tag.rfind('@', 0) == 0 && !g.glossary.count(std::atoi(tag.c_str() + 1))) {
            problem("no glossary entry " + UpTo(tag, "]"));
        }
    }
}

class DemoGame : public ::testing::Test {
  protected:
    void SetUp() override {
        if (kSourceDir.empty()) GTEST_SKIP() << "the demo game is not part of this build";
    }
};

TEST_F(DemoGame, ScriptsAskOnlyForThingsTheGameHas) {
    const Game g = LoadGame();
    for (const char* needed : {"MAIN", "MAIN2", "MAP", "TIPS", "EFFECT", "ENDROLL"}) {
        EXPECT_TRUE(g.scripts.count(needed)) << needed;
    }
    std::vector<std::string> problems;
    for (const auto& [name, lines] : g.scripts) {
        if (IsSideScript(name)) continue;  // side scripts have their own line formats
        for (size_t i = 0; i < lines.size(); ++i) {
            CheckLine(g, name, lines[i], problems, name + ":" + std::to_string(i + 1));
        }
    }
    for (const auto& p : problems) ADD_FAILURE() << p;
}

TEST_F(DemoGame, CheckerCatchesBrokenReferences) {
    // The checker itself, on lines that go wrong in the ways scripts do.
    Game g = LoadGame();
    g.scripts["T"] = {":here", "*go here"};
    const char* bad[] = {"*gra Anowhere 9",    "[gra Bnobody L 0]「……」",
                         "*voice XYZ999",      "*go there",
                         "*chain nowhere",     "*chain main:nolabel",
                         "*if (V001=1) there", "*if (V001=1) *se NOISE",
                         "*clickmap nomap",    "*effect noeffect",
                         "*music 42",          "[@99]は",
                         "*grq Agarden"};
    for (const char* line : bad) {
        std::vector<std::string> problems;
        CheckLine(g, "T", line, problems, "T:1");
        EXPECT_FALSE(problems.empty()) << line;
    }
    const char* good[] = {"*gra S00g 0", "*if (V001=1) here", "*sel2",           "*seloop SE_RAIN",
                          "*go HERE",    "*chain main:title", "[col 2]赤[col 0]"};
    for (const char* line : good) {
        std::vector<std::string> problems;
        CheckLine(g, "T", line, problems, "T:1");
        EXPECT_TRUE(problems.empty()) << line << ": " << (problems.empty() ? "" : problems[0]);
    }
}

// Lays the story's text out with the engine's own cursor rules and reports every character
// that would fall below its layer: the message window shows a speaker row and three text rows,
// the full-screen layer sixteen rows, and text typed further down is drawn off the window.
class PageLayoutChecker {
  public:
    PageLayoutChecker(const Game& g, std::string surname) : surname_(std::move(surname)) {
        const auto& tips = g.scripts.at("TIPS");
        for (size_t i = 0; i + 1 < tips.size(); ++i) {
            if (tips[i].size() > 1 && tips[i][0] == ':' &&
                std::isdigit(static_cast<unsigned char>(tips[i][1]))) {
                glossary_[std::stoi(tips[i].substr(1))] = tips[i + 1];
            }
        }
    }

    std::vector<std::string> Check(const std::string& script,
                                   const std::vector<std::string>& lines) {
        problems_.clear();
        fullScreen_ = false;
        NewPage();
        for (size_t i = 0; i < lines.size(); ++i) {
            where_ = script + ":" + std::to_string(i + 1);
            Line(lines[i]);
        }
        return problems_;
    }

  private:
    void NewPage() {
        ClearTextPage(page_);
        reported_ = false;
    }

    void Line(const std::string& line) {
        if (line.empty()) {
            page_.row += 1;
            return;
        }
        const char first = line[0];
        if (first == '*' || first == '@') {
            const std::string k = Keyword(line);
            if (k == "mode ") {
                fullScreen_ = std::atoi(Argument(line, k).c_str()) != 0;
                NewPage();
            }
            // After a choice or a closed window the next character starts a fresh page.
            if (k == "select" || k == "sel2" || k == "clickmap " || k == "win_close") NewPage();
            return;
        }
        if (first == '{' || first == '}' || first == '\\' || first == '~' || first == '+') {
            NewPage();
            return;
        }
        if (std::string(";:!=").find(first) != std::string::npos) return;
        const std::optional<std::string> sjis = Utf8ToCp932(line);
        if (!sjis) return problem("not code page 932");
        if (first == '>') {
            page_.column = 0;
            page_.row = 0;
            Type(sjis->substr(1), true);
        } else if (Type(*sjis, false)) {
            return;  // a wait mark ended the line where it stands
        }
        page_.column = 0;
        page_.row += 1;
    }

    // Types one line; true when a wait or page mark ended it early.
    bool Type(std::string_view text, bool speaker) {
        size_t at = 0;
        while (at < text.size()) {
            const auto c = static_cast<uint8_t>(text[at]);
            if (c == '%') {
                for (++at;
                     at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]));) {
                    ++at;
                }
                continue;
            }
            if (c == '[' || c == '<') {
                const size_t close = text.find(c == '[' ? ']' : '>', at);
                const std::string_view inside =
                    text.substr(at + 1, close == std::string_view::npos ? close : close - at - 1);
                at = close == std::string_view::npos ? text.size() : close + 1;
                if (c == '[') Tag(inside, speaker);
                continue;
            }
            const size_t n = TypedCharBytes(text.substr(at));
            const std::string_view ch = text.substr(at, n);
            at += n;
            const uint32_t code = n == 2 ? (uint32_t{c} << 8) | static_cast<uint8_t>(ch[1]) : c;
            if (code == 0x81A5 || code == 0x81A4) {  // ▼ waits, then turns the page; ▽ turns it
                NewPage();
                return true;
            }
            if (code == 0x81AC) return true;               // 〓: a wait on the same page
            if (code == 0x8190 && at + 1 < text.size()) {  // ＄ and a full-width digit
                at += 2;
                Put(Sjis(surname_), speaker);
                continue;
            }
            Put(ch, speaker);
        }
        return false;
    }

    void Tag(std::string_view tag, bool speaker) {
        const std::string upper = SjisUpper(tag);
        if (upper == "1" || upper == "2") page_.largeText = upper == "2";
        if (!tag.empty() && tag[0] == '@') Put(Sjis(glossary_[std::atoi(tag.data() + 1)]), speaker);
        if (!tag.empty() && tag[0] == '?') Put("100", speaker);  // room for a three-digit value
    }

    void Put(std::string_view text, bool speaker) {
        for (size_t at = 0; at < text.size();) {
            const size_t n = TypedCharBytes(text.substr(at));
            const auto c = static_cast<uint8_t>(text[at]);
            const uint32_t code =
                n == 2 ? (uint32_t{c} << 8) | static_cast<uint8_t>(text[at + 1]) : c;
            PlaceCursor(page_, {!fullScreen_, speaker}, code);
            const int lastRow = fullScreen_ ? kFullScreenLayout.rows - 1 : 3;
            if (page_.row > lastRow && !reported_) {
                problem("text runs to row " + std::to_string(page_.row) +
                        " of a layer of rows 0.." + std::to_string(lastRow));
                reported_ = true;
            }
            AdvanceCursor(page_, static_cast<int>(n), !fullScreen_);
            at += n;
        }
    }

    void problem(const std::string& what) { problems_.push_back(where_ + ": " + what); }

    std::string surname_;
    std::map<int, std::string> glossary_;
    std::vector<std::string> problems_;
    std::string where_;
    TextPage page_;
    bool fullScreen_ = false;
    bool reported_ = false;
};

TEST_F(DemoGame, EveryPageFitsItsTextLayer) {
    const Game g = LoadGame();
    // The demo has no name entry, so the player is always called by the default surname.
    PageLayoutChecker checker(g, "山田");
    for (const auto& [name, lines] : g.scripts) {
        if (IsSideScript(name)) continue;
        for (const auto& p : checker.Check(name, lines)) ADD_FAILURE() << p;
    }
}

TEST_F(DemoGame, PageCheckerFindsTextBelowTheWindow) {
    const Game g = LoadGame();
    PageLayoutChecker checker(g, "山田");
    struct Case {
        std::vector<std::string> lines;
        bool fits;
    } cases[] = {
        // Three rows of narration fit; a fourth does not.
        {{"一行目。", "二行目。", "三行目。", "\\"}, true},
        {{"一行目。", "二行目。", "三行目。", "四行目。", "\\"}, false},
        // A long line wraps into the rows it needs; a blank line takes a row too.
        {{std::string(24 * 3, 'a'), "あ", "\\"}, true},
        {{"あいうえおかきくけこさしすせそたちつてとなにぬねの", "二行目。", "三行目。", "\\"},
         false},
        {{"一行目。", "", "三行目。", "四行目。", "\\"}, false},
        // A speaker's row does not count against the three.
        {{">【葵】", "「一」", "「二」", "「三」", "\\"}, true},
        // The name and glossary words take their room.
        {{"＄０＄０＄０＄０＄０＄０＄０＄０＄０＄０＄０＄０", "二行目。", "\\"}, true},
        {{"＄０＄０＄０＄０＄０＄０＄０＄０＄０＄０＄０＄０＄０", "二行目。", "三行目。", "\\"},
         false},
        // A mark that waits for a click and turns the page starts the count again.
        {{"一行目。", "二行目。", "三行目。▼", "一行目。", "\\"}, true},
        {{"一行目。", "二行目。", "三行目。", "〓", "四行目。", "\\"}, false},
        // The full-screen layer holds sixteen rows.
        {{"*mode 1", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14",
          "15", "16", "\\"},
         true},
        {{"*mode 1", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14",
          "15", "16", "17", "\\"},
         false},
    };
    for (const Case& c : cases) {
        const auto problems = checker.Check("T", c.lines);
        EXPECT_EQ(problems.empty(), c.fits) << c.lines[0] << (problems.empty() ? "" : problems[0]);
    }
}

TEST_F(DemoGame, SystemPicturesHaveTheLayoutsTheEngineReads) {
    struct Case {
        const char* name;
        int width, height;  // 0: any
    } cases[] = {
        {"sys_sw", 0, 96},       {"sys_sw2", 0, 96},    {"sys_qbtn", 184, 110},
        {"sys_clickw", 360, 50}, {"sys_gaiji", 48, 24}, {"sys_tw0", 800, 360},
        {"sys_tips", 0, 0},
    };
    std::map<std::string, Surface> loaded;
    for (const Case& c : cases) {
        const auto bytes =
            ReadWholeFile(kBuildDir / "game-assets" / "pictures" / (std::string(c.name) + ".png"));
        ASSERT_TRUE(bytes) << c.name;
        auto picture = DecodePng(*bytes);
        ASSERT_TRUE(picture) << c.name;
        if (c.width) {
            EXPECT_EQ(picture->Width(), c.width) << c.name;
        }
        if (c.height) {
            EXPECT_EQ(picture->Height(), c.height) << c.name;
        }
        loaded[c.name] = std::move(*picture);
    }
    // Option texts longer than 27 bytes switch to the wide button: it must be wider.
    EXPECT_GT(loaded["sys_sw2"].Width(), loaded["sys_sw"].Width());
    EXPECT_GE(loaded["sys_sw"].Width(), 12 * 27 + 32);
    // The pop-up is colour over coverage: two halves.
    EXPECT_EQ(loaded["sys_tips"].Height() % 2, 0);
    // The two picture glyphs are white on black coverage, both drawn.
    const Surface& gaiji = loaded["sys_gaiji"];
    EXPECT_EQ(gaiji.Row(12)[3 * 12], 255);       // the middle of the filled diamond
    EXPECT_EQ(gaiji.Row(12)[3 * (24 + 12)], 0);  // the hole of the open one
    EXPECT_EQ(gaiji.Row(0)[0], 0);
}

TEST_F(DemoGame, CharactersHaveSoftMasksOfTheirOwnSize) {
    const Game g = LoadGame();
    int characters = 0;
    for (const std::string& name : g.pictures) {
        if (name[0] != 'B') continue;
        ++characters;
        const fs::path dir = kBuildDir / "game-assets" / "pictures";
        // The files keep the case the generator gave them; find them without regard to case.
        const auto imageFile = FindFileNoCase(dir, name + ".PNG");
        const auto maskFile = FindFileNoCase(dir, "M" + name.substr(1) + ".PNG");
        ASSERT_TRUE(imageFile && maskFile) << name;
        const auto image = DecodePng(*ReadWholeFile(*imageFile));
        const auto mask = DecodePng(*ReadWholeFile(*maskFile));
        ASSERT_TRUE(image && mask) << name;
        EXPECT_EQ(image->Width(), mask->Width()) << name;
        EXPECT_EQ(image->Height(), 600) << name;  // mirroring assumes 600 rows
        EXPECT_EQ(mask->Height(), 600) << name;
        bool transparent = false, opaque = false, soft = false;
        for (int y = 0; y < mask->Height(); ++y) {
            for (int x = 0; x < mask->Width(); ++x) {
                const uint8_t v = mask->Row(y)[3 * x];
                transparent |= v == 0;
                opaque |= v == 255;
                soft |= v > 40 && v < 215;
            }
        }
        EXPECT_TRUE(transparent && opaque && soft) << name;
    }
    EXPECT_GE(characters, 6);
}

TEST_F(DemoGame, ScriptArchiveHoldsEveryScriptAsWritten) {
    ArchiveSlot slot;
    slot.fileName = "qz_data.tvn";
    slot.layout = IndexLayout::S;
    LoadArchiveIndex(slot, kBuildDir / "game");
    ASSERT_TRUE(slot.Present());
    const Game g = LoadGame();
    for (const auto& [name, lines] : g.scripts) {
        const int index = FindEntry(slot, name);
        ASSERT_GE(index, 0) << name;
        const auto entry = ReadEntry(slot, index);
        ASSERT_TRUE(entry) << name;
        std::string source;
        for (const auto& l : lines) source += l + "\n";
        EXPECT_EQ(DecodeScriptEntry(*entry), source) << name;
    }
}

}  // namespace
}  // namespace tavrin

// The script checker: the broken fixture game gives exactly its findings, text pages are laid
// out with the engine's cursor rules, names in commands and tags are looked up where the engine
// looks, and `tavrin --check` reports and exits as a compiler does.
#include "devtools/script_checker.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/resources/file_io.h"
#include "core/text/sjis.h"
#include "test_game.h"
#include "test_paths.h"

namespace tavrin::testing {
namespace {
namespace fs = std::filesystem;

const fs::path kFixtureDir = TAVRIN_CHECK_FIXTURE_DIR;

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

Bytes ScriptBytesOf(const std::vector<std::string>& utf8Lines) {
    Bytes out;
    for (const auto& l : utf8Lines) {
        const std::string sjis = Sjis(l);
        EXPECT_TRUE(l.empty() || !sjis.empty()) << l;
        out.insert(out.end(), sjis.begin(), sjis.end());
        out.push_back(0);
    }
    return out;
}

Surface Picture() {
    return Surface(8, 8);
}

// The fixture's sources packed into archives, with the few entries its scripts may name.
void BuildBrokenGame(TestGame& game) {
    for (const char* name : {"main", "map", "tips", "effect"}) {
        game.Script(name, ReadText(kFixtureDir / (std::string(name) + ".txt")));
    }
    // "sub" holds a line of two bytes that code page 932 leaves unassigned.
    Bytes sub = ScriptBytesOf({":here"});
    for (uint8_t b : {uint8_t{0x85}, uint8_t{0x40}, uint8_t{0}}) sub.push_back(b);
    const Bytes end = ScriptBytesOf({"*end"});
    sub.insert(sub.end(), end.begin(), end.end());
    NegateBytes(sub);
    game.Entry(ArchiveId::Data, "sub", sub);
    game.Picture("Aroom", Picture()).Picture("Bhero", Picture());
    game.Picture("sys_sw", Picture()).Picture("sys_tips", Picture());
    game.Entry(ArchiveId::Bgm, "M01", Bytes(16, 0));
    game.Write();
}

struct Expected {
    const char* script;
    int line;
    FindingKind kind;
};

TEST(ScriptChecker, BrokenGameGivesExactlyItsFindings) {
    TestGame game;
    BuildBrokenGame(game);
    const auto read = ReadGameForCheck(game.GameDir());
    ASSERT_TRUE(read) << read.error();
    const std::vector<Finding> findings = CheckGame(*read);
    using K = FindingKind;
    const Expected expected[] = {
        {"main", 10, K::MissingPicture},     // Agarden
        {"main", 11, K::MissingPicture},     // Bhero's mask Mhero
        {"main", 12, K::UnknownCommand},     // grq
        {"main", 13, K::MissingLabel},       // go nowhere
        {"main", 14, K::MissingLabel},       // call sub:there
        {"main", 15, K::MissingScript},      // chain lost
        {"main", 16, K::MissingSound},       // the command after an if
        {"main", 17, K::MissingVoice},       // voice V_NONE
        {"main", 18, K::MissingMusic},       // music 7
        {"main", 19, K::MissingAnimation},   // anim Kfire
        {"main", 20, K::MissingMovie},       // movie opening.mpg
        {"main", 21, K::MissingMap},         // clickmap yard
        {"main", 25, K::MissingEffect},      // effect SPARKLE
        {"main", 26, K::MissingGlossary},    // [@42]
        {"main", 28, K::MissingBlock},       // switch DOOR
        {"main", 32, K::PageOverflow},       // a fourth row of narration
        {"main", 34, K::UnbalancedBlock},    // a } that closes nothing
        {"main", 42, K::MissingArgument},    // sleep without its time
        {"main", 43, K::BadArgument},        // transition 30
        {"main", 44, K::BadExpression},      // V001+
        {"main", 45, K::UnclosedCondition},  // if ( without )
        {"main", 46, K::DuplicateLabel},     // start, again
        {"main", 47, K::UnclosedTag},        // [col 8
        {"main", 48, K::UnknownTag},         // [wiat 5]
        {"main", 49, K::ExtraArgument},      // win_open now
        {"map", 4, K::SideScript},           // an area without its corners
        {"sub", 2, K::NotCodePage932},
    };
    ASSERT_EQ(findings.size(), std::size(expected));
    for (size_t i = 0; i < findings.size(); ++i) {
        EXPECT_EQ(findings[i].script, expected[i].script) << FormatFinding(findings[i]);
        EXPECT_EQ(findings[i].line, expected[i].line) << FormatFinding(findings[i]);
        EXPECT_EQ(findings[i].kind, expected[i].kind) << FormatFinding(findings[i]);
    }
}

// A game read once, whose script "t" each case replaces.
class CheckOneScript : public ::testing::Test {
  protected:
    void SetUp() override {
        game_.Script("tips",
                     ":0\n夕顔\n白い花。\n:7\n長い長い長い長い長い長い長い長い言葉\n説明。\n");
        game_.Script("other", ":far\n*end\n");
        game_.Script("t", "");
        game_.Script("speakers", "【葵】\n");
        game_.Script("map", ":yard\n1\n池,0,0,10,10\n");
        game_.Picture("Aroom", Picture()).Picture("Bhero", Picture()).Picture("Mhero", Picture());
        game_.Picture("sys_sw", Picture()).Picture("sys_tips", Picture());
        game_.Entry(ArchiveId::Se2, "SE_RAIN", Bytes(16, 0));
        game_.Entry(ArchiveId::Wav1, "V001", Bytes(16, 0));
        game_.Write();
        auto read = ReadGameForCheck(game_.GameDir());
        ASSERT_TRUE(read) << read.error();
        checked_ = std::move(*read);
    }

    std::vector<Finding> Check(const std::vector<std::string>& lines) {
        for (CheckedScript& s : checked_.scripts) {
            if (s.name == "t") s.text = ScriptBytesOf(lines);
        }
        std::vector<Finding> out;
        for (Finding& f : CheckGame(checked_)) {
            if (f.script == "t") out.push_back(std::move(f));
        }
        return out;
    }

    TestGame game_;
    GameUnderCheck checked_;
};

TEST_F(CheckOneScript, LooksNamesUpWhereTheEngineDoes) {
    using K = FindingKind;
    const struct {
        const char* line;
        std::optional<FindingKind> finding;  // nothing: the line is sound
    } cases[] = {
        {"*gra Aroom 5", {}},
        {"@GRA aroom,5", {}},  // "@" and upper case dispatch the same command
        {"*gra Bhero R 0", {}},
        {"*gra S00g 0", {}},  // a solid colour is no picture
        {"*gra Anowhere 9", K::MissingPicture},
        {"*gra Xroom 0", K::MissingPicture},  // no layer for that letter
        {"*grb Bnobody C", K::MissingPicture},
        {"*partsload Aroom,Anone", K::MissingPicture},
        {"*direct Anone,100,0,0", K::MissingPicture},
        {"*scroll Anone,0,10,0", K::MissingPicture},
        {"[gra Bhero L 0]「……」", {}},
        {"[gra Bnobody L 0]「……」", K::MissingPicture},
        {"[voice V001]「はい」", {}},
        {"[voice V404]「はい」", K::MissingVoice},
        {"*seloop SE_RAIN", {}},  // not taken for "se "
        {"*se se_rain", {}},
        {"*chain other:far", {}},
        {"*chain other:near", K::MissingLabel},
        {"*call $1", {}},  // a script named by a string slot is known only in play
        {"*if (V001=1) *chain nowhere", K::MissingScript},
        {"*if (V001=1) !V002=1", {}},
        {"*sel2", K::MissingBlock},
        {"*cjmp V001", K::MissingBlock},
        {"*special 5", K::MissingScript},  // the credits read "endroll"
        {"*viewer cg", K::MissingScript},
        {"*music 0", {}},
        {"*music -50", {}},
        {"[@7]は", {}},
        {"*exitgame", {}},  // found before "exit"
        {"*obj_load 0,Aroom", {}},
        {"*OBJ_B_SHOW", {}},
        {"*obj_ load 0,Aroom", K::UnknownCommand},  // the blank hides the sub-command
        {"*obj_move 0", K::UnknownCommand},
        {"*", K::UnknownCommand},
    };
    for (const auto& c : cases) {
        const auto found = Check({c.line});
        if (c.finding) {
            ASSERT_EQ(found.size(), 1u) << c.line;
            EXPECT_EQ(found[0].kind, *c.finding) << FormatFinding(found[0]);
            EXPECT_EQ(found[0].line, 1) << c.line;
        } else {
            EXPECT_TRUE(found.empty()) << c.line << ": " << FormatFinding(found[0]);
        }
    }
}

// One broken line per argument rule of the command rows, each giving one finding of its kind
// at its line; the line before each case is sound, so the line number is checked too.
TEST_F(CheckOneScript, ReadsEveryArgumentAsTheCommandRowsSay) {
    using K = FindingKind;
    const struct {
        std::string line;
        FindingKind kind;
        const char* says;  // a piece of the message
    } cases[] = {
        // A keyword without its argument is a command missing its argument.
        {"*music", K::MissingArgument, "TRACK"},
        {"*gra", K::MissingArgument, "NAME"},
        {"*go", K::MissingArgument, "LABEL"},
        {"*sleep", K::MissingArgument, "MS"},
        {"*gra ", K::MissingArgument, "NAME"},
        {"*scroll Aroom,0", K::MissingArgument, "PERIOD"},
        {"*anim", K::MissingArgument, "NAME"},
        {"*obj_set 0", K::MissingArgument, "3 arguments"},
        {"*if (V001=1)", K::MissingArgument, "label"},
        // Numbers, their ranges, positions and colours.
        {"*sleep abc", K::BadArgument, "not a number"},
        {"*mode 2", K::BadArgument, "outside 0 to 1"},
        {"*mark 90000", K::BadArgument, "outside 0 to 80000"},
        {"*gra Aroom 30", K::BadArgument, "transition 30"},
        {"*gra Aroom R extra", K::BadArgument, "\"extra\""},
        {"*clrb 30", K::BadArgument, "outside 0 to 24"},
        {"*clrb 3X", K::BadArgument, "L, R or C"},
        {"*scroll Aroom,5,10,0", K::BadArgument, "DIRECTION 5"},
        {"*shake 3", K::BadArgument, "KIND 3"},
        {"*special 9", K::BadArgument, "KIND 9"},
        {"*special 2,100", K::BadArgument, "three numbers"},
        {"*string 25 text", K::BadArgument, "SLOT 25"},
        {"*string text", K::BadArgument, "slot number"},
        {"*naviload 7", K::BadArgument, "KIND 7"},
        {"*obj_load 40,Aroom", K::BadArgument, "slot 40"},
        {"*gra S0x0 0", K::BadArgument, "three digits"},
        {"[col 9]あ", K::BadArgument, "outside 0 to 8"},
        {"[$12]あ", K::BadArgument, "outside 0 to 9"},
        {"[wait x]あ", K::BadArgument, "number"},
        {"*title " + std::string(70, 'a'), K::BadArgument, "70 bytes"},
        // Arguments the command does not read.
        {"*gra Aroom 5 9", K::ExtraArgument, "2 transition numbers"},
        {"*gra Bhero L R 0", K::ExtraArgument, "2 position letters"},
        {"*direct Aroom,1,2,3,4", K::ExtraArgument, "takes 4 arguments"},
        {"*win_open now", K::ExtraArgument, "no argument"},
        {"*special 3 slowly", K::ExtraArgument, "nothing after"},
        // Expressions, conditions and assignments the engine would read as 0 or pass over.
        {"!V001=V001+", K::BadExpression, "ends with an operator"},
        {"!V01=1", K::BadExpression, "3 digits"},
        {"*calc V001=3*/2", K::BadExpression, "two operators"},
        {"!X001=1", K::BadExpression, "V, P, S, G, E, F or T"},
        {"*ptset 0,0,V01,1,1,1", K::BadExpression, "X2"},
        {"*obj_del v001", K::BadExpression, "upper case"},
        {"*if (V001=) !V002=1", K::BadExpression, "empty expression"},
        {"*if (V001=1) !V002=R", K::BadExpression, "R takes a number"},
        {"[?V001+]", K::BadExpression, "ends with an operator"},
        {"*obj_set 0,V01,0", K::BadExpression, "3 digits"},
        // "if" without its brackets.
        {"*if (V001=1 far", K::UnclosedCondition, "without )"},
        {"*if V001=1) !V002=1", K::UnclosedCondition, "in brackets"},
        // Choices without their group, and tags.
        {"*select", K::MissingBlock, "{ option lines"},
        {"*clickmap yard", K::MissingBlock, "{ group"},
        {"[col 8", K::UnclosedTag, "[col"},
        {"[wiat 5]あ", K::UnknownTag, "did you mean [wait]"},
        // Names with a near one: "did you mean".
        {"*musik 3", K::UnknownCommand, "did you mean *music"},
        {"*gra Aroon 5", K::MissingPicture, "did you mean Aroom"},
        {"*se SE_RIAN", K::MissingSound, "did you mean SE_RAIN"},
        {"*chain othr", K::MissingScript, "did you mean other"},
        {"*chain other:fra", K::MissingLabel, "did you mean far"},
        {"*obj_sett 0,1,1", K::UnknownCommand, "did you mean obj_set"},
    };
    for (const auto& c : cases) {
        const auto found = Check({"一行目。", c.line});
        ASSERT_EQ(found.size(), 1u)
            << c.line << (found.empty() ? "" : ": " + FormatFinding(found[0]));
        EXPECT_EQ(found[0].kind, c.kind) << FormatFinding(found[0]);
        EXPECT_EQ(found[0].line, 2) << FormatFinding(found[0]);
        EXPECT_NE(found[0].message.find(c.says), std::string::npos) << FormatFinding(found[0]);
    }
    // Sound lines of the same commands.
    for (const char* sound : {"*shake 0,20", "*shake 2,24,40", "*special 2,120,480,6", "*clrb 0C",
                              "*clrb", "*gra Bhero,5,R", "*naviload", "*cjmp\n{\n}",
                              "*obj_set 0,V001*10+150,0-V001*4+470", "*if (V001>=3|F010=1) !F100=1",
                              "*direct Aroom", "[voice V001]「はい」", "*string 9 第二章"}) {
        std::vector<std::string> lines;
        std::stringstream in(sound);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        const auto found = Check(lines);
        EXPECT_TRUE(found.empty()) << sound << ": " << FormatFinding(found[0]);
    }
}

TEST_F(CheckOneScript, FindsDuplicateLabelsAndVoicesBeforeTheirSpeakers) {
    using K = FindingKind;
    const struct {
        std::vector<std::string> lines;
        int line;  // of the one finding; 0: none
        std::optional<FindingKind> kind;
    } cases[] = {
        {{":a", "一行目。", ":A"}, 3, K::DuplicateLabel},  // labels are found without case
        {{":a", ":b"}, 0, {}},
        // In drama mode a listed speaker's line waits for its own voice.
        {{"*voice V001", ">【葵】", "「はい」", "\\"}, 1, K::VoiceBeforeSpeaker},
        {{"*voice V001", "; a comment between", ">【葵】", "「はい」", "\\"},
         1,
         K::VoiceBeforeSpeaker},
        {{">【葵】", "*voice V001", "「はい」", "\\"}, 0, {}},
        {{"*voice V001", ">【湊】", "「はい」", "\\"}, 0, {}},  // not a drama-mode speaker
    };
    for (const auto& c : cases) {
        const auto found = Check(c.lines);
        if (c.line == 0) {
            EXPECT_TRUE(found.empty()) << c.lines[0] << ": " << FormatFinding(found[0]);
            continue;
        }
        ASSERT_EQ(found.size(), 1u) << c.lines[0];
        EXPECT_EQ(found[0].kind, *c.kind) << FormatFinding(found[0]);
        EXPECT_EQ(found[0].line, c.line) << FormatFinding(found[0]);
    }
}

TEST(ScriptChecker, NamesTheSystemPicturesAUsedFeatureNeedsOnce) {
    TestGame game;
    game.Script("main",
                "*select\n{はい\n{ずっと長い長い長い長い選択肢のテキスト\n}\n*select\n{はい\n}\n"
                "[@0]\n");
    game.Script("tips", ":0\n夕顔\n白い花。\n");
    game.Write();
    const auto read = ReadGameForCheck(game.GameDir());
    ASSERT_TRUE(read);
    std::vector<std::string> told;
    for (const Finding& f : CheckGame(*read)) told.push_back(FormatFinding(f));
    const std::vector<std::string> expected = {
        "main:1: missing-picture: *select draws with the picture sys_sw, which no archive holds",
        "main:1: missing-picture: a choice with an option longer than 27 bytes draws with the "
        "picture sys_sw2, which no archive holds",
        "main:8: missing-picture: a glossary word's pop-up draws with the picture sys_tips, "
        "which no archive holds",
    };
    EXPECT_EQ(told, expected);
}

TEST(ScriptChecker, SuggestsOnlyANameThatIsClearlyMeant) {
    const std::vector<std::string> known = {"music", "mark", "mode", "Aroom", "Agarden"};
    const struct {
        const char* written;
        std::optional<std::string> suggested;
    } cases[] = {
        {"musik", "music"},
        {"AROON", "Aroom"},  // case ignored
        {"agardn", "Agarden"},
        {"mod", "mode"},
        {"mar", "mark"},
        {"Aroo", "Aroom"},
        {"mdoe", "mode"},  // two letters swapped: one slip
        {"Agar", {}},      // three edits from Agarden: more than a third of its length
        {"xyzzy", {}},     // nothing near
        {"music", {}},     // known: nothing to suggest
        {"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClosestName(c.written, known), c.suggested) << c.written;
    }
}

TEST_F(CheckOneScript, LaysPagesOutWithTheEngineCursorRules) {
    const struct {
        std::vector<std::string> lines;
        int overflowLine;  // 0: the page fits
    } cases[] = {
        // Three rows of narration fit the window; a fourth does not.
        {{"一行目。", "二行目。", "三行目。", "\\"}, 0},
        {{"一行目。", "二行目。", "三行目。", "四行目。", "\\"}, 4},
        // A long line wraps into the rows it needs; a blank line takes a row too.
        {{std::string(24 * 3, 'a'), "あ", "\\"}, 0},
        {{"あいうえおかきくけこさしすせそたちつてとなにぬねの", "二行目。", "三行目。", "\\"}, 3},
        {{"一行目。", "", "三行目。", "四行目。", "\\"}, 4},
        // The speaker's row does not count against the three.
        {{">【葵】", "「一」", "「二」", "「三」", "\\"}, 0},
        // The player's name and a glossary word take their room.
        {{"＄０＄０＄０＄０＄０＄０＄０＄０＄０＄０＄０＄０", "二行目。", "\\"}, 0},
        {{"＄０＄０＄０＄０＄０＄０＄０＄０＄０＄０＄０＄０＄０", "二行目。", "三行目。", "\\"}, 3},
        {{"[@7][@7]", "二行目。", "三行目。", "\\"}, 3},
        // A mark that waits and turns the page starts the count again; one that waits on the
        // same page does not.
        {{"一行目。", "二行目。", "三行目。▼", "一行目。", "\\"}, 0},
        {{"一行目。", "二行目。", "三行目。", "〓", "四行目。", "\\"}, 5},
        // Tags, pauses and ruby take no cells.
        {{"[col 2]赤[col 0]%20と<2あお>青[wait 5]。", "二行目。", "三行目。", "\\"}, 0},
        // A choice starts a new page.
        {{"一行目。", "二行目。", "*select", "{はい", "三行目。", "四行目。", "}", "\\"}, 0},
        // The full-screen layer holds sixteen rows.
        {{"*mode 1", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14",
          "15", "16", "\\"},
         0},
        {{"*mode 1", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14",
          "15", "16", "17", "\\"},
         18},
    };
    for (const auto& c : cases) {
        const auto found = Check(c.lines);
        if (c.overflowLine == 0) {
            EXPECT_TRUE(found.empty()) << c.lines[0] << ": " << FormatFinding(found[0]);
        } else {
            ASSERT_EQ(found.size(), 1u) << c.lines[0];
            EXPECT_EQ(found[0].kind, FindingKind::PageOverflow) << FormatFinding(found[0]);
            EXPECT_EQ(found[0].line, c.overflowLine) << FormatFinding(found[0]);
        }
    }
}

TEST_F(CheckOneScript, FindsUnbalancedBlocks) {
    const struct {
        std::vector<std::string> lines;
        int line;  // of the finding; 0: balanced
    } cases[] = {
        {{"*select", "{はい", "{いいえ", "}"}, 0},
        {{"*switch", "{(V001=1)", "{", "}"}, 0},
        {{"*switch DOOR", "{:DOOR(V001=1)", "{:DOOR", "}:DOOR"}, 0},
        {{"*select", "{はい", "{いいえ"}, 2},
        {{"一行目。", "}"}, 2},
        {{"{:DOOR", "}:WINDOW"}, 1},  // the block has no end, and the end closes nothing
    };
    for (const auto& c : cases) {
        const auto found = Check(c.lines);
        if (c.line == 0) {
            EXPECT_TRUE(found.empty()) << c.lines[0] << ": " << FormatFinding(found[0]);
            continue;
        }
        ASSERT_FALSE(found.empty()) << c.lines[0];
        EXPECT_EQ(found[0].kind, FindingKind::UnbalancedBlock) << FormatFinding(found[0]);
        EXPECT_EQ(found[0].line, c.line) << FormatFinding(found[0]);
    }
}

TEST(ScriptChecker, SourcesStandInForArchivedScriptsAndReportWhatTheCodePageCannotHold) {
    TestGame game;
    game.Script("main", "*go start\n:start\n");
    game.Write();
    auto read = ReadGameForCheck(game.GameDir());
    ASSERT_TRUE(read);
    TempDir sources;
    WriteBytes(sources.Path() / "main.txt", "*go finish\n:start\n");
    WriteBytes(sources.Path() / "extra.txt", "一行目。\n二行目の🌙と🌙。\n");
    const auto overlay = OverlayScriptSources(*read, sources.Path());
    ASSERT_EQ(overlay.size(), 2u);  // every character the line cannot hold
    EXPECT_EQ(FormatFinding(overlay[0]),
              "extra:2: not-cp932: column 5: '🌙' U+1F319 cannot be written in code page 932");
    EXPECT_EQ(FormatFinding(overlay[1]),
              "extra:2: not-cp932: column 7: '🌙' U+1F319 cannot be written in code page 932");
    const auto findings = CheckGame(*read);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(FormatFinding(findings[0]), "main:1: missing-label: no label finish in main");
}

struct CheckRun {
    int status;
    std::string out;
};

CheckRun RunCheck(const std::string& arguments, const fs::path& dir) {
    const fs::path out = dir / "check.out";
    const std::string command = std::string(TAVRIN_BINARY) + " --check " + arguments + " >'" +
                                out.string() + "' 2>/dev/null";
    const int raw = std::system(command.c_str());
    const auto bytes = ReadWholeFile(out);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1,
            bytes ? std::string(bytes->begin(), bytes->end()) : std::string()};
}

TEST(ScriptChecker, CommandLineExitsZeroWhenCleanOneWithFindingsTwoWhenUnreadable) {
    TestGame broken;
    BuildBrokenGame(broken);
    TempDir out;
    const CheckRun findings = RunCheck("'" + broken.GameDir().string() + "'", out.Path());
    EXPECT_EQ(findings.status, 1);
    EXPECT_NE(findings.out.find("main:13: missing-label: no label nowhere in main\n"),
              std::string::npos)
        << findings.out;
    EXPECT_EQ(std::count(findings.out.begin(), findings.out.end(), '\n'), 27);

    TestGame clean;
    clean.Script("main", ":start\n一行目。\n\\\n*go start\n");
    clean.Write();
    const CheckRun ok = RunCheck("'" + clean.GameDir().string() + "'", out.Path());
    EXPECT_EQ(ok.status, 0);
    EXPECT_EQ(ok.out, "");

    TempDir empty;
    EXPECT_EQ(RunCheck("'" + empty.Path().string() + "'", out.Path()).status, 2);
}

}  // namespace
}  // namespace tavrin::testing

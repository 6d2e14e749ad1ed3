/*
 * Checks the script command table against a fixed list of keywords, argument offsets and handlers,
 * then tests the keyword and tag lookups, the argument synopses and required counts, and the
 * per-row flags. kExpected fixes the table's order, so inserting or moving a row shifts every
 * index FindCommand returns and fails the first test. The last test compares the span between two
 * marker lines in docs/writing-games.md with CommandReference(). With TAVRIN_UPDATE_DOCS=1 it
 * rewrites that span instead of comparing.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "graphics/transitions.h"

#include "script/command_handlers.h"
#include "script/command_table.h"
#include "test_paths.h"

namespace tavrin {
namespace {
namespace fs = std::filesystem;

// One expected row. The keyword is the exact text matched, including any trailing blank.
struct Keyword {
    const char* keyword;
    int argumentOffset;
};

// Every command keyword in its fixed order, with the offset of its argument in the line.
constexpr Keyword kExpected[] = {
    {"gra ", 5},       {"music ", 7},     {"voice", 7},   {"go ", 4},         {"clrb", 6},
    {"select", 8},     {"clickmap ", 10}, {"switch", 8},  {"chain ", 7},      {"wait_v_end", 12},
    {"string ", 8},    {"calc ", 6},      {"if ", 4},     {"ptset ", 7},      {"call ", 6},
    {"end", 5},        {"mode ", 6},      {"load", 6},    {"gameinit", 10},   {"grb ", 5},
    {"win_close", 11}, {"special ", 9},   {"gameclr", 9}, {"partsload ", 11}, {"movie ", 7},
    {"mark ", 6},      {"iris", 6},       {"fix", 5},     {"sleep ", 7},      {"seltree", 9},
    {"update", 8},     {"direct ", 8},    {"save", 6},    {"break", 7},       {"win_open", 10},
    {"title ", 7},     {"backto", 8},     {"sel2", 6},    {"return ", 8},     {"roll ", 6},
    {"anim", 6},       {"shake", 7},      {"cjmp", 6},    {"setname", 9},     {"subtitle", 10},
    {"viewer", 8},     {"se ", 4},        {"seloop ", 8}, {"seoff", 7},       {"exitgame", 10},
    {"rec", 5},        {"tw_set ", 8},    {"exit", 6},    {"obj_", 5},        {"sroll", 7},
    {"scroll ", 8},    {"kaisou", 8},     {"chgprm", 8},  {"cgfull", 8},      {"effect", 8},
    {"naviload", 10},
};

TEST(CommandTable, HoldsEveryKeywordInOrderWithItsArgumentOffset) {
    // Adding or removing a table row without updating kExpected fails at compile time rather than
    // as a runtime mismatch.
    static_assert(std::size(kExpected) == kCommandCount);
    std::set<std::string_view> seen;
    for (int i = 0; i < kCommandCount; ++i) {
        const CommandRow& entry = RowOf(i);
        EXPECT_EQ(entry.keyword, kExpected[i].keyword) << "entry " << i;
        EXPECT_EQ(entry.argumentOffset, kExpected[i].argumentOffset) << entry.keyword;
        EXPECT_NE(HandlerOf(i), nullptr) << entry.keyword;
        // insert reports false in .second when the keyword is already in the set, so two identical
        // keywords anywhere in the table fail here.
        EXPECT_TRUE(seen.insert(entry.keyword).second) << "duplicate " << entry.keyword;
    }
}

// The lookup takes the first row in table order whose keyword starts the line, ignoring case. For
// example, "exitgame" sits at 49, before "exit" at 52, so the longer keyword wins. "seloop wind"
// does not begin with "se " because its third character is 'l', so it falls through to 47.
TEST(CommandTable, FindsTheFirstKeywordTheLineBeginsWith) {
    const struct {
        const char* afterPrefix;
        int expected;  // -1: no command
    } cases[] = {
        {"seloop wind", 47},  // the blank after "se" decides
        {"se wind", 46},
        {"sel2", 37},  // not "select"
        {"select", 5},
        {"exitgame", 49},  // before "exit"
        {"exit", 52},
        {"GO start", 3},  // case ignored
        {"Wait_V_End", 9},
        {"obj_set 1", 53},
        {"end", 15},
        {"go", -1},  // "go " needs its blank
        {"", -1},
        {"xyzzy", -1},
    };
    for (const auto& c : cases) {
        // FindCommand returns an optional index; an empty result is mapped to -1 so it compares
        // against the no-command cases.
        const auto found = FindCommand(c.afterPrefix);
        EXPECT_EQ(found ? *found : -1, c.expected) << c.afterPrefix;
    }
}

TEST(TagTable, HoldsTheTwelveTagsAndMatchesThemInOrder) {
    const char* expected[] = {"gra",  "1",     "2", "col", "wait", "voice",
                              "clrb", "delay", "?", "$",   "@",    "="};
    for (int i = 0; i < kTagCount; ++i) EXPECT_EQ(TagTable[static_cast<size_t>(i)], expected[i]);
    // Matching ignores case and stops at the tag word: "COL 2]" finds "col" at index 3, and the
    // argument and closing bracket are ignored.
    EXPECT_EQ(FindTag("COL 2]"), 3);
    EXPECT_EQ(FindTag("gra B01,L,5]"), 0);
    EXPECT_EQ(FindTag("delay 3]"), 7);
    // An unknown tag gives an empty result rather than an index.
    EXPECT_FALSE(FindTag("xyz]"));
}

TEST(CommandTable, ArgumentShapesReadAsTheGuideWritesThem) {
    const struct {
        Command command;
        const char* synopsis;
    } cases[] = {
        {Command::Gra, "NAME [POSITION] [TRANSITION]"},
        {Command::Clrb, "[TRANSITION][POSITION]"},
        {Command::Shake, "KIND[,AMPLITUDE[,PERIOD]]"},
        {Command::Direct, "NAME[,WAIT[,X[,Y]]]"},
        {Command::Partsload, "NAME[,HOVER]"},
        {Command::String, "SLOT TEXT"},
        {Command::If, "(CONDITION) LABEL/COMMAND"},
        {Command::Special, "KIND[,…]"},
        {Command::Cjmp, "[EXPRESSION]"},
        {Command::Select, ""},
        {Command::Return, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ArgumentSynopsis(RowOf(c.command)), c.synopsis) << RowOf(c.command).keyword;
    }
    // Required counts only the fields outside brackets. "NAME [POSITION] [TRANSITION]" therefore
    // gives 1.
    EXPECT_EQ(RowOf(Command::Gra).shape.Required(), 1u);
    EXPECT_EQ(RowOf(Command::Anim).shape.Required(), 4u);
    EXPECT_EQ(RowOf(Command::Naviload).shape.Required(), 0u);
}

TEST(CommandTable, RowsAgreeWithTheEngineTheyDescribe) {
    // The picture commands' transition field covers exactly the transitions that exist.
    for (Command c : {Command::Gra, Command::Grb, Command::Clrb, Command::Scroll}) {
        bool found = false;
        for (const ArgField& f : RowOf(c).shape.Fields()) {
            if (f.kind != ArgKind::Transition) continue;
            found = true;
            EXPECT_EQ(f.low, 0);
            // The range is inclusive, so its top is one below the transition count. Adding a
            // transition without widening these rows fails here.
            EXPECT_EQ(f.high, kTransitionCount - 1) << RowOf(c).keyword;
        }
        // Each of the four picture commands must have at least one transition field.
        EXPECT_TRUE(found) << RowOf(c).keyword;
    }
    // The rules around commands, as rows: only "gra" asks to quit after a cut-short transition;
    // under fast skip only the load screen puts the scene back before it runs (a choice rebuilds
    // and shows it itself); the choices stop skipping as the player's setting says.
    for (int i = 0; i < kCommandCount; ++i) {
        EXPECT_EQ(HasFlag(i, kAbortCheck), i == IndexOf(Command::Gra)) << RowOf(i).keyword;
        // A row may stop skipping under one setting or the other, never both.
        EXPECT_FALSE(HasFlag(i, kStopsSkipForced) && HasFlag(i, kStopsSkipUnforced))
            << RowOf(i).keyword;
        EXPECT_FALSE(RowOf(i).summary.empty()) << RowOf(i).keyword;
    }
    for (int i = 0; i < kCommandCount; ++i) {
        // Only the "load" row carries this flag; giving it to any other row fails.
        EXPECT_EQ(HasFlag(i, kRebuildsSceneFirst), i == IndexOf(Command::Load)) << RowOf(i).keyword;
    }
    for (Command c : {Command::Select, Command::Clickmap, Command::Load, Command::Sel2}) {
        EXPECT_TRUE(HasFlag(IndexOf(c), kStopsSkipUnforced)) << RowOf(c).keyword;
    }
    for (Command c : {Command::Break, Command::Roll, Command::Viewer}) {
        EXPECT_TRUE(HasFlag(IndexOf(c), kStopsSkipForced)) << RowOf(c).keyword;
    }
}

// The guide's command reference is the table the rows make; TAVRIN_UPDATE_DOCS=1 writes it.
TEST(CommandTable, WritersGuideListsEveryCommandAsTheRowsSay) {
    const fs::path guide =
        fs::path(TAVRIN_TESTS_SOURCE_DIR).parent_path() / "docs" / "writing-games.md";
    // Binary mode keeps the line endings as they are, so the comparison and any rewrite are
    // byte-for-byte.
    std::ifstream in(guide, std::ios::binary);
    ASSERT_TRUE(in) << guide;
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    constexpr std::string_view kBegin =
        "<!-- command reference: made from src/script/command_table.cpp -->\n";
    constexpr std::string_view kEnd = "<!-- end of the command reference -->";
    const size_t begin = text.find(kBegin);
    const size_t end = text.find(kEnd);
    ASSERT_NE(begin, std::string::npos) << "the guide has no command reference";
    ASSERT_NE(end, std::string::npos);
    // The span starts just after the begin marker's newline and ends at the end marker, so both
    // markers survive a rewrite.
    const size_t from = begin + kBegin.size();
    const std::string expected = CommandReference();
    // In update mode the guide is rewritten and the test returns without comparing, so it passes
    // even when the text differed.
    if (const char* update = std::getenv("TAVRIN_UPDATE_DOCS"); update && *update == '1') {
        text.replace(from, end - from, expected);
        std::ofstream(guide, std::ios::binary) << text;
        return;
    }
    // The message names the command that regenerates the span from the rows.
    EXPECT_EQ(text.substr(from, end - from), expected)
        << "renew it with TAVRIN_UPDATE_DOCS=1 build/tests/tavrin_tests "
           "--gtest_filter='CommandTable.WritersGuide*'";
}

}  // namespace
}  // namespace tavrin

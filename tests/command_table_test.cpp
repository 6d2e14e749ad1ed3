#include <gtest/gtest.h>

#include <set>
#include <string>

#include "script/command_table.h"

namespace tavrin {
namespace {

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
    static_assert(std::size(kExpected) == kCommandCount);
    std::set<std::string_view> seen;
    for (int i = 0; i < kCommandCount; ++i) {
        const CommandEntry& entry = CommandTable[static_cast<size_t>(i)];
        EXPECT_EQ(entry.keyword, kExpected[i].keyword) << "entry " << i;
        EXPECT_EQ(entry.argumentOffset, kExpected[i].argumentOffset) << entry.keyword;
        EXPECT_NE(entry.handler, nullptr) << entry.keyword;
        EXPECT_TRUE(seen.insert(entry.keyword).second) << "duplicate " << entry.keyword;
    }
}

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
        const auto found = FindCommand(c.afterPrefix);
        EXPECT_EQ(found ? *found : -1, c.expected) << c.afterPrefix;
    }
}

TEST(TagTable, HoldsTheTwelveTagsAndMatchesThemInOrder) {
    const char* expected[] = {"gra",  "1",     "2", "col", "wait", "voice",
                              "clrb", "delay", "?", "$",   "@",    "="};
    for (int i = 0; i < kTagCount; ++i) EXPECT_EQ(TagTable[static_cast<size_t>(i)], expected[i]);
    EXPECT_EQ(FindTag("COL 2]"), 3);
    EXPECT_EQ(FindTag("gra B01,L,5]"), 0);
    EXPECT_EQ(FindTag("delay 3]"), 7);
    EXPECT_FALSE(FindTag("xyz]"));
}

}  // namespace
}  // namespace tavrin

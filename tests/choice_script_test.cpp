/*
 * Checks the pure readers and geometry helpers behind choices: reading a '{' option group into
 * texts, block offsets and a continuation, reading a click map's areas after its label, and
 * placing, hit-testing and splitting options. Conditions and string slots are stubbed by lambdas,
 * so results depend only on the bytes given.
 */
#include "core/script/choice_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/sjis.h"

namespace tavrin {
namespace {

// Script bytes from text whose lines end with '\n'.
std::vector<uint8_t> Lines(std::string_view text) {
    std::vector<uint8_t> out(text.begin(), text.end());
    // Newlines become NUL terminators, so every expected offset counts a terminator as one byte:
    // "{A\n" is three bytes and the next line starts at 3.
    for (uint8_t& b : out) {
        if (b == '\n') b = 0;
    }
    return out;
}

struct OptionsCase {
    const char* name;
    std::string script;
    std::vector<std::string> texts;
    std::vector<int> targets;
    // Offset of the group's '}' line, or of the script's end when the group never closes.
    int continuation;
};

std::string Repeat(char c, size_t n) {
    return std::string(n, c);
}

std::string ManyOptions(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "{o\n";
    return s + "}\n";
}

class SelectOptions : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(SelectOptions, AreReadFromTheGroup) {
    const OptionsCase& c = GetParam();
    const auto bytes = Lines(c.script);
    // A condition holds only when it begins with "(T", and slot N reads as "slotN".
    const OptionGroup g = ReadSelectOptions(
        bytes, 0, [](std::string_view cond) { return cond.substr(0, 2) == "(T"; },
        [](int slot) { return "slot" + std::to_string(slot); });
    std::vector<std::string> texts;
    std::vector<int> targets;
    for (const ChoiceOption& o : g.options) {
        texts.push_back(o.text);
        targets.push_back(o.target);
    }
    EXPECT_EQ(texts, c.texts);
    if (!c.targets.empty()) {
        EXPECT_EQ(targets, c.targets);
    }
    EXPECT_EQ(g.continuation, c.continuation);
}

// In "plain" the lines sit at "{A" 0, "x" 3, "{B" 5, "y" 8 and "}" 10, so a target is the line
// after its option; a slot option's target is its own terminator, so its block starts with an
// empty line.
INSTANTIATE_TEST_SUITE_P(
    Groups, SelectOptions,
    ::testing::Values(
        OptionsCase{"plain", "{A\nx\n{B\ny\n}\n", {"A", "B"}, {3, 8}, 10},
        OptionsCase{
            "failed_condition_takes_no_number", "{A\n{(F)B\n{C\n}\n", {"A", "C"}, {3, 12}, 12},
        OptionsCase{"condition_text_is_cut_out", "{pre(T1)post\n}\n", {"prepost"}, {13}, 13},
        OptionsCase{"slot_text_block_starts_on_its_own_line", "{$3\nbody\n}\n", {"slot3"}, {3}, 9},
        OptionsCase{"slot_without_digit_is_slot_0", "{$x\n}\n", {"slot0"}, {3}, 4},
        OptionsCase{"text_of_64_bytes", "{" + Repeat('x', 64) + "\n}\n", {Repeat('x', 64)}, {}, 66},
        OptionsCase{
            "text_past_64_bytes_is_dropped", "{" + Repeat('x', 65) + "\n{B\n}\n", {"B"}, {}, 70},
        OptionsCase{"at_most_32", ManyOptions(33), std::vector<std::string>(32, "o"), {}, 99},
        OptionsCase{"unclosed_group_ends_at_the_script_end", "{A\n{B", {"A", "B"}, {3, 5}, 5},
        OptionsCase{"no_options", "}\n", {}, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClickMapDefinition, IsReadAfterItsLabelWithCoordinatesInOrder) {
    const auto map = Lines(
        ":hall\n1\nx,0,0,1,1\n:Room\n3\n*door,200,300,100,100\n@spot,1,2,3,4\nshelf, 5 ,6,"
        "-7,8\n");
    // The label matches regardless of case, the next line gives the count, and corners are
    // ordered, so "200,300,100,100" becomes ChoiceRect{100, 100, 200, 300}.
    const std::vector<ChoiceOption> options = ReadClickMap(map, "room");
    ASSERT_EQ(options.size(), 3u);
    EXPECT_EQ(options[0].text, "*door");
    EXPECT_EQ(options[0].rect, (ChoiceRect{100, 100, 200, 300}));
    EXPECT_EQ(options[1].rect, (ChoiceRect{1, 2, 3, 4}));
    EXPECT_EQ(options[2].text, "shelf");
    EXPECT_EQ(options[2].rect, (ChoiceRect{-7, 6, 5, 8}));
    EXPECT_TRUE(ReadClickMap(map, "cellar").empty());
    // A count beyond the lines there are reads what there is.
    EXPECT_EQ(ReadClickMap(Lines(":a\n9\nx,1,1,2,2\n"), "a").size(), 1u);
}

TEST(ClickMapLabels, AreCentredInTheirArea) {
    // The label is 72 by 24 about the area's centre whatever its size, so a 10-pixel area gets one
    // reaching into negative coordinates.
    EXPECT_EQ(LabelBox({100, 100, 300, 200}, 40), (ChoiceRect{164, 138, 236, 162}));
    EXPECT_EQ(LabelBox({0, 0, 10, 10}, 40), (ChoiceRect{-31, -7, 41, 17}));
}

TEST(ChoiceBox, HitsRowsOnlyInsideTheBox) {
    struct Case {
        int x, y, option;
    };
    // Box left 200, top 115, width 400, three rows of 50; every edge is outside: y 164 is row 1, y
    // 165 row 2.
    const Case cases[] = {{201, 116, 1}, {300, 164, 1}, {300, 165, 2}, {599, 264, 3},
                          {200, 150, 0}, {600, 150, 0}, {300, 115, 0}, {300, 265, 0}};
    for (const Case& c : cases) EXPECT_EQ(BoxOptionAt(200, 115, 400, 3, c.x, c.y), c.option);
}

TEST(TextModeRows, FollowTheTextRows) {
    std::vector<ChoiceOption> options(2);
    options[0].text = "abc";
    options[1].text = Sjis("はい");
    // Rows from text row 2 are 30 high and 38 apart, 14 pixels per byte plus 28 wide: three bytes
    // give right 90.
    PlaceTextModeRows(options, 2);
    EXPECT_EQ(options[0].rect, (ChoiceRect{20, 108, 90, 138}));
    EXPECT_EQ(options[1].rect, (ChoiceRect{20, 146, 104, 176}));
}

TEST(ClickMapGroupLines, HaveTheirConditionCutOutOfTheText) {
    const struct {
        const char* line;
        const char* text;
        const char* condition;
    } cases[] = {{"door", "door", ""},
                 {"do(F001)or", "door", "(F001)"},
                 {"(V002=3)", "", "(V002=3)"},
                 {"left(F1", "left", "(F1"}};
    // The condition runs from '(' to ')' inclusive wherever it sits; an unclosed one takes the
    // rest of the line.
    for (const auto& c : cases) {
        const MapOptionLine line = SplitOptionLine(c.line);
        EXPECT_EQ(line.text, c.text) << c.line;
        EXPECT_EQ(line.condition, c.condition) << c.line;
    }
}

}  // namespace
}  // namespace tavrin

// The expectation lines a headless run checks with --expect: how they are read and judged.
#include <gtest/gtest.h>

#include <string>

#include "platform/headless/expectations.h"

namespace tavrin {
namespace {

TEST(Expectations, ReadsTheThreeKindsAndRefusesAMalformedOneByItsLine) {
    // Only the four lines starting with "# expect", "# expect-text" or "# same" become
    // expectations. The "@100" event and "# until" lines are passed over, and the extra blanks and
    // trailing "\r\n" around the second expect line are trimmed.
    const auto list = ParseExpectations(
        "# A comment, an event and an until line are not expectations.\n"
        "@100 state a.json\n"
        "# until 5000\n"
        "# expect a.json /modes/ChoiceMode 1\n"
        "#   expect   a.json /choice/options [\"はい\", \"いいえ\"]  \r\n"
        "# expect-text a.json 夕暮れの 庭\n"
        "# same a.json b.json\n");
    ASSERT_TRUE(list) << list.error();
    ASSERT_EQ(list->size(), 4u);
    const Expectation& value = (*list)[1];
    EXPECT_EQ(value.kind, Expectation::Kind::Value);
    EXPECT_EQ(value.file, "a.json");
    EXPECT_EQ(value.pointer, "/choice/options");
    EXPECT_EQ(value.value, "[\"はい\", \"いいえ\"]");
    // Lines are counted from 1 over the whole text, so this expectation, on the fifth line,
    // reports 5.
    EXPECT_EQ(value.line, 5);
    EXPECT_EQ((*list)[2].kind, Expectation::Kind::Text);
    // Everything after the file name is the text, inner blank included.
    EXPECT_EQ((*list)[2].value, "夕暮れの 庭");
    EXPECT_EQ((*list)[3].kind, Expectation::Kind::Same);
    // For "same", the second dump's name is held in value.
    EXPECT_EQ((*list)[3].value, "b.json");

    struct Bad {
        const char* line;
        const char* says;
    };
    const Bad bad[] = {
        {"# expect a.json /V/1", "needs FILE /json/pointer VALUE"},
        {"# expect a.json", "needs FILE /json/pointer VALUE"},
        {"# expect a.json V/1 3", "JSON pointer"},
        {"# expect a.json /V/~2 3", "JSON pointer"},
        {"# expect a.json /script/current main", "JSON value"},
        {"# expect a.json /V/1 3 4", "JSON value"},
        {"# expect-text a.json", "needs FILE TEXT"},
        {"# same a.json", "two state dumps"},
        {"# same a.json b.json c.json", "two state dumps"},
    };
    for (const Bad& b : bad) {
        const auto r = ParseExpectations(std::string("@1 close\n") + b.line + "\n");
        ASSERT_FALSE(r) << b.line;
        // An rfind from position 0 matches only at the start, so this checks for a prefix.
        EXPECT_EQ(r.error().rfind("line 2: ", 0), 0u) << r.error();
        EXPECT_NE(r.error().find(b.says), std::string::npos) << r.error();
    }
}

TEST(Expectations, AreJudgedAgainstTheDumpsByTheirNames) {
    StateDumps dumps;
    const auto a = nlohmann::ordered_json::parse(R"({
        "time": 100, "V": [0, 3], "script": {"current": "main"},
        "text_page": {"rows": ["「夕暮れの庭。」", ""]}, "choice": {"options": ["はい"]},
        "display": {"full_screen": 0, "text_delay": 2}})");
    // b differs from a only in "time", and c from b only in V[1].
    auto b = a;
    b["time"] = 900;
    auto c = b;
    c["V"][1] = 4;
    dumps.Keep("out/a.json", a);
    dumps.Keep("b.json", b);
    dumps.Keep("c.json", c);
    // Keeping a name again replaces its dump, so "c.json" equals a until c is kept again below.
    dumps.Keep("c.json", a);  // written again: the last one counts

    struct Case {
        const char* line;
        const char* failure;  // "" when it holds
    };
    // "out/./a.json" finds the dump kept as "out/a.json". An object matches with its keys in
    // another order. A non-numeric index such as "/V/x" reports a missing value, not a malformed
    // pointer. "same" passes for b and a although their "time" differs.
    const Case cases[] = {
        {"# expect out/./a.json /V/1 3", ""},
        {"# expect out/a.json /script/current \"main\"", ""},
        {"# expect out/a.json /choice/options [\"はい\"]", ""},
        {"# expect out/a.json /display {\"text_delay\": 2, \"full_screen\": 0}", ""},
        {"# expect out/a.json /V/1 4", "out/a.json /V/1 is 3, not 4"},
        {"# expect out/a.json /V/1 true", "is 3, not true"},
        {"# expect out/a.json /V/7 0", "out/a.json has no /V/7"},
        {"# expect out/a.json /V/x 0", "has no /V/x"},
        {"# expect out/a.json /nothing/here 0", "has no /nothing/here"},
        {"# expect a.json /V/1 3", "no state dump a.json was written"},
        {"# expect-text out/a.json 夕暮れの庭", ""},
        {"# expect-text out/a.json 朝の庭", "the text page of out/a.json shows no \"朝の庭\""},
        {"# same out/a.json b.json", ""},
        {"# same out/a.json c.json", ""},
        {"# same b.json c.json", ""},
        {"# same out/a.json d.json", "no state dump d.json was written"},
    };
    for (const Case& x : cases) {
        const auto list = ParseExpectations(x.line);
        ASSERT_TRUE(list && list->size() == 1) << x.line;
        // An empty reason means the expectation holds.
        const std::string why = CheckExpectation(list->front(), dumps);
        if (std::string(x.failure).empty()) {
            EXPECT_EQ(why, "") << x.line;
        } else {
            EXPECT_NE(why.find(x.failure), std::string::npos) << x.line << ": " << why;
        }
    }
    // Restoring c makes b.json and c.json differ at V[1]. The reason names only the top-level key
    // "V".
    dumps.Keep("c.json", c);
    const auto differ = ParseExpectations("# same b.json c.json");
    EXPECT_EQ(CheckExpectation(differ->front(), dumps), "b.json and c.json differ in \"V\"");
}

}  // namespace
}  // namespace tavrin

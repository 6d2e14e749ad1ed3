// The stderr lines that tell script writers about their mistakes, which play otherwise passes
// over in silence.
#include <gtest/gtest.h>

#include <string>

#include "test_game.h"

namespace tavrin::testing {
namespace {

// Each search resumes one byte past the last match, so overlapping matches are each counted.
int CountOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

struct ScriptMistake {
    const char* name;
    const char* script;
    const char* told;
};

// Every script must still set V001 to 1 after its mistake, since the test checks that play went
// on; "sub" is loaded beside "main", so a label missing there is reported under that script's
// name.
const ScriptMistake kScriptMistakes[] = {
    {"GoToAMissingLabel", "*go nowhere\n!V001=1\n",
     "main, line 1: no label :nowhere in script main"},
    {"IfToAMissingLabel", "!V002=1\n*if (V002=1) nowhere\n!V001=1\n",
     "main, line 2: no label :nowhere in script main"},
    {"CallAMissingScript", "!V002=1\n*call nosuch\n!V001=1\n",
     "main, line 2: call: no script nosuch to load"},
    {"ChainToAMissingScript", "*chain nosuch\n!V001=1\n",
     "main, line 1: chain: no script nosuch to load"},
    {"CallAMissingLabel", "\n*call sub:nolabel\n", "main, line 2: no label :nolabel in script sub"},
    {"SwitchWithoutItsBlockEnd", "*switch sw\n{:sw\n!V001=1\n",
     "main, line 1: switch: no block end }:sw after this line"},
    {"CjmpWithoutItsGroupEnd", "*cjmp\n{\n!V001=1\n",
     "main, line 1: cjmp: no \"}\" line ends its alternatives"},
    {"ALineLongerThanTheLineBuffer", nullptr,
     "main, line 1: the line is longer than 2047 bytes; the rest is cut off"},
};

class ScriptMistakes : public ::testing::TestWithParam<ScriptMistake> {};

// One line on stderr names the script and the line; the game goes on as without the message.
TEST_P(ScriptMistakes, AreToldOnStderrAndPlayGoesOn) {
    const ScriptMistake& c = GetParam();
    // A null script stands for a 2101-byte label line, over the 2047-byte limit in the expected
    // message, followed by the line that sets V001.
    const std::string script = c.script ? c.script : ":" + std::string(2100, 'a') + "\n!V001=1\n";
    TestGame game;
    game.Script("sub", "!V001=1\n").Script("main", script);
    ::testing::internal::CaptureStderr();
    TForm1& e = game.Start();
    game.RunUntil(1000);
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Exactly one prefixed line is wanted, so a mistake told twice, or an extra report, fails the
    // case.
    EXPECT_EQ(CountOf(err, "tavrin: script "), 1) << err;
    EXPECT_NE(err.find(std::string("tavrin: script ") + c.told + "\n"), std::string::npos) << err;
    // V001 at 1 shows the script ran on past the mistake.
    EXPECT_EQ(e.vars.V[1], 1);
}

// Each case's name becomes its test name, so names must be valid identifiers and distinct.
INSTANTIATE_TEST_SUITE_P(Cases, ScriptMistakes, ::testing::ValuesIn(kScriptMistakes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavrin::testing

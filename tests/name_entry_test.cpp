// The name entry: which names it takes, and "setname" in play answered by the input script.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/headless/input_script.h"
#include "screens/name_entry.h"
#include "core/script/system_vars.h"
#include "shell/engine.h"
#include "test_game.h"
#include "core/text/sjis.h"

namespace tavrin {
namespace {

using testing::TestGame;

TEST(NameEntry, TakesOneToThreeFullWidthCharacters) {
    const struct {
        std::string sjis;
        bool valid;
    } cases[] = {
        {Sjis("佐"), true},
        {Sjis("佐藤"), true},
        {Sjis("佐々木"), true},
        {Sjis("ＡＢＣ"), true},  // full-width letters are full-width characters
        {"", false},
        {Sjis("佐々木郎"), false},      // 8 bytes
        {Sjis("佐々木") + "a", false},  // 7 bytes
        {"ab", false},
        {Sjis("佐") + "1", false},
        {"1" + Sjis("佐"), false},
        {Sjis("ｱｲ"), false},               // two half-width kana are two bytes, not one character
        {Sjis("佐").substr(0, 1), false},  // a lead byte without its trail
        {std::string("\x82\x0A", 2), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ValidPlayerName(c.sjis), c.valid) << Cp932ToUtf8(c.sjis);
    }
}

// Wraps a TestGame whose main script runs setname and then sets V001 to 1, so V[1] being 1 shows
// the script went past the dialog. atState, when set, is called from the state writer, which lets
// a test look at the engine while the dialog is still open at a scripted "state" event.
struct NameGame {
    TestGame game;
    std::function<void(TForm1&)> atState;

    // Order matters: the script and the input events go in before game.Start(), and the state
    // writer is installed after it on the started platform. An unparsable input script fails the
    // test and queues no events.
    TForm1& Start(const std::string& input) {
        game.Script("main", "*setname\n!V001=1\n\\\n");
        auto events = ParseInputScript(input);
        EXPECT_TRUE(events.ok()) << events.error();
        if (events.ok()) game.Input(std::move(events.value()));
        TForm1& e = game.Start();
        // The writer always reports success and only calls atState if a test has set it.
        game.Platform().SetStateWriter([this](const std::string&) {
            if (atState) atState(game.Engine());
            return true;
        });
        return e;
    }
    // The "(none)" default tells a name that was never stored apart from one stored as an empty
    // string.
    std::string Stored(const char* name) {
        return game.StoredSettings().ReadText("KESTRIA", name, Sjis("(none)"));
    }
};

// Each case expects exactly one dialog, so a refused OK or an Escape keeps the same dialog open
// rather than opening another. In the refill case, the second OK changes no field and so takes the
// default surname put back in.
TEST(NameEntry, SetnameKeepsAskingUntilBothNamesAreValid) {
    struct Case {
        const char* what;
        std::string input;  // dialog events from 1000 ms on
        const char* surname;
        const char* given;
        int s006;
        int dialogsShown;
    };
    const Case cases[] = {
        {"both valid", "@1000 dialog TForm2 Edit1=佐藤 Edit2=花子 ok\n", "佐藤", "花子", 1, 1},
        {"the default surname leaves S006 at 0", "@1000 dialog TForm2 Edit1=山田 Edit2=一郎 ok\n",
         "山田", "一郎", 0, 1},
        {"an empty surname is refilled and a second OK takes it",
         "@1000 dialog TForm2 Edit1= Edit2=花子 ok\n@1100 dialog TForm2 ok\n", "山田", "花子", 0,
         1},
        {"a half-width surname is refused",
         "@1000 dialog TForm2 Edit1=Sato Edit2=花子 ok\n"
         "@1100 dialog TForm2 Edit1=佐藤 ok\n",
         "佐藤", "花子", 1, 1},
        {"Escape does not close it",
         "@1000 dialog TForm2 Edit1=佐藤 cancel\n@1100 dialog TForm2 Edit2=次郎 ok\n", "佐藤",
         "次郎", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NameGame g;
        TForm1& e = g.Start(c.input);
        // 2000 ms lies past every scripted dialog event, which run from 1000 to 1100 ms.
        g.game.RunUntil(2000);
        EXPECT_EQ(e.vars.StringSlot(0), Sjis(c.surname));
        EXPECT_EQ(e.vars.StringSlot(1), Sjis(c.given));
        EXPECT_EQ(g.Stored("PlayerName"), Sjis(c.surname));
        EXPECT_EQ(g.Stored("PlayerName2"), Sjis(c.given));
        EXPECT_EQ(e.vars.S[sv::kCustomSurname], c.s006);
        EXPECT_EQ(e.vars.V[1], 1);  // the script went on after the dialog
        EXPECT_FALSE(e.modes.ModalBusy);
        EXPECT_EQ(static_cast<int>(g.game.Platform().Dialogs().size()), c.dialogsShown);
    }
}

// The state event at 1100 ms falls between the refused OK and the accepted one. By then slot 0
// already holds the new surname, slot 1 still holds the refilled given name, and neither settings
// key has been written.
TEST(NameEntry, AValidSurnameTakesEffectBeforeTheGivenNameIsValidButIsStoredOnlyWithIt) {
    NameGame g;
    g.Start(
        "@1000 dialog TForm2 Edit1=佐藤 Edit2=花子ちゃん ok\n"
        "@1100 state mid\n"
        "@1200 dialog TForm2 Edit2=花子 ok\n");
    bool looked = false;
    g.atState = [&](TForm1& e) {
        looked = true;
        EXPECT_TRUE(e.modes.ModalBusy);
        EXPECT_EQ(e.vars.StringSlot(0), Sjis("佐藤"));
        EXPECT_EQ(e.vars.StringSlot(1), Sjis("太郎"));  // refilled, unchanged
        EXPECT_EQ(g.Stored("PlayerName"), Sjis("(none)"));
        EXPECT_EQ(g.Stored("PlayerName2"), Sjis("(none)"));
    };
    g.game.RunUntil(2000);
    // Makes the test fail if the state event never fired, since the expectations inside atState
    // would then never run.
    ASSERT_TRUE(looked);
    EXPECT_EQ(g.Stored("PlayerName"), Sjis("佐藤"));
    EXPECT_EQ(g.Stored("PlayerName2"), Sjis("花子"));
}

}  // namespace
}  // namespace tavrin

/*
 * Checks InputOwnerFor, which decides which screen receives each kind of input event for a given
 * Modes value. It also checks HeldFlag, the hold counter behind ModalBusy. The table test builds a
 * default Modes for each row and applies that row's setter. It then compares the owner reported
 * for all six event kinds. The HeldFlag tests nest anonymous scopes and named holders, and check
 * that each releases only its own hold.
 */
#include <gtest/gtest.h>

#include <functional>

#include "shell/input_route.h"

// Who takes each kind of input in each mode: the one table every handler of the shell reads.

namespace tavrin {
namespace {

using K = InputEventKind;
using O = InputOwner;

TEST(InputRoute, EveryKindOfInputGoesToTheScreenOnTop) {
    // set changes a fresh Modes into the row's situation. The six owner fields hold the expected
    // answers, in the order the loop queries the event kinds.
    struct Case {
        const char* name;
        std::function<void(Modes&)> set;
        O move, press, wheel, key, idle, timer;
    };
    // Rows that combine two modes, such as a box over the backlog or over the save screen, show
    // which layer wins for each kind. In the two box-over-screen rows, the wheel goes to nobody,
    // but the idle round goes to the save screen.
    const Case cases[] = {
        {"play", [](Modes&) {}, O::Play, O::Play, O::Play, O::Play, O::Play, O::Play},
        {"a choice is play's too", [](Modes& m) { m.ChoiceMode = kChoiceClickmap; }, O::Play,
         O::Play, O::Play, O::Play, O::Play, O::Play},
        {"a confirmation box", [](Modes& m) { m.PendingAction = kActionReturnToTitle; },
         O::ConfirmBox, O::ConfirmBox, O::Nobody, O::ConfirmBox, O::Nobody, O::Play},
        {"a box over the backlog keeps the wheel from the list",
         [](Modes& m) {
             // Both the backlog and a pending action are set. The box takes the pointer and keys,
             // while the wheel and the timer go to nobody rather than to the backlog list.
             m.BacklogOpen = true;
             m.PendingAction = kActionQuickLoad;
         },
         O::ConfirmBox, O::ConfirmBox, O::Nobody, O::ConfirmBox, O::Nobody, O::Nobody},
        {"a box over the save screen",
         [](Modes& m) {
             m.SaveLoadScreen = kSaveLoadShown;
             m.PendingAction = kActionOverwriteSlot;
         },
         O::ConfirmBox, O::ConfirmBox, O::Nobody, O::ConfirmBox, O::SaveLoad, O::Nobody},
        {"the backlog", [](Modes& m) { m.BacklogOpen = true; }, O::Backlog, O::Backlog, O::Backlog,
         O::Backlog, O::Nobody, O::Nobody},
        {"the save screen", [](Modes& m) { m.SaveLoadScreen = kSaveLoadShown; }, O::SaveLoad,
         O::SaveLoad, O::Nobody, O::SaveLoad, O::SaveLoad, O::Nobody},
        {"the viewer", [](Modes& m) { m.ScreenMode = kScreenViewer; }, O::Screen, O::Screen,
         O::Nobody, O::Screen, O::Screen, O::Screen},
        {"the hidden window", [](Modes& m) { m.ScreenMode = kScreenWindowHidden; }, O::Screen,
         O::Screen, O::Nobody, O::Screen, O::Screen, O::Screen},
        {"an effect", [](Modes& m) { m.EffectRunning = true; }, O::Nobody, O::RunningEffect,
         O::Nobody, O::Play, O::Play, O::Play},
        {"an effect under a box",
         [](Modes& m) {
             // With an effect running under a pending box, the effect still takes the button
             // press. The key goes to nobody, while the timer stays with Play.
             m.EffectRunning = true;
             m.PendingAction = kActionReturnToTitle;
         },
         O::Nobody, O::RunningEffect, O::Nobody, O::Nobody, O::Nobody, O::Play},
    };
    // Each row starts again from a default Modes, so no setting carries over from the row before.
    for (const Case& c : cases) {
        // The row name is attached to any failure inside this iteration.
        SCOPED_TRACE(c.name);
        Modes m;
        c.set(m);
        EXPECT_EQ(InputOwnerFor(m, K::PointerMove), c.move);
        EXPECT_EQ(InputOwnerFor(m, K::ButtonPress), c.press);
        EXPECT_EQ(InputOwnerFor(m, K::Wheel), c.wheel);
        EXPECT_EQ(InputOwnerFor(m, K::Key), c.key);
        EXPECT_EQ(InputOwnerFor(m, K::IdleRound), c.idle);
        EXPECT_EQ(InputOwnerFor(m, K::TimerTick), c.timer);
    }
}

TEST(InputRoute, ABusyEngineTakesNoPointerOrWheelButABoxStillTakesItsAnswer) {
    Modes m;
    // The scope keeps ModalBusy raised until the end of the test, so the later pending action is
    // checked while the engine is still busy.
    HeldFlag::Scope busy(m.ModalBusy);
    EXPECT_EQ(InputOwnerFor(m, K::PointerMove), O::Nobody);
    EXPECT_EQ(InputOwnerFor(m, K::ButtonPress), O::Nobody);
    EXPECT_EQ(InputOwnerFor(m, K::Wheel), O::Nobody);
    EXPECT_EQ(InputOwnerFor(m, K::TimerTick), O::Nobody);
    // Even while the engine is busy, a pending confirmation box still receives the press that
    // answers it.
    m.PendingAction = kActionQuickLoad;
    EXPECT_EQ(InputOwnerFor(m, K::ButtonPress), O::ConfirmBox);
}

// HeldFlag is true while any holder remains: anonymous Scope holders, which release when their
// scope ends, or named holders raised and lowered by name.
TEST(HeldFlag, ACalleeCannotLowerItsCallersHold) {
    HeldFlag flag;
    EXPECT_FALSE(flag);
    {
        HeldFlag::Scope caller(flag);
        {
            HeldFlag::Scope callee(flag);
            EXPECT_TRUE(flag);
        }
        EXPECT_TRUE(flag);  // the callee gave back only its own share
        caller.Release();
        caller.Release();  // once only
        EXPECT_FALSE(flag);
    }
    EXPECT_FALSE(flag);

    // Screens that stay up across events hold it in their own names.
    flag.Raise(HeldFlag::kConfirmBox);
    flag.Raise(HeldFlag::kBacklog);
    // Lowering one name leaves the other name's hold standing.
    flag.Lower(HeldFlag::kBacklog);
    EXPECT_TRUE(flag);
    EXPECT_TRUE(flag.HeldBy(HeldFlag::kConfirmBox));
    { HeldFlag::Scope notice(flag); }
    EXPECT_TRUE(flag);
    flag.Lower(HeldFlag::kConfirmBox);
    EXPECT_FALSE(flag);
}

}  // namespace
}  // namespace tavrin

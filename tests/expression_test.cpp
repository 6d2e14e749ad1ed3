#include <gtest/gtest.h>

#include <climits>

#include "core/script/expression.h"

namespace tavrin {
namespace {

// Variables with a few values the cases read.
Variables SampleVariables() {
    Variables v;
    v.V[1] = 4;
    v.V[2] = 1;
    v.V[3] = 3;
    v.V[10] = 77;
    v.V[11] = INT_MIN;
    v.V[12] = -1;
    v.P[999] = -7;
    v.S[26] = 5;
    v.G[1] = 2;
    v.F[1] = true;
    v.E[999] = true;
    v.T[9999] = true;
    return v;
}

TEST(EvalExpression, EvaluatesLeftToRightWithWrappingArithmetic) {
    const struct {
        const char* text;
        int32_t expected;
    } cases[] = {
        {"V001+2*3", 18},  // no precedence
        {"1+2*3", 9},
        {"-5/2", -2},  // 0 - 5, then truncation toward zero
        {"-5%3", -2},  // the remainder takes the dividend's sign
        {"7/0", 0},
        {"7%0", 0},
        {"V011/V012", INT_MIN},  // INT_MIN / -1 wraps
        {"V011%V012", 0},
        {"V011/-1", -1},  // no unary minus: (INT_MIN / 0) - 1
        {"2147483647+1", INT_MIN},
        {"65536*65536", 0},
        {"99999999999", 1215752191},  // digits wrap as they accumulate
        {"12_&10", 8},
        {"12_|3", 15},
        {"12_X10", 6},
        {"1_2", 12},   // "_" before anything else is skipped
        {"5V001", 4},  // a variable replaces the operand built so far
        {"P999+S026+G1", 0},
        {"F001+E999+T9999+F002", 3},
        {"V001=3", 4},  // the expression ends at a comparison
        {"V001;V002=1", 4},
        {"", 0},
        {"V01", 0},      // index digits missing: invalid
        {"V001 +1", 0},  // a blank is not part of the language
        {"v001", 0},     // letters are upper case
        {"Z", 0},
        {"R", 0},  // "R" needs a digit
        {"Rx", 0},
        {"R0", 0},  // a zero bound gives 0 instead of dividing
        {"R1", 0},
        {"3\0"
         "5",
         3},  // a NUL ends the text
    };
    for (const auto& c : cases) {
        const Variables v = SampleVariables();
        Rng rng;
        rng.Seed(1);
        EXPECT_EQ(EvalExpression(c.text, v, rng), c.expected) << c.text;
    }
    Variables v = SampleVariables();
    v.P[999] = 0;
    Rng rng;
    EXPECT_EQ(EvalExpression("P999+S026+G1", v, rng), 7);
}

TEST(EvalExpression, RandomOperandsDrawFromTheEngineGenerator) {
    const Variables v;
    Rng rng;
    rng.Seed(12345);
    Rng expected = rng;
    EXPECT_EQ(EvalExpression("R100+1000", v, rng), expected.Next() % 100 + 1000);
    // At most 7 bytes of bound; the eighth digit goes on building the operand.
    EXPECT_EQ(EvalExpression("R12345678", v, rng), expected.Next() % 1234567 * 10 + 8);
    EXPECT_EQ(rng.State(), expected.State());
}

TEST(EvalCondition, ComparesAndChainsLeftToRight) {
    const struct {
        const char* text;
        bool expected;
    } cases[] = {
        {"(V003>=3)", true},
        {"(V003>3)", false},
        {"(V003<=3)", true},
        {"(V003<3)", false},
        {"(V003=3)", true},
        {"(V003==3)", true},
        {"(V003!=3)", false},
        {"(V003!3)", false},
        {"(v003 = 3)", true},               // lower case and blanks are normalised
        {"(V001=4|V002=9&V003=9)", true},   // a true term before "|" decides at once
        {"(V002=9|V003=3&V001=9)", false},  // equal rank: (false | true) & false
        {"(V002=9|V003=3&V001=4)", true},
        {"(V002=9|V002=1)", true},
        {"(F001=1&F002=1)", false},
        {"(F001=1&E999=1)", true},
        {"(V001=0-1+5)", true},
        {"(-1<V002)", true},         // the leading minus belongs to the operand
        {"(V001=4,V002=9)", false},  // "," lets the next comparison decide
        {"(V002)", true},            // a term without comparison: nonzero
        {"(V999)", false},
        {"(V001=4&V999)", true},   // keeps the running result
        {"(V001=4)V002=9", true},  // the text ends at ")"
        {"(V001=4", true},         // no ")": up to the end
        {"", false},
        {"()", false},
    };
    for (const auto& c : cases) {
        const Variables v = SampleVariables();
        Rng rng;
        EXPECT_EQ(EvalCondition(c.text, v, rng), c.expected) << c.text;
    }
}

TEST(EvalCondition, StopsAtTheFirstDecidingComparison) {
    // An "R" in a later comparison draws only when that comparison is reached.
    const Variables v = SampleVariables();
    Rng rng;
    rng.Seed(7);
    const uint32_t before = rng.State();
    EXPECT_FALSE(EvalCondition("(V002=0&R10<100)", v, rng));
    EXPECT_EQ(rng.State(), before);
    EXPECT_TRUE(EvalCondition("(V002=1|R10<100)", v, rng));
    EXPECT_EQ(rng.State(), before);
}

TEST(ExecuteAssignment, StoresIntoEveryKindOfVariable) {
    Variables v = SampleVariables();
    Rng rng;
    const AssignmentEffects effects = ExecuteAssignment(
        "V001=V001+1;P000=-3;s005=7;G3=V010;F010=1;F001=0;E002=1;T0001=1;T9999=0;", v, rng);
    EXPECT_EQ(v.V[1], 5);
    EXPECT_EQ(v.P[0], -3);
    EXPECT_EQ(v.S[5], 7);
    EXPECT_EQ(v.G[3], 77);
    EXPECT_TRUE(v.F[10]);
    EXPECT_FALSE(v.F[1]);
    EXPECT_TRUE(v.E[2]);
    EXPECT_TRUE(v.T[1]);
    EXPECT_FALSE(v.T[9999]);
    EXPECT_TRUE(effects.wroteG);
    EXPECT_FALSE(effects.wroteS000);
}

TEST(ExecuteAssignment, IgnoresWhatItCannotStore) {
    Variables v = SampleVariables();
    const Variables before = v;
    Rng rng;
    // Bits take only 0 and 1; unknown kinds and broken indexes store nothing, and the list goes
    // on after each of them.
    ExecuteAssignment("F001=2;E000=-1;T0000=5;Z001=4;VXYZ=3;V0", v, rng);
    EXPECT_EQ(v.F, before.F);
    EXPECT_EQ(v.E, before.E);
    EXPECT_EQ(v.T, before.T);
    EXPECT_EQ(v.V, before.V);
    ExecuteAssignment("VXYZ=3;V004=9", v, rng);
    EXPECT_EQ(v.V[4], 9);
}

TEST(ExecuteAssignment, RemovesBlanksAndWideSpacesButKeepsDoubleByteCharacters) {
    Variables v;
    Rng rng;
    // "\x81\x40" is the full-width space; "\x82\x60" (a full-width letter) is no variable and
    // makes the expression invalid, which stores 0.
    const AssignmentEffects effects =
        ExecuteAssignment(" v 0 0 1 \t=\x81\x40 4 2 ; s000 = 1", v, rng);
    EXPECT_EQ(v.V[1], 42);
    EXPECT_EQ(v.S[0], 1);
    EXPECT_TRUE(effects.wroteS000);
    v.V[2] = 5;
    ExecuteAssignment("V002=\x82\x60", v, rng);
    EXPECT_EQ(v.V[2], 0);
}

TEST(Variables, BitNumbersOutsideTheArraysAreIgnored) {
    Variables v;
    SetBit(v.F, 1024);
    SetBit(v.F, -1);
    EXPECT_TRUE(v.F.none());
    EXPECT_FALSE(TestBit(v.T, 10000));
    v.SetReadMark(kReadMarkBytes * 8);
    v.SetReadMark(9);
    EXPECT_TRUE(v.ReadMark(9));
    EXPECT_EQ(v.readMarks[1], 0x02);
    EXPECT_FALSE(v.ReadMark(-1));
}

}  // namespace
}  // namespace tavrin

// The developer panel's logic: the variable editor's pages, table and picking, the edits it
// makes through the interpreter's assignments, the watch values and the script selector's
// delayed mask filter.
#include "core/devtools/dev_tools.h"

#include <gtest/gtest.h>

#include "core/common/rng.h"
#include "core/script/expression.h"

namespace tavrin {
namespace {

// Each page holds 200 variables, so page n starts at 200 × n. The table is one header plus 20 rows
// of ten cells. Each row has a four-character label and six-character right-aligned cells, so V412
// on page 400 is the third cell of row 410.
TEST(VariableEditor, PagesAndTableText) {
    EXPECT_EQ(VariablePageBase(0), 0);
    EXPECT_EQ(VariablePageBase(2), 400);
    EXPECT_EQ(VariablePageBase(4), 800);

    Variables vars;
    vars.V[412] = -7;
    vars.S[150] = 1;
    SetBit(vars.F, 415);
    SetBit(vars.E, 0);
    const auto v = VariableTableLines(VariableView::V, 400, vars);
    ASSERT_EQ(v.size(), 21u);
    EXPECT_EQ(v[0], "VAL     +0    +1    +2    +3    +4    +5    +6    +7    +8    +9");
    EXPECT_EQ(v[2], "410      0     0    -7     0     0     0     0     0     0     0");
    EXPECT_EQ(v[20].substr(0, 4), "590 ");
    const auto f = VariableTableLines(VariableView::F, 400, vars);
    EXPECT_EQ(f[0].substr(0, 3), "FLG");
    // Flag 415 is cell +5 of row 410: five blank cells (30 spaces) come before "    ON", and four
    // blank cells (24 spaces) follow it.
    EXPECT_EQ(f[2], "410 " + std::string(30, ' ') + "    ON" + std::string(24, ' '));
    EXPECT_EQ(VariableTableLines(VariableView::S, 0, vars)[16].substr(0, 10), "150      1");
    EXPECT_EQ(VariableTableLines(VariableView::E, 0, vars)[1].substr(0, 10), "000     ON");
    // The T view draws its header only; the last page of F shows flags past 999.
    EXPECT_EQ(VariableTableLines(VariableView::T, 0, vars).size(), 1u);
    EXPECT_EQ(VariableTableLines(VariableView::F, 800, vars)[20].substr(0, 4), "990 ");
}

// Cells are 48 pixels wide and 16 tall, starting at (32, 20); index = base + row × 10 + column.
// For example, (511, 339) on base 200 gives column 479/48 = 9 and row 319/16 = 19, so 200 + 190 +
// 9 = 399.
TEST(VariableEditor, PickingArithmetic) {
    const struct {
        int base, x, y;
        std::optional<int> index;
    } cases[] = {
        {0, 32, 20, 0},    {0, 79, 35, 0},
        {0, 80, 36, 11},   {200, 511, 339, 399},
        {0, 512, 20, 10},  {0, 31, 20, {}},
        {0, 32, 19, {}},   {0, 513, 100, {}},
        {0, 100, 341, {}}, {800, 32 + 48 * 3, 20 + 16 * 19, 993},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PickedVariable(c.base, c.x, c.y), c.index) << c.x << "," << c.y;
    }
}

// The Pick and Edit functions only build assignment text, and ExecuteAssignment applies it. That
// way the editor's changes follow the same rules as script lines.
TEST(VariableEditor, PicksAndEditsGoThroughTheInterpretersAssignments) {
    Variables vars;
    Rng rng;
    vars.V[5] = 2147483647;
    SetBit(vars.E, 3);
    auto apply = [&](const std::optional<std::string>& text) {
        ASSERT_TRUE(text);
        ExecuteAssignment(*text, vars, rng);
    };
    // A left pick raises a value and a right pick lowers it; S20 starts at 0 and a right pick
    // leaves −1.
    apply(PickAssignment(VariableView::F, 10, true, vars));
    EXPECT_TRUE(TestBit(vars.F, 10));
    apply(PickAssignment(VariableView::F, 10, false, vars));  // any button toggles a flag
    EXPECT_FALSE(TestBit(vars.F, 10));
    apply(PickAssignment(VariableView::E, 3, true, vars));
    EXPECT_FALSE(TestBit(vars.E, 3));
    apply(PickAssignment(VariableView::V, 5, true, vars));  // wraps like script arithmetic
    EXPECT_EQ(vars.V[5], -2147483647 - 1);
    apply(PickAssignment(VariableView::S, 20, false, vars));
    EXPECT_EQ(vars.S[20], -1);
    apply(EditAssignment(VariableView::V, 999, -42));
    EXPECT_EQ(vars.V[999], -42);
    // Indexes and views the editor cannot change.
    EXPECT_FALSE(PickAssignment(VariableView::F, 1024, true, vars));
    EXPECT_FALSE(PickAssignment(VariableView::V, 1000, true, vars));
    EXPECT_FALSE(PickAssignment(VariableView::T, 1, true, vars));
    EXPECT_FALSE(EditAssignment(VariableView::F, 1, 1));
}

// A watch name is one of V, S, F or E followed by exactly three digits. V and S answer the stored
// value, F and E answer 1 or 0, and any other shape answers nothing.
TEST(WatchList, ValuesOfTheFourKinds) {
    Variables vars;
    vars.V[12] = 34;
    vars.S[150] = -1;
    SetBit(vars.F, 7);
    const struct {
        const char* name;
        std::optional<int32_t> value;
    } cases[] = {
        {"V012", 34}, {"S150", -1}, {"F007", 1},  {"F008", 0}, {"E999", 0},
        {"V12", {}},  {"G001", {}}, {"VABC", {}}, {"", {}},    {"V0123", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(WatchValue(c.name, vars), c.value) << c.name;
}

// Open shows the names sorted. The mask compares without regard to case and applies only once the
// tick count since the last SetMask is reached.
TEST(ScriptSelector, FiltersOnTheSeventhTickAfterTheLastChange) {
    ScriptSelector s;
    s.Open({"MAIN", "CHAPTER2", "CHAPTER1", "ENDING"});
    EXPECT_EQ(s.Shown(), (std::vector<std::string>{"CHAPTER1", "CHAPTER2", "ENDING", "MAIN"}));
    s.SetMask("ch");
    for (int i = 0; i < 4; ++i) s.Tick();
    s.SetMask("chapter2");  // a change restarts the count
    for (int i = 0; i < 6; ++i) s.Tick();
    EXPECT_EQ(s.Shown().size(), 4u);
    s.Tick();
    EXPECT_EQ(s.Shown(), std::vector<std::string>{"CHAPTER2"});
    // An empty mask leaves the list as it is; reopening with a mask filters again.
    s.SetMask("");
    for (int i = 0; i < 10; ++i) s.Tick();
    EXPECT_EQ(s.Shown().size(), 1u);
    // The mask given before Open stays in force: Open shows all three names, and the filter waits
    // kSelectorFilterTicks ticks again. TIPS drops out because it lacks "IN".
    s.SetMask("in");
    s.Open({"MAIN", "ENDING", "TIPS"});
    EXPECT_EQ(s.Shown().size(), 3u);
    for (int i = 0; i < kSelectorFilterTicks; ++i) s.Tick();
    EXPECT_EQ(s.Shown(), (std::vector<std::string>{"ENDING", "MAIN"}));
}

}  // namespace
}  // namespace tavrin

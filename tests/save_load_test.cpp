/*
 * Tests the save and load screen in two layers. First come the pure hit-test functions for list
 * rows, organise-grid cells, organise buttons and the waste area. Then ScreenGame drives the real
 * engine: it starts a one-page script, runs until that script waits, and feeds the screen mouse
 * and key events. Each save is tagged with a distinct V[1] value, and V1Of reads that value back
 * out of the slot file, so every check can tell which save ended up in which slot. The golden
 * tests install their own organise pictures before the game starts.
 */
#include <gtest/gtest.h>

#include "play_fixture.h"
#include "screens/save_load.h"
#include "screens/save_slots.h"
#include "screens/system.h"
#include "shell/input.h"
#include "test_pictures.h"

namespace tavrin::testing {
namespace {

// List rows begin at y=130 and are 19 pixels tall, so row 1 covers 130..148, row 2 starts at 149,
// and row 20 spans 491..509. The row area runs from x=28 to x=727; any point outside it gives row
// 0.
TEST(SaveLoadScreen, HitTests) {
    struct Row {
        int x, y, row;
    };
    for (const Row r : {Row{28, 130, 1}, Row{727, 148, 1}, Row{28, 149, 2}, Row{400, 509, 20},
                        Row{27, 130, 0}, Row{728, 130, 0}, Row{400, 129, 0}, Row{400, 510, 0}}) {
        EXPECT_EQ(ListRowAt(r.x, r.y), r.row) << r.x << "," << r.y;
    }
    struct Cell {
        int slot;
        Point origin;
    };
    // Odd slots sit at x=10 and even slots at x=115, and each pair takes a 42-pixel row (slot 3 is
    // at y=194). Slot 20 is at (115, 152+9*42=530). Slot 21 starts a new block of twenty at x=218,
    // so slot 80, the fourth block, lands at 10+3*208+105=739. A cell spans 48 pixels across:
    // origin+47 is inside and origin+48 is outside.
    for (const Cell c : {Cell{1, {10, 152}}, Cell{2, {115, 152}}, Cell{3, {10, 194}},
                         Cell{20, {115, 530}}, Cell{21, {218, 152}}, Cell{80, {739, 530}}}) {
        EXPECT_EQ(GridCellOrigin(c.slot).x, c.origin.x) << c.slot;
        EXPECT_EQ(GridCellOrigin(c.slot).y, c.origin.y) << c.slot;
        EXPECT_EQ(GridSlotAt(c.origin.x, c.origin.y), c.slot);
        EXPECT_EQ(GridSlotAt(c.origin.x + 47, c.origin.y + 39), c.slot);
        EXPECT_EQ(GridSlotAt(c.origin.x + 48, c.origin.y + 39), 0);
    }
    struct Button {
        int x, y, item;
    };
    // The exit, move and copy buttons share y=40 at x=600, 500 and 400. y=19 and y=68 fall outside
    // them, and x=542 falls in the gap between the move and exit buttons.
    for (const Button b :
         {Button{600, 40, kItemExit}, Button{500, 40, kItemMove}, Button{400, 40, kItemCopy},
          Button{600, 19, kItemNone}, Button{600, 68, kItemNone}, Button{542, 40, kItemNone}}) {
        EXPECT_EQ(OrganiseButtonAt(b.x, b.y), b.item) << b.x << "," << b.y;
    }
    // The waste area holds (700,100) but neither x=684 nor y=132.
    EXPECT_TRUE(InWasteArea(700, 100));
    EXPECT_FALSE(InWasteArea(684, 100));
    EXPECT_FALSE(InWasteArea(700, 132));
}

// Fixture whose script is one line of text followed by a wait mark, so the game settles into a
// click wait where the screen can open.
struct ScreenGame : PlayGame {
    TForm1& Begin() {
        TForm1& e = Start("テキスト\n\\\n");
        // The loop advances 30 ticks at a time, and the 3000-tick cap stops it if the script never
        // reaches its wait.
        while (e.modes.WaitKind == kWaitNone && P().TickCount() < 3000) {
            game.RunUntil(P().TickCount() + 30);
        }
        return e;
    }
    SaveFolder Folder() { return SaveFolderOf(E()); }
    void Down(int x, int y, MouseButton b = MouseButton::Left) { PBMouseDown(E(), b, x, y); }
    void Up(int x, int y) { PBMouseUp(E(), MouseButton::Left, x, y); }
    // Drags slot from onto slot to in the organise grid.
    void Drag(int from, int to) {
        // Pressing 10 pixels inside each cell's origin stays well within the 48-pixel cell, and
        // moving before pressing and releasing mirrors a real pointer.
        const Point a = GridCellOrigin(from);
        const Point b = GridCellOrigin(to);
        Move(a.x + 10, a.y + 10);
        Down(a.x + 10, a.y + 10);
        Move(b.x + 10, b.y + 10);
        Up(b.x + 10, b.y + 10);
    }
    // V[1] acts as the tag that V1Of later reads back out of the slot file.
    void SaveTagged(int slot, int32_t v1) {
        E().vars.V[1] = v1;
        SaveSlot(E(), slot, true);
    }
    // An empty or deleted slot has no file, so it reads as -1; the move and delete checks rely on
    // this.
    int32_t V1Of(int slot) {
        const SlotRead r = Folder().ReadSlot(slot);
        return r.file ? r.file->V[1] : -1;
    }
};

TEST(SaveLoadScreen, SavingOverASaveAsksFirst) {
    ScreenGame g;
    TForm1& e = g.Begin();
    g.SaveTagged(1, 10);
    e.vars.V[1] = 20;
    // The game picture taken before the screen opens, so the test can later check that closing the
    // screen restores it exactly.
    const Surface game = e.platform.PaintBox();

    OpenSaveLoadScreen(e, SaveLoadKind::Save);
    EXPECT_EQ(e.modes.SaveLoadScreen, kSaveLoadShown);
    EXPECT_FALSE(e.platform.PaintBox() == game);
    // The 5-pixel offset puts the click inside row 1, which covers 130..148.
    const int rowOneY = 130 + 5;
    g.Click(100, rowOneY);
    ASSERT_EQ(e.modes.PendingAction, kActionOverwriteSlot);
    // No: the screen stays and the file is untouched.
    g.Click(400, 200);
    EXPECT_EQ(e.modes.PendingAction, 0);
    EXPECT_EQ(e.modes.SaveLoadScreen, kSaveLoadShown);
    EXPECT_EQ(g.V1Of(1), 10);
    // Yes: saved, the screen closes and the game picture comes back.
    g.Click(100, rowOneY);
    ASSERT_EQ(e.modes.PendingAction, kActionOverwriteSlot);
    // Only confirming writes V[1]=20 over the earlier 10.
    g.Click(310, 200);
    EXPECT_EQ(e.modes.SaveLoadScreen, kSaveLoadClosed);
    EXPECT_EQ(g.V1Of(1), 20);
    EXPECT_TRUE(e.platform.PaintBox() == game);

    // An empty row saves at once.
    OpenSaveLoadScreen(e, SaveLoadKind::Save);
    // 130+38+5=173 falls in row 3 (168..186). Slot 3 is empty, so the save happens at once and
    // nothing is left pending.
    g.Click(100, 130 + 19 * 2 + 5);
    EXPECT_EQ(e.modes.PendingAction, 0);
    EXPECT_EQ(g.V1Of(3), 20);
}

TEST(SaveLoadScreen, LoadListIgnoresEmptyRowsAndLoadsSavedOnes) {
    ScreenGame g;
    TForm1& e = g.Begin();
    g.SaveTagged(2, 42);
    e.vars.V[1] = 0;
    OpenSaveLoadScreen(e, SaveLoadKind::Load);
    // Clicking an empty row in the load list does nothing.
    g.Click(100, 130 + 5);  // slot 1 is empty
    EXPECT_EQ(e.modes.SaveLoadScreen, kSaveLoadShown);
    // 130+19+5=154 falls in row 2, the slot that holds 42.
    g.Click(100, 130 + 19 + 5);
    EXPECT_EQ(e.modes.SaveLoadScreen, kSaveLoadClosed);
    EXPECT_EQ(e.vars.V[1], 42);

    // Keys: Down moves onto the rows, Escape closes.
    OpenSaveLoadScreen(e, SaveLoadKind::Load);
    // After two Down presses the hovered row must be 2.
    g.Press(Key::Down, 0);
    g.Press(Key::Down, 0);
    EXPECT_EQ(e.saveLoad.hovered, 2);
    g.Press(Key::Escape, 27);
    EXPECT_EQ(e.modes.SaveLoadScreen, kSaveLoadClosed);
}

TEST(SaveLoadScreen, OrganisingMovesSwapsCopiesAndDeletes) {
    ScreenGame g;
    TForm1& e = g.Begin();
    g.SaveTagged(1, 1);
    g.SaveTagged(2, 2);
    OpenSaveLoadScreen(e, SaveLoadKind::Organise);

    // Slot 1 starts tagged 1 and slot 2 tagged 2.
    g.Drag(1, 2);  // onto a save: the two swap
    EXPECT_EQ(g.V1Of(1), 2);
    EXPECT_EQ(g.V1Of(2), 1);
    g.Drag(2, 30);  // onto an empty slot: moved
    EXPECT_EQ(g.V1Of(2), -1);
    EXPECT_EQ(g.V1Of(30), 1);

    // (400,40) is the copy button from HitTests; in copy mode a drag leaves the source in place.
    g.Click(400, 40);  // copy mode
    EXPECT_TRUE(e.saveLoad.copyMode);
    g.Drag(30, 1);  // onto a save: nothing
    EXPECT_EQ(g.V1Of(1), 2);
    EXPECT_EQ(g.V1Of(30), 1);
    g.Drag(30, 5);  // onto an empty slot: copied
    EXPECT_EQ(g.V1Of(5), 1);
    EXPECT_EQ(g.V1Of(30), 1);

    // Into the waste area: deleted.
    const Point a = GridCellOrigin(5);
    g.Move(a.x + 10, a.y + 10);
    g.Down(a.x + 10, a.y + 10);
    // The drop lands in the waste area: slot 5 is deleted while the copy in slot 30 survives.
    g.Move(700, 60);
    g.Up(700, 60);
    EXPECT_EQ(g.V1Of(5), -1);
    EXPECT_EQ(g.V1Of(30), 1);

    g.Click(600, 40);  // exit
    EXPECT_EQ(e.modes.SaveLoadScreen, kSaveLoadClosed);
}

// The organise screen's parts as the screen reads them: the floating icon (rows 144..183) and
// the slot icon (184..223), each with its mask to its right; the buttons' highlight mask
// (224..271) and the highlighted copy (272..319) and move (320..367) buttons.
Surface OrganiseParts() {
    // Each band is 48 pixels of sprite followed by 48 pixels of mask, 96 in all; the 368 rows end
    // with the lit move button.
    Surface parts(96, 368);
    // Writes three bytes per pixel in blue, green, red order into the given half-open rectangle.
    auto fill = [&](int x0, int y0, int x1, int y1, uint8_t b, uint8_t g, uint8_t r) {
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                uint8_t* p = parts.Row(y) + 3 * x;
                p[0] = b;
                p[1] = g;
                p[2] = r;
            }
        }
    };
    fill(0, 144, 48, 184, 40, 160, 230);  // floating icon, amber
    // The mask's white area is set in from the icon on every side, so the sprite's edges fall
    // outside it.
    fill(48 + 6, 144 + 4, 48 + 42, 144 + 36, 255, 255, 255);
    fill(0, 184, 48, 224, 200, 120, 150);  // slot icon, lavender
    fill(48 + 4, 184 + 3, 48 + 44, 184 + 37, 255, 255, 255);
    fill(48 + 10, 184 + 12, 48 + 38, 184 + 18, 128, 128, 128);  // a half-covered stripe
    // Inset 4 pixels within the 96x48 band that runs from 224 to 271.
    fill(4, 228, 92, 268, 255, 255, 255);                       // highlight mask
    fill(0, 272, 96, 320, 60, 200, 250);                        // copy, lit
    fill(0, 320, 96, 368, 90, 220, 120);                        // move, lit
    return parts;
}

TEST(SaveLoadScreen, OrganiseScreenShowsSavesHoverAndTheDraggedIcon) {
    ScreenGame g;
    // The pictures are registered before Begin so they are present when the game starts.
    g.game.Picture("sl_edit", testpics::DrawnBackground(800, 600))
        .Picture("sl_parts", OrganiseParts());
    TForm1& e = g.Begin();
    g.SaveTagged(1, 1);
    g.SaveTagged(2, 2);
    g.SaveTagged(30, 3);
    OpenSaveLoadScreen(e, SaveLoadKind::Organise);
    g.Move(370, 40);  // over the copy button
    ExpectScreenMatchesGolden(e.platform.PaintBox(), "organise_screen");

    const Point from = GridCellOrigin(2);
    const Point over = GridCellOrigin(47);
    g.Move(from.x + 10, from.y + 10);
    g.Down(from.x + 10, from.y + 10);
    // Holding the pointer at an offset inside slot 47 puts the floating icon in the golden picture
    // mid-drag.
    g.Move(over.x + 20, over.y + 15);
    ExpectScreenMatchesGolden(e.platform.PaintBox(), "organise_drag");
    // Slot 47 is empty, so dropping there moves the save rather than swapping it.
    g.Up(over.x + 20, over.y + 15);
    EXPECT_EQ(g.V1Of(2), -1);
    EXPECT_EQ(g.V1Of(47), 2);
}

TEST(SaveLoadScreen, NaviloadOpensTheModeItNames) {
    struct Case {
        const char* line;
        SaveLoadKind kind;
    };
    // A bare *naviload opens Browse, 0 opens Load and 2 opens Organise; *load and *save open their
    // own kinds.
    for (const Case c :
         {Case{"*naviload\n", SaveLoadKind::Browse}, Case{"*naviload 0\n", SaveLoadKind::Load},
          Case{"*naviload 2\n", SaveLoadKind::Organise}, Case{"*load\n", SaveLoadKind::Load},
          Case{"*save\n", SaveLoadKind::Save}}) {
        ScreenGame g;
        TForm1& e = g.Start(c.line);
        // The 200 ticks let the command run and the screen appear.
        g.game.RunUntil(g.P().TickCount() + 200);
        EXPECT_EQ(e.modes.SaveLoadScreen, kSaveLoadShown) << c.line;
        EXPECT_EQ(e.saveLoad.kind, c.kind) << c.line;
        // Only the right button acts on the bare grid.
        if (c.kind == SaveLoadKind::Browse) {
            g.Click(100, 135);
            EXPECT_EQ(e.modes.SaveLoadScreen, kSaveLoadShown);
        }
        // A right click closes the screen in every case.
        g.Click(100, 135, MouseButton::Right);
        EXPECT_EQ(e.modes.SaveLoadScreen, kSaveLoadClosed) << c.line;
    }
}

}  // namespace
}  // namespace tavrin::testing

/*
 * Draws and drives the selection tree, a menu of label plates in columns where hovering a branch
 * plate opens its children in the next column and deciding on a leaf plate calls that leaf's
 * script. CommandSeltree keeps the current frame as a backdrop, fills column 0 and switches
 * ChoiceMode to the tree. The hover and key handlers then move through the columns, erasing back
 * to the backdrop right of the active one, and SelectionTreeDecide or CloseSelectionTree restores
 * the backdrop. The rows array records which tree entry each drawn plate shows, and columnFirst
 * records where each column began, so pointer and keys share one state.
 */
#include "extras/selection_tree.h"

#include <algorithm>
#include <cstdio>

#include "core/graphics/pixel_ops.h"
#include "core/script/arguments.h"
#include "core/text/sjis.h"
#include "script/flow_commands.h"
#include "script/script_loader.h"
#include "shell/engine.h"
#include "text/glyphs.h"
#include "text/screen_font.h"
#include "text/text_engine.h"

namespace tavrin {
namespace {

// Plates sit 136 pixels apart from x 20 and 30 pixels apart from y 20, so column c starts at 20 +
// 136c (column 2 at 292) and row r at 20 + 30r.
constexpr int kPlateW = 136;
constexpr int kPlateH = 30;
constexpr int kTreeLeft = 20;
constexpr int kTreeTop = 20;
constexpr int kTreeBottom = 470;  // below the fifteenth row
constexpr int kLabelPoints = 16;
// A row index that ShowColumn never reaches, so no plate in the column is lit.
constexpr int kNoHighlight = 100;

enum class PlateLook { Normal, Highlighted, Dimmed };

SelectionTreeState& T(TForm1& e) {
    return e.tree;
}

// Null when the number set by CommandSeltree names no loaded tree; the hover and key handlers
// return early on null.
const Tree* CurrentTree(const SelectionTreeState& t) {
    if (t.tree < 0 || t.tree >= static_cast<int>(t.trees.size())) return nullptr;
    return &t.trees[static_cast<size_t>(t.tree)];
}

int ColumnX(int c) {
    return kTreeLeft + kPlateW * c;
}

FontRasteriser& LabelFont(TForm1& e) {
    return ScreenFont(T(e).font, PlayerFont(e, kLabelPoints, false));
}

// Strip n is the 136 × 30 band of the sheet starting at y = 30n; for example, strip 3 (the
// highlight mask) starts at y 90. The output is cleared to black before the copy.
void Cut(const Surface& sheet, int strip, Surface& out) {
    out.Resize(kPlateW, kPlateH);
    out.Fill(0, 0, 0);
    CopyRect(sheet, 0, strip * kPlateH, kPlateW, kPlateH, out, 0, 0);
}

// Builds the plate in a scratch strip taken from the backdrop rather than the current frame, so
// redrawing a plate never blends over its own earlier look. Dimmed blends the normal picture
// through the half mask. If a picture or mask lacks the plate's width, only the label is drawn
// over the backdrop.
void DrawPlate(TForm1& e, int x, int y, const std::string& label, PlateLook look) {
    SelectionTreeState& t = T(e);
    const Surface& image = look == PlateLook::Highlighted ? t.highPlate : t.plate;
    const Surface& mask = look == PlateLook::Highlighted ? t.highMask
                          : look == PlateLook::Dimmed    ? t.halfMask
                                                         : t.plateMask;
    Surface strip(kPlateW, kPlateH);
    CopyRect(t.backdrop, x, y, kPlateW, kPlateH, strip, 0, 0);
    if (image.Width() == kPlateW && mask.Width() == kPlateW) {
        for (int row = 0; row < kPlateH; ++row) {
            MaskBlend(strip.Row(row), image.Row(row), kPlateW, mask.Row(row), strip.Row(row));
        }
    }
    FontRasteriser& font = LabelFont(e);
    // The label is drawn twice, black two pixels right and down and then white on top, which gives
    // a drop shadow.
    font.DrawText(strip, 24, 6, label, {0, 0, 0});
    font.DrawText(strip, 22, 4, label, {255, 255, 255});
    CopyRect(strip, 0, 0, kPlateW, kPlateH, e.surfaces.FrameSurface, x, y);
    // Written to both the kept frame and the paint box so that what is shown and what is kept stay
    // the same.
    CopyRect(strip, 0, 0, kPlateW, kPlateH, e.platform.PaintBox(), x, y);
}

// Puts back what the tree covered, from column c to the right edge of the tree area.
void EraseFrom(TForm1& e, int c) {
    SelectionTreeState& t = T(e);
    const int x = ColumnX(c);
    // The width runs to the screen edge, so every deeper column goes at once; max(0) covers a
    // start past the edge.
    const int w = std::max(0, kScreenWidth - x);
    const int h = kTreeBottom - kTreeTop;
    CopyRect(t.backdrop, x, kTreeTop, w, h, e.surfaces.FrameSurface, x, kTreeTop);
    CopyRect(t.backdrop, x, kTreeTop, w, h, e.platform.PaintBox(), x, kTreeTop);
    // The erased columns' rows become -1 so RowEntry and the key handlers see them as empty.
    for (int col = std::max(c, 0); col < kTreeColumns; ++col) {
        t.rows[static_cast<size_t>(col)].fill(-1);
    }
}

// Fills column c, one plate per row from the top, with the entries TreeColumnEntries lists from
// entry first. When dim is set the column is the parent of an open branch: the hovered row keeps
// the normal look and the others are dimmed.
void ShowColumn(TForm1& e, int first, int c, int highlighted, bool dim) {
    SelectionTreeState& t = T(e);
    const Tree* tree = CurrentTree(t);
    if (!tree || c < 0 || c >= kTreeColumns) return;
    auto& rows = t.rows[static_cast<size_t>(c)];
    rows.fill(-1);
    // Left relies on this: a child column opened from entry k starts at k + 1.
    t.columnFirst[static_cast<size_t>(c)] = first;
    const std::vector<int> entries = TreeColumnEntries(*tree, first, c, e.vars.T);
    for (size_t i = 0; i < entries.size(); ++i) {
        rows[i] = entries[i];
        const bool on = static_cast<int>(i) == highlighted;
        const PlateLook look = dim  ? (on ? PlateLook::Normal : PlateLook::Dimmed)
                               : on ? PlateLook::Highlighted
                                    : PlateLook::Normal;
        DrawPlate(e, ColumnX(c), kTreeTop + kPlateH * static_cast<int>(i),
                  (*tree)[static_cast<size_t>(entries[i])].label, look);
    }
}

// Returns -1 for a column or row outside the grid as well as for an empty row, so callers can pass
// p + 1 or a computed row unchecked.
int RowEntry(const SelectionTreeState& t, int c, int r) {
    if (c < 0 || c >= kTreeColumns || r < 0 || r >= kTreeRows) return -1;
    return t.rows[static_cast<size_t>(c)][static_cast<size_t>(r)];
}

// A plate with no script is a branch: its children open in column p + 1, column p is redrawn
// dimmed and childOpen is set. A plate with a script is a leaf: its script becomes the target that
// SelectionTreeDecide calls, and column p is redrawn with that plate lit.
void HoverColumn(TForm1& e, int p, int r) {
    SelectionTreeState& t = T(e);
    const int entry = RowEntry(t, p, r);
    // An empty row, or the same entry hovered again, changes nothing, so plain pointer moves do
    // not redraw.
    if (entry < 0 || entry == t.lastHovered) return;
    const Tree& tree = *CurrentTree(t);
    // Whatever lies right of p belongs to the plate hovered before, so it is cleared before the
    // new state is drawn.
    EraseFrom(e, p + 1);
    t.target = tree[static_cast<size_t>(entry)].script;
    const int first = t.columnFirst[static_cast<size_t>(p)];
    if (t.target.empty()) {
        ShowColumn(e, entry + 1, p + 1, kNoHighlight, false);
        ShowColumn(e, first, p, r, true);
        t.childOpen = true;
    } else {
        ShowColumn(e, first, p, r, false);
        t.childOpen = false;
    }
    t.lastHovered = entry;
}

}  // namespace

void LoadTreeFile(TForm1& e) {
    SelectionTreeState& t = T(e);
    t.trees.clear();
    Surface sheet;
    if (LoadPicture(e, "sys_st", sheet)) {
        Cut(sheet, 0, t.plate);
        Cut(sheet, 1, t.plateMask);
        Cut(sheet, 2, t.highPlate);
        Cut(sheet, 3, t.highMask);
        // The half mask is the plate mask with every byte halved (200 becomes 100); dimmed plates
        // use it.
        t.halfMask = t.plateMask;
        for (int y = 0; y < kPlateH; ++y) {
            uint8_t* row = t.halfMask.Row(y);
            for (int i = 0; i < kPlateW * 3; ++i) row[i] = static_cast<uint8_t>(row[i] / 2);
        }
    }
    // With no seltree script the list stays empty, and every tree number then reads as no tree.
    if (LoadScript(e, "seltree", ScriptTarget::Aux)) t.trees = ReadTreeFile(e.script.Aux());
}

CommandResult CommandSeltree(TForm1& e, const CommandCall& call) {
    SelectionTreeState& t = T(e);
    const std::string_view arg = call.argument;
    // The tree's number starts at the argument's first byte; a number past every tree reads as
    // no tree.
    t.tree = arg.empty() || arg[0] < '0' || arg[0] > '9' ? 0 : ReadDecimalClamped(arg, 0, 9999);
    t.column = 0;
    t.target.clear();
    t.lastHovered = -1;
    t.childOpen = false;
    // This frame becomes the backdrop that plates blend over and that erasing and closing restore.
    t.backdrop = e.surfaces.FrameSurface;
    for (auto& rows : t.rows) rows.fill(-1);
    ShowColumn(e, 0, 0, kNoHighlight, false);
    e.platform.Refresh();
    // Input goes to the tree handlers until CloseSelectionTree resets ChoiceMode.
    e.modes.ChoiceMode = kChoiceTree;
    return CommandResult::EndStep;
}

void SelectionTreeHover(TForm1& e, int x, int y) {
    SelectionTreeState& t = T(e);
    if (!CurrentTree(t)) return;
    const int p = t.column;
    // For example, y 85 gives (85 - 20) / 30 = 2, the third row.
    const int r = (y - kTreeTop) / kPlateH;
    if (x > ColumnX(p) && x < ColumnX(p + 1)) {
        if (y <= kTreeTop || y >= kTreeBottom) return;
        HoverColumn(e, p, r);
    } else if (t.childOpen && x > ColumnX(p + 1) && x < ColumnX(p + 2)) {
        // The child column's own rows decide whether the pointer has reached it.
        if (y > kTreeTop && y < kTreeBottom && RowEntry(t, p + 1, r) >= 0) {
            // Entering the child column makes it active, and lastHovered is cleared so the row
            // under the pointer is drawn.
            t.column = p + 1;
            t.lastHovered = -1;
            t.childOpen = false;
            HoverColumn(e, p + 1, r);
        }
    } else if (p > 0 && x > ColumnX(p - 1) && x < ColumnX(p)) {
        // Back over the parent column: deeper columns go, while this column stays, and childOpen
        // is set because the parent's hovered plate is still open.
        EraseFrom(e, p + 1);
        t.column = p - 1;
        t.childOpen = true;
        t.lastHovered = -1;
    }
    e.platform.Refresh();
}

// Counts the entries at the head of the column. For example, with rows 4, 5, 6 and then -1, Down
// from row 2 stays at 2 and Up from no row gives 2.
int TreeKeyRow(const std::array<int, kTreeRows>& rows, int current, int step) {
    int count = 0;
    while (count < kTreeRows && rows[static_cast<size_t>(count)] >= 0) ++count;
    if (count == 0) return -1;
    if (current < 0 || current >= count) return step > 0 ? 0 : count - 1;
    return std::clamp(current + step, 0, count - 1);
}

void SelectionTreeKey(TForm1& e, Key key) {
    SelectionTreeState& t = T(e);
    if (!CurrentTree(t)) return;
    const int p = t.column;
    const auto& rows = t.rows[static_cast<size_t>(p)];
    const auto at = std::find(rows.begin(), rows.end(), t.lastHovered);
    // The row of the hovered entry in the active column, or -1 when nothing there is hovered, as
    // right after entering it.
    const int current =
        t.lastHovered >= 0 && at != rows.end() ? static_cast<int>(at - rows.begin()) : -1;
    switch (key) {
        case Key::Up:
        case Key::Down: {
            const int r = TreeKeyRow(rows, current, key == Key::Down ? 1 : -1);
            if (r >= 0) HoverColumn(e, p, r);
            break;
        }
        case Key::Right:
            // Into the branches of the highlighted plate, as the pointer moving right goes.
            if (t.childOpen && RowEntry(t, p + 1, 0) >= 0) {
                t.column = p + 1;
                t.lastHovered = -1;
                t.childOpen = false;
                HoverColumn(e, p + 1, 0);
            }
            break;
        case Key::Left: {
            // Back to the plate whose branches this column shows, still highlighted.
            if (p == 0) break;
            // ShowColumn opened this column at the branch's entry + 1, so one less is the branch
            // plate to return to.
            const int parent = t.columnFirst[static_cast<size_t>(p)] - 1;
            const auto& parentRows = t.rows[static_cast<size_t>(p - 1)];
            const auto found = std::find(parentRows.begin(), parentRows.end(), parent);
            if (parent < 0 || found == parentRows.end()) break;
            t.column = p - 1;
            t.lastHovered = -1;
            // HoverColumn erases this column and reopens it from the branch, leaving childOpen
            // set.
            HoverColumn(e, p - 1, static_cast<int>(found - parentRows.begin()));
            break;
        }
        default:
            // Other keys return before the refresh.
            return;
    }
    e.platform.Refresh();
}

// Only a hovered leaf leaves a target; with none, or with the call refused, the tree just closes.
// The button makes no difference.
void SelectionTreeDecide(TForm1& e, MouseButton) {
    SelectionTreeState& t = T(e);
    bool called = false;
    if (!t.target.empty()) {
        const ScriptAndLabel target = ParseScriptAndLabel(t.target, 0);
        CallStack& stack = e.interp.callStack;
        // The caller is the script that ran the tree, taken before the target is loaded.
        const CallStackEntry caller{e.script.currentName, e.script.readPosition};
        if (stack.depth >= kCallStackSize) {
            std::fprintf(stderr, "tavrin: tree: call of %s refused: calls nest %d deep at most\n",
                         Cp932ToUtf8(target.name).c_str(), kCallStackSize);
        } else if (!LoadScript(e, target.name, ScriptTarget::Main)) {
            std::fprintf(stderr, "tavrin: tree: no script %s to call\n",
                         Cp932ToUtf8(target.name).c_str());
        } else {
            stack.entries[static_cast<size_t>(stack.depth)] = caller;
            ++stack.depth;
            e.script.currentName = target.name;
            ResetWaitState(e);
            if (!target.label.empty()) JumpToLabel(e, target.label);
            called = true;
        }
    }
    CloseSelectionTree(e);
    // The story picked begins as a chapter does: the tree's prompt goes with the window, and
    // the first line of the story opens the window on a page of its own.
    if (called) CloseMessageWindow(e);
}

// Restores the whole tree area, from x 20 to the screen edge, from the backdrop. Clearing the
// backdrop afterwards makes a second close skip the repaint.
void CloseSelectionTree(TForm1& e) {
    SelectionTreeState& t = T(e);
    if (!t.backdrop.Empty()) {
        CopyRect(t.backdrop, kTreeLeft, kTreeTop, kScreenWidth - kTreeLeft, kTreeBottom - kTreeTop,
                 e.surfaces.FrameSurface, kTreeLeft, kTreeTop);
        CopyRect(t.backdrop, kTreeLeft, kTreeTop, kScreenWidth - kTreeLeft, kTreeBottom - kTreeTop,
                 e.platform.PaintBox(), kTreeLeft, kTreeTop);
        e.platform.Refresh();
    }
    t.backdrop.Clear();
    t.target.clear();
    t.lastHovered = -1;
    e.modes.ChoiceMode = kChoiceNone;
}

}  // namespace tavrin

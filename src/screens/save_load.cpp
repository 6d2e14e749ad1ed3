/*
 * Draws the load, save, organise and browse screens over the game picture and handles their
 * pointer and key input. Opening copies the frame surface into the state's backup. DrawScreen
 * rebuilds the frame surface from that backup, the kind's background, the mode patch and the list
 * or grid, and ShowWork copies it to the paint box. Hover highlights, thumbnails and the dragged
 * icon are drawn on the paint box alone and wiped by copying parts of the frame surface back.
 * Clicks go to the list (load and save pick a slot) or the grid, where organise moves, swaps,
 * copies or deletes slot files by drag and drop. Closing frees the pictures; the caller then puts
 * the game picture back from the backup.
 */
#include "screens/save_load.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/graphics/pixel_ops.h"
#include "core/script/command_call.h"
#include "core/text/sjis.h"
#include "graphics/screen.h"
#include "screens/save_slots.h"
#include "screens/system.h"
#include "screens/toolbar.h"
#include "shell/engine.h"
#include "sound/channels.h"
#include "text/glyphs.h"
#include "text/interface_text.h"
#include "text/screen_font.h"

namespace tavrin {
namespace {

// The list screens.
constexpr int kListLeft = 28;
// With kListTop, kListBottom and kRowPitch this gives (510 − 130) / 19 = 20 rows, one per slot of
// a page.
constexpr int kListRight = 728;
constexpr int kListTop = 130;
constexpr int kListBottom = 510;
constexpr int kRowPitch = 19;
constexpr int kListFontPixels = 18;
constexpr TextColour kGrey{128, 128, 128};
constexpr TextColour kBlack{0, 0, 0};
constexpr TextColour kBlue{0, 0, 255};
// Page tabs under the list: slots 1–20, 21–40, 41–60 and, when loading, the automatic saves.
constexpr int kTabTop = 520;
constexpr int kTabHeight = 24;
constexpr int kTabLeft = 28;
constexpr int kTabWidth = 110;
constexpr int kTabPitch = 120;
constexpr int kPages = 4;
constexpr int kSavePages = 3;  // slots 61–80 are never offered for saving
// The saved screen beside the hovered row.
constexpr int kThumbX = 620;
constexpr int kThumbY = 4;

// The organise grid.
constexpr int kSlotCellWidth = 48;
constexpr int kSlotCellHeight = 40;
constexpr int kGridColumnPitch = 208;
constexpr int kGridStagger = 105;
constexpr int kGridLeft = 10;
constexpr int kGridRowPitch = 42;
constexpr int kGridTop = 152;
constexpr int kButtonTop = 19;
constexpr int kButtonBottom = 68;
constexpr int kStatusX = 30;
constexpr int kStatusY = 580;
constexpr int kStatusWidth = 700;
constexpr int kStatusHeight = 30;
constexpr int kDropCentreX = 29;
constexpr int kDropCentreY = 19;
constexpr int kFirstDeletableSlot = 1;
constexpr int kLastDeletableSlot = 98;

// "sl_parts": the organise buttons' patches, their mask, the slot icon and the floating icon.
constexpr int kPatchWidth = 96;
constexpr int kPatchHeight = 48;
constexpr int kMovePatchRow = 320;
constexpr int kCopyPatchRow = 272;
constexpr int kPatchMaskRow = 224;
constexpr Point kMovePatchAt{446, 20};
constexpr Point kCopyPatchAt{329, 20};
constexpr int kSlotIconRow = 184;
constexpr int kFloatingIconRow = 144;

constexpr int kDamagedNoticeMs = 500;

SaveLoadState& St(TForm1& e) {
    return e.saveLoad;
}

bool ListKind(SaveLoadKind k) {
    return k == SaveLoadKind::Load || k == SaveLoadKind::Save;
}

int PagesOf(SaveLoadKind k) {
    return k == SaveLoadKind::Save ? kSavePages : kPages;
}

FontRasteriser& ListFont(TForm1& e) {
    return ScreenFont(St(e).font, PlayerFont(e, kListFontPixels, true));
}

// The grey copy is drawn first, one pixel to the right, so the black text lands over it and the
// grey shows only as a shadow.
void DrawShadowed(TForm1& e, Surface& target, int x, int y, std::string_view text) {
    FontRasteriser& font = ListFont(e);
    font.DrawText(target, x + 1, y, text, kGrey);
    font.DrawText(target, x, y, text, kBlack);
}

// Blends a rectangle of "sl_parts" over the target, its mask the same size at maskX, maskY.
void BlendParts(const Surface& parts, int sx, int sy, int w, int h, int maskX, int maskY,
                Surface& target, int dx, int dy) {
    // Each row is clipped on its own. Rows outside the target or past the bottom of the parts
    // picture are skipped, and x0..x1 keeps only columns inside the target, the source and the
    // mask. For dx = −10 and w = 48, x0 is 10 and 38 columns are blended from target column 0.
    for (int row = 0; row < h; ++row) {
        const int ty = dy + row;
        if (ty < 0 || ty >= target.Height() || sy + row >= parts.Height() ||
            maskY + row >= parts.Height())
            continue;
        const int x0 = std::max(0, -dx);
        const int x1 =
            std::min({w, target.Width() - dx, parts.Width() - sx, parts.Width() - maskX});
        if (x1 <= x0) continue;
        uint8_t* out = target.Row(ty) + 3 * (dx + x0);
        // The target row is passed both as the picture under the blend and as the output, so the
        // patch is mixed into what is already drawn there.
        MaskBlendReference(out, parts.Row(sy + row) + 3 * (sx + x0), x1 - x0,
                           parts.Row(maskY + row) + 3 * (maskX + x0), out);
    }
}

void LoadScreenPictures(TForm1& e) {
    SaveLoadState& s = St(e);
    // The pictures stay loaded while the screen is open; FreeScreenPictures clears the flag so the
    // next opening reads them again.
    if (s.picturesLoaded) return;
    LoadPicture(e, "SL_LOAD", s.load);
    LoadPicture(e, "SL_SAVE", s.save);
    LoadPicture(e, "SL_EDIT", s.edit);
    LoadPicture(e, "SL_PARTS", s.parts);
    s.picturesLoaded = true;
}

void FreeScreenPictures(SaveLoadState& s) {
    s.load.Clear();
    s.save.Clear();
    s.edit.Clear();
    s.parts.Clear();
    s.picturesLoaded = false;
}

std::string Numbered(int slot, std::string_view rest) {
    char number[16];
    // At least two digits: slot 5 gives "05.", slot 61 gives "61.".
    std::snprintf(number, sizeof number, "%02d.", slot);
    return number + std::string(rest);
}

int ListSlot(const SaveLoadState& s, int row) {
    // row is 1-based: page 2, row 3 is slot 43.
    return s.page * kListRows + row;
}

void DrawTabs(TForm1& e, Surface& target) {
    SaveLoadState& s = St(e);
    FontRasteriser& font = ListFont(e);
    for (int p = 0; p < PagesOf(s.kind); ++p) {
        char label[32];
        // Page 1's label reads "21-40"; the current page is drawn in blue over the grey shadow.
        std::snprintf(label, sizeof label, "%02d-%02d", p * kListRows + 1, (p + 1) * kListRows);
        const int x = kTabLeft + kTabPitch * p;
        font.DrawText(target, x + 1, kTabTop + 3, label, kGrey);
        font.DrawText(target, x, kTabTop + 3, label, p == s.page ? kBlue : kBlack);
    }
}

void DrawList(TForm1& e, Surface& target) {
    SaveLoadState& s = St(e);
    const SaveFolder folder = SaveFolderOf(e);
    for (int i = 0; i < kListRows; ++i) {
        const int slot = ListSlot(s, i + 1);
        const size_t k = static_cast<size_t>(i);
        // Each row first gets the dashed placeholder, so the text kept for an empty slot is the
        // dashes that ListHover shows in blue.
        s.listText[k] = Numbered(slot, "--------------------------------------");
        const SlotProbe probe = folder.Probe(slot);
        const int y = kListTop + kRowPitch * i;
        // A damaged slot counts as existing: its row shows the damage text and can be clicked, and
        // loading refuses it later.
        s.exists[k] = probe.state != SlotState::Empty;
        if (probe.state == SlotState::Present) {
            s.listText[k] = Numbered(slot, probe.header);
        } else if (probe.state == SlotState::Damaged) {
            s.listText[k] = Numbered(slot, Sjis(Tr(e, "（破損）")));
        }
        // Rows of empty slots are drawn as the number alone, while listText keeps the placeholder
        // for the hover highlight.
        DrawShadowed(e, target, kListLeft, y,
                     s.exists[k] ? std::string_view(s.listText[k]) : Numbered(slot, ""));
    }
    DrawTabs(e, target);
}

void DrawGrid(TForm1& e, Surface& target) {
    SaveLoadState& s = St(e);
    const SaveFolder folder = SaveFolderOf(e);
    for (int n = 1; n <= kGridSlots; ++n) {
        const size_t k = static_cast<size_t>(n - 1);
        // Only existing slots get the icon and status text; empty cells show the background as it
        // is.
        const SlotProbe probe = folder.Probe(n);
        s.exists[k] = probe.state != SlotState::Empty;
        if (!s.exists[k]) continue;
        const Point at = GridCellOrigin(n);
        // The icon sits at column 0 of the parts picture and its mask beside it at column 48, in
        // the same rows.
        BlendParts(s.parts, 0, kSlotIconRow, kSlotCellWidth, kSlotCellHeight, kSlotCellWidth,
                   kSlotIconRow, target, at.x, at.y);
        s.listText[k] = probe.state == SlotState::Present ? Numbered(n, probe.header)
                                                          : Numbered(n, Sjis(Tr(e, "（破損）")));
    }
}

// Draws the screen into the work picture (the frame surface).
void DrawScreen(TForm1& e) {
    SaveLoadState& s = St(e);
    Surface& work = e.surfaces.FrameSurface;
    // The covered game picture is laid first, so any part the background picture does not reach
    // still shows the game.
    CopySurface(s.backup, work);
    // Browse has no background picture of its own and draws only the grid over the game picture.
    const Surface* background = s.kind == SaveLoadKind::Load       ? &s.load
                                : s.kind == SaveLoadKind::Save     ? &s.save
                                : s.kind == SaveLoadKind::Organise ? &s.edit
                                                                   : nullptr;
    if (background && !background->Empty()) {
        CopyRect(*background, 0, 0, background->Width(), background->Height(), work, 0, 0);
    }
    if (s.kind == SaveLoadKind::Organise) {
        // The patch of the active mode is blended in, showing whether a drop will move or copy.
        const int patchRow = s.copyMode ? kCopyPatchRow : kMovePatchRow;
        const Point at = s.copyMode ? kCopyPatchAt : kMovePatchAt;
        BlendParts(s.parts, 0, patchRow, kPatchWidth, kPatchHeight, 0, kPatchMaskRow, work, at.x,
                   at.y);
    }
    if (ListKind(s.kind)) {
        DrawList(e, work);
    } else {
        DrawGrid(e, work);
    }
}

void ShowWork(TForm1& e) {
    CopySurface(e.surfaces.FrameSurface, e.platform.PaintBox());
    e.platform.Refresh();
}

// Puts the game picture back in the work picture (and on the screen when asked).
void BringBackGamePicture(TForm1& e, bool show) {
    // CloseSaveLoadScreen does not release backup, so calling this after closing still finds the
    // game picture.
    CopySurface(St(e).backup, e.surfaces.FrameSurface);
    if (show) ShowWork(e);
}

// The thumbnail of a slot, shown beside the list while its row is hovered.
void DrawThumbnail(TForm1& e, int slot) {
    // Drawn on the paint box only: the next ListHover copies the work picture over it, which
    // removes the thumbnail.
    Surface& pb = e.platform.PaintBox();
    const std::optional<Surface> thumb = ReadSlotThumbnail(SaveFolderOf(e), slot);
    if (!thumb) return;
    CopyRect(*thumb, 0, 0, thumb->Width(), thumb->Height(), pb, kThumbX, kThumbY);
}

void ListHover(TForm1& e, int x, int y) {
    SaveLoadState& s = St(e);
    const int row = ListRowAt(x, y);
    // Nothing is repainted while the pointer stays on one row. Row 0, outside the list, still
    // differs from a hovered row and so clears the highlight.
    if (row == s.hovered) return;
    Surface& pb = e.platform.PaintBox();
    // The whole work picture goes back first, wiping the previous highlight and thumbnail.
    CopySurface(e.surfaces.FrameSurface, pb);
    s.hovered = row;
    if (row >= 1 && row <= kListRows && ListKind(s.kind)) {
        const size_t k = static_cast<size_t>(row - 1);
        ListFont(e).DrawText(pb, kListLeft, kListTop + kRowPitch * (row - 1), s.listText[k], kBlue);
        if (s.exists[k]) DrawThumbnail(e, ListSlot(s, row));
    }
    e.platform.Refresh();
}

void ListClick(TForm1& e, int x, int y) {
    SaveLoadState& s = St(e);
    // The browse screen ignores left clicks; the right button, handled in SaveLoadClick, leaves
    // it.
    if (s.kind == SaveLoadKind::Browse) return;
    const int tab = PageTabAt(x, y);
    // PageTabAt knows four tabs; checking PagesOf keeps the save screen off the fourth page.
    // hovered is reset so the next hover draws its highlight again.
    if (tab >= 0 && tab < PagesOf(s.kind)) {
        if (tab != s.page) {
            s.page = tab;
            s.hovered = 0;
            DrawScreen(e);
            ShowWork(e);
        }
        return;
    }
    const int row = ListRowAt(x, y);
    if (row < 1 || row > kListRows) return;
    const size_t k = static_cast<size_t>(row - 1);
    const int slot = ListSlot(s, row);
    if (s.kind == SaveLoadKind::Load) {
        // An empty row does nothing; exists comes from the last DrawList.
        if (!s.exists[k]) return;
        // The slot is probed again here rather than relying on the drawn list.
        if (SaveFolderOf(e).Probe(slot).state == SlotState::Damaged) {
            // Refused here, over the list, which stays open for another choice.
            ShowNotice(e, Sjis(Tr(e, "セーブデータが壊れています")), kDamagedNoticeMs);
            return;
        }
        // The screen is closed and the game picture put back in the work picture without showing
        // it, as the load draws its own screen.
        CloseSaveLoadScreen(e);
        BringBackGamePicture(e, false);
        LoadSlot(e, slot);
        return;
    }
    // Kept for SaveIntoHoveredSlot, which saves into this row once the overwrite question is
    // answered yes; SaveLoadClick ignores clicks while that question is pending.
    s.hovered = row;
    if (s.exists[k]) {
        AskConfirm(e, Sjis(Tr(e, "上書きしてよろしいですか？")), kActionOverwriteSlot);
        return;
    }
    // The game picture comes back first: the notice shows over it and the thumbnail is of it.
    CloseSaveLoadScreen(e);
    BringBackGamePicture(e, true);
    SaveSlot(e, slot, false);
}

// ---- organise ----

void RestoreFromWork(TForm1& e, int x, int y, int w, int h) {
    // The work picture holds the screen without hover marks, so copying a rectangle of it erases
    // whatever was drawn over the paint box there.
    CopyRect(e.surfaces.FrameSurface, x, y, w, h, e.platform.PaintBox(), x, y);
}

void DrawFloatingIcon(TForm1& e, Surface& target, Point at) {
    const SaveLoadState& s = St(e);
    BlendParts(s.parts, 0, kFloatingIconRow, kSlotCellWidth, kSlotCellHeight, kSlotCellWidth,
               kFloatingIconRow, target, at.x, at.y);
}

void MoveFloatingIcon(TForm1& e, int x, int y) {
    SaveLoadState& s = St(e);
    // The icon keeps the offset the pointer had inside the cell when the drag began.
    const Point to{x - s.grab.x, y - s.grab.y};
    const Point from = s.iconAt;
    Surface& pb = e.platform.PaintBox();
    // When the old and new places overlap, their union is restored in one copy: from (100, 100) to
    // (110, 95) restores 58 × 45 pixels at (100, 95). Otherwise only the old 48 × 40 cell is
    // restored.
    const bool overlap =
        std::abs(to.x - from.x) < kSlotCellWidth && std::abs(to.y - from.y) < kSlotCellHeight;
    if (overlap) {
        const int left = std::min(from.x, to.x);
        const int top = std::min(from.y, to.y);
        const int w = std::abs(to.x - from.x) + kSlotCellWidth;
        const int h = std::abs(to.y - from.y) + kSlotCellHeight;
        RestoreFromWork(e, left, top, w, h);
    } else {
        RestoreFromWork(e, from.x, from.y, kSlotCellWidth, kSlotCellHeight);
    }
    DrawFloatingIcon(e, pb, to);
    s.iconAt = to;
    e.platform.Refresh();
}

int GridItemAt(const SaveLoadState& s, int x, int y) {
    if (s.kind == SaveLoadKind::Organise) {
        // Buttons come before slots and are hit only on the organise screen.
        if (const int button = OrganiseButtonAt(x, y)) return button;
    }
    const int slot = GridSlotAt(x, y);
    // Empty slots are not items, so they neither highlight nor start a drag.
    return slot != 0 && s.exists[static_cast<size_t>(slot - 1)] ? slot : kItemNone;
}

void GridHover(TForm1& e, int x, int y) {
    SaveLoadState& s = St(e);
    if (s.dragging) {
        MoveFloatingIcon(e, x, y);
        return;
    }
    // While a slot stays hovered, grab is taken again at each pointer move, so a press starts the
    // drag with the offset the pointer has at that moment.
    if (s.hovered >= 1 && s.hovered <= kGridSlots) {
        const Point cell = GridCellOrigin(s.hovered);
        s.grab = {x - cell.x, y - cell.y};
        s.iconAt = cell;
    }
    const int item = GridItemAt(s, x, y);
    if (item == s.hovered) return;
    // The status line and the old cell are restored from the work picture before the new highlight
    // is drawn.
    RestoreFromWork(e, kStatusX, kStatusY, kStatusWidth, kStatusHeight);
    if (s.hovered >= 1 && s.hovered <= kGridSlots) {
        const Point cell = GridCellOrigin(s.hovered);
        RestoreFromWork(e, cell.x, cell.y, kSlotCellWidth, kSlotCellHeight);
    }
    // Buttons become the hovered item but draw nothing; only a slot gets the floating icon and its
    // header in the status line.
    if (item >= 1 && item <= kGridSlots) {
        Surface& pb = e.platform.PaintBox();
        const Point cell = GridCellOrigin(item);
        DrawFloatingIcon(e, pb, cell);
        DrawShadowed(e, pb, kStatusX, kStatusY, s.listText[static_cast<size_t>(item - 1)]);
        s.grab = {x - cell.x, y - cell.y};
        s.iconAt = cell;
    }
    s.hovered = item;
    e.platform.Refresh();
}

void RedrawAndShow(TForm1& e) {
    St(e).hovered = 0;
    DrawScreen(e);
    ShowWork(e);
}

void GridClick(TForm1& e, int x, int y) {
    SaveLoadState& s = St(e);
    if (s.kind != SaveLoadKind::Organise) return;
    const int item = s.hovered;
    // A drag starts only when the press lands in the hovered slot; the icon then follows in
    // GridHover until the button is released.
    if (item >= 1 && item <= kGridSlots && GridSlotAt(x, y) == item) {
        s.dragging = true;
        return;
    }
    switch (OrganiseButtonAt(x, y)) {
        case kItemExit:
            CloseSaveLoadScreen(e);
            BringBackGamePicture(e, true);
            break;
        case kItemMove:
            // Choosing the mode already active does nothing; a change redraws the screen so the
            // other patch shows.
            if (s.copyMode) {
                s.copyMode = false;
                RedrawAndShow(e);
            }
            break;
        case kItemCopy:
            if (!s.copyMode) {
                s.copyMode = true;
                RedrawAndShow(e);
            }
            break;
        default:
            break;
    }
}

void Drop(TForm1& e, int x, int y) {
    SaveLoadState& s = St(e);
    const int source = s.hovered;
    // The drop is judged at a point inside the icon, (29, 19) from its corner: pointer x 300 with
    // grab.x 10 puts the icon at 290 and the test point at 319.
    const Point drop{x - s.grab.x + kDropCentreX, y - s.grab.y + kDropCentreY};
    SaveFolder folder = SaveFolderOf(e);
    const int target = GridSlotAt(drop.x, drop.y);
    if (target != 0 && target != source) {
        // Moving onto a used slot swaps the two, and onto an empty one moves. Copying fills only
        // an empty slot; onto a used one it just redraws.
        if (!s.copyMode) {
            if (folder.SlotExists(target)) {
                folder.SwapSlots(source, target);
            } else {
                folder.MoveSlot(source, target);
            }
        } else if (!folder.SlotExists(target)) {
            folder.CopySlot(source, target);
        }
        RedrawAndShow(e);
    }
    // Deletion is a separate test on the same point, for slots 1 to 98 dropped in the waste area.
    if (source >= kFirstDeletableSlot && source <= kLastDeletableSlot &&
        InWasteArea(drop.x, drop.y)) {
        folder.DeleteSlot(source);
        RedrawAndShow(e);
    }
    // The work picture is shown last, erasing the floating icon wherever the drop left it.
    s.dragging = false;
    s.hovered = 0;
    ShowWork(e);
}

}  // namespace

int ListRowAt(int x, int y) {
    // Right and bottom edges are outside: y 150 gives (150 − 130) / 19 + 1 = 2, and y 510 gives 0.
    if (x < kListLeft || x >= kListRight || y < kListTop || y >= kListBottom) return 0;
    return (y - kListTop) / kRowPitch + 1;
}

Point GridCellOrigin(int slot) {
    // Twenty slots per column, on a 208 pitch. Within a column they go in pairs, the second of
    // each pair 105 to the right, over ten rows. Slot 23 is column 1, index 2, so (218, 194); slot
    // 2 is (115, 152).
    const int j = (slot - 1) / kListRows;
    const int i = (slot - 1) % kListRows;
    return {kGridColumnPitch * j + kGridStagger * (i % 2) + kGridLeft,
            kGridRowPitch * (i / 2) + kGridTop};
}

int GridSlotAt(int x, int y) {
    // A linear scan of all 80 cells; the first cell holding the point wins.
    for (int n = 1; n <= kGridSlots; ++n) {
        const Point c = GridCellOrigin(n);
        if (x >= c.x && x < c.x + kSlotCellWidth && y >= c.y && y < c.y + kSlotCellHeight) return n;
    }
    return 0;
}

int OrganiseButtonAt(int x, int y) {
    // All bounds are strict: y must be 20 to 67.
    if (y <= kButtonTop || y >= kButtonBottom) return kItemNone;
    if (x > 562 && x < 659) return kItemExit;
    if (x > 445 && x < 542) return kItemMove;
    if (x > 328 && x < 425) return kItemCopy;
    return kItemNone;
}

bool InWasteArea(int x, int y) {
    return x > 684 && x < 796 && y > 22 && y < 132;
}

int PageTabAt(int x, int y) {
    if (y < kTabTop || y >= kTabTop + kTabHeight || x < kTabLeft) return -1;
    // Tabs are 110 wide on a 120 pitch, so the 10-pixel gaps hit nothing: x 150 is page 1, while x
    // 140 falls in a gap and gives -1. The caller limits the pages to those of its screen kind.
    const int p = (x - kTabLeft) / kTabPitch;
    if (p >= kPages || x - kTabLeft - p * kTabPitch >= kTabWidth) return -1;
    return p;
}

void OpenSaveLoadScreen(TForm1& e, SaveLoadKind kind) {
    SaveLoadState& s = St(e);
    s.kind = kind;
    // The game picture is copied before anything is drawn over the frame surface; redraws and the
    // closing start from this copy.
    s.backup = e.surfaces.FrameSurface;
    // page is kept between openings. The save screen has no fourth page, so a page left there by
    // loading falls back to the first.
    if (kind == SaveLoadKind::Save && s.page >= kSavePages) s.page = 0;
    LoadScreenPictures(e);
    s.hovered = 0;
    s.dragging = false;
    s.copyMode = false;
    DrawScreen(e);
    ShowWork(e);
    // The mode is set only after the first draw; SaveLoadHover does nothing before it.
    e.modes.SaveLoadScreen = kSaveLoadShown;
    RefreshToolbar(e);
}

void CloseSaveLoadScreen(TForm1& e) {
    // The pictures are read again at the next opening rather than held through play.
    FreeScreenPictures(St(e));
    // The game picture is not put back here; callers follow with BringBackGamePicture, which uses
    // the backup kept in the state.
    e.modes.SaveLoadScreen = kSaveLoadClosed;
    RefreshToolbar(e);
}

void SaveLoadFrame(TForm1&) {}

void SaveLoadHover(TForm1& e, int x, int y) {
    if (e.modes.SaveLoadScreen != kSaveLoadShown) return;
    if (ListKind(St(e).kind)) {
        ListHover(e, x, y);
    } else {
        GridHover(e, x, y);
    }
}

void SaveLoadClick(TForm1& e, int x, int y, bool right) {
    // Clicks wait while a question such as the overwrite confirmation is pending.
    if (e.modes.PendingAction != kActionNone) return;
    // The right button closes the screen of any kind and shows the game picture again.
    if (right) {
        CloseSaveLoadScreen(e);
        BringBackGamePicture(e, true);
        return;
    }
    if (ListKind(St(e).kind)) {
        ListClick(e, x, y);
    } else {
        GridClick(e, x, y);
    }
}

void SaveLoadMouseUp(TForm1& e, int x, int y) {
    // Only a drag started by GridClick ends here.
    if (St(e).dragging) Drop(e, x, y);
}

std::optional<Point> SaveLoadKeyMove(TForm1& e, bool up) {
    SaveLoadState& s = St(e);
    if (!ListKind(s.kind)) return std::nullopt;
    const int row = s.hovered;
    int next = 0;
    // Up from row r in 2..20 goes to r − 1, otherwise to 1. Down from 1..19 goes to r + 1,
    // otherwise to 20. With nothing hovered, either key goes to row 1.
    if (up) {
        next = row < 2 || row > kListRows ? 1 : row - 1;
    } else {
        next = row < 1 || row >= kListRows ? kListRows : row + 1;
    }
    if (row == 0) next = 1;
    // The pointer goes 8 pixels inside the left edge and halfway down the row: row 3 gives (36,
    // 177).
    return Point{kListLeft + 8, kListTop + kRowPitch * (next - 1) + kRowPitch / 2};
}

void SaveIntoHoveredSlot(TForm1& e) {
    SaveLoadState& s = St(e);
    CloseSaveLoadScreen(e);
    BringBackGamePicture(e, true);
    // Uses the page and row kept when the occupied row was clicked.
    SaveSlot(e, ListSlot(s, s.hovered), false);
}

CommandResult CommandLoad(TForm1& e, const CommandCall&) {
    OpenSaveLoadScreen(e, SaveLoadKind::Load);
    return CommandResult::EndStep;
}

CommandResult CommandSave(TForm1& e, const CommandCall&) {
    OpenSaveLoadScreen(e, SaveLoadKind::Save);
    return CommandResult::EndStep;
}

CommandResult CommandNaviload(TForm1& e, const CommandCall& call) {
    SaveLoadKind kind = SaveLoadKind::Browse;
    const std::string_view a = call.argument;
    // A first character of 0 to 3 picks the kind by its enum value, so "2" opens the organise
    // screen; anything else, or no argument, opens Browse.
    if (!a.empty() && a[0] >= '0' && a[0] <= '3') kind = static_cast<SaveLoadKind>(a[0] - '0');
    OpenSaveLoadScreen(e, kind);
    return CommandResult::EndStep;
}

}  // namespace tavrin

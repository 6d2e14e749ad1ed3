/*
 * Runs the recollection screen: a list of scene cells on the left, arranged by tab and page, and a
 * panel on the right holding numbered slots, each with a play list of scene numbers. LoadSceneList
 * fills the scene list and the kept play lists. EnterRecollection then loads the pictures,
 * snapshots the list and panel backgrounds, and records where the script should return. After
 * that, hover and click map screen points to item codes through ItemAt. Playing a scene loads its
 * "K_" script and sets playing; NextRecollectionScene steps through the play list, and
 * ReturnToRecollection comes back to this screen. All of these share RecollectionState and the
 * saved slots in TForm1.
 */
#include "extras/recollection.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/graphics/pixel_ops.h"
#include "core/script/system_vars.h"
#include "core/text/sjis.h"
#include "graphics/screen.h"
#include "screens/save_slots.h"
#include "screens/toolbar.h"
#include "script/script_loader.h"
#include "shell/engine.h"
#include "sound/channels.h"
#include "text/interface_text.h"
#include "text/screen_font.h"

namespace tavrin {
namespace {

// Chosen both on entering the screen and on returning from a replay.
constexpr int kRecollectionMusic = 31;
// 36 bytes holds 18 two-byte Shift-JIS characters.
constexpr size_t kSlotNameDialogBytes = 36;

// The left list and the right panel as "ss_kaiso" draws them.
constexpr int kListX = 37, kListY = 67, kListW = 491, kListH = 475;
constexpr int kPanelX = 546, kPanelY = 64, kPanelW = 240, kPanelH = 446;
constexpr int kCellX = 44, kCellY = 78, kCellW = 160, kCellH = 12;
constexpr int kEntryX = 556, kEntryY = 154, kEntryPitch = 13;
constexpr int kSlotButtonW = 32, kSlotButtonH = 28;
constexpr int kTabX = 44, kTabPitch = 80, kTabY = 18, kTabW = 76, kTabH = 35;
constexpr int kStripW = 30, kStripBoxH = 47, kStripY = 72;
constexpr int kListFontPixels = 10, kPanelFontPixels = 11;

constexpr TextColour kWhite{255, 255, 255};
constexpr TextColour kBrown{95, 68, 10};
constexpr TextColour kBlue{0, 0, 255};
constexpr TextColour kRed{255, 0, 0};

// Hover and click items besides buttons 1..7.
constexpr int kItemCell = 100;   // + cell
constexpr int kItemEntry = 300;  // + entry from 0
constexpr int kItemSlot = 400;   // + slot
constexpr int kItemTab = 500;    // + tab
constexpr int kItemPage = 600;   // + page

struct Button {
    // x, y, w and h are the button's rectangle on screen; sx and sy are where its hover image sits
    // in "ss_btn". Element 0 is a placeholder, so each button number indexes the array directly.
    int x, y, w, h, sx, sy;
};
constexpr std::array<Button, 8> kButtons = {{
    {0, 0, 0, 0, 0, 0},
    {596, 2, 144, 50, 0, 96},
    {696, 522, 86, 54, 252, 96},
    {629, 522, 54, 54, 144, 96},
    {563, 522, 54, 54, 198, 96},
    {430, 546, 72, 30, 245, 264},
    {348, 546, 72, 30, 245, 204},
    {724, 69, 53, 52, 48, 196},
}};

RecollectionState& R(TForm1& e) {
    return e.recollection;
}

void ShowItem(TForm1& e, const char* name, bool on) {
    if (auto* c = FindToolbarControl(e.toolbar, name)) c->visible = on;
}

FontRasteriser& Font(TForm1& e, int pixels, bool bold) {
    FontRequest request;
    request.face = Sjis("ＭＳ ゴシック");
    request.size = pixels;
    request.sizeInPixels = true;
    request.bold = bold;
    return ScreenFont(R(e).font, request);
}

// List text: a white copy one pixel right of and below the coloured one.
void Shadowed(TForm1& e, Surface& target, int x, int y, std::string_view text, int pixels,
              bool bold, TextColour colour) {
    FontRasteriser& font = Font(e, pixels, bold);
    font.DrawText(target, x, y, text, kWhite);
    // The white copy is drawn first so the coloured copy lands on top of it.
    font.DrawText(target, x - 1, y - 1, text, colour);
}

// r.slot is set only from slot clicks (and to 0 on entry), so it stays within the slot array.
PlayList& CurrentSlot(TForm1& e) {
    return e.saves.recollection.entries[static_cast<size_t>(R(e).slot)];
}

std::string& SlotName(TForm1& e, int slot) {
    std::string& name = e.saves.recollection.names[static_cast<size_t>(slot)];
    // The default name is written into the saved names, so an unnamed slot 0 keeps "Record Slot 1"
    // from then on.
    if (name.empty()) {
        name = "Record Slot ";
        name += std::to_string(slot + 1);
    }
    return name;
}

const std::string& TitleOf(const TForm1& e, int entry) {
    // Out-of-range entries get this empty static string; being static, the returned reference
    // stays valid.
    static const std::string kNone;
    const SceneList& list = e.recollection.scenes;
    if (entry < 0 || entry >= list.Size()) return kNone;
    return list.titles[static_cast<size_t>(entry)];
}

std::string EntryText(const TForm1& e, int position, int entry) {
    char number[16];
    // Position 2 with title "X" gives "03:X".
    std::snprintf(number, sizeof number, "%02d:", position + 1);
    std::string text = number;
    text += TitleOf(e, entry);
    return text;
}

Point CellOrigin(int cell) {
    // Cells fill three columns per row: cell 7 is column 1, row 2, at (44 + 160, 78 + 24) = (204,
    // 102).
    return {kCellX + kCellW * (cell % 3), kCellY + kCellH * (cell / 3)};
}

void DrawLeft(TForm1& e) {
    RecollectionState& r = R(e);
    Surface& frame = e.surfaces.FrameSurface;
    PlaceBackground(r.kaiso, frame);
    CopyRect(r.tabs, 60, 235 + kTabH * r.tab, kTabW, kTabH, frame, kTabX + kTabPitch * r.tab,
             kTabY);
    const int pages = kTabPages[static_cast<size_t>(r.tab)];
    int& page = r.page[static_cast<size_t>(r.tab)];
    // A page left over from a tab with more pages falls back to the first page.
    if (page >= pages) page = 0;
    if (pages > 0) {
        static constexpr std::array<int, kRecollectionTabs> kStripColumn = {0, 120, 0, 0, 60};
        static constexpr std::array<int, kRecollectionTabs> kBoxColumn = {0, 150, 0, 30, 90};
        const int column = kStripColumn[static_cast<size_t>(r.tab)];
        // The strip of every page box for this tab is drawn first; the box for the current page is
        // then drawn over it.
        CopyRect(r.tabs, column, 0, kStripW, kStripBoxH * pages, frame, 0, kStripY);
        CopyRect(r.tabs, kBoxColumn[static_cast<size_t>(r.tab)], kStripBoxH * page, kStripW,
                 kStripBoxH, frame, 0, kStripY + kStripBoxH * page);
    }
    // The scene list.
    CopyRect(r.listCopy, 0, 0, kListW, kListH, frame, kListX, kListY);
    // The layout is kept in r.cells because ItemAt and HoverShow read it to map cells back to
    // scene numbers.
    r.cells = LayOutSection(r.scenes, SectionLabel(r.tab, page), e.vars.recollection);
    for (const auto& [entry, cell] : r.cells.headings) {
        const Point p = CellOrigin(cell);
        // Headings are drawn bold and without their first byte.
        Shadowed(e, frame, p.x, p.y, std::string_view(TitleOf(e, entry)).substr(1), kListFontPixels,
                 true, kBrown);
    }
    for (int cell = 0; cell < kSceneCells; ++cell) {
        const int entry = r.cells.cells[static_cast<size_t>(cell)];
        // Entry 0 marks an empty cell.
        if (entry == 0) continue;
        const Point p = CellOrigin(cell);
        // selectedCell counts from 1, so 0 means no cell is selected.
        const bool selected = r.selectedCell == cell + 1;
        Shadowed(e, frame, p.x, p.y, TitleOf(e, entry), kListFontPixels, false,
                 selected ? kRed : kBrown);
    }
}

void DrawPanel(TForm1& e, Surface& target) {
    RecollectionState& r = R(e);
    Surface& panel = r.panel;
    // Starting each draw from panelCopy keeps old slot highlights and entries from piling up. The
    // finished panel goes to target, which is the frame surface or, while hovering, the paint box.
    panel = r.panelCopy;
    for (int n = 0; n < kRecollectionSlots; ++n) {
        const bool first = n < 5;
        // Slots 5 and up form a second row that is shifted 17 pixels right: n = 6 lands at (49,
        // 28).
        const int px = first ? kSlotButtonW * n : kSlotButtonW * (n - 5) + 17;
        const int py = first ? 0 : kSlotButtonH;
        const auto& slot = e.saves.recollection.entries[static_cast<size_t>(n)];
        // The current slot uses the button row at kSlotButtonH, a slot with entries uses row 0,
        // and an empty slot shows only the background.
        if (n == r.slot) {
            CopyRect(r.buttons, kSlotButtonW * n, kSlotButtonH, kSlotButtonW, kSlotButtonH, panel,
                     px, py);
        } else if (slot[0] != 0) {
            CopyRect(r.buttons, kSlotButtonW * n, 0, kSlotButtonW, kSlotButtonH, panel, px, py);
        }
    }
    Shadowed(e, panel, 21, 65, SlotName(e, r.slot), kPanelFontPixels, false, kBrown);
    const PlayList& list = CurrentSlot(e);
    // The list ends at its first 0 or after kPlayListShown entries.
    for (int j = 0; j < kPlayListShown && list[static_cast<size_t>(j)] != 0; ++j) {
        Shadowed(e, panel, 11, 91 + kEntryPitch * j, EntryText(e, j, list[static_cast<size_t>(j)]),
                 kPanelFontPixels, false, r.selectedEntry == j + 1 ? kRed : kBrown);
    }
    CopyRect(panel, 0, 0, kPanelW, kPanelH, target, kPanelX, kPanelY);
}

void ShowFrame(TForm1& e) {
    CopySurface(e.surfaces.FrameSurface, e.platform.PaintBox());
    e.platform.Refresh();
}

void DrawAll(TForm1& e) {
    DrawLeft(e);
    DrawPanel(e, e.surfaces.FrameSurface);
    ShowFrame(e);
}

int ItemAt(TForm1& e, int x, int y) {
    RecollectionState& r = R(e);
    // The tests run in order and the first match wins. For tabs, x from 45 to 444 maps to (x - 45)
    // / 80, which is 0..4.
    if (y >= 18 && y <= 50 && x >= 45 && x <= 444) return kItemTab + (x - 45) / kTabPitch;
    const int pages = kTabPages[static_cast<size_t>(r.tab)];
    // Only the boxes that the current tab actually has are hit.
    if (x >= 0 && x <= 29 && y >= kStripY && y < kStripY + kStripBoxH * pages) {
        return kItemPage + (y - kStripY) / kStripBoxH;
    }
    if (x >= 43 && x <= 522 && y >= 77 && y <= 532) {
        // x from 43 to 522 gives columns 0..2, while y can give a row past the grid; the
        // kSceneCells check and the empty-cell test throw those out.
        const int cell = (x - 43) / kCellW + 3 * ((y - 77) / kCellH);
        if (cell < kSceneCells && r.cells.cells[static_cast<size_t>(cell)] != 0) {
            return kItemCell + cell;
        }
    }
    if (x >= kEntryX && x <= 779 && y >= kEntryY) {
        const int entry = (y - kEntryY) / kEntryPitch;
        // Points below the list, or on an empty line, hit nothing.
        if (entry < kPlayListShown && CurrentSlot(e)[static_cast<size_t>(entry)] != 0) {
            return kItemEntry + entry;
        }
    }
    // The first row: x from 546 to 705 gives (x - 546) / 32, which is 0..4. The second row's index
    // is clamped to 0..4 and then offset by 5.
    if (x >= 546 && x <= 705 && y >= 64 && y <= 91) return kItemSlot + (x - 546) / kSlotButtonW;
    if (x > 562 && x < 723 && y > 91 && y < 120) {
        return kItemSlot + 5 + std::min(4, std::max(0, (x - 563) / kSlotButtonW));
    }
    for (int b = 1; b < static_cast<int>(kButtons.size()); ++b) {
        const Button& k = kButtons[static_cast<size_t>(b)];
        if (x >= k.x && x < k.x + k.w && y >= k.y && y < k.y + k.h) return b;
    }
    return 0;
}

void PlayScene(TForm1& e, int entry) {
    RecollectionState& r = R(e);
    // playing is set only after the script has loaded, so callers check r.playing to see whether
    // the scene started.
    if (!r.scenes.IsScene(entry)) return;
    std::string replayName = "K_";
    replayName += r.scenes.scripts[static_cast<size_t>(entry)];
    const std::string name = ScriptName(replayName);
    if (!LoadScript(e, name, ScriptTarget::Main)) {
        std::fprintf(stderr, "tavrin: recollection: no scene script %s\n",
                     Cp932ToUtf8(name).c_str());
        return;
    }
    r.playing = true;
    StartReplayScript(e, name);
}

bool NextInPlayList(const RecollectionState& r) {
    const int next = r.playPosition + 1;
    // Decides whether the N1 toolbar item, which skips to the next scene, is shown.
    return next < kPlayListEntries && r.playList[static_cast<size_t>(next)] != 0;
}

void StartPlayList(TForm1& e) {
    RecollectionState& r = R(e);
    r.playPosition = 0;
    // An empty play list starts nothing and leaves playing unchanged.
    if (r.playList[0] == 0) return;
    PlayScene(e, r.playList[0]);
    if (!r.playing) return;
    // N2 shows whenever a scene is playing; N1 shows only when another entry follows.
    ShowItem(e, "N1", NextInPlayList(r));
    ShowItem(e, "N2", true);
    RefreshToolbar(e);
}

class SlotNameDialog : public Dialog {
  public:
    // remembered_ holds the name as it was when the dialog opened, so any way out other than OK
    // puts that name back into the edit box.
    SlotNameDialog(const TForm1& e, std::string text) : remembered_(text) {
        name = "TForm6";
        caption = Sjis(Tr(e, "回想スロット"));
        width = 360;
        height = 110;
        using K = DialogControlKind;
        DialogControl edit = MakeControl("Edit1", K::Edit, "", 12, 32, 336, 22);
        edit.text = std::move(text);
        edit.maxBytes = kRecollectionNameSize - 1;
        controls = {
            MakeControl("Label1", K::Label,
                        Tr(e, "回想スロットに名前を付けます（全角１８文字まで）"), 12, 10, 336, 16),
            edit, MakeControl("BitBtn1", K::Button, Tr(e, "OK"), 176, 72, 80, 26),
            MakeControl("BitBtn2", K::Button, Tr(e, "Cancel"), 268, 72, 80, 26)};
        defaultButton = "BitBtn1";
    }
    void Pressed(DialogControl& c) override {
        if (c.name == "BitBtn1") {
            // OK keeps whole characters only, up to 36 bytes, through SlotNameFromDialog.
            Find("Edit1")->text = SlotNameFromDialog(Find("Edit1")->text);
        } else {
            Find("Edit1")->text = remembered_;
        }
        open = false;
    }
    // The close box keeps the old name too.
    void Cancel() override {
        Find("Edit1")->text = remembered_;
        open = false;
    }
    // Read after RunDialog returns; after a cancel this gives back the old name, so storing the
    // result is harmless.
    std::string Text() { return Find("Edit1")->text; }

  private:
    std::string remembered_;
};

void RenameSlot(TForm1& e) {
    RecollectionState& r = R(e);
    SlotNameDialog dialog(e, SlotName(e, r.slot));
    // ModalBusy is held only while the dialog is up and is released before the redraw.
    HeldFlag::Scope busy(e.modes.ModalBusy);
    e.platform.RunDialog(dialog);
    busy.Release();
    e.saves.recollection.names[static_cast<size_t>(r.slot)] = dialog.Text();
    DrawPanel(e, e.surfaces.FrameSurface);
    ShowFrame(e);
}

void ButtonClick(TForm1& e, int b) {
    RecollectionState& r = R(e);
    PlayList& slot = CurrentSlot(e);
    // The scene number under the selected cell, or 0 when no cell is selected.
    const int selectedScene =
        r.selectedCell > 0 ? r.cells.cells[static_cast<size_t>(r.selectedCell - 1)] : 0;
    switch (b) {
        case 1:
            // Leaving frees the three pictures and hides N1 and N2; the next EnterRecollection
            // loads everything again.
            r.kaiso.Clear();
            r.buttons.Clear();
            r.tabs.Clear();
            ShowItem(e, "N1", false);
            ShowItem(e, "N2", false);
            RefreshToolbar(e);
            e.modes.ScreenMode = kScreenPlay;
            return;
        case 2:
            // Playback works on a copy of the slot, so editing slots cannot change the list that
            // is playing.
            r.playList = slot;
            StartPlayList(e);
            return;
        case 3:
            slot.fill(0);
            r.selectedEntry = 0;
            break;
        case 4:
            // RemoveFromPlayList's return value becomes the new selection.
            if (r.selectedEntry > 0) r.selectedEntry = RemoveFromPlayList(slot, r.selectedEntry);
            break;
        case 5:
            if (selectedScene > 0) AppendToPlayList(slot, selectedScene);
            break;
        case 6:
            if (selectedScene > 0) {
                r.playList.fill(0);
                r.playList[0] = selectedScene;
                StartPlayList(e);
            }
            return;
        case 7:
            RenameSlot(e);
            return;
        default:
            return;
    }
    DrawPanel(e, e.surfaces.FrameSurface);
    ShowFrame(e);
}

// The right button's menu over a scene cell: its items do what buttons 5 and 6 do.
void SceneMenu(TForm1& e, int cell) {
    const std::vector<std::string> items = {Sjis(Tr(e, "scene menu", "登録")),
                                            Sjis(Tr(e, "scene menu", "確認"))};
    HeldFlag::Scope busy(e.modes.ModalBusy);
    const int picked = e.platform.ContextMenu(CellOrigin(cell), items);
    busy.Release();
    // RecollectionClick has already selected the cell, so buttons 5 and 6 act on it. Any other
    // result, such as a dismissed menu, does nothing.
    if (picked == 0) ButtonClick(e, 5);
    if (picked == 1) ButtonClick(e, 6);
}

void HoverShow(TForm1& e, int item) {
    RecollectionState& r = R(e);
    Surface& pb = e.platform.PaintBox();
    // Hover drawing goes only to the paint box and leaves the frame surface untouched, so the next
    // hover or item 0 can restore the plain screen with a copy.
    if (item >= kItemCell && item < kItemCell + kSceneCells) {
        CopySurface(e.surfaces.FrameSurface, pb);
        const int cell = item - kItemCell;
        const Point p = CellOrigin(cell);
        Font(e, kListFontPixels, false)
            .DrawText(pb, p.x - 1, p.y - 1, TitleOf(e, r.cells.cells[static_cast<size_t>(cell)]),
                      kBlue);
    } else if (item >= kItemEntry && item < kItemEntry + kPlayListShown) {
        DrawPanel(e, pb);
        const int j = item - kItemEntry;
        // kEntryX and kEntryY are the panel's entry position (546 + 11, 64 + 91) minus one pixel,
        // the same spot Shadowed uses for its coloured copy, so the blue text covers it exactly.
        Font(e, kPanelFontPixels, false)
            .DrawText(pb, kEntryX, kEntryY + kEntryPitch * j,
                      EntryText(e, j, CurrentSlot(e)[static_cast<size_t>(j)]), kBlue);
    } else if (item >= 1 && item < static_cast<int>(kButtons.size())) {
        CopySurface(e.surfaces.FrameSurface, pb);
        const Button& k = kButtons[static_cast<size_t>(item)];
        CopyRect(r.buttons, k.sx, k.sy, k.w, k.h, pb, k.x, k.y);
    } else if (item >= kItemSlot && item < kItemSlot + kRecollectionSlots) {
        DrawPanel(e, pb);
        const int n = item - kItemSlot;
        const bool first = n < 5;
        // The hover images for slots are taken from the row at y 56 of "ss_btn"; second-row slots
        // start at x 160 there.
        const int sx = first ? kSlotButtonW * n : kSlotButtonW * (n - 5) + 160;
        const int px = first ? kSlotButtonW * n : kSlotButtonW * (n - 5) + 17;
        const int py = first ? 0 : kSlotButtonH;
        CopyRect(r.buttons, sx, 56, kSlotButtonW, kSlotButtonH, pb, kPanelX + px, kPanelY + py);
    } else {
        CopySurface(e.surfaces.FrameSurface, pb);
    }
    e.platform.Refresh();
}

}  // namespace

std::string SlotNameFromDialog(std::string_view text) {
    size_t end = 0;
    while (end < text.size()) {
        // Whole characters are counted so that a two-byte character is never split: 35 bytes
        // followed by a two-byte character stops at 35.
        const size_t bytes = NextSjisChar(text, end).bytes;
        if (end + bytes > kSlotNameDialogBytes) break;
        end += bytes;
    }
    return std::string(text.substr(0, end));
}

void LoadSceneList(TForm1& e) {
    RecollectionState& r = R(e);
    // Clearing first leaves an empty scene list when "sys_flashbak" is missing.
    r.scenes = {};
    if (LoadScript(e, "sys_flashbak", ScriptTarget::Aux)) r.scenes = ReadSceneList(e.script.Aux());
    // The play lists the last run kept; entries that are not scenes of this list are dropped.
    if (auto kept = SaveFolderOf(e).ReadRecollectionSlots()) {
        for (PlayList& list : kept->entries) CleanPlayList(list, r.scenes);
        for (std::string& name : kept->names) {
            // Names are cut to kRecollectionNameSize - 1 bytes, the same limit the edit box
            // allows. If no slots were kept, the current ones are left as they are.
            if (name.size() >= static_cast<size_t>(kRecollectionNameSize)) {
                name.resize(kRecollectionNameSize - 1);
            }
        }
        e.saves.recollection = std::move(*kept);
    }
}

void MarkSceneSeen(TForm1& e, std::string_view upperName) {
    for (const int bit : SceneSeenBits(R(e).scenes, upperName)) {
        // Bits outside the seen-flag array are skipped.
        if (bit >= 0 && static_cast<size_t>(bit) < e.vars.recollection.size()) {
            e.vars.recollection[static_cast<size_t>(bit)] = true;
        }
    }
}

void EnterRecollection(TForm1& e) {
    RecollectionState& r = R(e);
    Surface kaiso(kScreenWidth, kScreenHeight);
    // The picture is loaded and then placed onto a screen-sized surface, so r.kaiso always ends up
    // screen-sized, and blank if the load failed.
    if (LoadPicture(e, "ss_kaiso", r.kaiso)) PlaceBackground(r.kaiso, kaiso);
    r.kaiso = std::move(kaiso);
    LoadPicture(e, "ss_btn", r.buttons);
    LoadPicture(e, "ss_tab", r.tabs);
    r.listCopy.Resize(kListW, kListH);
    // These background snapshots are what DrawLeft and DrawPanel restore before every draw.
    CopyRect(r.kaiso, kListX, kListY, kListW, kListH, r.listCopy, 0, 0);
    r.panelCopy.Resize(kPanelW, kPanelH);
    CopyRect(r.kaiso, kPanelX, kPanelY, kPanelW, kPanelH, r.panelCopy, 0, 0);
    r.slot = 0;
    r.tab = 0;
    // The page of each tab carries over from the last visit; only negative values are reset.
    for (int& p : r.page) p = std::max(p, 0);
    // Saved here so that ReturnToRecollection can come back after a replay; auto mode and both
    // skip modes are then switched off.
    r.RecollectionReturn = RecordScriptReturn(e);
    e.modes.ScreenMode = kScreenRecollection;
    r.hovered = 0;
    r.selectedCell = 0;
    r.selectedEntry = 0;
    r.playing = false;
    SelectMusic(e, kRecollectionMusic);
    e.vars.S[sv::kAutoLevel] = 0;
    e.vars.S[sv::kQuickSkip] = 0;
    e.modes.SkipState = kSkipOff;
    DrawAll(e);
}

void RecollectionHover(TForm1& e, int x, int y) {
    RecollectionState& r = R(e);
    const int item = ItemAt(e, x, y);
    // Hover highlights only buttons, cells, entries and slots; tabs and pages get none.
    const bool shown = (item >= 1 && item < static_cast<int>(kButtons.size())) ||
                       (item >= kItemCell && item < kItemTab);
    if (shown) {
        // The highlight is redrawn only when the item under the pointer changes, and the plain
        // frame is restored once when the pointer leaves.
        if (item != r.hovered) HoverShow(e, item);
        r.hovered = item;
    } else if (r.hovered != 0) {
        HoverShow(e, 0);
        r.hovered = 0;
    }
}

void RecollectionClick(TForm1& e, int x, int y, bool right) {
    RecollectionState& r = R(e);
    const int item = ItemAt(e, x, y);
    if (item >= kItemTab && item < kItemTab + kRecollectionTabs) {
        if (item - kItemTab != r.tab) {
            r.tab = item - kItemTab;
            r.selectedCell = 0;
            DrawAll(e);
        }
    } else if (item >= kItemPage && item < kItemPage + kTabPages[static_cast<size_t>(r.tab)]) {
        if (item - kItemPage != r.page[static_cast<size_t>(r.tab)]) {
            r.page[static_cast<size_t>(r.tab)] = item - kItemPage;
            r.selectedCell = 0;
            DrawAll(e);
        }
    } else if (item >= kItemCell && item < kItemCell + kSceneCells) {
        // A right click always redraws and opens the menu, even on the cell that is already
        // selected.
        if (r.selectedCell != item - kItemCell + 1 || right) {
            r.selectedCell = item - kItemCell + 1;
            r.hovered = 0;
            DrawAll(e);
        }
        if (right) SceneMenu(e, item - kItemCell);
    } else if (item >= kItemEntry && item < kItemEntry + kPlayListShown) {
        // Selections count from 1, matching selectedCell.
        r.selectedEntry = item - kItemEntry + 1;
        r.hovered = 0;
        DrawPanel(e, e.surfaces.FrameSurface);
        ShowFrame(e);
    } else if (item >= kItemSlot && item < kItemSlot + kRecollectionSlots) {
        r.slot = item - kItemSlot;
        r.selectedEntry = 0;
        r.hovered = 0;
        DrawPanel(e, e.surfaces.FrameSurface);
        ShowFrame(e);
    } else if (item >= 1 && item < static_cast<int>(kButtons.size())) {
        r.hovered = 0;
        ButtonClick(e, item);
    }
}

void NextRecollectionScene(TForm1& e) {
    RecollectionState& r = R(e);
    // Does nothing unless a scene is playing. Otherwise the loop sound is stopped, and the next
    // non-zero entry is played or the screen comes back.
    if (!r.playing) return;
    StopLoopSound(e);
    ++r.playPosition;
    if (r.playPosition < kPlayListEntries && r.playList[static_cast<size_t>(r.playPosition)] != 0) {
        PlayScene(e, r.playList[static_cast<size_t>(r.playPosition)]);
        ShowItem(e, "N1", NextInPlayList(r));
        ShowItem(e, "N2", true);
        RefreshToolbar(e);
        return;
    }
    ReturnToRecollection(e);
}

bool RecollectionPlaying(const TForm1& e) {
    return e.recollection.playing;
}

void ReturnToRecollection(TForm1& e) {
    RecollectionState& r = R(e);
    r.playing = false;
    // The replay flags are cleared before ReturnFromReplay restores the recorded script position
    // and the screen mode.
    e.interp.ReplayFlag = false;
    ResetWaitState(e);
    ReturnFromReplay(e, r.RecollectionReturn, kScreenRecollection);
    ShowItem(e, "N1", false);
    ShowItem(e, "N2", false);
    RefreshToolbar(e);
    r.selectedCell = 0;
    r.hovered = 0;
    SelectMusic(e, kRecollectionMusic);
    DrawAll(e);
}

CommandResult CommandKaisou(TForm1& e, const CommandCall&) {
    EnterRecollection(e);
    // The screen takes over input, so the script step ends here.
    return CommandResult::EndStep;
}

}  // namespace tavrin

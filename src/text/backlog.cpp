/*
 * Draws and drives two history views over the game screen. The backlog list shows the text log
 * kBacklogRows lines at a time over a darkened copy of the scene. Lines starting with '@' are
 * voice names drawn as buttons, and scroll counts lines back from the newest, moved by arrows, a
 * dragged cursor, the wheel and keys. The page history swaps the live scene for a page recorded in
 * a ring of kPageHistorySize slots: KeepLiveScene keeps copies of the live surfaces,
 * ShowHistoryPage rebuilds a recorded page, and PutBackLiveScene restores the copies on leaving.
 * Each view opens and closes through paired functions guarded by its mode flag.
 */
#include "text/backlog.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/graphics/pixel_ops.h"
#include "core/script/arguments.h"
#include "core/script/system_vars.h"
#include "core/text/sjis.h"
#include "graphics/screen.h"
#include "screens/toolbar.h"
#include "shell/engine.h"
#include "sound/channels.h"
#include "text/text_engine.h"

namespace tavrin {
namespace {

// The list's layout on the game screen.
constexpr int kRowX = 150;
// Row i's top is at 10 + 19 × i; clicks on rows are accepted down to y 560.
constexpr int kRowTop = 10;
constexpr int kRowPitch = 19;
constexpr int kRowFontPixels = 18;
// Voice buttons answer clicks only from kRowX to x 245; text rows answer across the width up to
// the bar.
constexpr int kVoiceClickRight = 245;
constexpr int kVoiceClickBottom = 560;
constexpr int kBarX = 690;
constexpr int kBarY = 10;
constexpr int kBarWidth = 32;
// The bar picture keeps its coverage in columns 96 to 127 beside its colour in columns 0 to 31.
constexpr int kBarCoverageX = 96;
constexpr int kCursorX = 694;
constexpr int kCursorLowest = 530;
// The track maps pointer y 40 to 540 onto the scroll range: y 40 shows the oldest lines, y 540 and
// below the newest.
constexpr int kTrackTravel = 500;
constexpr int kTrackStart = 40;  // the pointer's y that shows the oldest lines
constexpr int kArrowLeft = 691;
constexpr int kArrowRight = 721;
constexpr int kUpArrowTop = 10;
constexpr int kUpArrowBottom = 29;
constexpr int kDownArrowTop = 560;
constexpr int kDownArrowBottom = 579;
// The arrows move two lines per click and the wheel four per notch.
constexpr int kArrowStep = 2;
constexpr int kWheelStep = 4;
constexpr int kBackdropLevel = 40;
constexpr char kOpenSound[] = "SSE09";
constexpr TextColour kRowColour{255, 255, 255};

// The page history's text: yellow, then back to the page's default colour.
constexpr int kHistoryColour = 4;
constexpr int kDefaultColour = 0;
// The full-screen darken variable (0 to 16) is multiplied by this to get the level passed to
// Darken.
constexpr int kDarkenStep = 16;
// The voice replayed from a history page is cut to at most 128 bytes.
constexpr size_t kVoiceNameMax = 128;

bool Inside(int v, int low, int high) {
    return v >= low && v <= high;
}

void Show(TForm1& e, const Surface& picture) {
    CopySurface(picture, e.platform.PaintBox());
    e.platform.Refresh();
}

// A picture the list needs; a missing one stays empty and its part is not drawn.
void LoadListPicture(TForm1& e, std::string_view name, Surface& target) {
    // A failed load clears the surface, so later drawing meets an empty picture instead of a stale
    // one.
    if (!LoadPicture(e, name, target)) target.Clear();
}

// The scroll bar blended onto the backdrop: colour from columns 0..31 of each row, coverage from
// columns 96..127.
void DrawBar(Surface& backdrop, const Surface& bar) {
    // A bar picture narrower than 128 columns lacks the coverage columns and is not drawn.
    if (bar.Width() < kBarCoverageX + kBarWidth) return;
    // Rows beyond the backdrop's height are dropped.
    for (int r = 0; r < bar.Height() && kBarY + r < backdrop.Height(); ++r) {
        uint8_t* dest = backdrop.Row(kBarY + r) + 3 * kBarX;
        // Each bar row is blended into x 690 to 721 of the backdrop, colour from the row's start
        // and coverage from column 96 of the same row.
        MaskBlend(dest, bar.Row(r), kBarWidth, bar.Row(r) + 3 * kBarCoverageX, dest);
    }
}

void DrawList(TForm1& e) {
    BacklogList& b = e.text.backlogList;
    const TextLog& log = e.text.log;
    Surface& frame = e.surfaces.FrameSurface;
    // Each redraw starts from the clean backdrop, so rows from the previous scroll position
    // disappear.
    CopySurface(b.backdrop, frame);
    FontRasteriser& font = e.text.glyphs.rasteriser;
    FontRequest listFont = e.text.glyphs.MessageFont;
    // The list draws at 18 pixels; the message font is put back after the rows.
    listFont.size = kRowFontPixels;
    listFont.sizeInPixels = true;
    font.SetFont(listFont);
    const int first = BacklogFirstLine(log.count, b.scroll);
    for (int i = 0; i < kBacklogRows; ++i) {
        // Both row tables are rebuilt on every draw, so clicks and copies only see what is on
        // screen.
        b.rowVoices[static_cast<size_t>(i)].clear();
        b.rowTexts[static_cast<size_t>(i)].clear();
        // With fewer lines than rows the lower rows stay empty.
        if (first + i >= log.count) continue;
        const std::string_view line = log.Line(first + i);
        const int y = kRowTop + kRowPitch * i;
        // The top row shows its voice button like every other row, so a click there replays
        // the voice of the line it shows.
        if (!line.empty() && line.front() == '@') {
            // The '@' is dropped and the rest is kept as the voice name for clicks.
            b.rowVoices[static_cast<size_t>(i)] = std::string(line.substr(1));
            DrawSideMasked(frame, kRowX, b.voiceButton, y);
        } else {
            b.rowTexts[static_cast<size_t>(i)] = std::string(line);
            font.DrawText(frame, kRowX, y, line, kRowColour);
        }
    }
    font.SetFont(e.text.glyphs.MessageFont);
    // -1 when every line fits, and then no cursor is drawn.
    const int cursorTop = BacklogCursorTop(log.count, b.scroll);
    if (cursorTop >= 0) DrawStackedMasked(frame, kCursorX, b.cursor, cursorTop);
    Show(e, frame);
}

void ScrollTo(TForm1& e, int position) {
    BacklogList& b = e.text.backlogList;
    // Clamped to 0..BacklogMaxScroll; an unchanged position skips the redraw.
    const int next = std::clamp(position, 0, BacklogMaxScroll(e.text.log.count));
    if (next == b.scroll) return;
    b.scroll = next;
    DrawList(e);
}

// The row under the pointer between the rows' left edge and `right`, or -1.
int RowAt(int x, int y, int right) {
    if (!Inside(x, kRowX, right) || !Inside(y, kRowTop, kVoiceClickBottom)) return -1;
    // Clicks down to y 560 can fall below the last row and are counted as the last row.
    return std::min((y - kRowTop) / kRowPitch, kBacklogRows - 1);
}

}  // namespace

int BacklogFirstLine(int count, int scroll) {
    return std::max(0, count - (scroll + kBacklogRows));
}

int BacklogMaxScroll(int count) {
    // 0 when every line fits, so no scrolling is possible.
    return std::max(0, count - kBacklogRows);
}

int BacklogTrackScroll(int count, int y) {
    // With a maximum scroll of 100, y 290 gives v = 250 and scroll 50; y 40 gives 100, y 540 gives
    // 0.
    const int v = std::clamp(y - kTrackStart, 0, kTrackTravel);
    return std::max(0, BacklogMaxScroll(count) * (kTrackTravel - v) / kTrackTravel);
}

int BacklogCursorTop(int count, int scroll) {
    if (count <= kBacklogRows) return -1;
    // With five lines more than the rows, scroll 0 puts the cursor at 530 and scroll 5 at 30, so
    // it climbs as older lines come into view.
    return kCursorLowest - scroll * kTrackTravel / (count - kBacklogRows);
}

void OpenBacklog(TForm1& e) {
    if (e.modes.BacklogOpen) return;
    BacklogList& b = e.text.backlogList;
    Surfaces& s = e.surfaces;
    SystemSoundPlay(e, kOpenSound);
    // The frame is kept in WorkSurface so CloseBacklog can put it back.
    CopySurface(s.FrameSurface, s.WorkSurface);
    // The paint box may differ from the frame (text hidden during a voice): keep what the player
    // sees, so closing puts back exactly that.
    b.screen = e.platform.PaintBox();
    b.backdrop.Resize(kScreenWidth, kScreenHeight);
    // The backdrop darkens the bare scene, not the frame, so the text window does not show behind
    // the list.
    Darken(s.SceneSurface, b.backdrop, kBackdropLevel);
    LoadListPicture(e, "sys_bl_bar", b.bar);
    LoadListPicture(e, "sys_bl_cur", b.cursor);
    LoadListPicture(e, "sys_blVR.bmp", b.voiceButton);
    DrawBar(b.backdrop, b.bar);
    // The list always opens at the newest lines.
    b.scroll = 0;
    DrawList(e);
    e.modes.BacklogOpen = true;
    // CloseBacklog lowers the same kBacklog flag before refreshing the toolbar again.
    e.system.ToolbarLock.Raise(HeldFlag::kBacklog);
    RefreshToolbar(e);
    b.drag = kDragNone;
}

void CloseBacklog(TForm1& e) {
    if (!e.modes.BacklogOpen) return;
    BacklogList& b = e.text.backlogList;
    // The frame and paint box kept at opening come back before the list state is dropped.
    CopySurface(e.surfaces.WorkSurface, e.surfaces.FrameSurface);
    e.platform.PaintBox() = b.screen;
    // Resetting the whole list drops its pictures, backdrop and row tables until the next opening.
    b = BacklogList{};
    e.modes.BacklogOpen = false;
    e.system.ToolbarLock.Lower(HeldFlag::kBacklog);
    RefreshToolbar(e);
    // The screen kept from the opening shows the backlog button pressed; the window is shown the
    // strip released, not only the engine's screen.
    e.vars.S[sv::kQuickBacklog] = 0;
    RedrawQuickButtons(e);
    e.platform.Refresh();
}

void BacklogHover(TForm1& e, int /*x*/, int y) {
    BacklogList& b = e.text.backlogList;
    // Only a drag that started on the track follows the pointer; x is ignored.
    if (!e.modes.BacklogOpen || b.drag != kDragCursor) return;
    ScrollTo(e, BacklogTrackScroll(e.text.log.count, y));
}

void BacklogClick(TForm1& e, MouseButton button, int x, int y) {
    if (!e.modes.BacklogOpen) return;
    BacklogList& b = e.text.backlogList;
    const int count = e.text.log.count;
    if (button == MouseButton::Right) {
        CloseBacklog(e);
        return;
    }
    if (button == MouseButton::Middle) {
        // A text row is copied wherever along its width it is clicked.
        const int row = RowAt(x, y, kBarX - 1);
        if (row >= 0 && !b.rowTexts[static_cast<size_t>(row)].empty()) {
            e.platform.SetClipboardText(Cp932ToUtf8(b.rowTexts[static_cast<size_t>(row)]));
        }
        return;
    }
    // The arrow column is checked before the rows, so a click there never plays a voice.
    if (Inside(x, kArrowLeft, kArrowRight)) {
        if (Inside(y, kUpArrowTop, kUpArrowBottom)) {
            b.drag = kDragUpArrow;
            // The up arrow raises scroll, moving toward older lines; the down arrow lowers it.
            ScrollTo(e, b.scroll + kArrowStep);
        } else if (Inside(y, kDownArrowTop, kDownArrowBottom)) {
            b.drag = kDragDownArrow;
            ScrollTo(e, b.scroll - kArrowStep);
        } else if (Inside(y, kUpArrowBottom + 1, kDownArrowTop - 1)) {
            b.drag = kDragCursor;
            ScrollTo(e, BacklogTrackScroll(count, y));
        }
        return;
    }
    const int row = RowAt(x, y, kVoiceClickRight);
    if (row >= 0 && !b.rowVoices[static_cast<size_t>(row)].empty()) {
        // Goes through SystemSoundPlay, so a replay stays silent while voices are off or the
        // player is skipping.
        SystemSoundPlay(e, b.rowVoices[static_cast<size_t>(row)]);
    }
}

void CopyBacklogText(TForm1& e) {
    if (!e.modes.BacklogOpen) return;
    std::string text;
    // Only the rows on screen are copied; voice rows are empty in rowTexts and skipped, and the
    // rest are joined with newlines.
    for (const std::string& row : e.text.backlogList.rowTexts) {
        if (row.empty()) continue;
        if (!text.empty()) text += '\n';
        text += row;
    }
    if (!text.empty()) e.platform.SetClipboardText(Cp932ToUtf8(text));
}

void BacklogScroll(TForm1& e, int delta) {
    if (!e.modes.BacklogOpen || delta == 0) return;
    const int scroll = e.text.backlogList.scroll;
    // Any positive delta moves four lines older and any negative one four newer, whatever its
    // size.
    ScrollTo(e, delta > 0 ? scroll + kWheelStep : scroll - kWheelStep);
}

void BacklogKey(TForm1& e, Key key) {
    if (!e.modes.BacklogOpen) return;
    const int scroll = e.text.backlogList.scroll;
    // A page moves one line less than the rows shown, keeping one line in view across the jump.
    const int page = kBacklogRows - 1;
    switch (key) {
        case Key::Up:
            ScrollTo(e, scroll + 1);
            break;
        case Key::Down:
            ScrollTo(e, scroll - 1);
            break;
        case Key::PageUp:
            ScrollTo(e, scroll + page);
            break;
        case Key::PageDown:
            ScrollTo(e, scroll - page);
            break;
        // Home goes to the oldest lines and End back to the newest.
        case Key::Home:
            ScrollTo(e, BacklogMaxScroll(e.text.log.count));
            break;
        case Key::End:
            ScrollTo(e, 0);
            break;
        default:
            break;
    }
}

namespace {

// The page history's record of a slot, drawn in place of the live scene.
void LoadHistoryCharacter(TForm1& e, std::string_view name, Surface& image, Surface& mask) {
    // An empty name or a failed load empties both picture and mask, so the slot draws nothing.
    if (name.empty() || !LoadPicture(e, name, image)) {
        image.Clear();
        mask.Clear();
        return;
    }
    std::string maskName(name);
    // The mask name is the picture's name with its first character replaced by 'M', so "C001"
    // looks for "M001".
    maskName[0] = 'M';
    if (!LoadPicture(e, maskName, mask) || mask.Width() != image.Width() ||
        mask.Height() != image.Height()) {
        // A missing mask or one of another size is replaced by an all-white mask the size of the
        // picture.
        mask.Resize(image.Width(), image.Height());
        mask.Fill(255, 255, 255);
    }
}

// The layers a layout code loads its names into, in the order the description lists them.
std::vector<int> LayoutSlots(int layout) {
    // kLayerFull is treated like layout 4, the centre slot alone; unknown codes load no slots.
    switch (layout) {
        case 1:
            return {kSlotLeft};
        case 2:
            return {kSlotRight};
        case 3:
            return {kSlotLeft, kSlotRight};
        case 4:
        case kLayerFull:
            return {kSlotCentre};
        case 5:
            return {kSlotLeft, kSlotCentre};
        case 6:
            return {kSlotCentre, kSlotRight};
        case 7:
            return {kSlotLeft, kSlotCentre, kSlotRight};
        default:
            return {};
    }
}

void ShowHistoryPage(TForm1& e, int slotIndex) {
    const PageRecord& rec = e.text.history.slots[static_cast<size_t>(slotIndex)];
    Surfaces& s = e.surfaces;
    // The scene description is a NUL-padded fixed array, so strnlen bounds it even without a
    // terminator.
    const std::string_view scene(rec.scene.data(), strnlen(rec.scene.data(), rec.scene.size()));
    const std::vector<std::string_view> fields = SplitCommas(scene);
    const std::string_view bg = fields.front();
    // A background starting with 's' or 'S' is a solid colour from characters 1 to 3, each read by
    // ColourDigit; missing characters are read as '\0'.
    if (!bg.empty() && (bg.front() == 's' || bg.front() == 'S')) {
        auto digit = [&](size_t i) {
            return static_cast<uint8_t>(ColourDigit(i < bg.size() ? bg[i] : '\0'));
        };
        s.BgSurface.Resize(kScreenWidth, kScreenHeight);
        s.BgSurface.Fill(digit(1), digit(2), digit(3));
    } else if (!bg.empty()) {
        LoadPicture(e, bg, s.BgSurface);
    }
    const std::vector<int> slots = LayoutSlots(rec.layout);
    for (size_t i = 0; i < slots.size(); ++i) {
        // The i-th slot takes field i + 1; a missing field gives an empty name, which clears that
        // slot.
        const std::string_view name = i + 1 < fields.size() ? fields[i + 1] : std::string_view{};
        switch (slots[i]) {
            case kSlotLeft:
                LoadHistoryCharacter(e, name, s.CharLeft, s.CharLeftMask);
                break;
            case kSlotRight:
                LoadHistoryCharacter(e, name, s.CharRight, s.CharRightMask);
                break;
            default:
                LoadHistoryCharacter(e, name, s.CharCenter, s.CharCenterMask);
                break;
        }
    }
    // The recorded layout is set before ComposeScene, so the scene is composed with the slots the
    // page used.
    e.vars.S[sv::kCharacterLayers] = rec.layout;
    ComposeScene(e);
    InvalidateWindowCache(e);
    e.vars.S[sv::kFullScreenText] = rec.fullScreen;
    const bool full = rec.fullScreen != 0;
    if (full) {
        // The darken variable is clamped to 0..16 and scaled, so 3 gives a level of 48.
        const int level = std::clamp(e.vars.S[sv::kFullScreenDarken], 0, 16) * kDarkenStep;
        Darken(s.SceneSurface, s.FrameSurface, level);
    } else {
        CopySurface(s.SceneSurface, s.FrameSurface);
        BuildWindowSurface(e);
        // In windowed mode the freshly built text window is laid over the scene at kWindowTop.
        CopyRect(e.text.window.WindowSurface, 0, 0, kScreenWidth, kWindowHeight, s.FrameSurface, 0,
                 kWindowTop);
    }
    TextPage page;
    page.chars = rec.chars;
    const PageLayout& layout = LayoutFor(full);
    GlyphState& g = e.text.glyphs;
    // History text is drawn yellow; the default colour returns after the page.
    SetTextColour(g, kHistoryColour);
    for (const PlacedChar& pc : PageCharacters(page, layout.rows)) {
        PrepareChar(g, pc.bytes);
        DrawChar(g, s.FrameSurface, kTextOriginX + kCellWidth * pc.column,
                 layout.top + pc.row * layout.pitch);
    }
    SetTextColour(g, kDefaultColour);
    Show(e, s.FrameSurface);
    const std::string_view voices(
        rec.voices.data(), std::min({strnlen(rec.voices.data(), rec.voices.size()), kVoiceNameMax,
                                     rec.voices.find(' ')}));
    if (!voices.empty()) SystemSoundPlay(e, voices);
}

int HistorySlot(int pageCounter, int offset) {
    // The subtraction is unsigned, so a counter smaller than the offset wraps modulo 2^32 rather
    // than overflowing a signed int.
    const uint32_t page = static_cast<uint32_t>(pageCounter) - static_cast<uint32_t>(offset);
    return static_cast<int>(page % kPageHistorySize);
}

void KeepLiveScene(TForm1& e) {
    PageHistoryView& v = e.text.historyView;
    Surfaces& s = e.surfaces;
    // Copies of the live surfaces, paint box, window cache and the two layout variables are kept
    // until PutBackLiveScene.
    v = {s.BgSurface,
         s.CharLeft,
         s.CharLeftMask,
         s.CharRight,
         s.CharRightMask,
         s.CharCenter,
         s.CharCenterMask,
         s.SceneSurface,
         s.FrameSurface,
         e.platform.PaintBox(),
         e.text.window.WindowSurface,
         e.text.window.WindowCache,
         e.text.quick.QuickButtonBackground,
         e.text.window.cacheValid,
         e.vars.S[sv::kCharacterLayers],
         e.vars.S[sv::kFullScreenText]};
}

void PutBackLiveScene(TForm1& e) {
    PageHistoryView& v = e.text.historyView;
    Surfaces& s = e.surfaces;
    // The kept surfaces are moved back and the view is reset at the end, releasing its copies.
    s.BgSurface = std::move(v.bg);
    s.CharLeft = std::move(v.left);
    s.CharLeftMask = std::move(v.leftMask);
    s.CharRight = std::move(v.right);
    s.CharRightMask = std::move(v.rightMask);
    s.CharCenter = std::move(v.centre);
    s.CharCenterMask = std::move(v.centreMask);
    s.SceneSurface = std::move(v.scene);
    s.FrameSurface = std::move(v.frame);
    e.text.window.WindowSurface = std::move(v.windowSurface);
    e.text.window.WindowCache = std::move(v.windowCache);
    e.text.quick.QuickButtonBackground = std::move(v.quickBackground);
    e.text.window.cacheValid = v.windowCacheValid;
    e.vars.S[sv::kCharacterLayers] = v.layers;
    e.vars.S[sv::kFullScreenText] = v.fullScreen;
    e.platform.PaintBox() = std::move(v.screen);
    e.platform.Refresh();
    v = PageHistoryView{};
}

}  // namespace

void OpenPageHistory(TForm1& e) {
    if (e.modes.ScreenMode != kScreenPlay) return;
    PageHistory& h = e.text.history;
    KeepLiveScene(e);
    e.modes.ScreenMode = kScreenPageHistory;
    // The first page shown is two pages before the counter; PageHistoryNewer leaves again when it
    // is back at this offset.
    h.viewingOffset = 2;
    ShowHistoryPage(e, HistorySlot(h.pageCounter, h.viewingOffset));
}

void PageHistoryOlder(TForm1& e) {
    if (e.modes.ScreenMode != kScreenPageHistory) return;
    PageHistory& h = e.text.history;
    // Going older stops at the ring's size or once the page number counter − offset would reach 0.
    if (h.viewingOffset >= kPageHistorySize ||
        static_cast<int64_t>(h.pageCounter) - h.viewingOffset <= 0) {
        return;
    }
    h.viewingOffset += 1;
    ShowHistoryPage(e, HistorySlot(h.pageCounter, h.viewingOffset));
}

void PageHistoryNewer(TForm1& e) {
    if (e.modes.ScreenMode != kScreenPageHistory) return;
    PageHistory& h = e.text.history;
    // At offset 2, the newest page this view shows, going newer returns to the live scene.
    if (h.viewingOffset <= 2) {
        LeavePageHistory(e);
        return;
    }
    h.viewingOffset -= 1;
    ShowHistoryPage(e, HistorySlot(h.pageCounter, h.viewingOffset));
}

void LeavePageHistory(TForm1& e) {
    if (e.modes.ScreenMode != kScreenPageHistory) return;
    PutBackLiveScene(e);
    e.modes.ScreenMode = kScreenPlay;
    // Offset 0 marks that no history page is being viewed.
    e.text.history.viewingOffset = 0;
}

void CopyPageText(TForm1& e) {
    std::vector<std::string> rows = PageRowsForDump(e.text.page);
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    std::string text;
    for (const std::string& row : rows) {
        // Leading spaces are stripped from each row, and an all-space row becomes an empty line.
        const size_t start = row.find_first_not_of(' ');
        if (!text.empty()) text += '\n';
        if (start != std::string::npos) text += row.substr(start);
    }
    if (!text.empty()) e.platform.SetClipboardText(text);
}

}  // namespace tavrin

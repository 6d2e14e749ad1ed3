/*
 * Runs the viewer pages read from the "view" layout script: galleries that show seen CG pictures
 * full screen, replay pages that start a scene script, and music rooms and a music player.
 * OpenViewerPage reads a page, hands it to ApplyViewFlags with the CG seen bits and E variables,
 * and draws it from three pictures: a base, a hover picture and a sheet of thumbnails. Hovering
 * copies the hover picture onto an item, and ViewerFrame fades each item back to the drawn page by
 * its own counter. A replay saves the script position with RecordScriptReturn, and EndReplay
 * resumes it.
 */
#include "extras/viewer.h"

#include <algorithm>
#include <cstdio>

#include "core/graphics/pixel_ops.h"
#include "core/script/system_vars.h"
#include "core/text/sjis.h"
#include "extras/recollection.h"
#include "graphics/screen.h"
#include "screens/system.h"
#include "screens/toolbar.h"
#include "script/flow_commands.h"
#include "script/script_loader.h"
#include "shell/engine.h"
#include "sound/channels.h"

namespace tavrin {
namespace {

constexpr int kFadeStart = 16;
constexpr int kFadePlayingSlot = 32;
constexpr int kFadeLevelStep = 8;           // a counter of 16 is level 128 of 256
constexpr uint32_t kPlayerPulseTicks = 32;  // the music player marks its playing track
constexpr int kSaveLoadLocked = 2;          // S000 while a viewer page is open
constexpr int kSaveLoadNoSaving = 1;        // S000 after leaving it

ViewerState& V(TForm1& e) {
    return e.viewer;
}

// Names that match no toolbar control are ignored.
void ShowItem(TForm1& e, const char* name, bool on) {
    if (auto* c = FindToolbarControl(e.toolbar, name)) c->visible = on;
}

// Null when no page is open or the set index is outside the page's sets.
const ViewSet* CurrentSet(const ViewerState& v) {
    if (!v.page || v.set < 0 || v.set >= static_cast<int>(v.page->sets.size())) return nullptr;
    return &v.page->sets[static_cast<size_t>(v.set)];
}

// A picture loaded onto an 800 × 600 layer; a missing picture leaves the layer as it was.
void LoadScreenPicture(TForm1& e, std::string_view name, Surface& layer) {
    if (name.empty()) return;
    Surface picture;
    if (LoadPicture(e, name, picture)) PlaceBackground(picture, layer);
}

// Slot numbers 1 to kViewSlots, next, previous and exit, then the set-button and page-button
// ranges, where the offset from the range start picks the rectangle; page buttons come from the
// viewer state, read with each page. Any other id gives an empty rectangle.
ViewRect ItemRect(const ViewerState& v, int item) {
    const ViewPage& p = *v.page;
    if (item >= 1 && item <= kViewSlots) return p.SlotRect(item);
    switch (item) {
        case kViewItemNext:
            return p.next;
        case kViewItemPrev:
            return p.prev;
        case kViewItemExit:
            return p.exit;
        default:
            break;
    }
    if (item >= kViewItemSetButton && item < kViewItemSetButton + kViewSetButtons) {
        return p.setButtons[static_cast<size_t>(item - kViewItemSetButton)];
    }
    if (item >= kViewItemPageButton && item < kViewItemPageButton + kViewPageButtons) {
        return v.pageButtons[static_cast<size_t>(item - kViewItemPageButton)];
    }
    return {};
}

void CopyItem(const Surface& from, const ViewRect& r, Surface& to) {
    CopyRect(from, r.left, r.top, r.Width(), r.Height(), to, r.left, r.top);
}

// The page from the set's pictures already loaded: plates, thumbnails and, in a music room,
// the playing track's slot lit. It is what a fade returns to, and it is shown.
void ComposePage(TForm1& e) {
    ViewerState& v = V(e);
    const ViewSet* set = CurrentSet(v);
    Surfaces& s = e.surfaces;
    Surface& frame = s.FrameSurface;
    // Starts from the base picture each time, so a slot that was lit before and is no longer goes
    // dark.
    CopySurface(s.SceneSurface, frame);
    if (set) {
        const ViewPage& p = *v.page;
        for (int n = 1; n <= kViewSlots; ++n) {
            const ViewSlotState state = set->slots[static_cast<size_t>(n)].state;
            const ViewRect r = p.SlotRect(n);
            // Locked slots get the plate picture at their top-left corner, except in the music
            // player; thumbnail slots take their own rectangle from the sheet. Other states show
            // the base.
            if (state == kSlotLocked && p.type != kViewMusicPlayer) {
                CopyRect(v.plate, 0, 0, v.plate.Width(), v.plate.Height(), frame, r.left, r.top);
            } else if (state == kSlotThumbnail) {
                CopyRect(s.CharCenter, r.left, r.top, r.Width(), r.Height(), frame, r.left, r.top);
            }
        }
        if (p.type == kViewMusicRoom && v.playing >= 1 && v.playing <= kViewSlots &&
            set->slots[static_cast<size_t>(v.playing)].state != kSlotAbsent) {
            CopyItem(s.CharCenter, p.SlotRect(v.playing), frame);
        }
    }
    // Kept as the page that BlendItem fades back to.
    v.drawn = frame;
    CopySurface(frame, e.platform.PaintBox());
    e.platform.Refresh();
}

void DrawPage(TForm1& e) {
    ViewerState& v = V(e);
    const ViewSet* set = CurrentSet(v);
    Surfaces& s = e.surfaces;
    if (set) {
        // The base and hover pictures are placed on full-screen layers; the sheet is replaced only
        // when its picture loads, so a failed load keeps the previous one.
        LoadScreenPicture(e, set->gra[0], s.SceneSurface);
        LoadScreenPicture(e, set->gra[1], s.BgSurface);
        if (!set->gra[2].empty()) {
            Surface sheet;
            if (LoadPicture(e, set->gra[2], sheet)) s.CharCenter = std::move(sheet);
        }
    }
    ComposePage(e);
}

// The item's rectangle between the drawn page and the hover picture. (The base picture alone
// would lose a slot's thumbnail or plate once the pointer has passed over it.)
void BlendItem(TForm1& e, const ViewRect& r, int counter) {
    Surfaces& s = e.surfaces;
    const Surface& page = V(e).drawn;
    // Nothing is blended until ComposePage has kept a full-screen page.
    if (page.Width() != kScreenWidth || page.Height() != kScreenHeight) return;
    const int x = std::max(0, r.left);
    // The blend runs on whole groups of eight pixels.
    int w = (r.right - x + 7) / 8 * 8;
    w = std::min(w, kScreenWidth - x) / 8 * 8;
    if (w <= 0) return;
    // ViewerFrame passes the counter after decrementing it, so a hover's 16 gives levels 120, 112
    // and so on down to 0, and a playing slot's 32 starts at 248.
    const int level = counter * kFadeLevelStep;
    for (int y = std::max(0, r.top); y < std::min(r.bottom, kScreenHeight); ++y) {
        // Pixels take three bytes, so x becomes a byte offset and w * 3 / 8 gives three for every
        // eight pixels.
        BlendWeighted(page.Row(y) + 3 * x, s.BgSurface.Row(y) + 3 * x, w * 3 / 8, level,
                      s.FrameSurface.Row(y) + 3 * x);
    }
}

// Walks the slot's names from its position to the next seen one and shows it full screen.
void ShowNextCg(TForm1& e) {
    ViewerState& v = V(e);
    const ViewSet* set = CurrentSet(v);
    if (!set || v.cgSlot < 1 || v.cgSlot > kViewSlots) return;
    const std::vector<ViewCg>& cgs = set->slots[static_cast<size_t>(v.cgSlot)].cgs;
    const int count = static_cast<int>(cgs.size());
    // Makes at most one pass over the slot's names, starting at cgPosition and wrapping to 0, so a
    // slot with nothing seen shows nothing and leaves cgShown as it was.
    for (int step = 0; step < count; ++step) {
        if (v.cgPosition >= count) v.cgPosition = 0;
        const ViewCg& cg = cgs[static_cast<size_t>(v.cgPosition)];
        // The position moves past the name before the check, so the next call continues after the
        // picture shown.
        ++v.cgPosition;
        // Seen bits outside the table count as unseen.
        if (cg.seenBit >= kViewCgBits || !e.vars.cg[static_cast<size_t>(cg.seenBit)]) continue;
        Surface picture;
        if (LoadPicture(e, cg.name, picture)) {
            PlaceBackground(picture, e.surfaces.FrameSurface);
            CopySurface(e.surfaces.FrameSurface, e.platform.PaintBox());
            e.platform.Refresh();
        }
        // Set even when the picture fails to load, in which case the frame is unchanged.
        v.cgShown = true;
        return;
    }
}

void LeaveViewer(TForm1& e, bool musicPlayer) {
    ViewerState& v = V(e);
    StopMusicAsTrackZero(e);
    v.playing = 0;
    v.plate.Clear();
    e.modes.ScreenMode = kScreenPlay;
    // The music player leaves with the replay flag, S000 and the toolbar untouched.
    if (musicPlayer) return;
    e.interp.ReplayFlag = false;
    e.vars.S[sv::kSaveLoadAvailability] = kSaveLoadNoSaving;
    RefreshToolbar(e);
}

void PlayTrack(TForm1& e, int n) {
    ViewerState& v = V(e);
    v.playing = n;
    SelectMusic(e, n);
}

void StartReplay(TForm1& e, const ViewSlot& slot) {
    const std::string_view text = slot.text;
    const size_t colon = text.find(':');
    // Slot text is a script name, optionally followed by a colon and a label; without a colon,
    // substr takes the whole text as the name.
    const std::string name = ScriptName(text.substr(0, colon));
    // Taken before LoadScript replaces the main script, so it records the script that opened the
    // viewer.
    const ScriptReturn back = RecordScriptReturn(e);
    // A scene that cannot be found keeps the page open rather than leave the player nowhere.
    if (name.empty() || !LoadScript(e, name, ScriptTarget::Main)) {
        std::fprintf(stderr, "tavrin: viewer: no scene script %s to replay\n",
                     Cp932ToUtf8(name).c_str());
        return;
    }
    ViewerState& v = V(e);
    // Stored only once the scene has loaded.
    v.ReplayReturn = back;
    StartReplayScript(e, name);
    ShowItem(e, "N2", true);
    RefreshToolbar(e);
    // The label jump comes after StartReplayScript has set the current script.
    if (colon != std::string_view::npos) JumpToLabel(e, text.substr(colon + 1));
}

// No range check is made; callers keep set within the page's sets.
void ChangeSet(TForm1& e, int set) {
    ViewerState& v = V(e);
    v.set = set;
    DrawPage(e);
}

// Clicks of the music player: its slots play, next plays again, previous stops, exit leaves.
void MusicPlayerClick(TForm1& e, int item) {
    ViewerState& v = V(e);
    if (item >= 1 && item <= kViewSlots) {
        v.lastTrack = item;
        PlayTrack(e, item);
    } else if (item == kViewItemNext) {
        // Next restarts only when nothing is playing, using the last slot clicked, which is 1
        // before any click.
        if (v.playing == 0) PlayTrack(e, v.lastTrack);
    } else if (item == kViewItemPrev) {
        StopMusicAsTrackZero(e);
        v.playing = 0;
    } else if (item == kViewItemExit) {
        LeaveViewer(e, true);
    }
}

void PageClick(TForm1& e, int item, MouseButton button) {
    ViewerState& v = V(e);
    const int sets = static_cast<int>(v.page->sets.size());
    // While a CG is full screen, the left button steps to the next seen picture and the middle one
    // goes back to the page; the item is ignored.
    if (v.cgShown) {
        if (button == MouseButton::Left) ShowNextCg(e);
        if (button == MouseButton::Middle) {
            v.cgShown = false;
            DrawPage(e);
        }
        return;
    }
    if (item == kViewItemNext) {
        // Paging wraps: with 3 sets, Next from set 2 goes to 0 and Prev from 0 goes to 2; with no
        // sets both give 0.
        ChangeSet(e, v.set + 1 >= sets ? 0 : v.set + 1);
    } else if (item == kViewItemPrev) {
        ChangeSet(e, v.set <= 0 ? std::max(0, sets - 1) : v.set - 1);
    } else if (item == kViewItemExit) {
        LeaveViewer(e, false);
    } else if (item >= 1 && item <= kViewSlots && v.page->type == kViewGallery) {
        v.cgSlot = item;
        v.cgPosition = 0;
        ShowNextCg(e);
    }
}

}  // namespace

// The call stack is emptied, so the scene cannot return into the callers of the script that opened
// the viewer; callers load the script and jump to any label themselves.
void StartReplayScript(TForm1& e, const std::string& name) {
    e.modes.ScreenMode = kScreenPlay;
    e.interp.ReplayFlag = true;
    e.interp.callStack.depth = 0;
    e.script.currentName = name;
    ResetWaitState(e);
    e.modes.MessageWindowState = kWindowClosed;
}

void ReturnFromReplay(TForm1& e, const ScriptReturn& back, ScreenModeValue screen) {
    // The window, text and screen state below are reset whether or not the resume succeeds.
    ResumeScriptReturn(e, back);
    e.modes.MessageWindowState = kWindowClosed;
    e.vars.S[sv::kFullScreenText] = 0;
    e.text.WindowKind = kNoTextLayer;
    e.vars.S[sv::kDateShown] = 0;
    e.modes.ScreenMode = screen;
}

// Holds the name, read position and call stack, which is all ResumeScriptReturn needs to continue
// the interrupted script.
ScriptReturn RecordScriptReturn(const TForm1& e) {
    return {e.script.currentName, e.script.readPosition, e.interp.callStack};
}

bool ResumeScriptReturn(TForm1& e, const ScriptReturn& r) {
    if (r.scriptName.empty() || !LoadScript(e, r.scriptName, ScriptTarget::Main)) {
        std::fprintf(stderr, "tavrin: cannot return to script %s\n",
                     Cp932ToUtf8(r.scriptName).c_str());
        // On failure the position and call stack are left as they were.
        return false;
    }
    e.script.currentName = r.scriptName;
    // Clamped to the reloaded script's size, so an offset past its end lands at the end.
    e.script.readPosition = std::clamp(r.offset, 0, e.script.scriptSize);
    e.script.needNextLine = true;
    e.interp.callStack = r.callStack;
    return true;
}

// Each name's position in CgList is its seen bit; without a "view" script the list stays empty, so
// no picture is ever marked.
void BuildCgList(TForm1& e) {
    ViewerState& v = V(e);
    v.CgList.clear();
    if (!LoadScript(e, "view", ScriptTarget::Aux)) return;
    v.CgList = ReadCgList(e.script.Aux());
}

// Names are compared exactly, so callers pass them upper case; a name whose index lies past the
// seen bits is ignored.
void MarkCgSeen(TForm1& e, std::string_view upperName) {
    const auto& list = V(e).CgList;
    const auto it = std::find(list.begin(), list.end(), upperName);
    if (it == list.end()) return;
    const auto i = static_cast<size_t>(it - list.begin());
    if (i < e.vars.cg.size()) e.vars.cg[i] = true;
}

void OpenViewerPage(TForm1& e, std::string_view name) {
    ViewerState& v = V(e);
    if (!LoadScript(e, "view", ScriptTarget::Aux)) {
        std::fprintf(stderr, "tavrin: viewer: no layout script \"view\"\n");
        return;
    }
    v.plate.Clear();
    // Page buttons are read from the layout each time a page opens.
    v.pageButtons = ReadViewPageButtons(e.script.Aux());
    std::optional<ViewPage> page = ReadViewPage(e.script.Aux(), name);
    // A missing page leaves the screen mode and any open page as they were.
    if (!page) {
        std::fprintf(stderr, "tavrin: viewer: no page %s in \"view\"\n",
                     Cp932ToUtf8(std::string(name)).c_str());
        return;
    }
    // S000 is locked only once the page exists.
    e.vars.S[sv::kSaveLoadAvailability] = kSaveLoadLocked;
    RefreshToolbar(e);
    if (!page->plate.empty()) LoadPicture(e, page->plate, v.plate);
    ApplyViewFlags(*page, e.vars.cg, e.vars.E);
    v.page = std::move(page);
    v.set = 0;
    v.cgShown = false;
    e.modes.ScreenMode = kScreenViewer;
    v.hovered = kViewItemNone;
    v.fade.fill(0);
    v.playing = 0;
    // Track 1 is what Next in the music player plays before any slot is clicked.
    v.lastTrack = 1;
    DrawPage(e);
}

void ViewerHover(TForm1& e, int x, int y) {
    ViewerState& v = V(e);
    if (!v.page || v.cgShown) return;
    const int item = ViewItemAt(*v.page, v.set, v.pageButtons, x, y);
    const bool slot = item >= 1 && item <= kViewSlots;
    // Next and Prev react only when the page has other than one set.
    const bool paging =
        (item == kViewItemNext || item == kViewItemPrev) && v.page->sets.size() != 1;
    // Reacting items get the hover picture in both the shown and the kept frame at once.
    if (slot || paging || item == kViewItemExit || item >= kViewItemSetButton) {
        const ViewRect r = ItemRect(v, item);
        CopyItem(e.surfaces.BgSurface, r, e.platform.PaintBox());
        CopyItem(e.surfaces.BgSurface, r, e.surfaces.FrameSurface);
        e.platform.Refresh();
    }
    // Set even for items that do not react, but ViewerFrame skips the hovered item, so the fade
    // back starts only once the pointer moves on.
    if (item != kViewItemNone) v.fade[static_cast<size_t>(item)] = kFadeStart;
    v.hovered = item;
}

void ViewerFrame(TForm1& e) {
    ViewerState& v = V(e);
    if (!v.page || v.cgShown) return;
    ++v.fadeTicks;
    // Every 32 frames in the music player, Next and the playing slot are lit again, the slot with
    // a counter twice as long, so both pulse while a track plays.
    if (v.page->type == kViewMusicPlayer && v.fadeTicks % kPlayerPulseTicks == 0 &&
        v.playing >= 1 && v.playing <= kViewSlots) {
        v.fade[kViewItemNext] = kFadeStart;
        v.fade[static_cast<size_t>(v.playing)] = kFadePlayingSlot;
    }
    bool changed = false;
    for (int item = 1; item < kViewItemCount; ++item) {
        int& counter = v.fade[static_cast<size_t>(item)];
        if (counter <= 0 || item == v.hovered) continue;
        --counter;
        BlendItem(e, ItemRect(v, item), counter);
        changed = true;
    }
    // The screen is updated only when some counter moved.
    if (!changed) return;
    CopySurface(e.surfaces.FrameSurface, e.platform.PaintBox());
    e.platform.Refresh();
}

void ViewerClick(TForm1& e, int x, int y, MouseButton button) {
    ViewerState& v = V(e);
    if (!v.page) return;
    if (button == MouseButton::Right) {
        if (v.cgShown) {
            v.cgShown = false;
            DrawPage(e);
        }
        return;
    }
    // While a CG is full screen no item is hit, so the click falls through to PageClick.
    const int item = v.cgShown ? kViewItemNone : ViewItemAt(*v.page, v.set, v.pageButtons, x, y);
    if (item >= kViewItemPageButton && item < kViewItemPageButton + kViewPageButtons) {
        v.plate.Clear();
        std::string page = "VIEW_";
        // For example, page button 2 opens the page VIEW_2.
        page += std::to_string(item - kViewItemPageButton);
        OpenViewerPage(e, page);
        return;
    }
    if (item >= kViewItemSetButton && item < kViewItemSetButton + kViewSetButtons) {
        const int set = item - kViewItemSetButton;
        // A button for a set the page does not have changes nothing.
        if (set < static_cast<int>(v.page->sets.size())) ChangeSet(e, set);
        return;
    }
    const int type = v.page->type;
    const bool slot = item >= 1 && item <= kViewSlots;
    const ViewSet* set = CurrentSet(v);
    if (type == kViewReplay && slot && set) {
        StartReplay(e, set->slots[static_cast<size_t>(item)]);
        return;
    }
    if (type == kViewMusicRoom && slot && set) {
        // The slot of the track now playing is lit, and the one played before goes dark.
        PlayTrack(e, item);
        ComposePage(e);
        return;
    }
    if (type == kViewMusicPlayer) {
        MusicPlayerClick(e, item);
        return;
    }
    PageClick(e, item, button);
}

// Hides the N1 and N2 toolbar items. Outside a recollection play list, it resumes the script saved
// when the replay started, returns to the viewer screen and redraws the page; with no page open it
// stops after the toolbar.
void EndReplay(TForm1& e) {
    StopLoopSound(e);
    e.interp.ReplayFlag = false;
    ResetWaitState(e);
    ShowItem(e, "N1", false);
    ShowItem(e, "N2", false);
    RefreshToolbar(e);
    // A scene of a play list that ends goes on with the next one, and the last comes back to
    // the recollection screen.
    if (RecollectionPlaying(e)) {
        NextRecollectionScene(e);
        return;
    }
    ViewerState& v = V(e);
    if (!v.page) return;
    ReturnFromReplay(e, v.ReplayReturn, kScreenViewer);
    v.cgShown = false;
    v.hovered = kViewItemNone;
    DrawPage(e);
}

// From a recollection play list, quitting goes straight back to that screen rather than on to the
// next scene.
void QuitReplay(TForm1& e) {
    if (!RecollectionPlaying(e)) {
        EndReplay(e);
        return;
    }
    StopLoopSound(e);
    ReturnToRecollection(e);
}

CommandResult CommandViewer(TForm1& e, const CommandCall& call) {
    // Skip and auto are stopped before the page named by the argument opens.
    StopSkipAndAuto(e, true);
    OpenViewerPage(e, call.argument);
    return CommandResult::EndStep;
}

CommandResult CommandCgfull(TForm1& e, const CommandCall&) {
    // Marks every CG in the list seen, bounded by both the list and the seen bits.
    const size_t n = std::min(V(e).CgList.size(), e.vars.cg.size());
    for (size_t i = 0; i < n; ++i) e.vars.cg[i] = true;
    return CommandResult::EndStep;
}

}  // namespace tavrin

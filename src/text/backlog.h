#pragma once

#include <array>
#include <string>

#include "core/graphics/surface.h"
#include "platform/platform.h"

namespace tavrin {

struct TForm1;

inline constexpr int kBacklogRows = 29;

// How the pointer moves the list after a click on its bar.
enum BacklogDrag : int {
    kDragNone = 0,
    kDragUpArrow = 1,
    kDragDownArrow = 2,
    kDragCursor = 3,  // the list follows the pointer until an arrow is clicked or it closes
};

// The backlog list while it is open: the pictures it draws with, the scroll position (0 shows
// the newest lines at the bottom) and what each row shows.
struct BacklogList {
    Surface backdrop;     // the darkened scene with the scroll bar
    Surface screen;       // the paint box as it was when the list opened
    Surface bar;          // "sys_bl_bar"
    Surface cursor;       // "sys_bl_cur": colour above, coverage below
    Surface voiceButton;  // "sys_blVR.bmp": colour left, coverage right
    int scroll = 0;
    BacklogDrag drag = kDragNone;
    std::array<std::string, kBacklogRows> rowVoices;  // empty for text rows
    std::array<std::string, kBacklogRows> rowTexts;   // Shift-JIS
};

// The live scene while the page history shows older pages in its place.
struct PageHistoryView {
    Surface bg, left, leftMask, right, rightMask, centre, centreMask, scene, frame, screen;
    Surface windowSurface, windowCache, quickBackground;
    bool windowCacheValid = false;
    int layers = 0;
    int fullScreen = 0;
};

// The list's arithmetic, for a log of count finished lines.
// The slot shown in the top row.
int BacklogFirstLine(int count, int scroll);
// The largest scroll position; 0 while every line fits.
int BacklogMaxScroll(int count);
// The scroll position for the pointer at y on the track.
int BacklogTrackScroll(int count, int y);
// The top of the scroll cursor, or -1 when every line fits and no cursor is drawn.
int BacklogCursorTop(int count, int scroll);

// The backlog list: past lines over a darkened scene, with their voices.
void OpenBacklog(TForm1& e);
void CloseBacklog(TForm1& e);
void BacklogHover(TForm1& e, int x, int y);
void BacklogClick(TForm1& e, MouseButton button, int x, int y);
void BacklogScroll(TForm1& e, int delta);
// Up, Down, PageUp, PageDown, Home and End move the list.
void BacklogKey(TForm1& e, Key key);
// Ctrl+C: the text rows the list shows, top to bottom, one line each (voice rows have no text).
void CopyBacklogText(TForm1& e);

// The page history: earlier pages shown as they were.
void OpenPageHistory(TForm1& e);
void PageHistoryOlder(TForm1& e);
void PageHistoryNewer(TForm1& e);
void LeavePageHistory(TForm1& e);

// The current page's text as UTF-8 rows onto the clipboard.
void CopyPageText(TForm1& e);

}  // namespace tavrin

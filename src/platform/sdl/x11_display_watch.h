#pragma once

struct SDL_Window;
struct SDL_SysWMmsg;

namespace tavrin {

// Watches the X display a window lives on. Xlib ends the process on an error by default: on a
// window destroyed by another client (BadWindow) and on a lost connection (the X server gone).
// Instead, both are said on stderr and remembered, and the platform turns them into an end
// request, so the game saves and ends through its own shutdown. Nothing happens for windows of
// other video drivers.
void WatchX11Display(SDL_Window* window);

// Looks at a window-system event SDL passes on (SDL_SYSWMEVENT): SDL itself does not notice its
// window destroyed by another client, which leaves the game running unseen.
void NoteWindowSystemEvent(const SDL_SysWMmsg* message);

// Whether the watched display or window is gone; nothing may be drawn any more.
bool X11DisplayLost();

// Whether a window manager runs on the X display of the window: one that owns the screen's
// WM_Sn selection or names its check window on the root. Without one nobody honours a request
// for full screen. True for windows of other video drivers.
bool X11WindowManagerRunning(SDL_Window* window);

}  // namespace tavrin

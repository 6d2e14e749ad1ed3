/*
 * Keeps Xlib errors on an X11-backed SDL window from ending the process. WatchX11Display installs
 * process-wide Xlib error and I/O error handlers and records the window to watch.
 * NoteWindowSystemEvent looks for that window's DestroyNotify among the events SDL forwards. These
 * paths all set one shared atomic flag through MarkLost, and X11DisplayLost reads it.
 * X11WindowManagerRunning separately asks the display whether a window manager runs. Without the
 * X11 video driver compiled in, each function does nothing and returns its default.
 */
#include "platform/sdl/x11_display_watch.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <atomic>
#include <cstdio>
#include <string>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace tavrin {
namespace {

std::atomic<bool> displayLost{false};

void MarkLost(const char* why) {
    // exchange returns the previous value, so only the first of several reports (BadWindow,
    // DestroyNotify, a lost connection) is printed. The flag never goes back to false.
    if (!displayLost.exchange(true)) std::fprintf(stderr, "tavrin: %s\n", why);
}

#if defined(SDL_VIDEO_DRIVER_X11)
// Set by WatchX11Display; the error handler and NoteWindowSystemEvent compare window ids against
// it.
unsigned long watchedWindow = 0;

int OnXError(Display*, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->resourceid == watchedWindow) {
        MarkLost("the game's window was destroyed by the window system");
        return 0;
    }
    // Other errors leave the window usable; say so once per kind rather than ending the game.
    static bool told[256] = {};
    // error_code is an unsigned char, so it always indexes inside the 256 entries. Once the
    // display is lost, further errors are no longer printed.
    if (!told[error->error_code] && !displayLost.load()) {
        told[error->error_code] = true;
        std::fprintf(stderr, "tavrin: X error %d (request %d) ignored\n", error->error_code,
                     error->request_code);
    }
    return 0;
}

int OnXIOError(Display*) {
    MarkLost("the connection to the X display was lost");
    return 0;
}

// Returning lets Xlib's call return instead of ending the process; every later call on the
// display fails at once.
void OnXIOErrorExit(Display*, void*) {
    MarkLost("the connection to the X display was lost");
}
#endif

}  // namespace

void WatchX11Display(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // A window on another window system gets no handlers at all.
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    watchedWindow = info.info.x11.window;
    // SDL drops window-system events unless SDL_SYSWMEVENT is enabled, and NoteWindowSystemEvent
    // would then never see DestroyNotify.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    // The two handlers apply to every display in the process. The exit handler below is set for
    // this window's display only.
    XSetErrorHandler(OnXError);
    XSetIOErrorHandler(OnXIOError);
    XSetIOErrorExitHandler(info.info.x11.display, OnXIOErrorExit, nullptr);
#else
    (void)window;
#endif
}

void NoteWindowSystemEvent(const SDL_SysWMmsg* message) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (message == nullptr || message->subsystem != SDL_SYSWM_X11) return;
    const XEvent& event = message->msg.x11.event;
    if (event.type == DestroyNotify && event.xdestroywindow.window == watchedWindow) {
        MarkLost("the game's window was destroyed by the window system");
    }
#else
    (void)message;
#endif
}

bool X11DisplayLost() {
    return displayLost.load();
}

bool X11WindowManagerRunning(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    Display* display = info.info.x11.display;
    XWindowAttributes attributes{};
    // The screen number comes from the window's attributes; when that request fails, the display's
    // default screen is used.
    const int screen = XGetWindowAttributes(display, info.info.x11.window, &attributes) != 0
                           ? XScreenNumberOfScreen(attributes.screen)
                           : DefaultScreen(display);
    // A window manager owns the selection for its screen, for example WM_S0 on screen 0.
    const std::string selection = "WM_S" + std::to_string(screen);
    if (XGetSelectionOwner(display, XInternAtom(display, selection.c_str(), False)) != None) {
        return true;
    }
    // With only_if_exists set, a missing atom means no client ever named the property, so no
    // manager can have set it.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // Reads one item of type WINDOW from the root window. It counts only when the property exists
    // with that type and exactly one value.
    const bool named =
        XGetWindowProperty(display, RootWindow(display, screen), check, 0, 1, False, XA_WINDOW,
                           &type, &format, &count, &after, &data) == Success &&
        type == XA_WINDOW && count == 1;
    // Xlib may hand back a buffer even when the checks above fail, so it is freed whenever set.
    if (data != nullptr) XFree(data);
    return named;
#else
    (void)window;
    return true;
#endif
}

}  // namespace tavrin

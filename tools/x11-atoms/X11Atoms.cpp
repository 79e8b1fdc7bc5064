#include "X11Atoms.h"

#include <X11/Xlib.h>

namespace x11_atoms
{
bool internWindowManagerAtoms()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    // _NET_WORKAREA is left out on purpose: once it exists JUCE trusts it for the display area, and a bare Xvfb
    // never sets it on the root window.
    static const char* const kNames[] = {
        "WM_PROTOCOLS",          "WM_TAKE_FOCUS",           "WM_DELETE_WINDOW",           "_NET_WM_PING",
        "WM_CHANGE_STATE",       "WM_STATE",                "_NET_WM_WINDOW_TYPE",        "_NET_WM_WINDOW_TYPE_NORMAL",
        "_NET_WM_STATE",         "_NET_WM_STATE_HIDDEN",    "_NET_FRAME_EXTENTS",         "_NET_WM_PID",
        "_NET_WM_NAME",          "_NET_WM_ALLOWED_ACTIONS", "_MOTIF_WM_HINTS",
    };
    for (const char* name : kNames)
        XInternAtom(display, name, False);
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}
} // namespace x11_atoms

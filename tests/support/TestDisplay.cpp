#include "support/TestDisplay.h"

#ifdef _WIN32
// Windows has its own window manager.
void prepareTestDisplay() {}
#else
#include <X11/Xlib.h>
#include <initializer_list>

void prepareTestDisplay()
{
    // Held for the whole run, and reachable (volatile: the store is kept), so that a leak checker
    // does not count the open connection as lost.
    static Display* volatile display = nullptr;
    display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return;

    // Interned atoms live as long as the server does not reset.
    for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE" })
        XInternAtom (display, name, False);

    // The connection stays open: a server resets, forgetting its atoms, when its last client leaves.
    XSync (display, False);
}

void sendWindowManagerCloseRequest (unsigned long window)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return;

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;

    XSendEvent (display, window, False, NoEventMask, &event);

    // Once this returns, the request stands in the window owner's stream ahead of any reply the
    // owner asks for afterwards.
    XSync (display, False);
    XCloseDisplay (display);
}
#endif

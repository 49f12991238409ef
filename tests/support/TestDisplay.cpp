#include "support/TestDisplay.h"

#ifdef _WIN32
// Windows has its own window manager.
void prepareTestDisplay() {}

PrivateTestDisplay::PrivateTestDisplay() = default;
PrivateTestDisplay::~PrivateTestDisplay() = default;
#else
#include <X11/Xlib.h>
#include <csignal>
#include <cstdlib>
#include <initializer_list>
#include <sys/wait.h>
#include <unistd.h>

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

namespace
{
// Names the server for child processes: a death test's child runs the test again up to its
// statement, and must take the server its parent started instead of starting one of its own.
constexpr auto serverVariable = "TARNWICK_PRIVATE_DISPLAY";
} // namespace

PrivateTestDisplay::PrivateTestDisplay()
{
    const auto* inherited = std::getenv (serverVariable);
    const auto* display = std::getenv ("DISPLAY");

    if (inherited != nullptr && display != nullptr && std::string (inherited) == display)
    {
        name = display;
        return;
    }

    int pipeEnds[2];

    if (pipe (pipeEnds) != 0)
        return;

    const auto displayFd = std::to_string (pipeEnds[1]);
    serverProcess = fork();

    if (serverProcess == 0)
    {
        // Only the pipe: a server holding the test's other descriptors would keep them open.
        for (int fd = 3; fd < 1024; ++fd)
            if (fd != pipeEnds[1])
                close (fd);

        // The server picks a free display number and writes it to the pipe once it takes clients.
        execlp ("Xvfb", "Xvfb", "-displayfd", displayFd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-extension", "MIT-SHM", (char*) nullptr);
        _exit (127);
    }

    close (pipeEnds[1]);
    std::string number;
    char c = 0;

    while (serverProcess > 0 && read (pipeEnds[0], &c, 1) == 1 && c != '\n')
        number += c;

    close (pipeEnds[0]);

    if (number.empty())
        return;

    name = ":" + number;

    if (display != nullptr)
    {
        hadDisplay = true;
        previousDisplay = display;
    }

    setenv ("DISPLAY", name.c_str(), 1);
    setenv (serverVariable, name.c_str(), 1);
}

PrivateTestDisplay::~PrivateTestDisplay()
{
    if (serverProcess <= 0)
        return;

    if (! name.empty())
    {
        unsetenv (serverVariable);

        if (hadDisplay)
            setenv ("DISPLAY", previousDisplay.c_str(), 1);
        else
            unsetenv ("DISPLAY");
    }

    kill (serverProcess, SIGTERM);
    waitpid (serverProcess, nullptr, 0);
}
#endif

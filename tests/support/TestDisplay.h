#pragma once

#include <string>

/** Makes a bare X server (Xvfb, no window manager) behave like a desktop for the framework's
    windows: the framework only looks up the window-manager protocol atoms, so without a window
    manager it sends requests naming atom 0 (errors) and never registers its window protocols.
    This creates the atoms and keeps them alive. The framework's own X error handlers, installed
    because the test main runs as a standalone app, cover any other error. Call before the
    framework starts; does nothing without a display. */
void prepareTestDisplay();

/** Asks a top-level window to close as a window manager's close button does (WM_DELETE_WINDOW),
    over a connection of its own, and returns once the server has passed the request on. X11 only. */
void sendWindowManagerCloseRequest (unsigned long window);

/** An X server of the test's own (Xvfb) while it lives, made the display of the child processes
    started meanwhile (DISPLAY is set, and put back at the end). On the shared display other
    programs' windows (created, mapped, moved, crossed by the pointer, taking the focus) send the
    framework's connection events of their own; a case that needs a connection nobody else wakes
    runs its program here. Without MIT-SHM, so that the framework's own painting brings no
    completion events either. X11 only; getName() is empty when no server started. */
class PrivateTestDisplay
{
public:
    PrivateTestDisplay();
    ~PrivateTestDisplay();

    const std::string& getName() const { return name; }

private:
    int serverProcess = -1;
    std::string name;
    std::string previousDisplay;
    bool hadDisplay = false;

    PrivateTestDisplay (const PrivateTestDisplay&) = delete;
    PrivateTestDisplay& operator= (const PrivateTestDisplay&) = delete;
};

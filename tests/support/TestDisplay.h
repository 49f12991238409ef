#pragma once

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

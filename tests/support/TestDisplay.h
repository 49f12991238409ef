#pragma once

/** Makes a bare X server (Xvfb, no window manager) safe for the framework's windows: the framework
    only looks up the window-manager protocol atoms, and sends requests naming atom 0, which
    kill the process, when no window manager has created them. Call before the framework starts;
    does nothing without a display. */
void prepareTestDisplay();

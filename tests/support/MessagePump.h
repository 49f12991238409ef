#pragma once

#include <functional>

/** Runs the message loop in short slices until done() holds or timeoutMs has passed, so that a
    test waits only as long as the program needs. Returns whether done() holds.
*/
bool pumpUntil (std::function<bool()> done, int timeoutMs = 10000);

/** Runs the message loop for a fixed time, for things that show only by not happening. */
void pumpFor (int milliseconds);

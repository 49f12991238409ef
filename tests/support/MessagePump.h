#pragma once

#include <functional>

/** Runs the message loop in short slices until done() holds or timeoutMs has passed, so that a
    test waits only as long as the program needs. Returns whether done() holds.
*/
bool pumpUntil (std::function<bool()> done, int timeoutMs = 10000);

/** Runs the message loop for a fixed time, for things that show only by not happening. */
void pumpFor (int milliseconds);

/** Runs the message loop until a call started now with delayMs has run. Calls of one delay come
    due in the order they were started, so by then every call queued earlier with delayMs or less
    has come due too. Returns false when that takes longer than timeoutMs. */
bool pumpPastCallsDueWithin (int delayMs, int timeoutMs = 10000);

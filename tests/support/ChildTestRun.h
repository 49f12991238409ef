#pragma once

#include <juce_core/juce_core.h>

/** Runs the current test case again in a child process of the same test program, so that a
    crash or a hang there fails the case here instead of ending the whole run.

    The case checks isChildRun() first: in the child it does its work, in the parent it calls
    runInChild() and returns. The child is killed once the time limit has passed.
*/
struct ChildTestRun
{
    static bool isChildRun();

    /** Starts the child, waits for it within the limit, and records a failure unless it passed. */
    static void runInChild (int timeLimitMs);
};

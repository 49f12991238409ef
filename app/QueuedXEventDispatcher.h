#pragma once

#include <juce_events/juce_events.h>

/** Hands the framework the X events that Xlib has read but nobody has seen.

    The framework takes window events when the X connection has data to read. A reply the message
    thread waits for (the pointer position, asked for several times a second) can bring events in
    with it; Xlib queues them, the connection then shows nothing to read, and they wait until some
    later event arrives. A window manager's close request was left unanswered that way. Checking
    Xlib's queue on a timer hands such events on. Does nothing where there is no X11.
*/
class QueuedXEventDispatcher : private juce::Timer
{
public:
    QueuedXEventDispatcher();
    ~QueuedXEventDispatcher() override;

    static constexpr int checkIntervalMs = 20;

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QueuedXEventDispatcher)
};

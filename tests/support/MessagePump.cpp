/*
 * Runs the JUCE message loop on the calling thread, either for a fixed time or in 5 ms slices
 * until a condition holds or a deadline passes.
 */
#include "MessagePump.h"

#include <juce_events/juce_events.h>

#include <memory>

bool pumpUntil (std::function<bool()> done, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! done())
    {
        // done() is checked again after every slice before the deadline can end the wait, so a
        // condition met in the last slice still returns true.
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

void pumpFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool pumpPastCallsDueWithin (int delayMs, int timeoutMs)
{
    // Shared, so that a call that comes due after a time-out has something to write to.
    auto ran = std::make_shared<bool> (false);
    juce::Timer::callAfterDelay (delayMs, [ran]
                                 { *ran = true; });

    return pumpUntil ([ran]
                      { return *ran; },
                      timeoutMs);
}

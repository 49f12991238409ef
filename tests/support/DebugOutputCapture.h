#pragma once

#include <functional>
#include <juce_core/juce_core.h>

/** Runs an action and returns what it wrote through juce::Logger::outputDebugString: that is stderr
    on Linux and the debugger output on Windows. */
juce::String captureDebugOutput (const std::function<void()>& action);

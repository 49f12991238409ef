/*
 * Counts failures per kind in a sorted map and reports only the first three of each kind to Google
 * Test in full.
 */
#include "FailureLog.h"

#include <gtest/gtest.h>

void FailureLog::add (const std::string& kind, const std::string& details)
{
    if (++counts[kind] <= reportedPerKind)
        ADD_FAILURE() << kind << ": " << details;
}

std::string FailureLog::summary() const
{
    std::string s;

    for (auto& [kind, n] : counts)
        s += "  " + kind + ": " + std::to_string (n) + "\n";

    return s;
}

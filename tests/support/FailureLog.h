#pragma once

#include <map>
#include <string>

/** Failures of a random run, by kind: every one counted, the first few of each kind reported in
    full to the test, so that a run that fails everywhere still prints a readable summary. */
class FailureLog
{
public:
    void add (const std::string& kind, const std::string& details);

    /** One line per kind with its count. */
    std::string summary() const;

    bool empty() const { return counts.empty(); }

private:
    static constexpr int reportedPerKind = 3;
    std::map<std::string, int> counts;
};

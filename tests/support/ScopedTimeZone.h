#pragma once

#include <string>

/** Sets TZ for the lifetime of the object and puts the previous value back after it. A POSIX TZ
    string on Linux; the Windows runtime reads TZ its own way. */
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone (const char* zone);
    ~ScopedTimeZone();

private:
    std::string previous;
};

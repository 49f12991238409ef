/*
 * Swaps TZ for one scope, calling tzset after each change so the C time functions reread it.
 */
#include "ScopedTimeZone.h"

#include "PosixEnvironment.h"

#include <ctime>

ScopedTimeZone::ScopedTimeZone (const char* zone)
{
    if (auto* old = std::getenv ("TZ"))
        previous = old;

    setenv ("TZ", zone, 1);
    tzset();
}

ScopedTimeZone::~ScopedTimeZone()
{
    if (previous.empty())
        unsetenv ("TZ");
    else
        setenv ("TZ", previous.c_str(), 1);

    tzset();
}

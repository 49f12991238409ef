#include "IsoTimeStamp.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>

namespace
{
constexpr juce::int64 millisPerDay = 86400000;

juce::int64 floorDiv (juce::int64 a, juce::int64 b) noexcept
{
    const auto q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back; valid for any year.
juce::int64 daysFromCivil (juce::int64 y, int m, int d) noexcept
{
    y -= m <= 2 ? 1 : 0;
    const auto era = floorDiv (y, 400);
    const auto yearOfEra = y - era * 400;
    const auto dayOfYear = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const auto dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

struct Fields
{
    juce::int64 year = 1970;
    int month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

Fields civilFromSeconds (juce::int64 seconds) noexcept
{
    const auto days = floorDiv (seconds, 86400);
    const auto secondOfDay = seconds - days * 86400;

    const auto z = days + 719468;
    const auto era = floorDiv (z, 146097);
    const auto dayOfEra = z - era * 146097;
    const auto yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const auto dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const auto mp = (5 * dayOfYear + 2) / 153;

    Fields f;
    f.day = (int) (dayOfYear - (153 * mp + 2) / 5 + 1);
    f.month = (int) (mp < 10 ? mp + 3 : mp - 9);
    f.year = yearOfEra + era * 400 + (f.month <= 2 ? 1 : 0);
    f.hour = (int) (secondOfDay / 3600);
    f.minute = (int) (secondOfDay % 3600 / 60);
    f.second = (int) (secondOfDay % 60);
    return f;
}

std::atomic<juce::int64> firstLocalSecond { std::numeric_limits<juce::int64>::min() };
std::atomic<juce::int64> lastLocalSecond { std::numeric_limits<juce::int64>::max() };

// The platform's local time of an instant; false where it has none (out of its range).
bool toLocal (juce::int64 seconds, Fields& f) noexcept
{
    if (seconds < firstLocalSecond.load() || seconds > lastLocalSecond.load())
        return false;

    if (seconds < (juce::int64) std::numeric_limits<std::time_t>::min()
        || seconds > (juce::int64) std::numeric_limits<std::time_t>::max())
        return false;

    const auto t = (std::time_t) seconds;
    std::tm tm {};

   #if JUCE_WINDOWS && ! JUCE_MINGW
    if (localtime_s (&tm, &t) != 0)
        return false;
   #elif JUCE_WINDOWS
    // MinGW's localtime gives null before 1970 and after 3000.
    auto* local = std::localtime (&t);

    if (local == nullptr)
        return false;

    tm = *local;
   #else
    if (localtime_r (&t, &tm) == nullptr)
        return false;
   #endif

    f.year = (juce::int64) tm.tm_year + 1900;
    f.month = tm.tm_mon + 1;
    f.day = tm.tm_mday;
    f.hour = tm.tm_hour;
    f.minute = tm.tm_min;
    f.second = tm.tm_sec;
    return f.month >= 1 && f.month <= 12;
}

juce::int64 secondsOf (const Fields& f) noexcept
{
    return daysFromCivil (f.year, f.month, f.day) * 86400 + f.hour * 3600 + f.minute * 60 + f.second;
}
} // namespace

juce::String IsoTimeStamp::format (juce::int64 millis)
{
    auto seconds = millis / 1000;
    auto milliseconds = (int) (millis % 1000);

    if (milliseconds < 0)
    {
        --seconds;
        milliseconds += 1000;
    }

    // The offset is whatever separates the local reading from the instant, so the text always
    // names the instant itself, also next to a daylight-saving change.
    Fields f;
    auto offset = (juce::int64) 0;
    const auto haveLocal = toLocal (seconds, f);

    if (haveLocal)
        offset = secondsOf (f) - seconds;

    if (! haveLocal || offset % 60 != 0 || std::abs (offset) >= 100 * 3600)
    {
        f = civilFromSeconds (seconds);
        offset = 0;
    }

    char text[64];

    // The framework reads four-digit years from 0001 on; others carry a sign.
    if (f.year >= 1 && f.year <= 9999)
        std::snprintf (text, sizeof (text), "%04d", (int) f.year);
    else
        std::snprintf (text, sizeof (text), "%c%04lld", f.year < 0 ? '-' : '+', (long long) std::abs (f.year));

    juce::String result (text);
    std::snprintf (text, sizeof (text), "-%02d-%02dT%02d:%02d:%02d.%03d", f.month, f.day, f.hour, f.minute, f.second, milliseconds);
    result << text;

    if (offset == 0)
        return result + "Z";

    const auto minutes = std::abs (offset) / 60;
    std::snprintf (text, sizeof (text), "%c%02d:%02d", offset < 0 ? '-' : '+', (int) (minutes / 60), (int) (minutes % 60));
    return result + juce::String (text);
}

bool IsoTimeStamp::isArchiveText (std::string_view t) noexcept
{
    const auto signedYear = ! t.empty() && (t[0] == '+' || t[0] == '-');
    size_t i = signedYear ? 1 : 0;
    juce::int64 year = 0;
    int yearDigits = 0;

    for (; i < t.size() && yearDigits < 10 && t[i] >= '0' && t[i] <= '9'; ++i, ++yearDigits)
        year = year * 10 + (t[i] - '0');

    if (yearDigits < 4 || (! signedYear && yearDigits != 4))
        return false;

    const auto rest = t.substr (i);
    const std::string_view shape = "-00-00T00:00:00.000";
    const auto utc = rest.size() == shape.size() + 1;

    if (! utc && rest.size() != shape.size() + 6)
        return false;

    for (size_t k = 0; k < rest.size(); ++k)
    {
        const auto expected = k < shape.size() ? shape[k] : (utc ? 'Z' : "+00:00"[k - shape.size()]);
        const auto c = rest[k];

        if (expected == '0' ? (c < '0' || c > '9') : (expected == '+' ? (c != '+' && c != '-') : c != expected))
            return false;
    }

    const auto field = [&rest] (size_t at) { return (rest[at] - '0') * 10 + (rest[at + 1] - '0'); };
    const auto month = field (1), day = field (4);

    if (t[0] == '-')
        year = -year;

    // The date exists when it comes back from its own day count.
    if (month < 1 || month > 12 || day < 1)
        return false;

    const auto date = civilFromSeconds (daysFromCivil (year, month, day) * 86400);

    return date.year == year && date.month == month && date.day == day
           && field (7) <= 23 && field (10) <= 59 && field (13) <= 59
           && (utc || (field (20) <= 23 && field (23) <= 59));
}

juce::int64 IsoTimeStamp::parse (const juce::String& text)
{
    if (! text.startsWithChar ('+') && ! text.startsWithChar ('-'))
        return juce::Time::fromISO8601 (text).toMilliseconds();

    // A signed year, as written above; read here, since the framework reads four digits only.
    auto p = text.getCharPointer();
    const auto negative = p.getAndAdvance() == '-';
    juce::int64 year = 0;
    int yearDigits = 0;

    for (; *p >= '0' && *p <= '9' && yearDigits < 10; ++p, ++yearDigits)
        year = year * 10 + (*p - '0');

    auto field = [&p] (juce::juce_wchar before, int digits)
    {
        if (*p != before)
            return -1;

        int n = 0;

        for (++p; --digits >= 0; ++p)
        {
            if (*p < '0' || *p > '9')
                return -1;

            n = n * 10 + (int) (*p - '0');
        }

        return n;
    };

    const auto month = field ('-', 2), day = field ('-', 2), hour = field ('T', 2);
    const auto minute = field (':', 2), second = field (':', 2), millis = field ('.', 3);

    if (yearDigits < 4 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23
        || minute < 0 || minute > 59 || second < 0 || second > 59 || millis < 0)
        return 0;

    juce::int64 offset = 0;

    if (*p == '+' || *p == '-')
    {
        const auto sign = *p == '-' ? -1 : 1;
        const auto offsetHours = field (*p, 2), offsetMinutes = field (':', 2);

        if (offsetHours < 0 || offsetMinutes < 0 || offsetMinutes > 59)
            return 0;

        offset = sign * (offsetHours * 3600 + offsetMinutes * 60);
    }
    else if (*p == 'Z')
    {
        ++p;
    }
    else
    {
        return 0;
    }

    if (*p != 0)
        return 0;

    constexpr auto largest = std::numeric_limits<juce::int64>::max();
    constexpr auto smallest = std::numeric_limits<juce::int64>::min();
    const auto days = daysFromCivil (negative ? -year : year, month, day);

    if (std::abs (days) > largest / 1000 / 86400 + 1)
        return 0;

    const auto seconds = days * 86400 + hour * 3600 + minute * 60 + second - offset;

    // seconds * 1000 + millis, without passing through a value outside the 64-bit range.
    if (seconds >= 0)
        return seconds <= (largest - millis) / 1000 ? seconds * 1000 + millis : 0;

    return seconds + 1 >= (smallest + (1000 - millis)) / 1000 ? (seconds + 1) * 1000 - (1000 - millis) : 0;
}

juce::String IsoTimeStamp::toDisplayText (juce::int64 millis)
{
    // The framework's own text breaks down the second rounded towards zero and shows negative
    // seconds before 1970 ("23:59:0-61"); from 1970 on the two agree to the byte.
    const auto seconds = floorDiv (millis, 1000);
    Fields f;

    if (! toLocal (seconds, f))
        f = civilFromSeconds (seconds);

    const auto second = f.second;

    juce::String text;
    text << f.day << ' ' << juce::Time::getMonthName (f.month - 1, true) << ' ' << f.year << ' '
         << f.hour << (f.minute < 10 ? ":0" : ":") << f.minute
         << (second < 10 ? ":0" : ":") << second;
    return text;
}

IsoTimeStamp::ScopedLocalTimeRange::ScopedLocalTimeRange (juce::int64 firstSecond, juce::int64 lastSecond)
    : previousFirst (firstLocalSecond.exchange (firstSecond)), previousLast (lastLocalSecond.exchange (lastSecond))
{
}

IsoTimeStamp::ScopedLocalTimeRange::~ScopedLocalTimeRange()
{
    firstLocalSecond = previousFirst;
    lastLocalSecond = previousLast;
}

#include "IsoTimeStamp.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>

namespace
{
constexpr juce::int64 millisPerDay = 86400000;

// The widest offsets from UTC a zone gives: glibc takes POSIX offsets up to 24:59:59 either way
// and summer time an hour east of that, the range zone files keep to as well.
constexpr juce::int64 furthestWest = -(25 * 3600 - 1);
constexpr juce::int64 furthestEast = 26 * 3600 - 1;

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

juce::int64 floorMod (juce::int64 a, juce::int64 b) noexcept
{
    return a - floorDiv (a, b) * b;
}

// seconds * 1000 + millis (-999 to 999), where that lies in the 64-bit range.
bool toMillis (juce::int64 seconds, int millis, juce::int64& result) noexcept
{
    constexpr auto largest = std::numeric_limits<juce::int64>::max();
    constexpr auto smallest = std::numeric_limits<juce::int64>::min();

    if (seconds > largest / 1000 + 1 || seconds < smallest / 1000 - 1)
        return false;

    if (millis < 0)
    {
        --seconds;
        millis += 1000;
    }

    // Without passing through a value outside the range.
    if (seconds >= 0)
    {
        if (seconds > (largest - millis) / 1000)
            return false;

        result = seconds * 1000 + millis;
        return true;
    }

    if (seconds + 1 < (smallest + (1000 - millis)) / 1000)
        return false;

    result = (seconds + 1) * 1000 - (1000 - millis);
    return true;
}

// The offset the framework's own writer gave an instant (Time::getUTCOffsetSeconds): the offset
// of the instant whose local reading is this one's UTC reading, so near a change of offset it is
// the offset of an earlier instant.
bool frameworkOffset (juce::int64 seconds, juce::int64& offset) noexcept
{
    const auto t = (std::time_t) seconds;
    std::tm tm {};

   #if JUCE_WINDOWS && ! JUCE_MINGW
    if (gmtime_s (&tm, &t) != 0)
        return false;
   #elif JUCE_WINDOWS
    auto* utc = std::gmtime (&t);

    if (utc == nullptr)
        return false;

    tm = *utc;
   #else
    if (gmtime_r (&t, &tm) == nullptr)
        return false;
   #endif

    tm.tm_isdst = -1;
    offset = (int) (seconds - (juce::int64) std::mktime (&tm));
    return true;
}

// The parts of an archive text. Besides this program's own form it holds the framework's
// writer's (Time::toISO8601), which earlier versions of the program used: "%04d" years, so
// unsigned past 9999 and "-001" before year 1; and before 1970 a negative seconds field,
// "23:59:-62.000", the second counted towards zero and moved back a minute, the milliseconds
// moved back a second.
struct ArchiveText
{
    juce::int64 year = 0;
    int month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
    int negativeSeconds = 0; // the framework's negative field in milliseconds, 1001 for "-1.001"
    bool longYear = false;
    juce::int64 offset = 0;
    bool utc = false;

    bool isFrameworks() const noexcept { return negativeSeconds != 0 || longYear; }
};

bool scan (std::string_view t, ArchiveText& a) noexcept
{
    size_t i = 0;

    const auto isDigit = [&t] (size_t k) { return k < t.size() && t[k] >= '0' && t[k] <= '9'; };

    const auto skip = [&] (char c)
    {
        if (i >= t.size() || t[i] != c)
            return false;

        ++i;
        return true;
    };

    const auto digits = [&] (int count, int& n)
    {
        n = 0;

        for (; count > 0; --count, ++i)
        {
            if (! isDigit (i))
                return false;

            n = n * 10 + (t[i] - '0');
        }

        return true;
    };

    const auto yearSign = ! t.empty() && (t[0] == '+' || t[0] == '-') ? t[0] : '\0';

    if (yearSign != '\0')
        ++i;

    const auto yearStart = i;
    juce::int64 year = 0;

    for (; isDigit (i) && i - yearStart < 10; ++i)
        year = year * 10 + (t[i] - '0');

    const auto yearDigits = (int) (i - yearStart);

    if (yearDigits == 0)
        return false;

    const auto leadingZero = t[yearStart] == '0';
    a.year = yearSign == '-' ? -year : year;

    if (! (skip ('-') && digits (2, a.month) && skip ('-') && digits (2, a.day) && skip ('T')
           && digits (2, a.hour) && skip (':') && digits (2, a.minute) && skip (':')))
        return false;

    if (skip ('-'))
    {
        // "%06.03f" of a negative value: "-1.001" to "-1.999" in the last second before 1970,
        // "-61.000" to "-120.999" before.
        int whole = 0, wholeDigits = 0, fraction = 0;

        for (; isDigit (i) && wholeDigits < 3; ++i, ++wholeDigits)
            whole = whole * 10 + (t[i] - '0');

        if (wholeDigits == 0 || t[i - (size_t) wholeDigits] == '0' || ! skip ('.') || ! digits (3, fraction))
            return false;

        if (! ((whole == 1 && fraction > 0) || (whole >= 61 && whole <= 120)))
            return false;

        a.negativeSeconds = whole * 1000 + fraction;
    }
    else if (! (digits (2, a.second) && skip ('.') && digits (3, a.millisecond)))
    {
        return false;
    }

    int offsetHours = 0, offsetMinutes = 0;

    if (skip ('Z'))
    {
        a.utc = true;
    }
    else
    {
        const auto sign = i < t.size() ? t[i] : '\0';

        if (! ((skip ('+') || skip ('-')) && digits (2, offsetHours) && skip (':') && digits (2, offsetMinutes)))
            return false;

        a.offset = (sign == '-' ? -1 : 1) * (offsetHours * 3600 + offsetMinutes * 60);
    }

    if (i != t.size())
        return false;

    if (a.negativeSeconds != 0)
    {
        // The framework's year of an instant before 1970: "%04d".
        if (yearSign == '-' ? (yearDigits > 3 && leadingZero) : (yearSign != '\0' || yearDigits != 4))
            return false;
    }
    else if (yearSign != '\0')
    {
        if (yearDigits < 4)
            return false;
    }
    else if (yearDigits != 4)
    {
        if (yearDigits < 4 || leadingZero)
            return false;

        a.longYear = true;
    }

    if (a.month < 1 || a.month > 12 || a.day < 1 || a.hour > 23 || a.minute > 59 || a.second > 59
        || offsetMinutes > 59 || a.offset < furthestWest || a.offset > furthestEast)
        return false;

    // The date exists when it comes back from its own day count.
    const auto date = civilFromSeconds (daysFromCivil (a.year, a.month, a.day) * 86400);
    return date.year == a.year && date.month == a.month && date.day == a.day;
}

// The instant a text of the framework's writer names. Its fields are the local reading of the
// instant's second counted towards zero, and its offset the writer's own (see frameworkOffset),
// cut to whole minutes: when this process's zone gives the text back for an instant, that is the
// one; otherwise the text's own offset names it. Where neither gives an instant the writer could
// have written, 0, as those versions read every such text.
std::optional<juce::int64> readFrameworksText (const ArchiveText& a) noexcept
{
    const auto wall = daysFromCivil (a.year, a.month, a.day) * 86400 + a.hour * 3600 + a.minute * 60;

    // The second (counted towards zero) within its minute, the milliseconds beyond it, and
    // whether that second is 0, negative, or not negative.
    juce::int64 second = a.second;
    int millis = a.millisecond, secondSign = 1;

    if (a.negativeSeconds != 0 && a.negativeSeconds < 2000)
    {
        second = 0;
        millis = -(a.negativeSeconds - 1000);
        secondSign = 0;
    }
    else if (a.negativeSeconds != 0)
    {
        second = (61 - a.negativeSeconds / 1000 + 60) % 60;
        millis = -(a.negativeSeconds % 1000);
        secondSign = -1;
    }

    const auto secondAt = [&] (juce::int64 offset)
    {
        const auto minuteStart = wall - offset;
        return minuteStart + floorMod (second - minuteStart, 60);
    };

    const auto fits = [&] (juce::int64 s)
    {
        return secondSign == 0 ? s == 0 : (secondSign < 0 ? s < 0 : s >= 0);
    };

    const auto written = [&] (juce::int64 s)
    {
        Fields f;
        juce::int64 offset = 0;

        if (! fits (s) || ! toLocal (s, f) || ! frameworkOffset (s, offset))
            return false;

        if (f.year != a.year || f.month != a.month || f.day != a.day || f.hour != a.hour || f.minute != a.minute)
            return false;

        if (offset == 0)
            return a.utc;

        // "%+03d:%02d" of the whole minutes: hours towards zero, so less than an hour west
        // reads "+00".
        const auto minutes = offset / 60, hours = minutes / 60;
        return ! a.utc && (hours < 0) == (a.offset < 0) && std::abs (a.offset) == std::abs (hours) * 3600 + std::abs (minutes) % 60 * 60;
    };

    const auto stated = secondAt (a.offset);
    juce::int64 result = 0;

    if (written (stated) && toMillis (stated, millis, result))
        return result;

    for (auto probe : { stated, stated - 7200, stated + 7200 })
    {
        Fields f;

        if (! toLocal (probe, f))
            continue;

        const auto s = secondAt (secondsOf (f) - probe);

        if (s != stated && written (s) && toMillis (s, millis, result))
            return result;
    }

    if (fits (stated) && toMillis (stated, millis, result))
        return result;

    if (toMillis (stated, millis, result))
        return (juce::int64) 0;

    return std::nullopt;
}

// The instant an archive text names: nothing for a text the archive never holds, such as one
// outside the 64-bit millisecond range.
std::optional<juce::int64> readArchiveText (std::string_view text) noexcept
{
    ArchiveText a;

    if (! scan (text, a))
        return std::nullopt;

    if (a.isFrameworks())
        return readFrameworksText (a);

    const auto seconds = daysFromCivil (a.year, a.month, a.day) * 86400 + a.hour * 3600 + a.minute * 60 + a.second - a.offset;
    juce::int64 result = 0;

    if (! toMillis (seconds, a.millisecond, result))
        return std::nullopt;

    return result;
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

    if (! haveLocal || offset % 60 != 0 || offset < furthestWest || offset > furthestEast)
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

bool IsoTimeStamp::isArchiveText (std::string_view text) noexcept
{
    return readArchiveText (text).has_value();
}

juce::int64 IsoTimeStamp::parse (const juce::String& text)
{
    if (const auto instant = readArchiveText ({ text.toRawUTF8(), text.getNumBytesAsUTF8() }))
        return *instant;

    // The framework reads four-digit years only; signed ones are this program's own.
    if (text.startsWithChar ('+') || text.startsWithChar ('-'))
        return 0;

    return juce::Time::fromISO8601 (text).toMilliseconds();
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

#pragma once

#include <juce_core/juce_core.h>

#include <string_view>

/** Texts of an instant that never break it into local time unchecked.

    format gives the archive's text: local date and time with milliseconds and the instant's
    own offset from UTC, "YYYY-MM-DDTHH:MM:SS.mmm+HH:MM", or "Z" for a zero offset.

    Every instant reads back to the millisecond. Where the platform knows no local time for an
    instant, or its offset is not a whole number of minutes or lies beyond what a zone can have,
    the text is UTC with "Z". Years outside 0001 to 9999 carry a sign ("+0000", "-0001",
    "+10000").
*/
struct IsoTimeStamp
{
    static juce::String format (juce::int64 millisecondsSince1970);

    /** Reads what format writes and whatever the framework's ISO 8601 reader reads (older
        archives); text that is neither gives 0. */
    static juce::int64 parse (const juce::String& text);

    /** True for a text parse reads as the instant it names: a four-digit or signed year,
        "-MM-DDTHH:MM:SS.mmm", then "Z" or an offset "+HH:MM" a zone can have (24:59 west to
        25:59 east), of a date and time that exist and an instant in the 64-bit millisecond
        range. The reader would move a date that does not exist (the 30th of February) or read
        it as 1970, and the archive's next save would keep that.

        Also true for what the framework's writer gave the program's earlier versions: years past
        9999 unsigned, and before 1970 a negative seconds field ("1969-12-31T23:59:-62.000Z").
        parse reads those as the instant they name, or as 0 (as those versions did) where no
        instant gives the text. */
    static bool isArchiveText (std::string_view text) noexcept;

    /** The text the framework's Time::toString (true, true, true, true) gives, such as
        "12 Dec 2026 17:04:12", made from a checked local breakdown: the framework breaks an
        instant into local time without a check, and MinGW's runtime has none before 1970 or
        after 3000 (a null pointer). Where the platform has no local time for the instant, the
        same text of its UTC reading. */
    static juce::String toDisplayText (juce::int64 millisecondsSince1970);

    /** While one exists, the platform counts as having local time only from the first to the
        last second given (seconds since 1970, UTC), and both texts above follow that: a runtime
        with a narrow range can be tried on any platform. */
    class ScopedLocalTimeRange
    {
    public:
        ScopedLocalTimeRange (juce::int64 firstSecond, juce::int64 lastSecond);
        ~ScopedLocalTimeRange();

    private:
        juce::int64 previousFirst, previousLast;

        JUCE_DECLARE_NON_COPYABLE (ScopedLocalTimeRange)
    };
};

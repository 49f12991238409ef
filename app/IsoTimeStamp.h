#pragma once

#include <juce_core/juce_core.h>

/** The archive's text of an instant: local date and time with milliseconds and the instant's
    own offset from UTC, "YYYY-MM-DDTHH:MM:SS.mmm+HH:MM", or "Z" for a zero offset.

    Every instant reads back to the millisecond. Where the platform knows no local time for an
    instant, or its offset is not a whole number of minutes, the text is UTC with "Z". Years
    outside 0001 to 9999 carry a sign ("+0000", "-0001", "+10000").
*/
struct IsoTimeStamp
{
    static juce::String format (juce::int64 millisecondsSince1970);

    /** Reads what format writes and whatever the framework's ISO 8601 reader reads (older
        archives); text that is neither gives 0. */
    static juce::int64 parse (const juce::String& text);
};

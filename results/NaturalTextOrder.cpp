#include "NaturalTextOrder.h"

namespace
{
// Reads one text a character at a time. Advancing stops at the first character that decodes as
// 0, so a byte sequence cut short by the terminator never moves the pointer past it.
class Reader
{
public:
    explicit Reader (const juce::String& text)
        : next (text.getCharPointer())
    {
        current = next.getAndAdvance();
    }

    juce::juce_wchar get() const noexcept { return current; }
    bool atEnd() const noexcept { return current == 0; }
    bool atSpace() const noexcept { return juce::CharacterFunctions::isWhitespace (current); }
    bool atDigit() const noexcept { return current >= '0' && current <= '9'; }

    void advance() noexcept
    {
        if (current != 0)
            current = next.getAndAdvance();
    }

    void skipSpace() noexcept
    {
        while (atSpace())
            advance();
    }

private:
    juce::String::CharPointerType next;
    juce::juce_wchar current = 0;
};

// Two runs of digits: with a leading zero on either side they compare digit by digit as text,
// otherwise as numbers (the longer run is the larger, equal lengths go by the first digit that
// differs). Equal runs leave both readers past them, so no digit is read twice.
int compareDigitRuns (Reader& a, Reader& b) noexcept
{
    const bool asText = a.get() == '0' || b.get() == '0';
    int firstDifference = 0;

    for (;;)
    {
        const bool digitA = a.atDigit(), digitB = b.atDigit();

        if (! (digitA || digitB))
            return firstDifference;

        if (! digitA)
            return -1;

        if (! digitB)
            return 1;

        if (a.get() != b.get())
        {
            const int difference = a.get() < b.get() ? -1 : 1;

            if (asText)
                return difference;

            if (firstDifference == 0)
                firstDifference = difference;
        }

        a.advance();
        b.advance();
    }
}

// Letters and digits after everything else, then by code point, case ignored.
int compareCharacters (juce::juce_wchar a, juce::juce_wchar b) noexcept
{
    if (a != b)
    {
        a = juce::CharacterFunctions::toUpperCase (a);
        b = juce::CharacterFunctions::toUpperCase (b);
    }

    if (a == b)
        return 0;

    const bool letterOrDigitA = juce::CharacterFunctions::isLetterOrDigit (a);
    const bool letterOrDigitB = juce::CharacterFunctions::isLetterOrDigit (b);

    if (letterOrDigitA != letterOrDigitB)
        return letterOrDigitA ? 1 : -1;

    return a < b ? -1 : 1;
}
} // namespace

int NaturalTextOrder::compare (const juce::String& a, const juce::String& b) noexcept
{
    Reader readerA (a), readerB (b);

    // Leading white space counts for nothing.
    readerA.skipSpace();
    readerB.skipSpace();

    for (;;)
    {
        if (readerA.atDigit() && readerB.atDigit())
        {
            if (const auto result = compareDigitRuns (readerA, readerB); result != 0)
                return result;
        }
        else
        {
            if (const auto result = compareCharacters (readerA.get(), readerB.get()); result != 0)
                return result;

            if (readerA.atEnd())
                return 0;

            readerA.advance();
            readerB.advance();
        }

        // A run of white space, of any length, sorts after the end of a text and before any
        // other character.
        const bool spaceA = readerA.atSpace(), spaceB = readerB.atSpace();

        if (spaceA != spaceB)
        {
            if (readerA.atEnd())
                return -1;

            if (readerB.atEnd())
                return 1;

            return spaceA ? -1 : 1;
        }

        readerA.skipSpace();
        readerB.skipSpace();
    }
}

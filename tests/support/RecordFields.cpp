/*
 * Turns result fields into text for failure messages and prepares bytes for the archive
 * comparison. It holds a UTF-8 cleaner that replaces each maximal ill-formed subpart, the UTF-8
 * encoding of U+FFFD, a conversion that keeps raw bytes in a juce::String, and an escaper for
 * printing.
 */
#include "RecordFields.h"

#include <cstdint>
#include <cstdio>
#include <sstream>

namespace
{
template <typename Float>
std::string floatText (Float value)
{
    using Bits = std::conditional_t<sizeof (Float) == 4, std::uint32_t, std::uint64_t>;
    Bits bits;
    std::memcpy (&bits, &value, sizeof (bits));
    std::ostringstream s;
    // Seventeen significant digits and the raw bits together show which bits differ even when two
    // values print alike; for example, 0.1f prints as 0.10000000149011612 (bits 0x3dcccccd).
    s.precision (17);
    s << value << " (bits 0x" << std::hex << (std::uint64_t) bits << ")";
    return s.str();
}
} // namespace

std::string RecordFields::text (const juce::String& value) { return "\"" + printable (value.toStdString()) + "\""; }
std::string RecordFields::text (float value) { return floatText (value); }
std::string RecordFields::text (double value) { return floatText (value); }

std::string RecordFields::withInvalidUtf8Replaced (const std::string& bytes)
{
    static const std::string replacement = "\xef\xbf\xbd";
    std::string out;
    size_t i = 0;

    while (i < bytes.size())
    {
        const auto lead = (unsigned char) bytes[i];

        if (lead < 0x80)
        {
            out += (char) lead;
            ++i;
            continue;
        }

        // How many bytes follow the lead, and the range of the first of them (which rules out
        // overlong forms, surrogates and code points past U+10FFFF).
        int following = 0;
        unsigned char low = 0x80, high = 0xbf;

        // Lead bytes from 0x80 to 0xc1 and from 0xf5 to 0xff leave following at 0, so each becomes
        // one replacement on its own.
        if (lead >= 0xc2 && lead <= 0xdf)
            following = 1;
        else if (lead == 0xe0)
            following = 2, low = 0xa0;
        else if (lead == 0xed)
            following = 2, high = 0x9f;
        else if (lead >= 0xe1 && lead <= 0xef)
            following = 2;
        else if (lead == 0xf0)
            following = 3, low = 0x90;
        else if (lead == 0xf4)
            following = 3, high = 0x8f;
        else if (lead >= 0xf1 && lead <= 0xf3)
            following = 3;

        auto end = i + 1;
        int matched = 0;

        // Stops at the first byte out of range or at the end of the input; that byte is not
        // consumed, so the next turn looks at it again as a possible lead.
        for (; matched < following && end < bytes.size(); ++matched, ++end)
        {
            const auto c = (unsigned char) bytes[end];

            if (matched == 0 ? (c < low || c > high) : (c < 0x80 || c > 0xbf))
                break;
        }

        // For example, e2 82 41 gives one replacement for e2 82 and then A on the next turn, while
        // ed a0 80 gives three replacements, because a0 is outside the range allowed after ed.
        if (following > 0 && matched == following)
            out.append (bytes, i, end - i);
        else
            out += replacement;

        i = end;
    }

    return out;
}

juce::String RecordFields::rawText (const std::string& bytes)
{
    // The start and end pointers make the length come from bytes.size() rather than from a
    // terminator.
    return juce::String (juce::CharPointer_UTF8 (bytes.data()), juce::CharPointer_UTF8 (bytes.data() + bytes.size()));
}

std::string RecordFields::printable (const std::string& bytes)
{
    std::string s;

    // Only the first 200 bytes are shown, and a longer input gets its total size appended, so 350
    // bytes end in "... (350 bytes)".
    for (auto c : bytes.substr (0, 200))
    {
        const auto b = (unsigned char) c;

        // A backslash is escaped too, so a literal \x41 in the text cannot be mistaken for an
        // escaped byte.
        if (b >= 0x20 && b < 0x7f && b != '\\')
        {
            s += c;
        }
        else
        {
            char hex[8];
            std::snprintf (hex, sizeof (hex), "\\x%02x", b);
            s += hex;
        }
    }

    return s + (bytes.size() > 200 ? "... (" + std::to_string (bytes.size()) + " bytes)" : "");
}

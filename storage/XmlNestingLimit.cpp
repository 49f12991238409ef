/*
 * Checks a text against a strict subset of XML before the framework's recursive parser sees it,
 * and loads a file's bytes for that check. A StrictReader walks the zero-terminated UTF-8 text
 * once with a single pointer, going from declaration and comments to the root element and then to
 * tags, attributes, references and characters. Every step returns false at the first byte outside
 * its grammar, and the whole check fails with it. Open elements are kept as name slices in a fixed
 * array of maximumDepth entries, so nesting past the limit is refused at the start tag.
 */
#include "XmlNestingLimit.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

namespace
{
bool isSpace (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Names are ASCII: a subset of what the parser takes for a name, ending where its names end.
bool isNameStart (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}

bool isNameChar (char c) noexcept
{
    return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

int digitValue (char c, bool hex) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';

    if (hex && c >= 'a' && c <= 'f')
        return c - 'a' + 10;

    if (hex && c >= 'A' && c <= 'F')
        return c - 'A' + 10;

    return -1;
}

/** Reads a NUL-terminated UTF-8 text strictly by the guard's grammar, counting the nesting. */
class StrictReader
{
public:
    explicit StrictReader (const char* utf8Text) noexcept
        : p (utf8Text) {}

    bool readDocument()
    {
        skipSpace();

        // The declaration is recognised only at the start, after whitespace, and only with a space
        // after "<?xml". Any other "<?" later fails as an element name, because skipMisc does not
        // skip it.
        if (startsWith ("<?xml") && isSpace (p[5]))
        {
            // The parser, too, ends the declaration at the first "?>".
            for (p += 5; ! startsWith ("?>");)
                if (*p == '<' || *p == '>' || ! readChar())
                    return false;

            p += 2;
        }

        // The text must end right after the trailing comments and whitespace: a second root
        // element or stray text leaves *p non-zero.
        return skipMisc() && *p == '<' && readRootElement() && skipMisc() && *p == 0;
    }

private:
    struct Name
    {
        const char* start;
        size_t length;
    };

    bool startsWith (const char* text) const noexcept
    {
        return std::strncmp (p, text, std::strlen (text)) == 0;
    }

    // Reports whether anything was skipped, because readStartTag requires whitespace before each
    // attribute.
    bool skipSpace() noexcept
    {
        const auto* start = p;

        while (isSpace (*p))
            ++p;

        return p != start;
    }

    // Whitespace and comments, as allowed around the root element.
    bool skipMisc()
    {
        for (skipSpace(); startsWith ("<!--"); skipSpace())
            if (! readComment())
                return false;

        return true;
    }

    /** Steps over one character: valid UTF-8 (no overlong forms, whose ASCII the parser would
        see) of a code point XML allows, with tab and line breaks as the only controls. */
    bool readChar() noexcept
    {
        // A zero byte is below 0x20 and not whitespace, so it is refused here. Every loop that
        // advances through readChar therefore stops with failure at the end of the text instead of
        // passing it.
        const auto lead = (unsigned char) *p;

        if (lead < 0x80)
        {
            if (lead < 0x20 && ! isSpace ((char) lead))
                return false;

            ++p;
            return true;
        }

        // The lead byte fixes how many continuation bytes follow and the least code point that
        // length may encode. For example, C3 A9 gives (0x03 << 6) | 0x29 = 0xE9, which is at least
        // 0x80 and accepted, while C0 80 gives 0 and is refused as overlong.
        int extra = 0;
        juce::uint32 c = 0, smallest = 0;

        if ((lead & 0xe0) == 0xc0)
            extra = 1, c = lead & 0x1fu, smallest = 0x80;
        else if ((lead & 0xf0) == 0xe0)
            extra = 2, c = lead & 0x0fu, smallest = 0x800;
        else if ((lead & 0xf8) == 0xf0)
            extra = 3, c = lead & 0x07u, smallest = 0x10000;
        else
            return false;

        for (int i = 1; i <= extra; ++i)
        {
            const auto next = (unsigned char) p[i];

            if ((next & 0xc0) != 0x80)
                return false;

            c = (c << 6) | (next & 0x3fu);
        }

        if (c < smallest || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff) || c == 0xfffe || c == 0xffff)
            return false;

        p += extra + 1;
        return true;
    }

    bool readName() noexcept
    {
        if (! isNameStart (*p))
            return false;

        while (isNameChar (*p))
            ++p;

        return true;
    }

    bool readComment()
    {
        for (p += 4;;)
        {
            // XML allows no "--" inside a comment; the parser ends it at the first "-->".
            if (startsWith ("--"))
            {
                if (p[2] != '>')
                    return false;

                p += 3;
                return true;
            }

            if (! readChar())
                return false;
        }
    }

    bool readCData()
    {
        for (p += 9; ! startsWith ("]]>");)
            if (! readChar())
                return false;

        p += 3;
        return true;
    }

    // Exactly the references the parser reads as one character each.
    bool readReference()
    {
        ++p;

        for (auto* entity : { "amp;", "lt;", "gt;", "quot;", "apos;" })
        {
            if (startsWith (entity))
            {
                p += std::strlen (entity);
                return true;
            }
        }

        if (*p != '#')
            return false;

        const bool hex = *++p == 'x';
        // Six hex or seven decimal digits are enough for 10FFFF and 1114111, and they keep value
        // within 32 bits. Leading zeros count, so "&#00000065;", with eight digits, is refused.
        const int maximumDigits = hex ? 6 : 7;
        juce::uint32 value = 0;
        int digits = 0;

        for (p += hex ? 1 : 0; digitValue (*p, hex) >= 0; ++p)
        {
            if (++digits > maximumDigits)
                return false;

            value = value * (hex ? 16u : 10u) + (juce::uint32) digitValue (*p, hex);
        }

        // "&#;" with no digits, a missing ';' and the value zero are refused, while "&#x41;" gives
        // 0x41 and passes.
        if (digits == 0 || *p != ';' || value == 0 || value > 0x10ffff)
            return false;

        ++p;
        return true;
    }

    bool readAttributeValue()
    {
        const auto quote = *p;

        if (quote != '"' && quote != '\'')
            return false;

        for (++p; *p != quote;)
        {
            if (*p == '<')
                return false;

            if (! (*p == '&' ? readReference() : readChar()))
                return false;
        }

        ++p;
        return true;
    }

    bool readStartTag()
    {
        // This is checked before the tag is read. At depth maximumDepth every slot of open is
        // taken, so a 257th level is refused here, even as a self-closing element.
        if (depth >= XmlNestingLimit::maximumDepth)
            return false;

        const auto* name = ++p;

        if (! readName())
            return false;

        const auto nameLength = (size_t) (p - name);

        attributes.clear();

        for (;;)
        {
            const auto spaced = skipSpace();

            if (startsWith ("/>"))
            {
                p += 2;
                break;
            }

            if (*p == '>')
            {
                ++p;
                // Only a start tag closed with '>' opens a level; a self-closing tag leaves depth
                // unchanged.
                open[(size_t) depth++] = { name, nameLength };
                break;
            }

            const auto* attributeName = p;

            // An attribute needs whitespace before it, so "<a b='1'c='2'>" is refused, as is any
            // byte that cannot start a name.
            if (! spaced || ! readName())
                return false;

            attributes.emplace_back (attributeName, (size_t) (p - attributeName));
            skipSpace();

            if (*p != '=')
                return false;

            ++p;
            skipSpace();

            if (! readAttributeValue())
                return false;
        }

        // Repeated names sort next to each other, so adjacent_find catches "<a x='1' x='2'>".
        std::sort (attributes.begin(), attributes.end());
        return std::adjacent_find (attributes.begin(), attributes.end()) == attributes.end();
    }

    bool readEndTag()
    {
        p += 2;
        const auto* nameStart = p;
        const auto& expected = open[(size_t) depth - 1];

        if (! readName() || (size_t) (p - nameStart) != expected.length
            || std::memcmp (nameStart, expected.start, expected.length) != 0)
            return false;

        skipSpace();

        if (*p != '>')
            return false;

        ++p;
        --depth;
        return true;
    }

    bool readRootElement()
    {
        if (! readStartTag())
            return false;

        // A self-closing root leaves depth at zero and skips the loop. Otherwise the loop runs
        // until the root's end tag brings depth back to zero.
        while (depth > 0)
        {
            bool ok = true;

            if (*p == '<')
            {
                if (p[1] == '/')
                    ok = readEndTag();
                else if (startsWith ("<!--"))
                    ok = readComment();
                else if (startsWith ("<![CDATA["))
                    ok = readCData();
                else
                    ok = readStartTag();
            }
            else if (*p == '&')
            {
                ok = readReference();
            }
            else
            {
                // "]]>" is not allowed in text outside a CDATA section; any other character, '>'
                // included, is accepted as text.
                ok = ! startsWith ("]]>") && readChar();
            }

            if (! ok)
                return false;
        }

        return true;
    }

    const char* p;
    int depth = 0;
    std::array<Name, (size_t) XmlNestingLimit::maximumDepth> open {};
    std::vector<std::string_view> attributes;
};
} // namespace

bool XmlNestingLimit::isSafeToParse (const juce::String& text)
{
    // toRawUTF8 gives the text with its terminating zero, which the reader relies on to stop.
    return StrictReader (text.toRawUTF8()).readDocument();
}

juce::String XmlNestingLimit::loadFileText (const juce::File& file)
{
    juce::MemoryBlock data;

    if (! file.loadFileAsData (data))
        return {};

    auto* start = static_cast<const char*> (data.getData());
    auto* end = start + data.getSize();

    // The parser would stop at a zero byte; the program never writes one.
    if (start == end || std::memchr (start, 0, data.getSize()) != nullptr)
        return {};

    if (data.getSize() >= 3 && juce::CharPointer_UTF8::isByteOrderMark (start))
        start += 3;

    return juce::String (juce::CharPointer_UTF8 (start), juce::CharPointer_UTF8 (end));
}

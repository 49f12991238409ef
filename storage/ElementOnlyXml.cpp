#include "ElementOnlyXml.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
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

/** Reads a NUL-terminated UTF-8 text strictly by the element-only form, element by element. */
class StrictReader
{
public:
    StrictReader (const char* utf8Text, ElementOnlyXml::Visitor& v) noexcept
        : text (utf8Text), p (utf8Text), visitor (v) {}

    bool readDocument()
    {
        skipSpace();

        if (startsWith ("<?xml") && isSpace (p[5]) && ! readDeclaration())
            return false;

        skipSpace();

        return *p == '<' && (size_t) (p - text) <= ElementOnlyXml::prologLimit
               && readRootElement() && (skipSpace(), *p == 0);
    }

private:
    struct Name
    {
        const char* start;
        size_t length;
    };

    bool startsWith (const char* prefix) const noexcept
    {
        return std::strncmp (p, prefix, std::strlen (prefix)) == 0;
    }

    bool skipSpace() noexcept
    {
        const auto* start = p;

        while (isSpace (*p))
            ++p;

        return p != start;
    }

    /** Steps over one character: valid UTF-8 (no overlong forms, whose ASCII the parser would
        see) of a code point XML allows, with tab and line breaks as the only controls. */
    bool readChar() noexcept
    {
        const auto lead = (unsigned char) *p;

        if (lead < 0x80)
        {
            if (lead < 0x20 && ! isSpace ((char) lead))
                return false;

            ++p;
            return true;
        }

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

    // Exactly the references the parser reads as one character each.
    bool readReference() noexcept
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
        const int maximumDigits = hex ? 6 : 7;
        juce::uint32 value = 0;
        int digits = 0;

        for (p += hex ? 1 : 0; digitValue (*p, hex) >= 0; ++p)
        {
            if (++digits > maximumDigits)
                return false;

            value = value * (hex ? 16u : 10u) + (juce::uint32) digitValue (*p, hex);
        }

        if (digits == 0 || *p != ';' || value == 0 || value > 0x10ffff)
            return false;

        ++p;
        return true;
    }

    bool readAttributeValue() noexcept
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

    /** Attributes up to the end of a tag ("?>" for the declaration, '>' or "/>" for an element),
        left in front of it; true when they were read whole and their names are distinct. */
    bool readAttributes (bool declaration)
    {
        attributes.clear();

        for (;;)
        {
            const auto spaced = skipSpace();

            if (declaration ? startsWith ("?>") : (*p == '>' || startsWith ("/>")))
                break;

            const auto* name = p;

            if (! spaced || ! readName())
                return false;

            const std::string_view attributeName (name, (size_t) (p - name));
            skipSpace();

            if (*p != '=')
                return false;

            ++p;
            skipSpace();
            const auto* value = p;

            if (! readAttributeValue())
                return false;

            attributes.push_back ({ attributeName, std::string_view (value + 1, (size_t) (p - value - 2)) });
        }

        // Distinct names; the usual handful is compared pair by pair.
        if (attributes.size() <= 16)
        {
            for (size_t i = 1; i < attributes.size(); ++i)
                for (size_t j = 0; j < i; ++j)
                    if (attributes[i].name == attributes[j].name)
                        return false;

            return true;
        }

        names.clear();

        for (auto& a : attributes)
            names.push_back (a.name);

        std::sort (names.begin(), names.end());
        return std::adjacent_find (names.begin(), names.end()) == names.end();
    }

    // The declaration as the framework writes it: no reference, nothing but its three attributes.
    bool readDeclaration()
    {
        p += 5;

        if (! readAttributes (true))
            return false;

        p += 2;

        // The parser ends the declaration at the first "?>", wherever it lies.
        for (auto& a : attributes)
            if ((a.name != "version" && a.name != "encoding" && a.name != "standalone")
                || a.rawValue.find_first_not_of ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-") != std::string_view::npos)
                return false;

        return true;
    }

    bool readStartTag()
    {
        if (depth >= ElementOnlyXml::maximumDepth)
            return false;

        const auto* name = ++p;

        if (! readName())
            return false;

        const auto nameLength = (size_t) (p - name);
        const std::string_view elementName (name, nameLength);

        if (! readAttributes (false))
            return false;

        const auto empty = startsWith ("/>");

        if (! visitor.startElement (depth, elementName, attributes))
            return false;

        if (empty)
        {
            p += 2;
            return visitor.endElement (depth, elementName);
        }

        ++p;
        open[(size_t) depth++] = { name, nameLength };
        return true;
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
        return visitor.endElement (depth, std::string_view (expected.start, expected.length));
    }

    bool readRootElement()
    {
        if (! readStartTag())
            return false;

        while (depth > 0)
        {
            skipSpace();

            if (*p != '<')
                return false;

            if (! (p[1] == '/' ? readEndTag() : readStartTag()))
                return false;
        }

        return true;
    }

    const char* const text;
    const char* p;
    ElementOnlyXml::Visitor& visitor;
    int depth = 0;
    std::array<Name, (size_t) ElementOnlyXml::maximumDepth> open {};
    ElementOnlyXml::Attributes attributes;
    std::vector<std::string_view> names;
};

// Accepts every element, for the form alone.
struct AnyElements : ElementOnlyXml::Visitor
{
    bool startElement (int, std::string_view, const ElementOnlyXml::Attributes&) override { return true; }
};

void appendUtf8 (std::string& out, juce::uint32 c)
{
    char buffer[4];
    const auto length = juce::CharPointer_UTF8::getBytesRequiredFor ((juce::juce_wchar) c);
    juce::CharPointer_UTF8 (buffer).write ((juce::juce_wchar) c);
    out.append (buffer, length);
}

bool isDigit (char c) noexcept
{
    return c >= '0' && c <= '9';
}

// Digits from i on, at most maximum of them; i moves past them.
size_t skipDigits (std::string_view text, size_t& i, size_t maximum) noexcept
{
    const auto start = i;

    while (i < text.size() && isDigit (text[i]))
        ++i;

    return i - start <= maximum ? i - start : 0;
}
} // namespace

juce::String ElementOnlyXml::Attribute::getValue() const
{
    if (rawValue.find ('&') == std::string_view::npos)
        return juce::String::fromUTF8 (rawValue.data(), (int) rawValue.size());

    // The reader let only well-formed references through.
    std::string out;
    out.reserve (rawValue.size());

    for (size_t i = 0; i < rawValue.size();)
    {
        if (rawValue[i] != '&')
        {
            out += rawValue[i++];
            continue;
        }

        const auto end = rawValue.find (';', i);
        const auto entity = rawValue.substr (i + 1, end - i - 1);
        i = end + 1;

        if (entity == "amp")
            out += '&';
        else if (entity == "lt")
            out += '<';
        else if (entity == "gt")
            out += '>';
        else if (entity == "quot")
            out += '"';
        else if (entity == "apos")
            out += '\'';
        else
        {
            const auto hex = entity[1] == 'x';
            juce::uint32 c = 0;

            for (auto d : entity.substr (hex ? 2 : 1))
                c = c * (hex ? 16u : 10u) + (juce::uint32) digitValue (d, hex);

            // A lone surrogate is no character: held as it is, the next save would write it as
            // U+FFFD, and the text read back would differ from the one read now.
            appendUtf8 (out, c >= 0xd800 && c <= 0xdfff ? 0xfffd : c);
        }
    }

    return juce::String::fromUTF8 (out.data(), (int) out.size());
}

bool ElementOnlyXml::read (const juce::String& text, Visitor& visitor)
{
    return StrictReader (text.toRawUTF8(), visitor).readDocument();
}

bool ElementOnlyXml::isElementOnly (const juce::String& text)
{
    AnyElements any;
    return read (text, any);
}

bool ElementOnlyXml::isWrittenPlain (juce::uint32 c) noexcept
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;

    return c < 128 && c != 0 && std::strchr (" .,;:-()_+=?!$#@[]/|*%~{}'\\", (int) c) != nullptr;
}

juce::String ElementOnlyXml::loadFileText (const juce::File& file)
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

    // The framework's text of a range reads its first byte even when the range is empty.
    if (start == end)
        return {};

    return juce::String (juce::CharPointer_UTF8 (start), juce::CharPointer_UTF8 (end));
}

//==============================================================================
bool ElementOnlyXml::Numbers::isInt (std::string_view text) noexcept
{
    const auto negative = ! text.empty() && text[0] == '-';
    size_t i = negative ? 1 : 0;
    const auto first = i;
    const auto digits = skipDigits (text, i, 10);

    // "0" alone; no "-0" and no leading zero.
    if (digits == 0 || i != text.size() || (text[first] == '0' && (digits > 1 || negative)))
        return false;

    juce::int64 value = 0;

    for (auto c : text.substr (first))
        value = value * 10 + (c - '0');

    return negative ? -value >= std::numeric_limits<int>::min() : value <= std::numeric_limits<int>::max();
}

bool ElementOnlyXml::Numbers::isFlag (std::string_view text) noexcept
{
    return text == "0" || text == "1";
}

bool ElementOnlyXml::Numbers::isDouble (std::string_view text) noexcept
{
    constexpr size_t maximumDigits = 40;
    size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;

    if (text.substr (i) == "inf" || text.substr (i) == "nan")
        return true;

    if (skipDigits (text, i, maximumDigits) == 0)
        return false;

    if (i < text.size() && text[i] == '.' && (++i, skipDigits (text, i, maximumDigits) == 0))
        return false;

    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
        ++i;

        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            ++i;

        if (skipDigits (text, i, 3) == 0)
            return false;
    }

    return i == text.size();
}

int ElementOnlyXml::Numbers::readInt (std::string_view text) noexcept
{
    // Read here: the framework's reader negates in an int, which overflows for the smallest.
    const auto negative = ! text.empty() && text[0] == '-';
    juce::int64 value = 0;

    for (auto c : text.substr (negative ? 1 : 0))
        value = value * 10 + (c - '0');

    return (int) (negative ? -value : value);
}

double ElementOnlyXml::Numbers::readDouble (std::string_view text) noexcept
{
    const auto negative = ! text.empty() && text[0] == '-';

    // The framework's reader drops the sign of a NaN.
    if (text.substr (negative ? 1 : 0) == "nan")
        return std::copysign (std::numeric_limits<double>::quiet_NaN(), negative ? -1.0 : 1.0);

    // Correctly rounded and without a locale: the framework's reader reads subnormals as zero,
    // and its MinGW build only comes near the value.
    double value = 0.0;
    const auto result = std::from_chars (text.data(), text.data() + text.size(), value);

    if (result.ec == std::errc() && result.ptr == text.data() + text.size())
        return value;

    // Past the range of a double: the framework's zero or infinity of that sign.
    // A checked text is at most two runs of 40 digits, a sign, a point and an exponent.
    char buffer[96] {};
    text.copy (buffer, std::min (text.size(), sizeof (buffer) - 1));
    auto p = juce::CharPointer_ASCII (buffer);
    return juce::CharacterFunctions::readDoubleValue (p);
}

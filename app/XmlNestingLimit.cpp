/*
 * Scans XML text in one pass, without building a tree, to decide before parsing whether it nests
 * too deep or declares entities. The helpers step past comments, CDATA, processing instructions
 * and declarations. depthOf counts element opens and closes. The text overloads pair depthOf with
 * the entity scan, and the file overload reads the file and passes its text to one of them.
 */
#include "XmlNestingLimit.h"

#include <cstring>

namespace
{
bool startsWith (const char* p, const char* prefix) noexcept
{
    return std::strncmp (p, prefix, std::strlen (prefix)) == 0;
}

const char* skipPast (const char* p, const char* end) noexcept
{
    // When the terminator is missing, the result is the string's end, so each caller's loop stops
    // there.
    if (auto* found = std::strstr (p, end))
        return found + std::strlen (end);

    return p + std::strlen (p);
}

// A declaration such as a DOCTYPE may hold brackets of its own.
const char* skipDeclaration (const char* p) noexcept
{
    // The opening '<' sets open to 1. In "<!DOCTYPE d [<!ELEMENT a>]>" the inner '<' raises it to
    // 2 and the inner '>' drops it to 1, so only the last '>' returns.
    for (int open = 0; *p != 0; ++p)
    {
        if (*p == '<')
            ++open;
        else if (*p == '>' && --open == 0)
            return p + 1;
    }

    return p;
}
// Matches "<!" followed by "entity" in any letter case, anywhere in the text, comments and values
// included.
bool declaresEntities (const char* p) noexcept
{
    while ((p = std::strstr (p, "<!")) != nullptr)
    {
        p += 2;
        const char* word = "entity";
        auto* q = p;

        // The loop stops at the first mismatch or at the terminator, whose value matches no letter
        // of the word.
        while (*word != 0 && juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) (unsigned char) *q) == (juce::juce_wchar) *word)
            ++q, ++word;

        if (*word == 0)
            return true;
    }

    return false;
}
} // namespace

int XmlNestingLimit::depthOf (const char* p)
{
    int depth = 0, deepest = 0;

    while (*p != 0)
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }

        if (startsWith (p, "<!--"))
        {
            p = skipPast (p + 4, "-->");
        }
        else if (startsWith (p, "<![CDATA["))
        {
            p = skipPast (p + 9, "]]>");
        }
        else if (p[1] == '?')
        {
            p = skipPast (p + 2, "?>");
        }
        else if (p[1] == '!')
        {
            p = skipDeclaration (p);
        }
        else if (p[1] == '/')
        {
            depth = juce::jmax (0, depth - 1);
            p = skipPast (p + 2, ">");
        }
        else
        {
            // For "<a><b/></a>" depth reaches 2 at b. The "/>" brings it back to 1 and "</a>" to
            // 0, so 2 is returned.
            deepest = juce::jmax (deepest, ++depth);

            for (++p; *p != 0;)
            {
                // A '>' or "/>" inside a quoted value does not end the tag.
                if (*p == '"' || *p == '\'')
                {
                    const char quote[] = { *p, 0 };
                    p = skipPast (p + 1, quote);
                }
                else if (startsWith (p, "<!--"))
                {
                    p = skipPast (p + 4, "-->");
                }
                else if (p[0] == '/' && p[1] == '>')
                {
                    // deepest keeps the level already counted, so "<a/>" alone has depth 1.
                    --depth;
                    p += 2;
                    break;
                }
                else if (*p == '>')
                {
                    ++p;
                    break;
                }
                else
                {
                    ++p;
                }
            }
        }
    }

    return deepest;
}

bool XmlNestingLimit::isSafeToParse (const char* utf8Text)
{
    return depthOf (utf8Text) <= maximumDepth && ! declaresEntities (utf8Text);
}

bool XmlNestingLimit::isSafeToParse (const juce::String& text)
{
    return isSafeToParse (text.toRawUTF8());
}

bool XmlNestingLimit::isSafeToParse (const juce::File& file)
{
    juce::FileInputStream in (file);

    if (! in.openedOk())
        return true;

    juce::MemoryOutputStream data;
    data << in;

    // The parser reads a text with a UTF-16 byte-order mark as converted text, anything else as
    // UTF-8 bytes up to the first zero byte.
    if (data.getDataSize() > 2)
    {
        // More than two bytes are present here, so reading the two mark bytes stays within the
        // data.
        auto* bytes = static_cast<const char*> (data.getData());

        if (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (bytes) || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (bytes))
            return isSafeToParse (data.toString());
    }

    // The zero byte ends the data as a C string. A zero byte already in the data ends the scan
    // there.
    data.writeByte (0);
    return isSafeToParse (static_cast<const char*> (data.getData()));
}

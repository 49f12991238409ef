#pragma once

#include <juce_core/juce_core.h>

/** Guards the framework's XML parser, which recurses once per nested element: a text nested a
    few ten thousand levels deep overflows the stack before any check of ours could run. Texts
    are refused before they are parsed.
*/
struct XmlNestingLimit
{
    /** Far above what the program writes (the archive nests three levels, a header layout two)
        and far below what exhausts a thread's stack. */
    static constexpr int maximumDepth = 256;

    /** The deepest nesting of elements in a UTF-8 text, counted where the parser opens and
        closes elements: comments, CDATA, processing instructions, declarations and quoted
        attribute values are skipped. */
    static int depthOf (const char* utf8Text);

    /** True when the parser may be given the text: nested no deeper than the limit and declaring
        no entities (an entity can expand into further nesting, or into itself). */
    static bool isSafeToParse (const char* utf8Text);
    static bool isSafeToParse (const juce::String& text);

    /** The same for a file, read as the parser reads it; a file that cannot be read is safe. */
    static bool isSafeToParse (const juce::File& file);
};

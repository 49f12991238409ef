#pragma once

#include <juce_core/juce_core.h>

/** Guards the framework's XML parser, which recurses once per nested element and has quirks of
    its own (instructions inside tags, unknown entities, external DTDs): a text nested a few ten
    thousand levels deep overflows the stack before any check of ours could run.

    Rather than predict the parser, the guard accepts only the plain XML the program's own files
    hold, so that a text it accepts nests for the parser exactly as the guard counts it:
    - an optional XML declaration at the start (after whitespace at most), then one element, with
      whitespace and comments around it;
    - elements with distinct attributes, their values quoted and free of '<';
    - text, comments and CDATA sections inside elements;
    - the five predefined entity references and numeric character references;
    - UTF-8 without a byte-order mark or control characters other than tab and line breaks.
    Anything else is refused: DOCTYPE and other declarations, processing instructions after the
    declaration, other entities, a '<' inside a tag, anything unterminated, a stray '&',
    mismatched end tags, and nesting deeper than the limit.
*/
struct XmlNestingLimit
{
    /** Far above what the program writes (the archive nests three levels, a header layout two)
        and far below what exhausts a thread's stack. */
    static constexpr int maximumDepth = 256;

    /** True when the text is of the grammar above and nests no deeper than the limit. */
    static bool isSafeToParse (const juce::String& text);

    /** A file's bytes as one text, for isSafeToParse and then the parser: read once, a leading
        UTF-8 byte-order mark left out as the framework's own file reader does, every other byte
        kept as it is (a UTF-16 text is then refused). A file that cannot be read or holds a zero
        byte gives an empty text. */
    static juce::String loadFileText (const juce::File& file);
};

#pragma once

#include <juce_core/juce_core.h>

#include <string_view>
#include <vector>

/** Reads the XML the program's files hold: elements and attributes and nothing else.

    Every file the program writes (the archive, the settings, the header layout inside the
    archive) is of this form, so a text is read only when it is:
    - an optional XML declaration with plain "version", "encoding" and "standalone" attributes,
      then the root element, no more than prologLimit bytes from the start;
    - elements with distinct ASCII-named attributes, their values quoted and free of '<', holding
      the five predefined and numeric character references;
    - white space between elements and around the root;
    - strict UTF-8 without a byte-order mark, with tab and line breaks as the only controls;
    - nested no deeper than maximumDepth.
    Refused: text or CDATA beside elements, comments, processing instructions, DOCTYPE and other
    declarations, any other entity, anything unterminated or mismatched. Such content would either
    be lost by the program's next save or trip the framework's writer and parser.

    The reader never builds a tree: it hands each element to a Visitor as it goes, in one pass, in
    time linear in the text's length, so a file's own rules (which names, which values) can refuse
    it at the first element it does not expect.
*/
class ElementOnlyXml
{
public:
    /** Far above what the program writes (the archive nests three levels) and far below what
        exhausts a thread's stack in the framework's recursive parser. */
    static constexpr int maximumDepth = 256;

    /** The framework finds a settings file's root within the file's first 8,192 bytes only. */
    static constexpr size_t prologLimit = 1024;

    struct Attribute
    {
        std::string_view name;
        std::string_view rawValue; // between the quotes, references still in place

        /** The value as the framework's parser reads it, but a reference to a lone surrogate,
            which reads as U+FFFD. */
        juce::String getValue() const;
    };

    using Attributes = std::vector<Attribute>;

    class Visitor
    {
    public:
        virtual ~Visitor() = default;

        /** An element's start; depth 0 is the root. False refuses the text. */
        virtual bool startElement (int depth, std::string_view name, const Attributes& attributes) = 0;

        /** An element's end, an empty element's right after its start. False refuses the text. */
        virtual bool endElement (int /*depth*/, std::string_view /*name*/) { return true; }
    };

    /** Reads the text, handing every element to the visitor; true when the text is of the form
        above and the visitor refused nothing. */
    static bool read (const juce::String& text, Visitor& visitor);

    /** True when the text is of the form above, whatever its names. */
    static bool isElementOnly (const juce::String& text);

    /** True for the characters the framework's XML writer writes as they are; it writes any other
        as a reference. */
    static bool isWrittenPlain (juce::uint32 c) noexcept;

    /** A file's bytes as one text: read once, a leading UTF-8 byte-order mark left out as the
        framework's own file reader does, every other byte kept as it is (a UTF-16 text is then
        refused). A file that cannot be read or holds a zero byte gives an empty text. */
    static juce::String loadFileText (const juce::File& file);

    /** The number forms the program writes. */
    struct Numbers
    {
        /** The framework's text of an int: "0", or an optional '-' and digits without a leading
            zero, within an int's range. */
        static bool isInt (std::string_view text) noexcept;

        /** A flag as the program writes it: "0" or "1". */
        static bool isFlag (std::string_view text) noexcept;

        /** The framework's XML text of a double: an optional '-', digits, an optional fraction,
            an optional exponent of at most three digits; or "inf", "-inf", "nan", "-nan". */
        static bool isDouble (std::string_view text) noexcept;

        /** The value as the framework reads it; the text must be of its form. */
        static int readInt (std::string_view text) noexcept;

        /** The value of a text of the double form, correctly rounded; "-nan" keeps its sign,
            and a text past a double's range gives the framework's zero or infinity. */
        static double readDouble (std::string_view text) noexcept;
    };
};

#include "gui/FreeTypeLibrary.h"

#include <gtest/gtest.h>

// Names from fonts outside ASCII (Latin-1 bytes) must come through as their characters, not be
// read as UTF-8 or trip the framework's ASCII check.
TEST (FreeTypeNames, EachByteBecomesTheCharacterOfTheSameValue)
{
    const struct
    {
        const FT_String* name;
        juce::String expected;
    } cases[] = {
        { nullptr, {} },
        { "", {} },
        { "Open Sans", "Open Sans" },
        { "Caf\xe9 Bold", juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9 Bold")) },
        { "\xa0\xff", juce::String::charToString (0xa0) + juce::String::charToString (0xff) },
    };

    for (const auto& c : cases)
    {
        const auto text = Gui::FreeTypeLibrary::nameToString (c.name);
        EXPECT_EQ (text, c.expected) << (c.name != nullptr ? c.name : "(null)");
        EXPECT_EQ (text.length(), c.name != nullptr ? (int) std::strlen (c.name) : 0);
    }
}

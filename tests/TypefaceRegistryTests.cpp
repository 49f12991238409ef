/*
 * Checks the registry of FreeType faces built from in-memory font files: how faces are registered,
 * which font requests find a face, and when the returned typeface is hinted. The fixture deletes
 * the registry singleton before and after each test, so each test starts from an empty registry
 * that getInstance builds again on first use. Most tests register the embedded fonts, ask for
 * typefaces through createTypefaceForFont, and compare the debug lines captured during the call
 * with exact expected text. The last tests follow the reference count of the shared FreeType
 * library and the helpers that choose an embedded family for a font.
 */
#include "gui/EmbeddedFonts.h"
#include "gui/FreeTypeFace.h"
#include "gui/FreeTypeFaces.h"
#include "gui/FreeTypeFacesImplementation.h"
#include "gui/FreeTypeHintedFace.h"
#include "support/DebugOutputCapture.h"
#include "support/FontFileProbe.h"
#include "support/TinyTrueTypeFont.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Gui::FreeTypeFacesImplementation;

namespace
{
class TypefaceRegistry : public testing::Test
{
protected:
    // Deleting in both SetUp and TearDown keeps faces registered by one test, or by code run
    // before the tests, from reaching the next test.
    void SetUp() override { FreeTypeFacesImplementation::deleteInstance(); }
    void TearDown() override { FreeTypeFacesImplementation::deleteInstance(); }

    // After deleteInstance this returns a new, empty registry, which the shutdown test below
    // relies on.
    static FreeTypeFacesImplementation& registry() { return *FreeTypeFacesImplementation::getInstance(); }

    // Builds a juce::Font from name, height and style flags and asks the registry directly; a null
    // result means no registered face matched.
    static juce::Typeface::Ptr create (const juce::String& name, float height, int flags)
    {
        return registry().createTypefaceForFont (juce::Font (name, height, flags));
    }

    static juce::String linesPrintedBy (const std::function<void()>& action)
    {
        return captureDebugOutput (action);
    }
};
} // namespace

// Registration follows the order of the probe's list of embedded files, and each entry points at
// the same data and size as its file.
TEST_F (TypefaceRegistry, EmbeddedFontsAreRegisteredInOrderWithTheirNamesAndStyleFlags)
{
    const auto printed = linesPrintedBy ([]
                                         { Gui::registerEmbeddedFonts(); });

    const auto& files = FontFileProbe::embeddedFiles();
    const auto& faces = registry().getFaces();
    ASSERT_EQ (faces.size(), (int) files.size());

    for (int i = 0; i < faces.size(); ++i)
    {
        SCOPED_TRACE (files[(size_t) i].resourceName);
        const auto& entry = faces.getReference (i);
        EXPECT_EQ (entry.flags, files[(size_t) i].flags);
        EXPECT_EQ (entry.familyName, files[(size_t) i].family);
        EXPECT_EQ (entry.fullName, files[(size_t) i].fullName);
        // registerEmbeddedFonts gives every face the hinting range 5 to 20, the range the next
        // test probes.
        EXPECT_EQ (entry.minHintedHeight, 5.0f);
        EXPECT_EQ (entry.maxHintedHeight, 20.0f);
        EXPECT_EQ (entry.faceData, files[(size_t) i].data);
        EXPECT_EQ (entry.faceDataSize, files[(size_t) i].size);
    }

    // Regular faces print only family and style; bold and italic faces get an extra 'as bold' or
    // 'as italic'.
    EXPECT_EQ (printed,
               "Added FreeType family 'Russo One' with style 'Regular'\n"
               "Added FreeType family 'Open Sans' with style 'Regular'\n"
               "Added FreeType family 'Open Sans' with style 'Bold' as bold\n"
               "Added FreeType family 'Open Sans' with style 'Italic' as italic\n");
}

TEST_F (TypefaceRegistry, HeightsFromFiveToTwentyInclusiveGetHintedTypefaces)
{
    Gui::registerEmbeddedFonts();

    // Both bounds are inclusive: 5.0 and 20.0 are hinted, while 4.99 and 20.01 are not. Heights
    // far outside the range, such as 0.5 and 40, still get a typeface, only an unhinted one.
    const struct
    {
        float height;
        bool hinted;
    } cases[] = { { 4.99f, false }, { 5.0f, true }, { 12.0f, true }, { 20.0f, true }, { 20.01f, false }, { 40.0f, false }, { 0.5f, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.height);
        const auto typeface = create ("Open Sans", c.height, juce::Font::plain);
        ASSERT_NE (typeface, nullptr);
        EXPECT_EQ (typeface->isHinted(), c.hinted);
        // Hinted results are the FreeTypeHintedFace subclass, and every result, hinted or not, is
        // a FreeTypeFace.
        EXPECT_EQ (dynamic_cast<Gui::FreeTypeHintedFace*> (typeface.get()) != nullptr, c.hinted);
        EXPECT_NE (dynamic_cast<Gui::FreeTypeFace*> (typeface.get()), nullptr);

        if (auto* hinted = dynamic_cast<Gui::FreeTypeHintedFace*> (typeface.get()))
        {
            // The hinted height equals the requested height exactly, with no rounding.
            EXPECT_EQ (hinted->getHintedHeight(), c.height);
        }
    }
}

TEST_F (TypefaceRegistry, NaNHeightGetsAnUnhintedTypeface)
{
    Gui::registerEmbeddedFonts();
    // NaN counts as outside the hinting range, yet the request still returns a typeface.
    const auto typeface = create ("Open Sans", std::numeric_limits<float>::quiet_NaN(), juce::Font::plain);
    ASSERT_NE (typeface, nullptr);
    EXPECT_FALSE (typeface->isHinted());
}

TEST_F (TypefaceRegistry, MatchingTakesTheExactFamilyAndTheBoldItalicFlagsOnly)
{
    Gui::registerEmbeddedFonts();

    // Underlined is not a face style and is ignored when matching, so italic plus underlined finds
    // the Italic face.
    const int underlined = juce::Font::underlined, bold = juce::Font::bold, italic = juce::Font::italic;

    // Family names must match exactly, so a case difference or a trailing space misses. Bold plus
    // italic finds nothing because no embedded file has that style, and there is no fallback to a
    // nearer style.
    const struct
    {
        const char* family;
        int flags;
        const char* expectedStyle; // nullptr: no typeface
    } cases[] = {
        { "Open Sans", 0, "Regular" },
        { "Open Sans", bold, "Bold" },
        { "Open Sans", italic, "Italic" },
        { "Open Sans", italic | underlined, "Italic" },
        { "Open Sans", underlined, "Regular" },
        { "Open Sans", bold | italic, nullptr },
        { "open sans", 0, nullptr },
        { "Open Sans ", 0, nullptr },
        { "Russo One", 0, "Regular" },
        { "Russo One", bold, nullptr },
        { "Courier", 0, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.family) + " flags " + juce::String (c.flags));
        const auto typeface = create (c.family, 14.0f, c.flags);

        if (c.expectedStyle == nullptr)
        {
            EXPECT_EQ (typeface, nullptr);
            continue;
        }

        ASSERT_NE (typeface, nullptr);
        EXPECT_EQ (typeface->getName(), c.family);
        EXPECT_EQ (typeface->getStyle(), c.expectedStyle);
    }
}

// The creation line names the full face. It adds the hinted size with two decimals only when the
// height lies within 5 to 20, and it ends with the same style suffix as registration. A request
// that matches no face prints nothing.
TEST_F (TypefaceRegistry, EachCreatedTypefaceIsAnnouncedWithItsFaceSizeAndStyle)
{
    Gui::registerEmbeddedFonts();

    const struct
    {
        const char* family;
        float height;
        int flags;
        const char* line;
    } cases[] = {
        { "Open Sans", 14.0f, 0, "Created FreeType face 'Open Sans Regular' at hinted size 14.00\n" },
        { "Open Sans", 13.0f, juce::Font::bold, "Created FreeType face 'Open Sans Bold' at hinted size 13.00 as bold\n" },
        { "Open Sans", 12.5f, juce::Font::italic | juce::Font::underlined, "Created FreeType face 'Open Sans Italic' at hinted size 12.50 as italic\n" },
        { "Russo One", 40.0f, 0, "Created FreeType face 'Russo One Regular'\n" },
        { "Open Sans", 13.0f, juce::Font::bold | juce::Font::italic, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        EXPECT_EQ (linesPrintedBy ([&c]
                                   { create (c.family, c.height, c.flags); }),
                   c.line);
    }
}

// Typefaces are not cached: two identical requests give two distinct objects.
TEST_F (TypefaceRegistry, EveryRequestOpensANewTypeface)
{
    Gui::registerEmbeddedFonts();
    const auto first = create ("Open Sans", 30.0f, 0);
    const auto second = create ("Open Sans", 30.0f, 0);
    EXPECT_NE (first, second);
}

// Identical data registered twice is not merged into one entry. Lookup stops at the first matching
// entry, so its range of 5 to 20 decides hinting.
TEST_F (TypefaceRegistry, TheSameFileRegisteredTwiceGivesTwoEntriesAndTheFirstServes)
{
    // Index 1 is the Open Sans regular file, by the registration order checked in the first test.
    const auto& file = FontFileProbe::embeddedFiles()[1];
    registry().addFaceFromMemory (5.0f, 20.0f, file.data, file.size);
    registry().addFaceFromMemory (1.0f, 100.0f, file.data, file.size);

    const auto& faces = registry().getFaces();
    ASSERT_EQ (faces.size(), 2);
    EXPECT_EQ (faces[0].familyName, faces[1].familyName);
    EXPECT_EQ (faces[0].fullName, faces[1].fullName);
    EXPECT_EQ (faces[0].flags, faces[1].flags);
    EXPECT_EQ (faces[0].faceData, faces[1].faceData);

    // Height 30 is hinted by the second entry's range only.
    EXPECT_FALSE (create ("Open Sans", 30.0f, 0)->isHinted());
}

// Three failing inputs: a null pointer with a nonzero size, a zeroed buffer that is not a font,
// and an empty null buffer passed through the static facade. Each must leave the registry empty
// and print nothing.
TEST_F (TypefaceRegistry, DataThatIsNotAScalableFontRegistersNothingAndPrintsNothing)
{
    // Passing true clears the block, so the buffer holds 4096 zero bytes.
    const juce::HeapBlock<char> garbage (4096, true);

    const auto printed = linesPrintedBy ([&garbage]
                                         {
        FreeTypeFacesImplementation::getInstance()->addFaceFromMemory (5.0f, 20.0f, nullptr, 1000);
        FreeTypeFacesImplementation::getInstance()->addFaceFromMemory (5.0f, 20.0f, garbage.get(), 4096);
        Gui::FreeTypeFaces::addFaceFromMemory (5.0f, 20.0f, nullptr, 0); });

    EXPECT_TRUE (printed.isEmpty());
    EXPECT_TRUE (registry().getFaces().isEmpty());
}

// Style flags are read from the font file itself. The built face is reported by FreeType as bold
// and italic and stored as flags 3, and a request for bold alone then misses it.
TEST_F (TypefaceRegistry, StyleFlagsComeFromFreeTypesReadingOfTheFile)
{
    const auto boldItalic = TinyTrueTypeFont::build (3);

    const auto printed = linesPrintedBy ([&boldItalic]
                                         { registry().addFaceFromMemory (5.0f, 20.0f, boldItalic.getData(), (int) boldItalic.getSize()); });
    EXPECT_EQ (printed, juce::String ("Added FreeType family '") + TinyTrueTypeFont::familyName + "' with style 'Bold Italic' as bold+italic\n");

    ASSERT_EQ (registry().getFaces().size(), 1);
    EXPECT_EQ (registry().getFaces()[0].flags, 3);

    const auto typeface = create (TinyTrueTypeFont::familyName, 30.0f, juce::Font::bold | juce::Font::italic);
    ASSERT_NE (typeface, nullptr);
    EXPECT_EQ (typeface->getStyle(), "Bold Italic");
    EXPECT_EQ (create (TinyTrueTypeFont::familyName, 30.0f, juce::Font::bold), nullptr);
}

// FreeTypeFaces is a static front end over the singleton: a face added through it shows up in
// registry(), and lookups see only that Russo One entry, so Open Sans is absent.
TEST_F (TypefaceRegistry, FacadeForwardsToTheRegistry)
{
    const auto& file = FontFileProbe::embeddedFiles()[0];
    Gui::FreeTypeFaces::addFaceFromMemory (5.0f, 20.0f, file.data, file.size);
    ASSERT_EQ (registry().getFaces().size(), 1);

    const auto typeface = Gui::FreeTypeFaces::createTypefaceForFont (juce::Font ("Russo One", 10.0f, 0));
    ASSERT_NE (typeface, nullptr);
    EXPECT_TRUE (typeface->isHinted());
    EXPECT_EQ (Gui::FreeTypeFaces::createTypefaceForFont (juce::Font ("Open Sans", 10.0f, 0)), nullptr);
}

// The registry built after deleteInstance does not restore earlier registrations, so lookups fail
// until fonts are registered again.
TEST_F (TypefaceRegistry, ARegistryDeletedAtShutdownIsRecreatedEmptyOnTheNextRequest)
{
    Gui::registerEmbeddedFonts();
    FreeTypeFacesImplementation::deleteInstance();
    EXPECT_TRUE (registry().getFaces().isEmpty());
    EXPECT_EQ (create ("Open Sans", 14.0f, 0), nullptr);
}

// The FreeType library is shared by reference count. The registry and each typeface hold a
// reference, so a typeface keeps the library alive after the registry is gone.
TEST_F (TypefaceRegistry, TheLibraryOutlivesTheRegistryWhileATypefaceLives)
{
    Gui::registerEmbeddedFonts();
    auto typeface = create ("Open Sans", 30.0f, 0);
    ASSERT_NE (typeface, nullptr);

    {
        const auto library = Gui::FreeTypeLibrary::getInstance();
        EXPECT_EQ (library->getReferenceCount(), 3); // registry, typeface, us
    }

    FreeTypeFacesImplementation::deleteInstance();

    {
        const auto library = Gui::FreeTypeLibrary::getInstance();
        EXPECT_EQ (library->getReferenceCount(), 2); // typeface, us
        EXPECT_NE (library->getHandle(), nullptr);
    }

    // The face is still usable: loading a new glyph goes through FreeType.
    juce::Path outline;
    EXPECT_TRUE (typeface->getOutlineForGlyph ('g', outline));
    EXPECT_FALSE (outline.isEmpty());

    // Dropping the last typeface releases the library. The next getInstance then creates a new
    // one, whose only reference is the pointer it returns.
    typeface = nullptr;
    EXPECT_EQ (Gui::FreeTypeLibrary::getInstance()->getReferenceCount(), 1); // a fresh one
}

// This is not a fixture test, so it clears the registry itself at the start and at the end.
TEST (EmbeddedFontFunctions, RouteFontsToTheirEmbeddedFamilies)
{
    FreeTypeFacesImplementation::deleteInstance();
    Gui::registerEmbeddedFonts();

    const int bold = juce::Font::bold, italic = juce::Font::italic, underlined = juce::Font::underlined;

    // createOpenSansTypeface ignores the font's family name and maps only its style flags onto
    // Open Sans, so bold plus italic still gets no face.
    EXPECT_EQ (Gui::createOpenSansTypeface (juce::Font ("Whatever", 14.0f, bold))->getStyle(), "Bold");
    EXPECT_EQ (Gui::createOpenSansTypeface (juce::Font (14.0f, italic | underlined))->getStyle(), "Italic");
    EXPECT_EQ (Gui::createOpenSansTypeface (juce::Font (14.0f, bold | italic)), nullptr);

    // createEmbeddedTypeface uses Russo One only for that exact name and otherwise falls back to
    // Open Sans with the same style. Russo One in bold gets no typeface rather than the fallback.
    EXPECT_EQ (Gui::createEmbeddedTypeface (juce::Font ("Russo One", 14.0f, 0))->getName(), "Russo One");
    EXPECT_EQ (Gui::createEmbeddedTypeface (juce::Font ("Russo One", 14.0f, bold)), nullptr);
    EXPECT_EQ (Gui::createEmbeddedTypeface (juce::Font ("Arial", 14.0f, italic))->getStyle(), "Italic");
    EXPECT_EQ (Gui::createEmbeddedTypeface (juce::Font ("Arial", 14.0f, italic))->getName(), "Open Sans");

    EXPECT_EQ (Gui::createRussoOneTypeface (juce::Font ("Open Sans", 50.0f, 0))->getName(), "Russo One");

    // isEmbeddedFont is stricter than face matching: underlined alone makes a font count as not
    // embedded, although createTypefaceForFont ignores the underline flag.
    const struct
    {
        const char* family;
        int flags;
        bool embedded;
    } cases[] = {
        { "Open Sans", 0, true },
        { "Open Sans", bold, true },
        { "Open Sans", italic, true },
        { "Open Sans", bold | italic, false },
        { "Open Sans", underlined, false },
        { "Russo One", 0, true },
        { "Russo One", bold, false },
        { "Russo One", underlined, false },
        { "russo one", 0, false },
        { "Arial", 0, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Gui::isEmbeddedFont (juce::Font (c.family, 14.0f, c.flags)), c.embedded) << c.family << " " << c.flags;

    FreeTypeFacesImplementation::deleteInstance();
}

#include "results/NaturalTextOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace
{
int sign (int value) { return (value > 0) - (value < 0); }

juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

// A text of any bytes, kept as they are.
juce::String rawBytes (const std::string& bytes)
{
    const juce::CharPointer_UTF8 start (bytes.c_str());
    return juce::String (start, juce::CharPointer_UTF8 (bytes.c_str() + bytes.size()));
}

// Names as devices, inputs and notes have them: words of a few vendors in any case, spaces,
// punctuation and runs of up to 12 digits, often sharing a prefix.
class DeviceLikeNames
{
public:
    explicit DeviceLikeNames (juce::int64 seed)
        : random (seed) {}

    juce::String next()
    {
        juce::String name;

        if (random.nextInt (10) == 0)
            name << " ";

        for (int pieces = 1 + random.nextInt (5); --pieces >= 0;)
        {
            switch (random.nextInt (5))
            {
                case 0:
                case 1:
                    name << word();
                    break;
                case 2:
                    name << digits();
                    break;
                case 3:
                    name << juce::String::charToString (juce::String (" -_.()/#&+,:")[random.nextInt (12)]);
                    break;
                default:
                    name << (random.nextInt (4) == 0 ? "  " : " ");
                    break;
            }
        }

        return name;
    }

private:
    juce::String word()
    {
        static const char* const words[] = { "Scarlett", "scarlett", "SCARLETT", "Focusrite", "USB", "usb", "Audio", "In", "in", "i", "Babyface", "UMC", "Pro", "x", "X", "Line", "ALSA", "hw", "Mic", "Z", "_", "Ämp", "ämp", "Émile", "Straße", "Øre", "日本" };
        auto w = utf8 (words[random.nextInt ((int) std::size (words))]);
        return random.nextInt (4) == 0 ? w.substring (0, 1 + random.nextInt (w.length())) : w;
    }

    juce::String digits()
    {
        juce::String run;

        for (int n = 1 + random.nextInt (12); --n >= 0;)
            run << juce::String::charToString ((juce::juce_wchar) ('0' + (random.nextInt (3) == 0 ? 0 : random.nextInt (10))));

        return run;
    }

    juce::Random random;
};

// A strict weak order puts the texts in a line where nothing later sorts before anything earlier.
void expectConsistentOrder (std::vector<juce::String> texts)
{
    std::stable_sort (texts.begin(), texts.end(), NaturalTextOrder::lessThan);

    for (size_t i = 0; i < texts.size(); ++i)
    {
        for (size_t j = i; j < texts.size(); ++j)
        {
            const auto forwards = sign (NaturalTextOrder::compare (texts[i], texts[j]));
            ASSERT_LE (forwards, 0) << texts[i] << " | " << texts[j];
            ASSERT_EQ (sign (NaturalTextOrder::compare (texts[j], texts[i])), -forwards) << texts[i] << " | " << texts[j];
        }
    }
}
} // namespace

TEST (NaturalTextOrder, TrickyPairsOrderAsTheFrameworkOrdersThem)
{
    struct Pair
    {
        const char* a;
        const char* b;
        std::optional<int> expected; // none where it rests on the platform's character tables
    };

    const Pair pairs[] = {
        // Case
        { "a", "A", 0 },
        { "Interface", "INTERFACE", 0 },
        { "a", "B", -1 },
        { "Abc 10", "aBC 2", 1 },
        // Numbers of different lengths, equal runs, equal prefixes
        { "10", "2", 1 },
        { "x9", "x10", -1 },
        { "99", "100", -1 },
        { "123456789012", "123456789013", -1 },
        { "999999999999", "1000000000000", -1 },
        { "a10b", "a10a", 1 },
        { "a10", "a10", 0 },
        { "1a", "10", -1 },
        { "Scarlett 2i2", "Scarlett 2i4", -1 },
        { "Scarlett 18i20", "Scarlett 2i2", 1 },
        { "Device", "Device 2", -1 },
        // Leading zeros compare digit by digit
        { "007", "7", -1 },
        { "01", "001", 1 },
        { "0", "00", -1 },
        { "0099", "100", -1 },
        { "0100", "100", -1 },
        { "a010", "a10", -1 },
        { "x01", "x01", 0 },
        // Digits against letters and punctuation
        { "a1", "aa", -1 },
        { "a.", "a1", -1 },
        { "9", "a", -1 },
        { "a_", "aZ", -1 },
        { "a-b", "a_b", -1 },
        { "(1)", "1", -1 },
        // Spaces: leading ones count for nothing, a run of any length counts as one, before any
        // other character and after the end
        { " a", "a", 0 },
        { "x 9", "x  9", 0 },
        { "x\t9", "x 9", 0 },
        { "a", "a ", -1 },
        { "a b", "ab", -1 },
        { "a b", "a.b", -1 },
        { "a ", "a .", -1 },
        { "Interface 2", "Interface 2 ", -1 },
        { "a 1", "a1", -1 },
        // Empty
        { "", "", 0 },
        { "", " ", 0 },
        { "", "a", -1 },
        { "", "0", -1 },
        { "", ".", -1 },
        // Beyond ASCII
        { "Ämp", "ämp", {} },
        { "Émile", "Emile", {} },
        { "Straße", "Strasse", {} },
        { "Øre 2", "Øre 10", -1 },
        { "日本 1", "日本", 1 },
        { "é", "f", {} },
        { "ü", "1", {} },
        { "a\u00a0b", "a b", {} }, // no-break space
    };

    for (auto& p : pairs)
    {
        const auto a = utf8 (p.a), b = utf8 (p.b);
        SCOPED_TRACE (a + " | " + b);
        const auto framework = sign (a.compareNatural (b));

        if (p.expected.has_value())
        {
            EXPECT_EQ (framework, *p.expected);
        }

        EXPECT_EQ (sign (NaturalTextOrder::compare (a, b)), framework);
        EXPECT_EQ (sign (NaturalTextOrder::compare (b, a)), sign (b.compareNatural (a)));
        EXPECT_EQ (NaturalTextOrder::lessThan (a, b), framework < 0);
    }
}

TEST (NaturalTextOrder, RandomDeviceNamesOrderAsTheFrameworkOrdersThem)
{
    DeviceLikeNames names (20260513);
    std::vector<juce::String> texts;

    for (int i = 0; i < 600; ++i)
        texts.push_back (names.next());

    int disagreements = 0;

    for (auto& a : texts)
    {
        for (auto& b : texts)
        {
            if (sign (NaturalTextOrder::compare (a, b)) != sign (a.compareNatural (b)) && ++disagreements <= 5)
                ADD_FAILURE() << "\"" << a << "\" against \"" << b << "\": " << NaturalTextOrder::compare (a, b) << ", the framework "
                              << a.compareNatural (b);
        }
    }

    EXPECT_EQ (disagreements, 0);

    // The framework's order on such names is the same strict weak order, then.
    expectConsistentOrder (texts);
}

TEST (NaturalTextOrder, LongEqualDigitRunsAreComparedByWhatFollows)
{
    const auto run = juce::String::repeatedString ("0123456789", 100'000);
    const auto numberRun = "1" + run;

    EXPECT_LT (NaturalTextOrder::compare (run + "a", run + "b"), 0);
    EXPECT_GT (NaturalTextOrder::compare ("x " + numberRun + " b", "X  " + numberRun + " a"), 0);
    EXPECT_EQ (NaturalTextOrder::compare (numberRun, numberRun), 0);
    EXPECT_LT (NaturalTextOrder::compare (numberRun, numberRun + "0"), 0);
    EXPECT_LT (NaturalTextOrder::compare (run.replaceSection (500'005, 1, "4"), run), 0);
    EXPECT_GT (NaturalTextOrder::compare (numberRun.replaceSection (999'999, 1, "9"), numberRun), 0);
}

// Bytes that are not UTF-8 reach the table from a hand-edited archive. The framework reads past
// the end of "a\xc9" (a lead byte it decodes as a tab, skipped as two bytes), and counts a byte
// pair that decodes as 0 as the end in one place and not in another, so it is not asked here.
TEST (NaturalTextOrder, BytesThatAreNotUtf8StayWithinTheTextInAConsistentOrder)
{
    // A character that decodes as 0 ends the text.
    EXPECT_EQ (NaturalTextOrder::compare (rawBytes ("a\xc0\x80z"), utf8 ("a")), 0);
    EXPECT_LT (NaturalTextOrder::compare (rawBytes ("a\xc0\x80z"), utf8 ("a ")), 0);

    // Lead bytes decoded as white space and cut short by the end.
    EXPECT_EQ (NaturalTextOrder::compare (rawBytes ("a\xc9"), utf8 ("a ")), 0);
    EXPECT_EQ (NaturalTextOrder::compare (rawBytes (std::string ("\xc9\xcd") + "5"), utf8 ("5")), 0);
    EXPECT_LT (NaturalTextOrder::compare (rawBytes ("a\xe9"), rawBytes (std::string ("a\xc9") + "b")), 0);

    static const char* const pieces[] = { "\xc9", "\xe9", "\xf9", "\xc0\x80", "\xc0\xb1", "\xe2\x82", "\xf0\x9f\x8e", "\xff", "\x80", "\xfe\xfe", "\xc2\xa0", "7", "07", "12", " ", "a", "A", "-", "\xe2\x82\xac" };
    juce::Random random (7);
    std::vector<juce::String> texts;

    for (int i = 0; i < 400; ++i)
    {
        std::string bytes;

        for (int n = random.nextInt (6); --n >= 0;)
            bytes += pieces[random.nextInt ((int) std::size (pieces))];

        texts.push_back (rawBytes (bytes));
    }

    expectConsistentOrder (texts);
}

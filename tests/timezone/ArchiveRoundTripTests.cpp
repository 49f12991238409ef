// Runs once per time zone, with TZ set by CTest before the process starts (see CMakeLists.txt):
// random records through the archive's writer and reader, whatever the zone.
#include "results/HeaderLayout.h"
#include "results/ResultsArchive.h"
#include "support/FailureLog.h"
#include "support/RecordFields.h"
#include "support/SampleResults.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <iostream>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
//==============================================================================
/** Records, header states and instants of every kind the archive may be handed, from a seed. */
class RandomRecords
{
public:
    // The seed fixes every draw, so the same seed produces the same archives in every zone and on
    // every machine.
    explicit RandomRecords (std::uint64_t seed)
        : engine (seed) {}

    std::uint64_t bits() { return engine(); }
    // n must be positive. The modulo gives values 0 to n - 1.
    int below (int n) { return (int) (engine() % (std::uint64_t) n); }
    // True about once in oneIn draws; chance(2) is a coin toss.
    bool chance (int oneIn) { return below (oneIn) == 0; }

    std::string textBytes()
    {
        // Pieces that are valid UTF-8, pieces that are not, and the characters XML escapes. No
        // zero byte: a text in memory ends there.
        static const std::vector<std::string> invalid = {
            "\x80",
            "\xbf",
            "\xc0\x80",
            "\xc1\xbf",
            "\xc2",
            "\xe0\x80\x80",
            "\xe0\x9f\xbf",
            "\xe2\x82",
            "\xed\xa0\x80",
            "\xed\xbf\xbf",
            "\xf0\x8f\xbf\xbf",
            "\xf0\x9f\x98",
            "\xf4\x90\x80\x80",
            "\xf5\x80\x80\x80",
            "\xf8\x88\x80\x80\x80",
            "\xfe",
            "\xff",
            "\xe1\x80\xe2\x82\xac",
            "\xf1\x80\x80",
        };
        static const std::vector<std::string> special = { "&", "<", ">", "\"", "'", "&amp;", "&#10;", "]]>", "\r\n", "\t", "\n", " ", "  " };

        std::string s;
        // One text in twenty has 300 pieces; the rest have 0 to 11, so empty texts occur too.
        const auto pieces = chance (20) ? 300 : below (12);

        for (int p = 0; p < pieces; ++p)
        {
            switch (below (6))
            {
                case 0:
                    s += (char) ('a' + below (26));
                    break;
                case 1:
                    s += special[(size_t) below ((int) special.size())];
                    break;
                case 2:
                    s += invalid[(size_t) below ((int) invalid.size())];
                    break;
                case 3:
                    // Any byte except zero. The default case below draws only control bytes 1 to
                    // 31.
                    s += (char) (1 + below (255));
                    break;
                case 4:
                    s += utf8 (codePoint());
                    break;
                default:
                    s += (char) (1 + below (31));
                    break;
            }
        }

        return s;
    }

    int integer()
    {
        static const int edges[] = { std::numeric_limits<int>::min(), std::numeric_limits<int>::min() + 1, -1, 0, 1, std::numeric_limits<int>::max() - 1, std::numeric_limits<int>::max() };

        if (chance (3))
            return edges[below ((int) std::size (edges))];

        // Half the remaining draws take any 32-bit pattern, reinterpreted as signed. The other
        // half lie between -50000 and 49999.
        return chance (2) ? (int) (std::int32_t) (std::uint32_t) bits() : below (100000) - 50000;
    }

    template <typename Float>
    Float floating()
    {
        using Limits = std::numeric_limits<Float>;
        // Limits::min() - denorm_min() is the largest denormal. The two signs of NaN and of zero
        // are listed separately, since they compare alike but are written differently.
        const Float edges[] = { Limits::quiet_NaN(), -Limits::quiet_NaN(), Limits::infinity(), -Limits::infinity(), Limits::denorm_min(), -Limits::denorm_min(), Limits::min() - Limits::denorm_min(), Limits::min(), (Float) 0, -(Float) 0, Limits::max(), -Limits::max(), Limits::lowest(), Limits::epsilon(), (Float) 0.1, (Float) -200, (Float) 48000, (Float) 1.0e-5, (Float) 1.0e6 };

        if (chance (3))
            return edges[below ((int) std::size (edges))];

        if (chance (2))
        {
            // Any bit pattern: payload NaNs of either sign, denormals, everything in between.
            Float value;
            const auto b = bits();

            if constexpr (sizeof (Float) == 4)
            {
                const auto b32 = (std::uint32_t) b;
                std::memcpy (&value, &b32, sizeof (value));
            }
            else
            {
                std::memcpy (&value, &b, sizeof (value));
            }

            return value;
        }

        // A ratio of two integers, e.g. 1500000 / 3 = 500000, so values with long fractions appear
        // as well as whole numbers.
        return (Float) (below (2000000) - 1000000) / (Float) (1 + below (1000));
    }

    juce::int64 instant()
    {
        constexpr auto smallest = std::numeric_limits<juce::int64>::min();
        constexpr auto largest = std::numeric_limits<juce::int64>::max();

        // Year and zone boundaries: year 0 and 1, 1937 (Amsterdam's offset lost its seconds), 1972
        // (Monrovia's), 10000, and the ends of the 64-bit range.
        static const juce::int64 edges[] = { smallest, smallest + 1, smallest + 999, smallest + 1000, largest, largest - 1, largest - 999, -1, 0, 1, 999, -1000, -62135596800000, -62135596800001, -62167219200000, -62167219200001, 253402300799999, 253402300800000, -1025049600000, -1025049600001, 62985600000, 63072000000 };

        switch (below (5))
        {
            case 0:
            {
                // Near an edge, on either side; past the ends of the range it wraps round.
                const auto near = (std::uint64_t) edges[below ((int) std::size (edges))] + (std::uint64_t) (chance (2) ? 0 : (juce::int64) below (200000000) - 100000000);
                return (juce::int64) near;
            }
            case 1:
                return (juce::int64) bits();
            case 2:
                // Within plus or minus 10^13 milliseconds of zero. The default case below widens
                // this to 5 * 10^13.
                return (juce::int64) (bits() % 20000000000000ull) - 10000000000000;
            case 3:
                // Lands within 10^8 milliseconds of the smallest value, or just below the largest.
                return (chance (2) ? smallest : largest - 100000000) + (juce::int64) below (100000000);
            default:
                return (juce::int64) (bits() % 100000000000000ull) - 50000000000000;
        }
    }

    juce::String headerState()
    {
        // A quarter of archives get an empty header state.
        if (chance (4))
            return {};

        HeaderLayout layout;

        // Each of the two sort fields keeps its default one time in five.
        if (! chance (5))
            layout.sortedColumnId = chance (2) ? below (40) : integer();

        if (! chance (5))
            layout.sortForwards = chance (2);

        // Column ids strictly increase, mostly by 1 to 3 and one time in ten by up to a million.
        // Up to 39 columns are made.
        for (int n = below (40), id = 0; n > 0 && id < std::numeric_limits<int>::max() - 1000; --n)
        {
            id += 1 + (chance (10) ? below (1000000) : below (3));
            // A column holds its id, a flag and a width that is mostly 0 to 499 but sometimes any
            // integer, including the extremes.
            layout.columns.push_back ({ id, chance (2), chance (4) ? integer() : below (500) });
        }

        return layout.toString();
    }

    VexoResult record()
    {
        VexoResult r;
        r.dateTime = instant();
        r.deviceTypeName = RecordFields::rawText (textBytes());
        r.deviceName = RecordFields::rawText (textBytes());
        r.measurementType = integer();
        r.sampleRateHz = floating<double>();

        // Pointers to members let each int field take its own independent draw without naming it
        // twice.
        for (auto field : std::initializer_list<int VexoResult::*> { &VexoResult::bufferSizeSamples, &VexoResult::deviceInputLatencySamples, &VexoResult::deviceOutputLatencySamples, &VexoResult::coreAudioDeviceInputLatency, &VexoResult::coreAudioDeviceOutputLatency, &VexoResult::coreAudioInputSafetyOffset, &VexoResult::coreAudioOutputSafetyOffset, &VexoResult::coreAudioInputBufferFrameSize, &VexoResult::coreAudioOutputBufferFrameSize, &VexoResult::coreAudioInputStreamLatency, &VexoResult::coreAudioOutputStreamLatency, &VexoResult::latencySamples, &VexoResult::numInputs, &VexoResult::numOutputs, &VexoResult::bitDepth })
            r.*field = integer();

        r.returnLevelDb = floating<float>();
        r.noiseFloorDb = floating<float>();
        r.correlationFactor = floating<float>();

        for (auto flag : std::initializer_list<bool VexoResult::*> { &VexoResult::validMeasurement, &VexoResult::deviceRestarted, &VexoResult::deviceStopped, &VexoResult::deviceError, &VexoResult::xRunOccurred, &VexoResult::suspectResult })
            r.*flag = chance (2);

        r.activeInput = RecordFields::rawText (textBytes());
        r.notes = RecordFields::rawText (textBytes());
        return r;
    }

private:
    // Returns only code points above 0x7f, since ASCII comes from textBytes' other cases.
    // Surrogates 0xd800 to 0xdfff are redrawn, so the UTF-8 writer is never given one.
    juce::juce_wchar codePoint()
    {
        static const juce::juce_wchar edges[] = { 0x7f, 0x80, 0x7ff, 0x800, 0xd7ff, 0xe000, 0xfffd, 0xfffe, 0xffff, 0x10000, 0x10ffff };

        if (chance (3))
            return edges[below ((int) std::size (edges))];

        for (;;)
            if (const auto c = (juce::juce_wchar) (0x80 + below (0x10ffff - 0x80 + 1)); c < 0xd800 || c > 0xdfff)
                return c;
    }

    static std::string utf8 (juce::juce_wchar c)
    {
        char buffer[8] {};
        // A code point takes at most 4 UTF-8 bytes, so the zeroed 8-byte buffer stays terminated.
        juce::CharPointer_UTF8 (buffer).write (c);
        return buffer;
    }

    std::mt19937_64 engine;
};

struct Loaded
{
    bool accepted = false;
    juce::String headerState;
    juce::OwnedArray<VexoResult> rows;
};

Loaded loadArchive (const juce::File& file)
{
    // The reader leaves both untouched when it refuses the file, and the writer always writes a
    // header: a changed header state is an accepted file.
    static const juce::String untouched ("(not read)");
    Loaded loaded;
    loaded.headerState = untouched;
    // load's own result is ignored; acceptance is judged from the header state alone, as explained
    // above.
    ResultsArchive (file).load (loaded.headerState, loaded.rows);
    loaded.accepted = loaded.headerState != untouched;
    return loaded;
}

// Overwrites the file with an archive holding this header state and at most one row. It is true
// only if both the save and the reload succeed.
bool acceptsOnItsOwn (const juce::File& file, const juce::String& headerState, const VexoResult* row)
{
    juce::OwnedArray<VexoResult> rows;

    if (row != nullptr)
        rows.add (new VexoResult (*row));

    ResultsArchive archive (file);
    return archive.save (headerState, rows).wasOk() && loadArchive (file).accepted;
}

// A row's text in the file, for a failure's message.
std::string rowTextIn (const std::string& fileText, int index = 0)
{
    // Starting at npos makes the first search begin at 0, since npos + 1 wraps. Each loop pass
    // moves to the next row, so index 2 finds the third.
    auto start = std::string::npos;

    for (int i = 0; i <= index; ++i)
        if ((start = fileText.find ("<ROW ", start + 1)) == std::string::npos)
            return {};

    return fileText.substr (start, fileText.find ("/>", start) + 2 - start);
}

// An attribute's text in the file, for a failure's message.
std::string attributeIn (const std::string& fileText, const std::string& name)
{
    // Finds the first occurrence in the text given. Callers pass a single row's text, or the file
    // of a one-row archive, so it is the field wanted.
    const auto start = fileText.find (" " + name + "=\"");

    if (start == std::string::npos)
        return {};

    // Skips the leading space, the name, the '=' and the opening quote.
    const auto value = start + name.size() + 3;
    return fileText.substr (value, fileText.find ('"', value) - value);
}

/** Finds what made the reader refuse an archive: the header, or each field of each row that is
    refused even alone in a default record, with the text the writer gave it. */
void explainRefusal (const juce::File& scratch, const juce::String& headerState, const juce::OwnedArray<VexoResult>& rows, FailureLog& failures)
{
    // The header state is tried with no rows, so a refusal here can only come from it.
    if (! acceptsOnItsOwn (scratch, headerState, nullptr))
        failures.add ("refused header state", "\"" + RecordFields::printable (headerState.toStdString()) + "\"");

    const VexoResult base;

    // If a default record is refused, every single-field test below would fail because of the
    // base, so the search stops here.
    if (! acceptsOnItsOwn (scratch, {}, &base))
    {
        failures.add ("refused default record", "dateTime written as \"" + attributeIn (fileBytes (scratch), "dateTime") + "\"");
        return;
    }

    for (auto* row : rows)
    {
        if (acceptsOnItsOwn (scratch, {}, row))
            continue;

        bool found = false;

        // Tries each field of the refused row alone on a default record. A failing save-and-load
        // leaves that one-row archive in scratch, so the text reported is how this field was
        // written.
        RecordFields::forEach ([&] (const char* name, auto member)
                               {
                                      auto alone = base;
                                      alone.*member = row->*member;

                                      if (! acceptsOnItsOwn (scratch, {}, &alone))
                                      {
                                          found = true;
                                          failures.add (std::string ("refused ") + name,
                                                        RecordFields::text (row->*member) + " written as \"" + RecordFields::printable (attributeIn (fileBytes (scratch), name)) + "\"");
                                      } });

        // The row is refused only through a mix of fields, so the whole row's text is reported
        // instead.
        if (! found)
            failures.add ("refused row, no single field refused alone", RecordFields::printable (rowTextIn (fileBytes (scratch))));
    }
}

std::uint64_t seedForThisRun()
{
    // TARNWICK_TEST_SEED repeats a run that failed elsewhere.
    if (const auto* given = std::getenv ("TARNWICK_TEST_SEED"))
        return std::strtoull (given, nullptr, 10);

    // A fixed default keeps runs repeatable. A TARNWICK_TEST_SEED that is not a number parses as
    // 0.
    return 20261213;
}
} // namespace

//==============================================================================
// Whatever the program holds in a record, the archive it writes is read back with every field
// (invalid UTF-8 replaced), and saving what was read writes the same bytes: every start loads and
// rewrites the archive.
TEST (ArchiveRoundTrip, EveryRandomRecordComesBackWholeAndSavesToTheSameBytes)
{
    const auto seed = seedForThisRun();
    // Each of the 400 archives is written, read, compared and written again.
    constexpr int numArchives = 400;
    const auto* zone = std::getenv ("TZ");
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto file = home.getChildFile ("archive.xml");
    // Refusals are explained in a second file, so the search never overwrites the archive under
    // test.
    const auto scratch = home.getChildFile ("scratch.xml");

    RandomRecords random (seed);
    FailureLog failures;
    int numRecords = 0, numAccepted = 0, numExplained = 0;
    const auto started = juce::Time::getMillisecondCounterHiRes();

    for (int a = 0; a < numArchives; ++a)
    {
        const auto headerState = random.headerState();
        juce::OwnedArray<VexoResult> rows;

        // One archive in fifty holds 300 rows; the rest hold 0 to 11. The loop only counts n down.
        for (int n = random.chance (50) ? 300 : random.below (12); --n >= 0;)
            rows.add (new VexoResult (random.record()));

        numRecords += rows.size();

        {
            ResultsArchive archive (file);
            const auto saved = archive.save (headerState, rows);

            if (saved.failed())
            {
                failures.add ("save failed", saved.getErrorMessage().toStdString());
                continue;
            }
        }

        // Kept to compare against the second save and to quote a row's text when a field differs.
        const auto written = fileBytes (file);
        auto loaded = loadArchive (file);

        if (! loaded.accepted)
        {
            failures.add ("archive refused", "archive " + std::to_string (a) + " of " + std::to_string (rows.size()) + " rows");

            // The search takes a save and a load per field: the first few refusals say enough.
            if (++numExplained <= 10)
                explainRefusal (scratch, headerState, rows, failures);

            continue;
        }

        ++numAccepted;

        if (loaded.headerState != headerState)
            failures.add ("header state", "wrote \"" + RecordFields::printable (headerState.toStdString()) + "\", read \"" + RecordFields::printable (loaded.headerState.toStdString()) + "\"");

        if (loaded.rows.size() != rows.size())
        {
            failures.add ("row count", "wrote " + std::to_string (rows.size()) + ", read " + std::to_string (loaded.rows.size()));
            // With the counts differing, rows cannot be paired by index, so the field comparison
            // is skipped.
            continue;
        }

        for (int i = 0; i < rows.size(); ++i)
        {
            const auto& expected = *rows[i];
            const auto& actual = *loaded.rows[i];

            // Every field is compared through RecordFields::same. A mismatch reports both values
            // and the attribute text the writer produced for that row.
            RecordFields::forEach ([&] (const char* name, auto member)
                                   {
                                          if (! RecordFields::same (expected.*member, actual.*member))
                                              failures.add (std::string ("field ") + name,
                                                            "wrote " + RecordFields::text (expected.*member) + ", read "
                                                                + RecordFields::text (actual.*member) + "; its text \""
                                                                + RecordFields::printable (attributeIn (rowTextIn (written, i), name)) + "\""); });
        }

        {
            ResultsArchive archive (file);
            // Saves exactly what was read. ASSERT ends the whole test if this save fails, since
            // the comparison below would mean nothing.
            ASSERT_TRUE (archive.save (loaded.headerState, loaded.rows).wasOk());
        }

        const auto again = fileBytes (file);

        if (again != written)
        {
            size_t at = 0;

            // Finds the first byte where the two saves differ, or the end of the shorter one.
            while (at < again.size() && at < written.size() && again[at] == written[at])
                ++at;

            // Quotes 160 bytes around the difference, from up to 80 bytes before it, clamped at
            // the start of the file.
            const auto from = at < 80 ? 0 : at - 80;
            failures.add ("second save differs", "at byte " + std::to_string (at) + ": first \"" + RecordFields::printable (written.substr (from, 160)) + "\", second \"" + RecordFields::printable (again.substr (from, 160)) + "\"");
        }
    }

    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    std::cout << numArchives << " archives, " << numRecords << " records (seed " << seed << ", TZ " << (zone != nullptr ? zone : "unset")
              << ") in " << seconds << " s: " << numAccepted << " accepted" << std::endl;

    // All problems are collected over the run and reported at once, grouped by kind and with the
    // seed that repeats them.
    EXPECT_TRUE (failures.empty()) << "failures by kind (seed " << seed << "):\n"
                                   << failures.summary();
}

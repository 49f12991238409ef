#include "results/ResultsArchive.h"
#include "storage/ElementOnlyXml.h"
#include "support/SampleResults.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <iomanip>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace
{
class ArchiveTextsAndNumbersTest : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = freshApplicationDataFolder();
        ASSERT_TRUE (folder.createDirectory());
    }

    juce::File file() const { return folder.getChildFile ("Log table data archive.xml"); }

    // Saves the rows, loads them back in a fresh archive object (as the next start does) and
    // saves what was loaded again, which must give the same bytes.
    juce::OwnedArray<VexoResult> saveAndReload (const juce::OwnedArray<VexoResult>& rows, std::string& written)
    {
        {
            ResultsArchive archive (file());
            EXPECT_TRUE (archive.save ({}, rows).wasOk());
        }

        written = fileBytes (file());
        juce::String header;
        juce::OwnedArray<VexoResult> loaded;
        ResultsArchive archive (file());
        archive.load (header, loaded);

        if (loaded.size() == rows.size())
        {
            EXPECT_TRUE (archive.save (header, loaded).wasOk());
            EXPECT_EQ (fileBytes (file()), written) << "a second save of what was loaded differs";
        }

        return loaded;
    }

    // The text between the quotes of the first attribute of that name.
    static std::string attributeText (const std::string& fileText, const std::string& name)
    {
        const auto start = fileText.find (" " + name + "=\"");

        if (start == std::string::npos)
            return "(missing)";

        const auto valueStart = start + name.size() + 3;
        return fileText.substr (valueStart, fileText.find ('"', valueStart) - valueStart);
    }

    juce::File folder;
};

// A text of exactly these bytes, as a driver's name or a pasted note can be.
juce::String rawText (const std::string& bytes)
{
    return juce::String (juce::CharPointer_UTF8 (bytes.data()), juce::CharPointer_UTF8 (bytes.data() + bytes.size()));
}

template <typename Value>
bool sameBits (Value a, Value b)
{
    return std::memcmp (&a, &b, sizeof (Value)) == 0;
}

std::string describe (double value)
{
    std::ostringstream text;
    text << std::setprecision (17) << value;
    return text.str();
}

// The framework writer's text of a finite number.
std::string frameworksText (double value)
{
    juce::XmlElement e ("ROW");
    e.setAttribute ("v", value);
    return e.getStringAttribute ("v").toStdString();
}
} // namespace

// Each ill-formed sequence is written as U+FFFD over its maximal subpart (the longest start of
// a well-formed sequence, or one byte), the text after it kept; well-formed texts as the
// framework's writer gives them.
TEST_F (ArchiveTextsAndNumbersTest, TextsOfAnyBytesAreWrittenAsUtf8AndReadBack)
{
    const std::string r = "&#65533;";
    const std::vector<std::pair<std::string, std::string>> cases = {
        // Lone continuation bytes and leads that never begin a character.
        { "a\x80"
          "b",
          "a" + r + "b" },
        { "\xbf\xbf", r + r },
        { "\xc3\xa9\xa9", "&#233;" + r },
        { "\xc0\x80", r + r },
        { "\xc1\xbf", r + r },
        { "\xf5\x80\x80\x80", r + r + r + r },
        { "\xf7\xbf\xbf\xbf", r + r + r + r },
        { "\xf8\x88\x80\x80\x80", r + r + r + r + r },
        { "\xfe\xff", r + r },
        // Latin-1 text.
        { "caf\xe9 cr\xe8me", "caf" + r + " cr" + r + "me" },
        // Overlong forms, surrogates and code points past U+10FFFF: the lead alone is the
        // maximal subpart, as its second byte is out of the lead's range.
        { "\xe0\x80\xaf", r + r + r },
        { "\xe0\x9f\xbf", r + r + r },
        { "\xf0\x80\x80\xaf", r + r + r + r },
        { "\xf0\x8f\xbf\xbf", r + r + r + r },
        { "\xed\xa0\x80", r + r + r },
        { "\xed\xbf\xbf", r + r + r },
        { "\xf4\x90\x80\x80", r + r + r + r },
        // Truncated sequences: one U+FFFD for the bytes that began a character.
        { "\xe2\x82"
          "x",
          r + "x" },
        { "\xf0\x9f\x8e", r },
        { "\xf0\x9f"
          "a",
          r + "a" },
        { "\xe2\x28\xa1", r + "(" + r },
        // The Unicode standard's own example.
        { "a\xf1\x80\x80\xe1\x80\xc2"
          "b\x80"
          "c\x80\xbf"
          "d",
          "a" + r + r + r + "b" + r + "c" + r + r + "d" },
        // Well-formed, at the edges of the ranges above.
        { "\xc2\x80", "&#128;" },
        { "\xed\x9f\xbf", "&#55295;" },
        { "\xee\x80\x80", "&#57344;" },
        { "\xef\xbf\xbf", "&#65535;" },
        { "\xf0\x90\x80\x80", "&#65536;" },
        { "\xf4\x8f\xbf\xbf", "&#1114111;" },
        { "\xe2\x82\xac <\"&\"> \t", "&#8364; &lt;&quot;&amp;&quot;&gt; &#9;" },
    };

    for (auto& [bytes, expected] : cases)
    {
        SCOPED_TRACE (testing::PrintToString (bytes));

        auto row = std::make_unique<VexoResult> (makeSampleResult());
        row->deviceName = rawText (bytes);
        row->notes = rawText ("[" + bytes + "]");
        ASSERT_EQ (std::string (row->deviceName.toRawUTF8()), bytes);

        juce::OwnedArray<VexoResult> rows;
        rows.add (row.release());

        std::string written;
        const auto loaded = saveAndReload (rows, written);

        EXPECT_EQ (attributeText (written, "deviceName"), expected);
        EXPECT_EQ (attributeText (written, "notes"), "[" + expected + "]");

        // The framework's parser, which older versions read the archive with, reads it too.
        EXPECT_NE (juce::parseXML (juce::String::fromUTF8 (written.data(), (int) written.size())), nullptr);

        if (loaded.size() != 1)
        {
            ADD_FAILURE() << "the archive did not read back:\n"
                          << written;
            continue;
        }

        // What was read holds U+FFFD where the bytes were ill-formed, and is valid UTF-8.
        const auto expectedText = juce::XmlDocument::parse ("<a v=\"" + expected + "\"/>")->getStringAttribute ("v");
        EXPECT_EQ (loaded[0]->deviceName, expectedText);
        EXPECT_EQ (loaded[0]->notes, "[" + expectedText + "]");
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (loaded[0]->notes.toRawUTF8(), (int) std::strlen (loaded[0]->notes.toRawUTF8())));
    }
}

// NaN, the infinities, -0, subnormals and the largest values of every float and double field
// read back with the same bits (a NaN with its sign), and the values that are not finite are
// written in the forms the framework's writer gave.
TEST_F (ArchiveTextsAndNumbersTest, FloatingPointFieldsReadBackExactly)
{
    struct Case
    {
        double value;
        std::optional<std::string> text; // none: any text that reads back exactly
    };

    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();

    auto casesFor = [&] (auto type)
    {
        using T = decltype (type);
        using L = std::numeric_limits<T>;

        std::vector<Case> cases { { nan, "nan" }, { -nan, "-nan" }, { inf, "inf" }, { -inf, "-inf" } };

        // The framework's text wherever it reads back exactly: every float, and every double
        // but the smallest normal one, which it would turn into a subnormal, those next to the
        // largest, which it would turn into an infinity, and those whose last bit its 16 digits
        // miss (8000 / 3).
        for (T v : { (T) 0, (T) -0.0, L::denorm_min(), -L::denorm_min(), std::nextafter (L::min(), (T) 0), (T) 0.1, (T) -96.7, (T) 48000, (T) 1.0e-7 })
            cases.push_back ({ (double) v, frameworksText ((double) v) });

        for (T v : { L::min(), L::max(), L::lowest(), std::nextafter (L::max(), (T) 0), (T) (8000.0 / 3.0) })
            cases.push_back ({ (double) v, std::is_same_v<T, float> ? std::optional<std::string> (frameworksText ((double) v)) : std::nullopt });

        return cases;
    };

    // Every float and double field of a row, with the cases of its type.
    struct Field
    {
        const char* name;
        std::function<void (VexoResult&, double)> set;
        std::function<void (const VexoResult&, const VexoResult&)> expectSame;
        std::vector<Case> cases;
    };

    auto floatField = [&] (const char* name, float VexoResult::*member)
    {
        return Field { name, [member] (VexoResult& r, double v)
                       { r.*member = (float) v; },
                       [member] (const VexoResult& a, const VexoResult& b)
                       { EXPECT_TRUE (sameBits (a.*member, b.*member)) << describe (a.*member) << " came back as " << describe (b.*member); },
                       casesFor (0.0f) };
    };

    const std::vector<Field> fields = {
        { "sampleRateHz", [] (VexoResult& r, double v)
          { r.sampleRateHz = v; },
          [] (const VexoResult& a, const VexoResult& b)
          { EXPECT_TRUE (sameBits (a.sampleRateHz, b.sampleRateHz)) << describe (a.sampleRateHz) << " came back as " << describe (b.sampleRateHz); },
          casesFor (0.0) },
        floatField ("returnLevelDb", &VexoResult::returnLevelDb),
        floatField ("noiseFloorDb", &VexoResult::noiseFloorDb),
        floatField ("correlationFactor", &VexoResult::correlationFactor),
    };

    for (auto& field : fields)
    {
        for (auto& c : field.cases)
        {
            SCOPED_TRACE (std::string (field.name) + " = " + describe (c.value));

            juce::OwnedArray<VexoResult> rows;
            rows.add (new VexoResult (makeSampleResult()));
            field.set (*rows[0], c.value);

            std::string written;
            const auto loaded = saveAndReload (rows, written);
            const auto text = attributeText (written, field.name);

            if (c.text)
            {
                EXPECT_EQ (text, *c.text);
            }

            EXPECT_TRUE (ElementOnlyXml::Numbers::isDouble (text)) << text;

            // The framework's element of a row spells the number as the file does.
            EXPECT_EQ (ResultsArchive::rowToXml (*rows[0])->getStringAttribute (field.name), juce::String (text));

            if (loaded.size() != 1)
            {
                ADD_FAILURE() << "the archive did not read back:\n"
                              << written;
                continue;
            }

            field.expectSame (*rows[0], *loaded[0]);
        }
    }
}

// The texts of the double form read as the values they stand for: a NaN keeps its sign, and
// texts past a double's range read as before.
TEST (ArchiveNumbers, DoubleTextsReadAsTheValuesTheyStandFor)
{
    const auto inf = std::numeric_limits<double>::infinity();
    const std::vector<std::pair<const char*, double>> cases = {
        { "inf", inf },
        { "-inf", -inf },
        { "0", 0.0 },
        { "-0", -0.0 },
        { "-0.0", -0.0 },
        { "4.940656458412465e-324", std::numeric_limits<double>::denorm_min() },
        { "2.225073858507201e-308", std::nextafter (std::numeric_limits<double>::min(), 0.0) },
        { "1.7976931348623157e+308", std::numeric_limits<double>::max() },
        { "-1.7976931348623157e308", -std::numeric_limits<double>::max() },
        { "1.797693134862316e+308", inf },
        { "1e400", inf },
        { "-1e400", -inf },
        { "1e-400", 0.0 },
        { "-1e-400", -0.0 },
        { "96000.5", 96000.5 },
        { "0.30000000000000004", 0.30000000000000004 },
        { "1.0000000000000000000000000000000000001", 1.0 },
    };

    for (auto& [text, expected] : cases)
    {
        SCOPED_TRACE (text);
        ASSERT_TRUE (ElementOnlyXml::Numbers::isDouble (text));
        const auto value = ElementOnlyXml::Numbers::readDouble (text);
        EXPECT_TRUE (sameBits (value, expected)) << describe (value);
    }

    for (auto* text : { "nan", "-nan" })
    {
        SCOPED_TRACE (text);
        const auto value = ElementOnlyXml::Numbers::readDouble (text);
        EXPECT_TRUE (std::isnan (value));
        EXPECT_EQ (std::signbit (value), text[0] == '-');
    }
}

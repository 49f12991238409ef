#include "ResultsArchive.h"

#include "results/HeaderLayout.h"
#include "results/IsoTimeStamp.h"
#include "storage/ElementOnlyXml.h"
#include "storage/SafeFileWriter.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <string_view>
#include <type_traits>

namespace
{
//==============================================================================
/** The one list of a row's attributes: every field of a result, in field order, with the value
    a float takes when its attribute is absent. Writing, reading and change detection all walk
    it, so no field can be left out of one of them. */
template <typename Visit>
void forEachField (Visit&& visit)
{
    using R = VexoResult;
    visit ("dateTime", &R::dateTime);
    visit ("deviceTypeName", &R::deviceTypeName);
    visit ("deviceName", &R::deviceName);
    visit ("measurementType", &R::measurementType);
    visit ("sampleRateHz", &R::sampleRateHz);
    visit ("bufferSizeSamples", &R::bufferSizeSamples);
    visit ("deviceInputLatencySamples", &R::deviceInputLatencySamples);
    visit ("deviceOutputLatencySamples", &R::deviceOutputLatencySamples);
    visit ("coreAudioDeviceInputLatency", &R::coreAudioDeviceInputLatency);
    visit ("coreAudioDeviceOutputLatency", &R::coreAudioDeviceOutputLatency);
    visit ("coreAudioInputSafetyOffset", &R::coreAudioInputSafetyOffset);
    visit ("coreAudioOutputSafetyOffset", &R::coreAudioOutputSafetyOffset);
    visit ("coreAudioInputBufferFrameSize", &R::coreAudioInputBufferFrameSize);
    visit ("coreAudioOutputBufferFrameSize", &R::coreAudioOutputBufferFrameSize);
    visit ("coreAudioInputStreamLatency", &R::coreAudioInputStreamLatency);
    visit ("coreAudioOutputStreamLatency", &R::coreAudioOutputStreamLatency);
    visit ("latencySamples", &R::latencySamples);
    visit ("returnLevelDb", &R::returnLevelDb, -200.0f);
    visit ("noiseFloorDb", &R::noiseFloorDb, 0.0f);
    visit ("correlationFactor", &R::correlationFactor, 0.0f);
    visit ("validMeasurement", &R::validMeasurement);
    visit ("deviceRestarted", &R::deviceRestarted);
    visit ("deviceStopped", &R::deviceStopped);
    visit ("deviceError", &R::deviceError);
    visit ("numInputs", &R::numInputs);
    visit ("numOutputs", &R::numOutputs);
    visit ("activeInput", &R::activeInput);
    visit ("bitDepth", &R::bitDepth);
    visit ("xRunOccurred", &R::xRunOccurred);
    visit ("suspectResult", &R::suspectResult);
    visit ("notes", &R::notes);
}

// The type of the field a member pointer names.
template <typename Member>
using FieldType = std::remove_cv_t<std::remove_reference_t<decltype (std::declval<VexoResult&>().*std::declval<Member>())>>;

// The archive writer produces exactly the bytes of the framework's XmlElement::writeTo with
// the default text format, without building elements: row texts can then be kept between
// saves.
constexpr int archiveLineWrapLength = 60;
constexpr const char* archiveNewLine = "\r\n";

/** One character of a text's UTF-8 bytes and the number of bytes it takes. A juce::String keeps
    whatever bytes it was made from (device names, pasted notes), and the framework's decoder
    turns a stray byte into a terminator or a code point past U+10FFFF, which would cut the text
    short or make the file unreadable. An ill-formed sequence stands for U+FFFD over its maximal
    subpart, the longest start of a well-formed sequence (at least one byte), as the Unicode
    standard advises: the byte that broke it begins the next character, so nothing after it is
    swallowed. */
struct Utf8Character
{
    juce::uint32 codePoint;
    size_t length;
};

Utf8Character decodeUtf8 (std::string_view bytes) noexcept
{
    constexpr juce::uint32 replacementCharacter = 0xfffd;
    const auto lead = (unsigned char) bytes[0];

    if (lead < 0x80)
        return { lead, 1 };

    // The range of the second byte narrows for the leads that would otherwise allow overlong
    // forms (E0, F0), surrogates (ED) or code points past U+10FFFF (F4).
    size_t extra = 0;
    juce::uint32 c = 0;
    unsigned char low = 0x80, high = 0xbf;

    if (lead >= 0xc2 && lead <= 0xdf)
        extra = 1, c = lead & 0x1fu;
    else if (lead >= 0xe0 && lead <= 0xef)
        extra = 2, c = lead & 0x0fu, low = lead == 0xe0 ? 0xa0 : 0x80, high = lead == 0xed ? 0x9f : 0xbf;
    else if (lead >= 0xf0 && lead <= 0xf4)
        extra = 3, c = lead & 0x07u, low = lead == 0xf0 ? 0x90 : 0x80, high = lead == 0xf4 ? 0x8f : 0xbf;
    else
        return { replacementCharacter, 1 };

    for (size_t i = 1; i <= extra; ++i)
    {
        if (i == bytes.size())
            return { replacementCharacter, i };

        const auto next = (unsigned char) bytes[i];

        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xbf))
            return { replacementCharacter, i };

        c = (c << 6) | (next & 0x3fu);
    }

    return { c, extra + 1 };
}

void appendEscaped (std::string& out, const juce::String& text)
{
    // The bytes are walked here rather than through the framework's decoder (which also counts
    // the bytes); for well-formed UTF-8 both give the same characters, so the output stays the
    // framework writer's.
    std::string_view bytes (text.toRawUTF8());

    while (! bytes.empty())
    {
        const auto [c, length] = decodeUtf8 (bytes);
        bytes.remove_prefix (length);

        if (ElementOnlyXml::isWrittenPlain (c))
        {
            out += (char) c;
            continue;
        }

        switch (c)
        {
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '<':
                out += "&lt;";
                break;
            default:
                out += "&#";
                out += std::to_string ((int) c);
                out += ';';
                break;
        }
    }
}

template <typename Value>
bool sameBits (const Value& a, const Value& b) noexcept
{
    return std::memcmp (&a, &b, sizeof (Value)) == 0;
}

/** The text of a float or double field: the framework's XML text of the value as a double, as
    every version has written it. Its text of a NaN casts the NaN to an int, which is undefined,
    so the values that are not finite are spelled here, in the forms its writer gave, the sign of
    a NaN kept. Where its digits would not read back as the very value (it rounds to about 16
    significant digits, which may miss a double's last bit, turn the largest into an infinity
    or lose a subnormal), the shortest digits that do are written instead. */
template <typename Value>
std::string numberText (Value value)
{
    static_assert (std::is_floating_point_v<Value>);

    if (std::isnan (value))
        return std::signbit (value) ? "-nan" : "nan";

    if (std::isinf (value))
        return value < 0 ? "-inf" : "inf";

    auto text = juce::var ((double) value).toString().toStdString();
    const auto readBack = (Value) ElementOnlyXml::Numbers::readDouble (text);

    if (sameBits (readBack, value))
        return text;

    char buffer[32];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), (double) value);
    return { buffer, result.ptr };
}

/** Writes the attributes of one element the way the framework does: a new line, indented
        past the tag name, once the attributes of the current line exceed the wrap length. */
struct AttributeWriter
{
    AttributeWriter (std::string& target, int indentation, const char* tagName)
        : out (target), attributeIndent ((size_t) indentation + std::strlen (tagName) + 1)
    {
        out.append ((size_t) indentation, ' ');
        out += '<';
        out += tagName;
    }

    void beginAttribute (const char* name)
    {
        if (lineLength > archiveLineWrapLength)
        {
            out += archiveNewLine;
            out.append (attributeIndent, ' ');
            lineLength = 0;
        }

        start = out.size();
        out += ' ';
        out += name;
        out += "=\"";
    }

    void endAttribute()
    {
        out += '"';
        lineLength += (int) (out.size() - start);
    }

    void text (const char* name, const juce::String& value)
    {
        beginAttribute (name);
        appendEscaped (out, value);
        endAttribute();
    }

    void integer (const char* name, int value)
    {
        beginAttribute (name);
        char buffer[16];
        auto result = std::to_chars (buffer, buffer + sizeof (buffer), value);
        out.append (buffer, result.ptr);
        endAttribute();
    }

    template <typename Value>
    void number (const char* name, Value value)
    {
        beginAttribute (name);
        out += numberText (value);
        endAttribute();
    }

    void flag (const char* name, bool value) { integer (name, value ? 1 : 0); }

    void close() { out += "/>"; }

    std::string& out;
    size_t attributeIndent;
    size_t start = 0;
    int lineLength = 0;
};

std::string makeRowText (const VexoResult& r)
{
    std::string text;
    text.reserve (700);

    AttributeWriter w (text, 4, "ROW");

    auto writeField = [&] (const char* name, auto member, auto...)
    {
        using T = FieldType<decltype (member)>;
        const auto& value = r.*member;

        if constexpr (std::is_same_v<T, juce::int64>)
            w.text (name, IsoTimeStamp::format (value));
        else if constexpr (std::is_same_v<T, juce::String>)
            w.text (name, value);
        else if constexpr (std::is_same_v<T, bool>)
            w.flag (name, value);
        else if constexpr (std::is_same_v<T, int>)
            w.integer (name, value);
        else
            w.number (name, value);
    };

    forEachField (writeField);

    w.close();
    return text;
}

template <typename Value>
bool sameValue (const Value& a, const Value& b) noexcept
{
    // Floating-point fields compare by their bits, so that a NaN or -0 change is noticed too.
    if constexpr (std::is_floating_point_v<Value>)
        return sameBits (a, b);
    else
        return a == b;
}

bool haveSameFields (const VexoResult& a, const VexoResult& b)
{
    bool same = true;

    auto compareField = [&] (const char*, auto member, auto...)
    { same = same && sameValue (a.*member, b.*member); };

    forEachField (compareField);
    return same;
}

bool equalsIgnoringCase (std::string_view a, std::string_view b) noexcept
{
    return a.size() == b.size()
           && std::equal (a.begin(), a.end(), b.begin(), [] (char x, char y)
                          { return juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) x) == juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) y); });
}

/** How each field of a row is read from its attribute, in the forms the writer uses. */
struct FieldReader
{
    std::string_view name;
    std::function<bool (VexoResult&, const ElementOnlyXml::Attribute&)> read;
};

const std::vector<FieldReader>& fieldReaders()
{
    static const auto readers = []
    {
        using Numbers = ElementOnlyXml::Numbers;
        std::vector<FieldReader> list;

        auto addReader = [&] (const char* name, auto member, auto...)
        {
            using T = FieldType<decltype (member)>;

            list.push_back ({ name, [member] (VexoResult& r, const ElementOnlyXml::Attribute& a)
                              {
                                  auto& value = r.*member;

                                  if constexpr (std::is_same_v<T, juce::int64>)
                                  {
                                      if (! IsoTimeStamp::isArchiveText (a.rawValue))
                                          return false;

                                      value = IsoTimeStamp::parse (a.getValue());
                                  }
                                  else if constexpr (std::is_same_v<T, juce::String>)
                                  {
                                      value = a.getValue();
                                  }
                                  else if constexpr (std::is_same_v<T, bool>)
                                  {
                                      if (! Numbers::isFlag (a.rawValue))
                                          return false;

                                      value = a.rawValue == "1";
                                  }
                                  else if constexpr (std::is_same_v<T, int>)
                                  {
                                      if (! Numbers::isInt (a.rawValue))
                                          return false;

                                      value = Numbers::readInt (a.rawValue);
                                  }
                                  else
                                  {
                                      if (! Numbers::isDouble (a.rawValue))
                                          return false;

                                      value = (T) Numbers::readDouble (a.rawValue);
                                  }

                                  return true;
                              } });
        };

        forEachField (addReader);
        return list;
    }();

    return readers;
}

/** Reads an archive of the shape the program writes, and nothing else: the root
    "Log_Table_Data_Archive", at most one "TABLE_HEADER" holding a layout in its "state" and at
    most one "ROWS" holding "ROW" elements with the fields' attributes, each in the form the writer
    gives it. The two tag names inside the root are matched ignoring case, as they always were;
    a row's attributes other than its time stamp may be missing and take the archive's defaults.
    Anything else, which the next save would drop, refuses the whole file. */
class ArchiveReader : public ElementOnlyXml::Visitor
{
public:
    std::optional<juce::String> headerState;
    std::optional<juce::OwnedArray<VexoResult>> rows;

    bool startElement (int depth, std::string_view name, const ElementOnlyXml::Attributes& attributes) override
    {
        if (depth == 0)
            return name == "Log_Table_Data_Archive" && attributes.empty();

        if (depth == 1)
        {
            insideRows = false;

            if (equalsIgnoringCase (name, "TABLE_HEADER") && ! headerState)
                return readHeader (attributes);

            if (equalsIgnoringCase (name, "ROWS") && ! rows && attributes.empty())
            {
                rows.emplace();
                insideRows = true;
                return true;
            }

            return false;
        }

        return depth == 2 && insideRows && name == "ROW" && readRow (attributes);
    }

private:
    bool readHeader (const ElementOnlyXml::Attributes& attributes)
    {
        headerState.emplace();

        for (auto& a : attributes)
        {
            if (a.name != "state")
                return false;

            *headerState = a.getValue();
        }

        return headerState->isEmpty() || HeaderLayout::fromString (*headerState).has_value();
    }

    bool readRow (const ElementOnlyXml::Attributes& attributes)
    {
        auto row = std::make_unique<VexoResult> (defaults);
        const auto& readers = fieldReaders();
        size_t next = 0;
        bool dated = false;

        for (auto& a : attributes)
        {
            // The writer's order first; any other order is looked up.
            if (next >= readers.size() || readers[next].name != a.name)
            {
                next = 0;

                while (next < readers.size() && readers[next].name != a.name)
                    ++next;

                if (next == readers.size())
                    return false;
            }

            dated = dated || next == 0;

            if (! readers[next++].read (*row, a))
                return false;
        }

        // Every version has written the time stamp: a row without one holds nothing measured,
        // and empty rows would swell a small file into a huge table and a huge save.
        if (! dated)
            return false;

        rows->add (row.release());
        return true;
    }

    const VexoResult defaults { *ResultsArchive::rowFromXml (juce::XmlElement ("ROW")) };
    bool insideRows = false;
};
} // namespace

//==============================================================================
ResultsArchive::ResultsArchive (const juce::File& location)
    : file (location)
{
}

std::unique_ptr<juce::XmlElement> ResultsArchive::rowToXml (const VexoResult& r)
{
    auto e = std::make_unique<juce::XmlElement> ("ROW");

    auto setField = [&] (const char* name, auto member, auto...)
    {
        using T = FieldType<decltype (member)>;
        const auto& value = r.*member;

        if constexpr (std::is_same_v<T, juce::int64>)
            e->setAttribute (name, IsoTimeStamp::format (value));
        else if constexpr (std::is_same_v<T, bool>)
            e->setAttribute (name, value ? 1 : 0);
        else if constexpr (std::is_floating_point_v<T>)
            e->setAttribute (name, juce::String (numberText (value)));
        else
            e->setAttribute (name, value);
    };

    forEachField (setField);

    return e;
}

std::unique_ptr<VexoResult> ResultsArchive::rowFromXml (const juce::XmlElement& e)
{
    // Absent attributes give the archive's own defaults, not the record's.
    auto r = std::make_unique<VexoResult>();

    auto readField = [&] (const char* name, auto member, auto... absent)
    {
        using T = FieldType<decltype (member)>;
        auto& value = r.get()->*member;

        if constexpr (std::is_same_v<T, juce::int64>)
            value = IsoTimeStamp::parse (e.getStringAttribute (name));
        else if constexpr (std::is_same_v<T, juce::String>)
            value = e.getStringAttribute (name);
        else if constexpr (std::is_same_v<T, bool>)
            value = readBoolAttribute (e, name);
        else if constexpr (std::is_same_v<T, int>)
            value = e.getIntAttribute (name, 0);
        else if constexpr (std::is_same_v<T, double>)
            value = e.getDoubleAttribute (name, 0.0);
        else
            value = readDoubleAttribute (e, name, absent...);
    };

    forEachField (readField);

    return r;
}

float readDoubleAttribute (const juce::XmlElement& element, juce::StringRef name, float defaultValue)
{
    return (float) element.getDoubleAttribute (name, (double) defaultValue);
}

bool readBoolAttribute (const juce::XmlElement& element, juce::StringRef name)
{
    return element.getIntAttribute (name, 0) == 1;
}

void ResultsArchive::load (juce::String& headerState, juce::OwnedArray<VexoResult>& results)
{
    // The file is read once, in one pass over the text, without the framework's parser: nothing
    // else is opened, and the time grows with the file's length only.
    ArchiveReader reader;

    if (! ElementOnlyXml::read (ElementOnlyXml::loadFileText (file), reader))
    {
        // Damaged, or not an archive of ours: it must survive the save that follows every start.
        unreadablePending = file.existsAsFile() && file.getSize() > 0;
        return;
    }

    unreadablePending = false;

    if (reader.headerState)
        headerState = *reader.headerState;

    if (reader.rows)
        results.swapWith (*reader.rows);
}

bool ResultsArchive::keepCopyOfUnreadableFile()
{
    if (! unreadablePending)
        return true;

    const auto copy = SafeFileWriter::unreadableCopyOf (file);

    if (file.copyFileTo (copy) && copy.getSize() == file.getSize())
    {
        unreadablePending = false;
        unreadableCopy = copy;
        juce::Logger::writeToLog ("Results archive could not be read; kept it as " + copy.getFullPathName());
        return true;
    }

    // Without a copy the damaged file is left alone rather than replaced.
    if (! unreadableCopyFailed)
        juce::Logger::writeToLog ("Results archive could not be read nor copied; it is left unchanged: "
                                  + file.getFullPathName());

    unreadableCopyFailed = true;
    return false;
}

juce::Result ResultsArchive::save (const juce::String& headerState, const juce::OwnedArray<VexoResult>& results)
{
    if (file.getFullPathName().isEmpty())
        return juce::Result::ok();

    const auto result = keepCopyOfUnreadableFile() ? writeFile (headerState, results)
                                                   : juce::Result::fail ("It could not be read, and no copy of it could be kept");

    // A full disk fails every save until room is made: one line for the whole streak.
    if (result.failed() && ! saveFailing)
        juce::Logger::writeToLog ("Results archive could not be saved to " + file.getFullPathName() + ": " + result.getErrorMessage());
    else if (result.wasOk() && saveFailing)
        juce::Logger::writeToLog ("Results archive saved again: " + file.getFullPathName());

    saveFailing = result.failed();
    return result;
}

juce::Result ResultsArchive::writeFile (const juce::String& headerState, const juce::OwnedArray<VexoResult>& results)
{
    const auto generation = ++saveGeneration;
    std::vector<const std::string*> rowTexts;
    rowTexts.reserve ((size_t) results.size());

    for (auto* r : results)
    {
        auto found = rowTextCache.find (r);

        if (found == rowTextCache.end() || ! haveSameFields (found->second.record, *r))
            found = rowTextCache.insert_or_assign (r, CachedRow { *r, makeRowText (*r), generation }).first;

        found->second.generation = generation;
        rowTexts.push_back (&found->second.text);
    }

    for (auto i = rowTextCache.begin(); i != rowTextCache.end();)
        i = i->second.generation != generation ? rowTextCache.erase (i) : std::next (i);

    std::string header;
    AttributeWriter headerWriter (header, 2, "TABLE_HEADER");
    headerWriter.text ("state", headerState);
    headerWriter.close();

    size_t total = 256 + header.size();

    for (auto* t : rowTexts)
        total += t->size() + 2;

    std::string text;
    text.reserve (total);
    text += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Log_Table_Data_Archive>\r\n";
    text += header;
    text += "\r\n";

    if (rowTexts.empty())
    {
        text += "  <ROWS/>";
    }
    else
    {
        text += "  <ROWS>";

        for (auto* t : rowTexts)
        {
            text += "\r\n";
            text += *t;
        }

        text += "\r\n  </ROWS>";
    }

    text += "\r\n</Log_Table_Data_Archive>\r\n";

    // Only a complete file may replace the archive: a full disk must not destroy it.
    return SafeFileWriter::replaceFile (file, text.data(), text.size());
}

#pragma once

#include "engine/VexoResult.h"

#include <memory>
#include <string>
#include <unordered_map>

/** The XML file that keeps the results table from one run to the next: the table header's
    layout text and every row with all fields of its result, in display order.

    Saving rewrites the whole file and replaces it only with a complete copy. A file that cannot
    be read is kept beside it as an "(unreadable)" copy before the first save replaces it.
    Message thread only.
*/
class ResultsArchive
{
public:
    explicit ResultsArchive (const juce::File& location);

    const juce::File& getFile() const { return file; }

    /** Replaces the header state and the rows from the file. A file without a readable document
        changes neither. */
    void load (juce::String& headerState, juce::OwnedArray<VexoResult>& rows);

    /** Writes the header state and the rows; the previous file stays when that fails, and the
        result holds the reason. The first failure after a success is logged, and so is the
        next success. */
    juce::Result save (const juce::String& headerState, const juce::OwnedArray<VexoResult>& rows);

    /** True while the rows saved last are not in the file. */
    bool lastSaveFailed() const { return saveFailing; }

    /** Where the last unreadable file was kept before it was replaced (none when it never
        happened). */
    const juce::File& getUnreadableCopy() const { return unreadableCopy; }

    static std::unique_ptr<juce::XmlElement> rowToXml (const VexoResult& result);
    static std::unique_ptr<VexoResult> rowFromXml (const juce::XmlElement& element);

private:
    bool keepCopyOfUnreadableFile();
    juce::Result writeFile (const juce::String& headerState, const juce::OwnedArray<VexoResult>& rows);

    juce::File file;

    // Text of each row as last written, so that a save only formats rows that changed.
    struct CachedRow
    {
        VexoResult record;
        std::string text;
        juce::uint32 generation = 0;
    };

    std::unordered_map<const VexoResult*, CachedRow> rowTextCache;
    juce::uint32 saveGeneration = 0;

    bool saveFailing = false;
    bool unreadablePending = false;
    bool unreadableCopyFailed = false;
    juce::File unreadableCopy;

    JUCE_DECLARE_NON_COPYABLE (ResultsArchive)
};

/** A float attribute of a row, read as a double and narrowed. */
float readDoubleAttribute (const juce::XmlElement& element, juce::StringRef name, float defaultValue);

/** A flag attribute of a row: true only when its leading integer is 1. */
bool readBoolAttribute (const juce::XmlElement& element, juce::StringRef name);

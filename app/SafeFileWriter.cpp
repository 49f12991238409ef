#include "SafeFileWriter.h"

bool SafeFileWriter::replaceFile (const juce::File& target, const void* data, size_t numBytes)
{
    juce::TemporaryFile temp (target);

    {
        juce::FileOutputStream out (temp.getFile());

        if (! out.openedOk())
            return false;

        const auto written = numBytes == 0 || out.write (data, numBytes);
        out.flush();

        if (! written || out.getStatus().failed())
            return false;
    }

    // A short write to a full disk reports no error from the buffered flush; the size tells.
    if (temp.getFile().getSize() != (juce::int64) numBytes)
        return false;

    return temp.overwriteTargetFileWithTemporary();
}

bool SafeFileWriter::saveIfNeeded (juce::PropertiesFile& settings)
{
    const juce::ScopedLock sl (settings.getLock());

    if (! settings.needsToBeSaved())
        return true;

    // Whatever happens here, the framework's own writer must not try again later (timer or
    // destructor): it would replace the file with a cut-off copy on a full disk.
    settings.setNeedsToBeSaved (false);

    const auto& file = settings.getFile();

    if (file == juce::File() || file.isDirectory() || ! file.getParentDirectory().createDirectory())
        return false;

    // The same document the framework writes for its XML storage format.
    juce::XmlElement doc ("PROPERTIES");
    auto& props = settings.getAllProperties();

    for (int i = 0; i < props.size(); ++i)
    {
        auto* e = doc.createNewChildElement ("VALUE");
        e->setAttribute ("name", props.getAllKeys()[i]);

        if (auto childElement = juce::parseXML (props.getAllValues()[i]))
            e->addChildElement (childElement.release());
        else
            e->setAttribute ("val", props.getAllValues()[i]);
    }

    juce::MemoryOutputStream text;
    doc.writeTo (text, {});
    return replaceFile (file, text.getData(), text.getDataSize());
}

#include "SafeFileWriter.h"

#if ! JUCE_WINDOWS
    #include <fcntl.h>
    #include <sys/stat.h>
    #include <unistd.h>

    #include <cerrno>
    #include <cstdlib>
    #include <cstring>
#endif

namespace
{
#if ! JUCE_WINDOWS
// The kernel's own limit for a chain of links.
constexpr int maxLinksToFollow = 40;

juce::Result errnoResult (int error)
{
    return juce::Result::fail (std::strerror (error));
}

/** Where a link points, read from the folder the link really is in: a ".." in its text must
    not be undone against a path that reaches that folder through another link. */
juce::File linkedTargetOf (const juce::File& link)
{
    auto folder = link.getParentDirectory();

    if (auto* real = ::realpath (folder.getFullPathName().toRawUTF8(), nullptr))
    {
        folder = juce::File (juce::String::fromUTF8 (real));
        std::free (real);
    }

    return folder.getChildFile (link.getNativeLinkedTarget());
}

bool isRegularFile (const juce::File& f)
{
    struct stat info = {};
    return ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

/** Writes the whole file through a new descriptor: the permissions are set before the first
    byte, and every step's own error is the reason given. */
juce::Result writeNewFile (const juce::File& file, const struct stat* replaced, const void* data, size_t numBytes)
{
    const auto fd = ::open (file.getFullPathName().toRawUTF8(),
                            O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                            replaced != nullptr ? 0600 : 0644);

    if (fd < 0)
        return errnoResult (errno);

    auto result = [&]
    {
        if (replaced != nullptr)
        {
            // Owner and group first: changing them may clear set-id bits that the mode then
            // restores. Only a privileged process may give a file away.
            if (::fchown (fd, replaced->st_uid, replaced->st_gid) != 0 && errno != EPERM)
                return errnoResult (errno);

            if (::fchmod (fd, replaced->st_mode & 07777) != 0)
                return errnoResult (errno);
        }

        auto* next = static_cast<const char*> (data);

        for (auto left = numBytes; left > 0;)
        {
            const auto written = ::write (fd, next, left);

            if (written < 0)
            {
                if (errno == EINTR)
                    continue;

                return errnoResult (errno);
            }

            next += written;
            left -= (size_t) written;
        }

        return ::fsync (fd) == 0 ? juce::Result::ok() : errnoResult (errno);
    }();

    if (::close (fd) != 0 && result.wasOk())
        result = errnoResult (errno);

    return result;
}
#endif

/** The file at the end of a chain of symbolic links (the file itself when it is none). */
juce::Result resolveLinks (const juce::File& file, juce::File& resolved)
{
    resolved = file;

   #if ! JUCE_WINDOWS
    for (int followed = 0; resolved.isSymbolicLink(); ++followed)
    {
        if (followed == maxLinksToFollow)
            return errnoResult (ELOOP);

        resolved = linkedTargetOf (resolved);
    }
   #endif

    return juce::Result::ok();
}

bool isLeftOverCopyName (const juce::String& name, const juce::String& prefix, const juce::String& extension)
{
    if (! name.startsWith (prefix) || ! name.endsWith (extension))
        return false;

    const auto digits = name.substring (prefix.length(), name.length() - extension.length());
    return digits.isNotEmpty() && digits.containsOnly ("0123456789abcdef");
}
} // namespace

juce::Result SafeFileWriter::replaceFile (const juce::File& target, const void* data, size_t numBytes)
{
   #if ! JUCE_WINDOWS
    // Through a link, its target is replaced (a dangling link's target is created), so that the
    // link keeps working; the temporary file goes beside it, on the same file system.
    juce::File file;

    if (auto resolved = resolveLinks (target, file); resolved.failed())
        return resolved;

    struct stat replaced = {};
    const auto exists = ::stat (file.getFullPathName().toRawUTF8(), &replaced) == 0;

    if (! exists && errno != ENOENT)
        return errnoResult (errno);

    if (exists && S_ISDIR (replaced.st_mode))
        return errnoResult (EISDIR);

    if (exists && ! S_ISREG (replaced.st_mode))
        return juce::Result::fail ("Not a regular file");

    juce::TemporaryFile temp (file);

    if (auto written = writeNewFile (temp.getFile(), exists ? &replaced : nullptr, data, numBytes); written.failed())
        return written;

    if (::rename (temp.getFile().getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()) != 0)
        return errnoResult (errno);

    return juce::Result::ok();
   #else
    if (target.isDirectory())
        return juce::Result::fail ("Is a directory");

    juce::TemporaryFile temp (target);

    {
        juce::FileOutputStream out (temp.getFile());

        if (! out.openedOk())
            return out.getStatus();

        const auto written = numBytes == 0 || out.write (data, numBytes);
        out.flush();

        if (out.getStatus().failed())
            return out.getStatus();

        if (! written)
            return juce::Result::fail ("Not every byte could be written");
    }

    // A short write to a full disk reports no error from the buffered flush; the size tells.
    if (temp.getFile().getSize() != (juce::int64) numBytes)
        return juce::Result::fail ("Not every byte could be written");

    if (! temp.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("The temporary file could not replace it");

    return juce::Result::ok();
   #endif
}

juce::Result SafeFileWriter::saveIfNeeded (juce::PropertiesFile& settings)
{
    const juce::ScopedLock sl (settings.getLock());

    if (! settings.needsToBeSaved())
        return juce::Result::ok();

    const auto& file = settings.getFile();

    if (file == juce::File())
        return juce::Result::fail ("No settings file");

    if (auto folder = file.getParentDirectory().createDirectory(); folder.failed())
        return folder;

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
    auto result = replaceFile (file, text.getData(), text.getDataSize());

    // Changes not yet in the file stay marked, so that the next save writes them.
    if (result.wasOk())
        settings.setNeedsToBeSaved (false);

    return result;
}

juce::File SafeFileWriter::unreadableCopyOf (const juce::File& file)
{
    return file.getSiblingFile (file.getFileNameWithoutExtension() + " (unreadable)" + file.getFileExtension())
        .getNonexistentSibling (true);
}

void SafeFileWriter::removeLeftOverCopies (const juce::File& target)
{
    juce::File file;

    if (target == juce::File() || resolveLinks (target, file).failed())
        return;

    // The framework's temporary file name: the file's own name, "_temp", lower-case hex digits,
    // its own extension.
    const auto prefix = file.getFileNameWithoutExtension() + "_temp";
    const auto extension = file.getFileExtension();

    for (auto& f : file.getParentDirectory().findChildFiles (juce::File::findFiles, false))
    {
        if (! isLeftOverCopyName (f.getFileName(), prefix, extension))
            continue;

       #if ! JUCE_WINDOWS
        const auto plainFile = isRegularFile (f);
       #else
        const auto plainFile = f.existsAsFile() && ! f.isSymbolicLink();
       #endif

        if (plainFile && f.deleteFile())
            juce::Logger::writeToLog ("Removed a left-over temporary copy: " + f.getFullPathName());
    }
}

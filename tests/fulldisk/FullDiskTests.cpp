// Runs as root inside its own mount namespace (see tests/scripts/full-disk.sh): every case mounts a
// small tmpfs, fills it to an exact number of free pages and lets the program save.
#include "app/LogTab.h"
#include "app/MainAppWindow.h"
#include "app/TarnwickApplication.h"
#include "results/ResultTableModel.h"
#include "storage/SafeFileWriter.h"
#include "support/AlertRecorder.h"
#include "support/SampleResults.h"
#include "support/TestLogger.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace
{
const auto pageSize = (juce::int64) sysconf (_SC_PAGESIZE);

juce::int64 pagesFor (juce::int64 bytes) { return (bytes + pageSize - 1) / pageSize; }

/** A tmpfs mounted over a folder for the lifetime of the object. */
class ScratchDisk
{
public:
    explicit ScratchDisk (const juce::File& mountPoint)
        : folder (mountPoint)
    {
        folder.createDirectory();
        const auto options = "size=" + std::to_string (2 * 1024 * 1024);
        mounted = ::mount ("tmpfs", folder.getFullPathName().toRawUTF8(), "tmpfs", 0, options.c_str()) == 0;
        error = mounted ? 0 : errno;
    }

    ~ScratchDisk()
    {
        if (mounted)
            ::umount2 (folder.getFullPathName().toRawUTF8(), MNT_DETACH);
    }

    juce::int64 freeBytes() const
    {
        struct statvfs s = {};
        ::statvfs (folder.getFullPathName().toRawUTF8(), &s);
        return (juce::int64) s.f_bavail * (juce::int64) s.f_frsize;
    }

    /** Fills the disk with a filler file, then gives back exactly the given number of pages. */
    void leaveFreePages (juce::int64 pages)
    {
        const auto path = filler().getFullPathName().toStdString();
        const auto fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        ASSERT_GE (fd, 0);
        std::vector<char> page ((size_t) pageSize, 'f');

        while (::write (fd, page.data(), page.size()) == (ssize_t) page.size())
        {
        }

        const auto size = ::lseek (fd, 0, SEEK_END);
        ASSERT_GE (size, pages * pageSize);
        ASSERT_EQ (::ftruncate (fd, size - pages * pageSize), 0);
        ::close (fd);
        ASSERT_EQ (freeBytes(), pages * pageSize);
    }

    void makeRoom() { filler().deleteFile(); }

    juce::File filler() const { return folder.getChildFile ("filler"); }

    juce::File folder;
    bool mounted = false;
    int error = 0;
};

juce::MemoryBlock bytesOf (const juce::File& f)
{
    juce::MemoryBlock data;
    f.loadFileAsData (data);
    return data;
}

/** Nothing but the expected files: a failed save must not leave its temporary file behind. */
juce::String fileNamesIn (const juce::File& folder)
{
    juce::StringArray names;

    for (auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
        names.add (f.getFileName());

    names.sort (true);
    return names.joinIntoString (" | ");
}

juce::File scratchFolder (const juce::String& name)
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (name);
}

juce::File configFolder() { return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory); }

int rowsIn (const juce::File& archive)
{
    auto xml = juce::parseXML (archive);
    auto* rows = xml != nullptr ? xml->getChildByName ("ROWS") : nullptr;
    return rows != nullptr ? rows->getNumChildElements() : -1;
}
} // namespace

// Archives below, at and above the file stream's 16384-byte buffer, with every amount of free
// space from none to enough: the archive is either the complete new text or the old one.
TEST (FullDisk, ArchiveIsReplacedOnlyByACompleteFile)
{
    const std::vector<juce::int64> sizes { 3000, 16383, 16384, 16385, 40000 };

    for (const auto size : sizes)
    {
        // Old rows, and a new result whose notes bring the new archive to the wanted size.
        std::vector<VexoResult> oldRows;

        for (int i = 0; i < (int) size / 1500; ++i)
            oldRows.push_back (makeSampleResult (1700000000000 + i * 1000, 400 + i));

        auto newRow = makeSampleResult (1800000000000, 999);
        newRow.notes = {};

        juce::MemoryBlock expected;

        {
            const auto file = scratchFolder ("reference").getChildFile ("archive.xml");
            file.getParentDirectory().createDirectory();
            file.deleteFile();
            ResultTableModel model (file);

            for (auto& r : oldRows)
                model.addResult (r);

            model.addResult (newRow);
            const auto shortBy = size - file.getSize();
            ASSERT_GE (shortBy, 0);
            newRow.notes = juce::String::repeatedString ("n", (int) shortBy);
            model.removeRow (model.getNumRows() - 1);
            model.addResult (newRow);
            expected = bytesOf (file);
            ASSERT_EQ ((juce::int64) expected.getSize(), size);
        }

        for (juce::int64 free = 0; free <= pagesFor (size) + 1; ++free)
        {
            SCOPED_TRACE ("archive of " + juce::String (size) + " bytes, " + juce::String (free) + " pages free");
            ScratchDisk disk (scratchFolder ("disk"));
            ASSERT_TRUE (disk.mounted) << std::strerror (disk.error) << " (needs root in a mount namespace)";

            const auto file = disk.folder.getChildFile ("Log table data archive.xml");
            ResultTableModel model (file);

            for (auto& r : oldRows)
                model.addResult (r);

            const auto previous = bytesOf (file);
            ASSERT_GT (previous.getSize(), 0u);
            disk.leaveFreePages (free);

            model.addResult (newRow);

            if (free < pagesFor (size))
                EXPECT_TRUE (bytesOf (file) == previous) << "archive is " << file.getSize() << " bytes";
            else
                EXPECT_TRUE (bytesOf (file) == expected) << "archive is " << file.getSize() << " bytes";

            EXPECT_EQ (fileNamesIn (disk.folder), "filler | " + file.getFileName());

            // The rows stay in memory, so the next save after room was made writes them all.
            disk.makeRoom();
            model.saveArchive();
            EXPECT_TRUE (bytesOf (file) == expected);
        }
    }
}

// The window writes its settings at close. A settings file that holds more than one page (here
// values kept from the file, each as long as a value may be) is cut short by a full disk unless
// the save checks its writes.
TEST (FullDisk, SettingsFileIsReplacedOnlyByACompleteFile)
{
    const auto configFolder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    const auto settingsFile = configFolder.getChildFile ("Tarnwick").getChildFile ("Tarnwick.settings");
    constexpr int numKept = 24;
    const auto kept = juce::String::repeatedString ("kept ", 50);
    juce::String stored = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n";

    for (int i = 0; i < numKept; ++i)
        stored << "  <VALUE name=\"Kept" << i << "\" val=\"" << kept << "\"/>\n";

    stored << "  <VALUE name=\"Application\">\n    <Application WindowWidth=\"900\" WindowHeight=\"700\"/>\n"
              "  </VALUE>\n</PROPERTIES>\n";
    ASSERT_GT ((juce::int64) stored.getNumBytesAsUTF8(), pageSize);

    for (juce::int64 free = 0; free <= 3; ++free)
    {
        SCOPED_TRACE (juce::String (free) + " pages free");
        ScratchDisk disk (configFolder);
        ASSERT_TRUE (disk.mounted) << std::strerror (disk.error) << " (needs root in a mount namespace)";
        ASSERT_TRUE (settingsFile.getParentDirectory().createDirectory());
        ASSERT_TRUE (settingsFile.replaceWithText (stored));
        const auto before = settingsFile.loadFileAsString();

        auto app = std::make_unique<TarnwickApplication>();
        app->initialise ({});
        app->mainWindow->setSize (1000, 800);
        disk.leaveFreePages (free);
        juce::StringArray failures;

        {
            TestLogger log;
            app->shutdown();
            failures = log.linesStartingWith ("Settings could not be saved");
        }

        // The test logger put back the program's own, which goes now.
        juce::Logger::setCurrentLogger (nullptr);
        app.reset();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

        const auto text = settingsFile.loadFileAsString();
        auto xml = juce::parseXML (text);
        ASSERT_NE (xml, nullptr) << "settings file cut to " << settingsFile.getSize() << " bytes";

        if (text == before)
        {
            // Not enough room: the previous file stays as it was, and the log says why.
            EXPECT_LT (free, 3);
            EXPECT_EQ (failures.joinIntoString ("\n"), "Settings could not be saved to " + settingsFile.getFullPathName() + ": No space left on device");
            continue;
        }

        EXPECT_TRUE (failures.isEmpty()) << failures.joinIntoString ("\n");

        EXPECT_GE (free, pagesFor (settingsFile.getSize()));
        for (int i = 0; i < numKept; ++i)
        {
            auto* keptValue = xml->getChildByAttribute ("name", "Kept" + juce::String (i));
            ASSERT_NE (keptValue, nullptr);
            EXPECT_EQ (keptValue->getStringAttribute ("val"), kept);
        }

        auto* application = xml->getChildByAttribute ("name", "Application");
        ASSERT_NE (application, nullptr);
        ASSERT_NE (application->getFirstChildElement(), nullptr);
        EXPECT_EQ (application->getFirstChildElement()->getIntAttribute ("WindowWidth"), 1000);
    }
}

// A measurement that cannot be saved is told once in a box and logged once with the reason; later
// failures only try again. Once room is made, the next measurement, or the close, writes every
// row kept in the table.
TEST (FullDisk, AFailedArchiveSaveIsToldOnceAndEveryRowIsWrittenOnceThereIsRoom)
{
    for (const auto atClose : { false, true })
    {
        SCOPED_TRACE (atClose ? "room made before the close" : "room made before the next measurement");
        ScratchDisk disk (configFolder());
        ASSERT_TRUE (disk.mounted) << std::strerror (disk.error) << " (needs root in a mount namespace)";

        AlertRecorder recorder;
        TestLogger log;
        auto tab = std::make_unique<LogTab>();
        const auto archive = tab->resultsModel.getArchiveFile();
        ASSERT_TRUE (archive.isAChildOf (disk.folder));

        tab->addResult (makeSampleResult (1700000000000, 1));
        ASSERT_EQ (rowsIn (archive), 1);

        disk.leaveFreePages (0);
        tab->addResult (makeSampleResult (1700000001000, 2));
        tab->addResult (makeSampleResult (1700000002000, 3));
        tab->resultsModel.setCellText (0, TableComponent::notesColumnId, "edited on a full disk");
        AlertRecorder::pumpMessages();

        EXPECT_EQ (rowsIn (archive), 1);
        ASSERT_EQ (recorder.alerts.size(), 1u);
        EXPECT_EQ (recorder.alerts[0].icon, juce::MessageBoxIconType::WarningIcon);
        EXPECT_TRUE (recorder.alerts[0].message.contains (archive.getFullPathName())) << recorder.alerts[0].message;
        EXPECT_TRUE (recorder.alerts[0].message.contains ("No space left on device")) << recorder.alerts[0].message;
        EXPECT_EQ (log.linesStartingWith ("Results archive could not be saved").joinIntoString ("\n"),
                   "Results archive could not be saved to " + archive.getFullPathName() + ": No space left on device");
        AlertRecorder::dismissAll();

        disk.makeRoom();

        if (atClose)
            tab.reset();
        else
            tab->addResult (makeSampleResult (1700000003000, 4));

        EXPECT_EQ (rowsIn (archive), atClose ? 3 : 4);
        EXPECT_TRUE (archive.loadFileAsString().contains ("edited on a full disk"));
        EXPECT_EQ (recorder.alerts.size(), 1u);
        EXPECT_EQ (log.linesStartingWith ("Results archive could not be saved").size(), 1);
        EXPECT_EQ (log.countLines ("Results archive saved again: " + archive.getFullPathName()), 1);
        tab.reset();
    }
}

// A settings save that fails keeps the settings marked as changed, and the framework's own writer
// never writes them (on a full disk it would leave a cut-off file); the close writes them once
// there is room.
TEST (FullDisk, SettingsStayChangedAfterAFailedSaveAndAreWrittenAtCloseOnceThereIsRoom)
{
    ScratchDisk disk (configFolder());
    ASSERT_TRUE (disk.mounted) << std::strerror (disk.error) << " (needs root in a mount namespace)";
    const auto settingsFile = configFolder().getChildFile ("Tarnwick").getChildFile ("Tarnwick.settings");

    auto start = []
    {
        auto app = std::make_unique<TarnwickApplication>();
        app->initialise ({});
        return app;
    };

    auto stop = [] (std::unique_ptr<TarnwickApplication>& app)
    {
        app->shutdown();
        app.reset();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    };

    // A first run stores the window's settings: the close of the next one then changes nothing
    // of its own.
    auto app = start();
    stop (app);
    const auto before = settingsFile.loadFileAsString();
    ASSERT_TRUE (before.contains ("WindowWidth"));

    app = start();
    auto* settings = app->appProperties.getUserSettings();
    ASSERT_NE (settings, nullptr);
    const auto note = juce::String::repeatedString ("a note longer than a page ", 400);
    settings->setValue ("Note", note);

    disk.leaveFreePages (0);
    EXPECT_FALSE (SafeFileWriter::saveIfNeeded (*settings));
    EXPECT_TRUE (settings->needsToBeSaved());

    disk.leaveFreePages (1);
    settings->saveIfNeeded();
    EXPECT_EQ (settingsFile.loadFileAsString(), before);

    disk.makeRoom();
    stop (app);

    auto xml = juce::parseXML (settingsFile);
    ASSERT_NE (xml, nullptr) << settingsFile.loadFileAsString();
    auto* saved = xml->getChildByAttribute ("name", "Note");
    ASSERT_NE (saved, nullptr) << settingsFile.loadFileAsString();
    EXPECT_EQ (saved->getStringAttribute ("val"), note);
}

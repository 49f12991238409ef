// How the archive and the settings file are replaced on disk: through links, with their
// permissions, and the temporary copies that saves cut short leave behind.
#include "app/MainAppWindow.h"
#include "app/TarnwickApplication.h"
#include "results/ResultTableModel.h"
#include "storage/SafeFileWriter.h"
#include "support/SampleResults.h"

#include <gtest/gtest.h>

#if ! JUCE_WINDOWS
    #include <sys/stat.h>
    #include <unistd.h>
#endif

namespace
{
juce::File archiveIn (const juce::File& folder) { return folder.getChildFile ("Log table data archive.xml"); }

juce::File settingsFile() { return freshApplicationDataFolder().getChildFile ("Tarnwick.settings"); }

int rowsIn (const juce::File& archive)
{
    auto xml = juce::parseXML (archive);

    if (xml == nullptr || xml->getChildByName ("ROWS") == nullptr)
        return -1;

    return xml->getChildByName ("ROWS")->getNumChildElements();
}

/** Starts the whole program under the test's HOME and closes it, which writes the settings. */
void runProgramOnce()
{
    auto app = std::make_unique<TarnwickApplication>();
    app->initialise ({});
    app->shutdown();
    app.reset();
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

#if ! JUCE_WINDOWS
struct stat statOf (const juce::File& f)
{
    struct stat info = {};
    ::lstat (f.getFullPathName().toRawUTF8(), &info);
    return info;
}

void link (const juce::String& target, const juce::File& linkFile)
{
    ASSERT_EQ (::symlink (target.toRawUTF8(), linkFile.getFullPathName().toRawUTF8()), 0);
}
#endif
} // namespace

#if ! JUCE_WINDOWS
// The new file takes the old one's permission bits, and its owner and group where the process may
// set them (as root here).
TEST (SavedFiles, ArchiveKeepsItsPermissionsAndOwner)
{
    for (const mode_t mode : std::initializer_list<mode_t> { 0600, 0640, 0604 })
    {
        SCOPED_TRACE (juce::String::formatted ("mode %o", (unsigned) mode));
        const auto archive = archiveIn (freshApplicationDataFolder());
        ResultTableModel model (archive);
        ASSERT_EQ (::chmod (archive.getFullPathName().toRawUTF8(), mode), 0);

        if (::geteuid() == 0)
        {
            ASSERT_EQ (::chown (archive.getFullPathName().toRawUTF8(), 4321, 8765), 0);
        }

        const auto before = statOf (archive);
        model.addResult (makeSampleResult());

        const auto after = statOf (archive);
        EXPECT_EQ (rowsIn (archive), 1);
        EXPECT_EQ (after.st_mode & 07777, mode);
        EXPECT_EQ (after.st_uid, before.st_uid);
        EXPECT_EQ (after.st_gid, before.st_gid);
    }
}

// A link to the archive, directly or through a chain of absolute and relative links, stays a
// link; the file at its end holds the new rows and keeps its mode.
TEST (SavedFiles, SymlinkedArchiveStaysALinkAndItsTargetIsUpdated)
{
    struct Case
    {
        const char* name;
        int links;
        bool relative;
    };

    for (auto c : { Case { "one absolute link", 1, false }, Case { "a chain of relative links", 3, true } })
    {
        SCOPED_TRACE (c.name);
        const auto folder = freshApplicationDataFolder();
        const auto realFolder = folder.getChildFile ("elsewhere");
        ASSERT_TRUE (realFolder.createDirectory());
        const auto target = archiveIn (realFolder);

        {
            ResultTableModel seed (target);
            seed.addResult (makeSampleResult (1700000000000, 1));
        }

        ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0600), 0);

        // link n points at link n + 1, the last at the archive.
        auto next = target;

        for (int i = c.links; --i >= 0;)
        {
            const auto linkFile = i == 0 ? archiveIn (folder) : folder.getChildFile ("link" + juce::String (i));
            link (c.relative ? next.getRelativePathFrom (folder) : next.getFullPathName(), linkFile);
            next = linkFile;
        }

        ResultTableModel model (archiveIn (folder));
        ASSERT_EQ (model.getNumRows(), 1);
        model.addResult (makeSampleResult (1700000001000, 2));

        EXPECT_TRUE (archiveIn (folder).isSymbolicLink());
        EXPECT_EQ (rowsIn (target), 2);
        EXPECT_EQ (statOf (target).st_mode & 07777, 0600u);
        EXPECT_EQ (realFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "no temporary file left";
    }
}

// A relative link in a folder reached through a folder link points from the real folder, as the
// system follows it: its ".." is not undone against the path's text.
TEST (SavedFiles, RelativeLinkIsFollowedFromTheFolderItReallyIsIn)
{
    const auto folder = freshApplicationDataFolder();
    const auto realFolder = folder.getChildFile ("real/inner");
    ASSERT_TRUE (realFolder.createDirectory());
    const auto target = folder.getChildFile ("real/archive.xml");

    {
        ResultTableModel seed (target);
        seed.addResult (makeSampleResult (1700000000000, 1));
    }

    link ("real/inner", folder.getChildFile ("shortcut"));
    const auto archive = folder.getChildFile ("shortcut").getChildFile ("archive.xml");
    link ("../archive.xml", archive);

    ResultTableModel model (archive);
    ASSERT_EQ (model.getNumRows(), 1);
    model.addResult (makeSampleResult (1700000001000, 2));

    EXPECT_TRUE (archive.isSymbolicLink());
    EXPECT_EQ (rowsIn (target), 2);
    EXPECT_FALSE (folder.getChildFile ("archive.xml").exists());
}

// A link whose file is missing gets the file created where it points, so the link then works.
TEST (SavedFiles, DanglingLinkGetsItsFileCreated)
{
    const auto folder = freshApplicationDataFolder();
    ASSERT_TRUE (folder.getChildFile ("elsewhere").createDirectory());
    const auto linkFile = folder.getChildFile ("saved.txt");
    link ("elsewhere/missing.txt", linkFile);

    EXPECT_TRUE (SafeFileWriter::replaceFile (linkFile, "new text", 8));

    EXPECT_TRUE (linkFile.isSymbolicLink());
    EXPECT_EQ (folder.getChildFile ("elsewhere/missing.txt").loadFileAsString(), "new text");
    EXPECT_EQ (linkFile.loadFileAsString(), "new text");
}

// A directory, directly or behind a link, is not a file to replace: the save fails and nothing
// changes.
TEST (SavedFiles, DirectoryOrLinkToOneIsNotReplaced)
{
    const auto folder = freshApplicationDataFolder();
    const auto directory = folder.getChildFile ("a folder");
    ASSERT_TRUE (directory.getChildFile ("inside").createDirectory());
    const auto linkFile = folder.getChildFile ("link to a folder");
    link (directory.getFullPathName(), linkFile);

    for (auto& f : { directory, linkFile })
    {
        SCOPED_TRACE (f.getFileName());
        const auto result = SafeFileWriter::replaceFile (f, "text", 4);

        EXPECT_FALSE (result);
        EXPECT_TRUE (linkFile.isSymbolicLink());
        EXPECT_TRUE (directory.getChildFile ("inside").isDirectory());
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);
    }
}

// The window writes the settings at close: through a link to them, into the linked file, with
// its mode kept.
TEST (SavedFiles, SymlinkedSettingsStayALinkAndTheirTargetIsUpdated)
{
    const auto settings = settingsFile();
    const auto target = settings.getParentDirectory().getChildFile ("elsewhere").getChildFile ("mine.settings");
    ASSERT_TRUE (target.getParentDirectory().createDirectory());
    ASSERT_TRUE (target.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                         "  <VALUE name=\"Kept\" val=\"yes\"/>\n</PROPERTIES>\n"));
    ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0600), 0);
    link ("elsewhere/mine.settings", settings);

    runProgramOnce();

    EXPECT_TRUE (settings.isSymbolicLink());
    auto xml = juce::parseXML (target);
    ASSERT_NE (xml, nullptr);
    EXPECT_NE (xml->getChildByAttribute ("name", "Kept"), nullptr);
    EXPECT_NE (xml->getChildByAttribute ("name", "Application"), nullptr) << target.loadFileAsString();
    EXPECT_EQ (statOf (target).st_mode & 07777, 0600u);
}
#endif

// A save cut short leaves "<name>_temp<hex><extension>" beside the file. At start the program
// removes exactly those of its archive and its settings, and nothing else.
TEST (SavedFiles, LeftOverTemporaryCopiesAreRemovedAtStart)
{
    const auto folder = freshApplicationDataFolder();
    ASSERT_TRUE (folder.createDirectory());

    const juce::StringArray leftOvers { "Log table data archive_temp1a2b3c4d.xml",
                                        "Log table data archive_temp0.xml",
                                        "Log table data archive_tempffffffff.xml",
                                        "Tarnwick_temp7e.settings" };

    const juce::StringArray nearMisses { "Log table data archive_temp.xml",
                                         "Log table data archive_temp12g4.xml",
                                         "Log table data archive_temp1A2B.xml",
                                         "Log table data archive_temp1a2b_2.xml",
                                         "Log table data archive_temp1a2b.xml.bak",
                                         "Log table data archive_temp1a2b.txt",
                                         "log table data archive_temp1a2b.xml",
                                         "Log table data archive temp1a2b.xml",
                                         "Log table data archive (unreadable).xml",
                                         "Other_temp1a2b.xml",
                                         "Tarnwick_temp7e.settings~",
                                         "Tarnwick_temp7e.xml" };

    for (auto& name : leftOvers)
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("cut off <"));

    for (auto& name : nearMisses)
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("keep"));

    // A folder with a matching name is no copy.
    ASSERT_TRUE (folder.getChildFile ("Log table data archive_temp5.xml").getChildFile ("inside").createDirectory());

   #if ! JUCE_WINDOWS
    // Nor is a link with a matching name, nor the file it points to.
    link ("Other_temp1a2b.xml", folder.getChildFile ("Tarnwick_temp8.settings"));
   #endif

    auto app = std::make_unique<TarnwickApplication>();
    app->initialise ({});

    for (auto& name : leftOvers)
        EXPECT_FALSE (folder.getChildFile (name).exists()) << name;

    for (auto& name : nearMisses)
        EXPECT_EQ (folder.getChildFile (name).loadFileAsString(), "keep") << name;

    EXPECT_TRUE (folder.getChildFile ("Log table data archive_temp5.xml").getChildFile ("inside").isDirectory());

   #if ! JUCE_WINDOWS
    EXPECT_TRUE (folder.getChildFile ("Tarnwick_temp8.settings").isSymbolicLink());
   #endif

    app->shutdown();
    app.reset();
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

#if ! JUCE_WINDOWS
// The copies are made beside the file a link names, so that is where they are looked for.
TEST (SavedFiles, LeftOverCopiesBesideALinkedArchiveAreRemoved)
{
    const auto folder = freshApplicationDataFolder();
    const auto realFolder = folder.getChildFile ("elsewhere");
    ASSERT_TRUE (realFolder.createDirectory());
    ASSERT_TRUE (archiveIn (realFolder).replaceWithText (""));
    link (archiveIn (realFolder).getFullPathName(), archiveIn (folder));

    const auto leftOver = realFolder.getChildFile ("Log table data archive_temp2c.xml");
    const auto besideTheLink = folder.getChildFile ("Log table data archive_temp2c.xml");
    ASSERT_TRUE (leftOver.replaceWithText ("cut off <"));
    ASSERT_TRUE (besideTheLink.replaceWithText ("cut off <"));

    ResultTableModel model (archiveIn (folder));

    EXPECT_FALSE (leftOver.exists());
    EXPECT_TRUE (besideTheLink.exists()) << "only the folder where copies are made is cleaned";
}
#endif

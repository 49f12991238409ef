/*
 * Tests the application object: its name and single-instance rule, the log file with its opening
 * and closing banners, trimming of an oversized log, where and how settings are stored, and how
 * settings nested too deep to parse are handled. Tests that start the program call initialise with
 * no arguments and shutdown before they read what was left in the program's data folder.
 */
#include "app/MainAppWindow.h"
#include "app/TarnwickApplication.h"
#include "storage/SafeFileWriter.h"

#include <gtest/gtest.h>

namespace
{
juce::File appDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Tarnwick");
}

juce::File applicationLogFile() { return appDataFolder().getChildFile ("Tarnwick application log.txt"); }

// The rule is 58 asterisks, so a rule line with its line breaks is 2 + 58 + 2 = 62 bytes, the
// length checked after a trimmed log.
juce::String asterisks() { return juce::String::repeatedString ("*", 58); }

// The application object registers itself as the framework's one instance, so each test makes one.
struct ApplicationObject : public ::testing::Test
{
    TarnwickApplication app;
};
} // namespace

TEST_F (ApplicationObject, NamesTheProgramAndAllowsOneInstance)
{
    EXPECT_EQ (app.getApplicationName(), "Tarnwick");
    EXPECT_EQ (app.getApplicationVersion(), "1.0.5");
    EXPECT_FALSE (app.moreThanOneInstanceAllowed());
    EXPECT_EQ (&TarnwickApplication::getApp(), &app);
}

TEST_F (ApplicationObject, StartUpOpensTheLogWithItsBannerAndMakesItCurrent)
{
    // Start-up writes into the user's application data folder, so the test stops unless that
    // folder lies under the test home.
    ASSERT_TRUE (appDataFolder().getFullPathName().contains ("tarnwick-home-")) << "not under the test home";

    app.initialise ({});

    ASSERT_NE (app.appLogger, nullptr);
    EXPECT_EQ (juce::Logger::getCurrentLogger(), app.appLogger.get());
    EXPECT_EQ (app.appLogger->getLogFile(), applicationLogFile());

    const auto text = applicationLogFile().loadFileAsString();
    // The log opens with a line break, the asterisk rule, the name and version, and a start line,
    // and the banner ends with an empty line.
    EXPECT_TRUE (text.startsWith ("\r\n" + asterisks() + "\r\nTarnwick 1.0.5\r\nLog started: ")) << text;
    EXPECT_TRUE (text.endsWith ("\r\n\r\n")) << text;

    juce::Logger::writeToLog ("a line from anywhere");
    // writeToLog goes to the current logger, here the application's file, and each line ends with
    // CRLF.
    EXPECT_TRUE (applicationLogFile().loadFileAsString().endsWith ("a line from anywhere\r\n"));

    app.shutdown();
}

TEST_F (ApplicationObject, SettingsLiveInTheProgramsFolderAsXml)
{
    app.initialise ({});

    auto* settings = app.appProperties.getUserSettings();
    ASSERT_NE (settings, nullptr);
    EXPECT_EQ (settings->getFile(), appDataFolder().getChildFile ("Tarnwick.settings"));

    const auto& options = app.appProperties.getStorageParameters();
    EXPECT_EQ (options.millisecondsBeforeSaving, 3000);
    EXPECT_FALSE (options.ignoreCaseOfKeyNames);
    EXPECT_FALSE (options.commonToAllUsers);
    EXPECT_EQ (options.storageFormat, juce::PropertiesFile::storeAsXML);

    // Only the program's own writer saves them: the framework's leaves the file alone.
    settings->setValue ("Key", "value");
    settings->saveIfNeeded();
    EXPECT_FALSE (settings->getFile().exists());
    ASSERT_TRUE (SafeFileWriter::saveIfNeeded (*settings));
    auto xml = juce::parseXML (settings->getFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PROPERTIES");

    app.shutdown();
}

TEST_F (ApplicationObject, ShutDownWritesTheClosingLinesLastAndClearsTheLogger)
{
    app.initialise ({});
    juce::Logger::writeToLog ("torn down");
    app.shutdown();

    EXPECT_EQ (juce::Logger::getCurrentLogger(), nullptr);
    // Shut-down writes its lines after anything logged before it, so "torn down" comes just before
    // the closing lines.
    EXPECT_TRUE (applicationLogFile().loadFileAsString().endsWith ("torn down\r\nShutting down app\r\n" + asterisks() + "\n\n\r\n"));

    // Lines after shut-down go to the debugger output, not the file.
    const auto size = applicationLogFile().getSize();
    juce::Logger::writeToLog ("after shut-down");
    EXPECT_EQ (applicationLogFile().getSize(), size);
}

// A log exactly at the limit is kept whole; one byte more cuts it at the first line break of its
// last 10 MiB, and the start banner follows what is kept.
TEST_F (ApplicationObject, StartUpTrimsAnOversizedLogAtALineBreak)
{
    struct Case
    {
        juce::int64 size;
        bool trimmed;
    };

    // The only line break sits at byte 100. A trimmed log is kept from there on, size − 100 bytes
    // beginning "\nxx", while an untrimmed one still begins "OLD".
    constexpr size_t breakAt = 100;

    for (auto c : { Case { TarnwickApplication::maxInitialLogSizeBytes, false },
                    Case { TarnwickApplication::maxInitialLogSizeBytes + 1, true } })
    {
        SCOPED_TRACE (c.size);
        auto file = applicationLogFile();
        ASSERT_TRUE (file.getParentDirectory().createDirectory());

        juce::MemoryBlock data ((size_t) c.size, false);
        auto* bytes = static_cast<char*> (data.getData());
        std::fill (bytes, bytes + c.size, 'x');
        std::memcpy (bytes, "OLD", 3);
        bytes[breakAt] = '\n';
        ASSERT_TRUE (file.replaceWithData (data.getData(), data.getSize()));

        app.initialise ({});
        app.shutdown();

        juce::MemoryBlock after;
        ASSERT_TRUE (file.loadFileAsData (after));
        const auto* kept = static_cast<const char*> (after.getData());
        const auto keptSize = c.trimmed ? (size_t) c.size - breakAt : (size_t) c.size;

        // More bytes than were kept means the start banner was appended after them.
        ASSERT_GT (after.getSize(), keptSize);
        EXPECT_EQ (juce::String (kept, 3), c.trimmed ? juce::String ("\nxx") : juce::String ("OLD"));
        // The last kept byte is still filler, so the old content ends whole just before the
        // banner's 62 bytes.
        EXPECT_EQ (kept[keptSize - 1], 'x');
        EXPECT_EQ (juce::String (kept + keptSize, 62), "\r\n" + asterisks() + "\r\n");

        // Removed so that the next case and later tests start without an oversized log.
        file.deleteFile();
    }
}

// Settings nested far too deep for the framework's recursive parser (as elements, or as the
// escaped text of a value that is parsed on its own) count as unreadable: the window opens with
// the defaults, and sane settings are written at close. The refused file is kept beside the new
// one, and the log says where; a plain text of another key is kept in the file.
TEST (ApplicationSettings, DeeplyNestedSettingsAreTreatedAsUnreadable)
{
    const auto settingsFile = appDataFolder().getChildFile ("Tarnwick.settings");
    const auto keptFile = appDataFolder().getChildFile ("Tarnwick (unreadable).settings");
    // 40000 levels, far beyond XmlNestingLimit's limit of 256. The escaped form is the same markup
    // stored as a value's text.
    const auto nested = juce::String::repeatedString ("<a>", 40000) + juce::String::repeatedString ("</a>", 40000);
    const auto escaped = juce::String::repeatedString ("&lt;a&gt;", 40000) + juce::String::repeatedString ("&lt;/a&gt;", 40000);
    // A stored size of 900 by 700, which differs from the 840 by 640 defaults, so each row shows
    // which size was applied.
    const auto storedSize = juce::String ("<Application WindowWidth=\"900\" WindowHeight=\"700\"/>");

    struct Case
    {
        const char* what;
        juce::String values;
        int width, height;
        bool otherKept, fileKeptAside;
    };

    // When any value holds deep markup, even another key's, the whole file is set aside and the
    // defaults apply. Entity-escaped text without markup is kept, as is the stored size.
    const Case cases[] = {
        { "nested elements", "<VALUE name=\"Application\">" + nested + "</VALUE>", 840, 640, false, true },
        { "escaped value", "<VALUE name=\"Application\" val=\"" + escaped + "\"/>", 840, 640, false, true },
        { "escaped value of another key", "<VALUE name=\"Other\" val=\"" + escaped + "\"/><VALUE name=\"Application\">" + storedSize + "</VALUE>", 840, 640, false, true },
        { "text of another key", "<VALUE name=\"Other\" val=\"a &amp; &quot;b&quot;\"/><VALUE name=\"Application\">" + storedSize + "</VALUE>", 900, 700, true, false },
        { "shallow settings", "<VALUE name=\"Other\" val=\"kept\"/><VALUE name=\"Application\">" + storedSize + "</VALUE>", 900, 700, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts from an empty folder, so a kept copy or log line from an earlier case
        // cannot satisfy its checks.
        appDataFolder().deleteRecursively();
        ASSERT_TRUE (appDataFolder().createDirectory());
        ASSERT_TRUE (settingsFile.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>" + c.values + "</PROPERTIES>\n"));
        // Read back so that the kept copy can be compared with the exact text on disk.
        const auto written = settingsFile.loadFileAsString();

        {
            TarnwickApplication app;
            app.initialise ({});
            ASSERT_NE (app.mainWindow, nullptr);
            EXPECT_TRUE (app.mainWindow->isVisible());
            EXPECT_EQ (app.mainWindow->getWidth(), c.width);
            EXPECT_EQ (app.mainWindow->getHeight(), c.height);
            app.shutdown();
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        }

        EXPECT_EQ (keptFile.existsAsFile(), c.fileKeptAside);
        EXPECT_EQ (applicationLogFile().loadFileAsString().contains ("moved " + settingsFile.getFullPathName() + " to " + keptFile.getFullPathName()),
                   c.fileKeptAside);

        if (c.fileKeptAside)
        {
            EXPECT_TRUE (keptFile.loadFileAsString() == written) << "the refused file is kept unchanged";
        }

        auto xml = juce::parseXML (settingsFile);
        ASSERT_NE (xml, nullptr) << settingsFile.getSize() << " bytes";
        // The file written at close is parsed again; another key survives only when the original
        // was readable.
        EXPECT_EQ (xml->getChildByAttribute ("name", "Other") != nullptr, c.otherKept);

        auto* value = xml->getChildByAttribute ("name", "Application");
        auto* element = value != nullptr ? value->getFirstChildElement() : nullptr;
        ASSERT_NE (element, nullptr) << xml->toString();
        // The Application value is rewritten as one element without children, carrying the window
        // size and the other stored fields at their defaults.
        EXPECT_EQ (element->getFirstChildElement(), nullptr);
        EXPECT_EQ (element->getIntAttribute ("WindowWidth"), c.width);
        EXPECT_EQ (element->getIntAttribute ("WindowHeight"), c.height);
        EXPECT_EQ (element->getStringAttribute ("WindowFullScreen"), "0");
        EXPECT_EQ (element->getStringAttribute ("DesktopScaleFactor"), "1.0");
    }
}

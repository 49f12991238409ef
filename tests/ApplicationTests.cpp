#include "app/TarnwickApplication.h"

#include <gtest/gtest.h>

namespace
{
juce::File appDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Tarnwick");
}

juce::File applicationLogFile() { return appDataFolder().getChildFile ("Tarnwick application log.txt"); }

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
    ASSERT_TRUE (appDataFolder().getFullPathName().contains ("tarnwick-home-")) << "not under the test home";

    app.initialise ({});

    ASSERT_NE (app.appLogger, nullptr);
    EXPECT_EQ (juce::Logger::getCurrentLogger(), app.appLogger.get());
    EXPECT_EQ (app.appLogger->getLogFile(), applicationLogFile());

    const auto text = applicationLogFile().loadFileAsString();
    EXPECT_TRUE (text.startsWith ("\r\n" + asterisks() + "\r\nTarnwick 1.0.5\r\nLog started: ")) << text;
    EXPECT_TRUE (text.endsWith ("\r\n\r\n")) << text;

    juce::Logger::writeToLog ("a line from anywhere");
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

    settings->setValue ("Key", "value");
    ASSERT_TRUE (settings->saveIfNeeded());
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

        ASSERT_GT (after.getSize(), keptSize);
        EXPECT_EQ (juce::String (kept, 3), c.trimmed ? juce::String ("\nxx") : juce::String ("OLD"));
        EXPECT_EQ (kept[keptSize - 1], 'x');
        EXPECT_EQ (juce::String (kept + keptSize, 62), "\r\n" + asterisks() + "\r\n");

        file.deleteFile();
    }
}

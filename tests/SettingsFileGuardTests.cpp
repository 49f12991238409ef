#include "app/MainAppWindow.h"
#include "app/TarnwickApplication.h"
#include "storage/SettingsFileGuard.h"
#include "support/SampleResults.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The settings the guard lets through, at and just past each of its bounds, and what becomes of
// them on the program's own path: the start, the save at close, and the next start.
namespace
{
std::string repeated (const std::string& piece, int times)
{
    std::string s;

    for (int i = 0; i < times; ++i)
        s += piece;

    return s;
}

std::string value (const std::string& name, const std::string& text)
{
    return "<VALUE name=\"" + name + "\" val=\"" + text + "\"/>";
}

// Values "v0", "v1"... each holding a short text.
std::string otherValues (int count)
{
    std::string s;

    for (int i = 0; i < count; ++i)
        s += value ("v" + std::to_string (i), "t");

    return s;
}

std::string applicationWith (const std::string& attributes)
{
    return "<VALUE name=\"Application\"><Application " + attributes + "/></VALUE>";
}

const std::string application = applicationWith ("WindowWidth=\"900\" WindowHeight=\"700\" WindowFullScreen=\"0\" DesktopScaleFactor=\"1.0\"");

std::string settings (const std::string& values, const std::string& prolog = {})
{
    return prolog + "<PROPERTIES>" + values + "</PROPERTIES>\n";
}

// Spaces before the root's end tag make a file of exactly this size.
std::string settingsOfSize (size_t size)
{
    const auto core = settings (application);
    return "<PROPERTIES>" + application + std::string (size - core.size(), ' ') + "</PROPERTIES>\n";
}

const std::string eAcute = "\xc3\xa9"; // written back by the framework as a reference

// The largest file of values the guard accepts: 63 values beside "Application" (which the program
// adds at close when it is missing), each name 64 characters and each text 256, each with 16
// references as read and 16 as written back.
std::string largestValues (bool withApplication)
{
    std::string s;

    for (int i = 0; i < 63; ++i)
    {
        auto index = std::to_string (i);
        index.insert (0, 2 - index.size(), '0');
        const auto name = repeated ("&#128512;", 16) + std::string (46, 'n') + index;
        const auto text = repeated ("&#128512;", 16) + std::string (240, 't');
        s += value (name, text);
    }

    return settings (s + (withApplication ? application : std::string()));
}

struct Case
{
    const char* what;
    std::string text;
    bool readable;
};
} // namespace

TEST (SettingsFileGuard, AcceptsSettingsUpToEachBoundAndRefusesJustPastIt)
{
    const Case cases[] = {
        { "the program's own settings", settings (application), true },

        // Values, counting "Application", which the program adds at close.
        { "64 values", settings (otherValues (63) + application), true },
        { "65 values", settings (otherValues (64) + application), false },
        { "63 values without Application", settings (otherValues (63)), true },
        { "64 values without Application", settings (otherValues (64)), false },

        // References as read, of a character written back plain.
        { "16 references in a text", settings (value ("v", repeated ("&#97;", 16)) + application), true },
        { "17 references in a text", settings (value ("v", repeated ("&#97;", 17)) + application), false },
        { "16 references in a name", settings (value ("v" + repeated ("&#97;", 16), "t") + application), true },
        { "17 references in a name", settings (value ("v" + repeated ("&#97;", 17), "t") + application), false },

        // References as the framework writes them back at close.
        { "16 escaped characters in a text", settings (value ("v", repeated (eAcute, 16)) + application), true },
        { "17 escaped characters in a text", settings (value ("v", repeated (eAcute, 17)) + application), false },
        { "16 escaped characters in a name", settings (value ("v" + repeated (eAcute, 16), "t") + application), true },
        { "17 escaped characters in a name", settings (value ("v" + repeated (eAcute, 17), "t") + application), false },
        { "16 ampersands in a text", settings (value ("v", repeated ("&amp;", 16)) + application), true },
        { "17 ampersands in a text", settings (value ("v", repeated ("&amp;", 17)) + application), false },
        { "16 tabs in a text", settings (value ("v", std::string (16, '\t')) + application), true },
        { "17 tabs in a text", settings (value ("v", std::string (17, '\t')) + application), false },

        // Lengths in characters as the framework reads them.
        { "a name of 64 characters", settings (value (std::string (64, 'n'), "t") + application), true },
        { "a name of 65 characters", settings (value (std::string (65, 'n'), "t") + application), false },
        { "a text of 256 characters", settings (value ("v", std::string (256, 't')) + application), true },
        { "a text of 257 characters", settings (value ("v", std::string (257, 't')) + application), false },
        { "a text of 256 characters, 16 of two bytes", settings (value ("v", repeated (eAcute, 16) + std::string (240, 't')) + application), true },
        { "a text of 256 characters, 16 of them references", settings (value ("v", repeated ("&amp;", 16) + std::string (240, 't')) + application), true },

        // The file's size.
        { "a file of 65,536 bytes", settingsOfSize (65536), true },
        { "a file of 65,537 bytes", settingsOfSize (65537), false },
        { "the largest values", largestValues (true), true },

        // The root within the part of the file where the framework finds it.
        { "1024 bytes before the root", settings (application, std::string (1024, ' ')), true },
        { "1025 bytes before the root", settings (application, std::string (1025, ' ')), false },

        // The window's element holds the window's numbers only.
        { "an extra attribute on Application", settings (applicationWith ("WindowWidth=\"900\" Other=\"1\"")), false },
        { "a child of Application", settings ("<VALUE name=\"Application\"><Application><x/></Application></VALUE>"), false },
        { "Application as a text", settings (value ("Application", "&lt;Application/&gt;")), false },

        // One reading only: the framework takes the first of two attributes and the last of two
        // values of one name.
        { "two texts in a value", settings ("<VALUE name=\"v\" val=\"a\" val=\"b\"/>" + application), false },
        { "two names on a value", settings ("<VALUE name=\"v\" name=\"w\" val=\"a\"/>" + application), false },
        { "two values of one name", settings (value ("v", "a") + value ("v", "b") + application), false },
        { "two values of one name once read", settings (value ("v", "a") + value ("&#118;", "b") + application), false },
        { "two values of names that differ in case", settings (value ("v", "a") + value ("V", "b") + application), true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (SettingsFileGuard::isReadable (juce::String::fromUTF8 (c.text.data(), (int) c.text.size())), c.readable)
            << c.what << " (" << c.text.size() << " bytes)";
}

// Whatever the guard accepts, the program's own save of it at close is accepted at the next start,
// with the window's settings in it.
TEST (SettingsFileGuard, WhatTheStartAcceptsTheNextStartAcceptsAfterTheSave)
{
    struct RoundTrip
    {
        const char* what;
        std::string text;
        int width, height;
        int valuesSaved;
    };

    const RoundTrip cases[] = {
        { "an element as a value's text", settings (value ("v", "&lt;x/&gt;") + application), 900, 700, 1 },
        { "elements as a value's text", settings (value ("v", "&lt;x a='1'&gt;&lt;y/&gt;&lt;/x&gt;") + application), 900, 700, 1 },
        { "markup that is not an element", settings (value ("v", "a &lt; b") + application), 900, 700, 1 },
        { "a text the framework writes back escaped", settings (value ("v" + repeated (eAcute, 16), repeated (eAcute, 8) + std::string (8, '\t')) + application), 900, 700, 2 },
        { "the largest values", largestValues (true), 900, 700, 64 },
        { "the largest values without Application", largestValues (false), 840, 640, 64 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto folder = freshApplicationDataFolder();
        const auto file = folder.getChildFile ("Tarnwick.settings");
        const auto kept = folder.getChildFile ("Tarnwick (unreadable).settings");
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (file.replaceWithData (c.text.data(), c.text.size()));

        auto width = c.width, height = c.height;

        for (auto run : { 1, 2, 3 })
        {
            SCOPED_TRACE (run);
            TarnwickApplication app;
            app.initialise ({});
            ASSERT_NE (app.mainWindow, nullptr);
            EXPECT_EQ (app.mainWindow->getWidth(), width);
            EXPECT_EQ (app.mainWindow->getHeight(), height);

            // A window resized in the run: the settings are saved at close.
            width += 10;
            height += 10;
            app.mainWindow->setSize (width, height);
            app.shutdown();
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

            EXPECT_FALSE (kept.existsAsFile()) << "moved aside at start " << run << ":\n"
                                               << fileBytes (kept);
            EXPECT_LE (file.getSize(), 65536);
            EXPECT_TRUE (SettingsFileGuard::isReadable (juce::String::fromUTF8 (fileBytes (file).data())))
                << "saved at close " << run << ":\n"
                << fileBytes (file);
        }

        const auto saved = juce::parseXML (file);
        ASSERT_NE (saved, nullptr);
        EXPECT_EQ (saved->getNumChildElements(), c.valuesSaved);
        auto* value = saved->getChildByAttribute ("name", "Application");
        ASSERT_NE (value, nullptr);
        auto* element = value->getFirstChildElement();
        ASSERT_NE (element, nullptr);
        EXPECT_EQ (element->getIntAttribute ("WindowWidth"), width);
        EXPECT_EQ (element->getIntAttribute ("WindowHeight"), height);
    }
}

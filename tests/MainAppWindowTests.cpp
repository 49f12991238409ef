#include "app/MainAppWindow.h"
#include "app/TarnwickApplication.h"
#include "support/MessagePump.h"
#include "support/TestHome.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace
{
juce::File settingsFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Tarnwick")
        .getChildFile ("Tarnwick.settings");
}

void storeSettings (const juce::String& attributes)
{
    ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
    ASSERT_TRUE (settingsFile().replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                                 "  <VALUE name=\"Application\">\n    <Application "
                                                 + attributes + "/>\n  </VALUE>\n</PROPERTIES>\n"));
}

std::unique_ptr<juce::XmlElement> storedApplicationElement()
{
    auto xml = juce::parseXML (settingsFile());

    if (xml == nullptr)
        return {};

    if (auto* value = xml->getChildByAttribute ("name", "Application"))
        if (auto* element = value->getFirstChildElement())
            return std::make_unique<juce::XmlElement> (*element);

    return {};
}

struct Window : public ::testing::Test
{
    ~Window() override
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
    }

    MainAppWindow& start()
    {
        app = std::make_unique<TarnwickApplication>();
        app->initialise ({});
        return *app->mainWindow;
    }

    void stop()
    {
        app->shutdown();
        app.reset();
    }

    std::unique_ptr<TarnwickApplication> app;
};
} // namespace

TEST_F (Window, FirstStartOpensCentredAtTheMinimumAndWritesTheSettingsAtClose)
{
    ASSERT_FALSE (settingsFile().exists());
    auto& window = start();

    EXPECT_EQ (window.getName(), "Tarnwick");
    EXPECT_TRUE (window.isUsingNativeTitleBar());
    EXPECT_TRUE (window.isVisible());
    EXPECT_EQ (window.getWidth(), 840);
    EXPECT_EQ (window.getHeight(), 640);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &window.getLookAndFeel());
    EXPECT_NE (dynamic_cast<Gui::VexoLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);

    const auto display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_EQ (window.getBounds().getCentre(), display.getCentre());

    auto* constrainer = window.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 840);
    EXPECT_EQ (constrainer->getMinimumHeight(), 640);
    EXPECT_EQ (constrainer->getMaximumWidth(), 10000);
    EXPECT_EQ (constrainer->getMaximumHeight(), 10000);

    stop();

    auto element = storedApplicationElement();
    ASSERT_NE (element, nullptr) << settingsFile().loadFileAsString();
    EXPECT_EQ (element->getTagName(), "Application");
    ASSERT_EQ (element->getNumAttributes(), 4);
    EXPECT_EQ (element->getAttributeName (0), "WindowWidth");
    EXPECT_EQ (element->getAttributeName (1), "WindowHeight");
    EXPECT_EQ (element->getAttributeName (2), "WindowFullScreen");
    EXPECT_EQ (element->getAttributeName (3), "DesktopScaleFactor");
    EXPECT_EQ (element->getStringAttribute ("WindowWidth"), "840");
    EXPECT_EQ (element->getStringAttribute ("WindowHeight"), "640");
    EXPECT_EQ (element->getStringAttribute ("WindowFullScreen"), "0");
    EXPECT_EQ (element->getStringAttribute ("DesktopScaleFactor"), "1.0");
}

TEST_F (Window, StoredSettingsAreReadWithTheirLimits)
{
    struct Case
    {
        const char* attributes;
        int width, height;
        float scale;
    };

    const Case cases[] = {
        { "WindowWidth=\"500\" WindowHeight=\"700\"", 840, 700, 1.0f },
        { "WindowWidth=\"1000\" WindowHeight=\"300\" WindowFullScreen=\"2\"", 1000, 640, 1.0f },
        { "DesktopScaleFactor=\"1.5\"", 840, 640, 1.5f },
        { "DesktopScaleFactor=\"0\"", 840, 640, 1.0f },
        { "DesktopScaleFactor=\"-2\"", 840, 640, 1.0f },
        { "DesktopScaleFactor=\"nonsense\"", 840, 640, 1.0f },
        { "DesktopScaleFactor=\"inf\"", 840, 640, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        storeSettings (c.attributes);

        auto& window = start();
        EXPECT_FALSE (window.isFullScreen());
        EXPECT_EQ (window.getWidth(), c.width);
        EXPECT_EQ (window.getHeight(), c.height);
        EXPECT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), c.scale);
        stop();
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
    }
}

TEST_F (Window, ZoomSurvivesARestart)
{
    auto& window = start();
    window.getContent().changeZoom (true);
    window.getContent().changeZoom (true);
    const auto zoom = juce::Desktop::getInstance().getGlobalScaleFactor();
    stop();

    juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
    start();
    EXPECT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), zoom);
    stop();
}

TEST_F (Window, FullScreenIsRestoredShortlyAfterStartAndKeepsTheLastNormalSize)
{
    storeSettings ("WindowWidth=\"900\" WindowHeight=\"700\" WindowFullScreen=\"1\"");

    auto& window = start();
    EXPECT_FALSE (window.isFullScreen());
    pumpFor (200);
    EXPECT_TRUE (window.isFullScreen());
    stop();

    auto element = storedApplicationElement();
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getStringAttribute ("WindowWidth"), "900");
    EXPECT_EQ (element->getStringAttribute ("WindowHeight"), "700");
    EXPECT_EQ (element->getStringAttribute ("WindowFullScreen"), "1");
}

// The framework cannot take a quit request back: once made, no message is posted any more. So the
// request is made in a child process (the test program run again for this case alone), and the
// tests after this one find the process as it was.
TEST_F (Window, CloseButtonAsksTheApplicationToQuit)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    EXPECT_EXIT (
        {
            auto& window = start();
            pumpFor (20);
            window.closeButtonPressed();

            // The quit message ends the dispatch loop instead of letting it run its full time.
            const auto started = juce::Time::getMillisecondCounter();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (3000);
            const auto elapsed = juce::Time::getMillisecondCounter() - started;

            // The window is deleted in shut-down, not by the button.
            const auto windowKept = app->mainWindow != nullptr;
            stop();

            std::cerr << "loop ended after " << elapsed << " ms, window " << (windowKept ? "kept" : "deleted") << std::endl;
            removeTemporaryHome();
            std::_Exit (elapsed < 2500 && windowKept ? 0 : 1);
        },
        testing::ExitedWithCode (0),
        "window kept");

    EXPECT_FALSE (juce::MessageManager::getInstance()->hasStopMessageBeenSent());
}

// A first run that ends full screen has no size to keep, so only the last two attributes appear.
TEST_F (Window, ARunEndingFullScreenWithoutAStoredSizeWritesOnlyTheLastTwoAttributes)
{
    storeSettings ("WindowFullScreen=\"1\"");

    auto& window = start();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    ASSERT_TRUE (window.isFullScreen());
    stop();

    auto element = storedApplicationElement();
    ASSERT_NE (element, nullptr);
    ASSERT_EQ (element->getNumAttributes(), 2);
    EXPECT_EQ (element->getAttributeName (0), "WindowFullScreen");
    EXPECT_EQ (element->getAttributeName (1), "DesktopScaleFactor");
}

TEST_F (Window, AWindowClosedBeforeTheFullScreenRestoreIsLeftAlone)
{
    storeSettings ("WindowFullScreen=\"1\"");
    start();
    stop();

    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    auto element = storedApplicationElement();
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getStringAttribute ("WindowFullScreen"), "0");
}

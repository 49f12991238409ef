#include "app/MainAppWindow.h"
#include "app/TarnwickApplication.h"
#include "support/DeferredCallProbe.h"
#include "support/MessagePump.h"
#include "support/TestDisplay.h"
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

// The largest size of the resize limits bounds the whole window: a native frame (Windows) takes
// its share of it.
juce::Point<int> sizeWithinTheLimits (const juce::Component& window, int width, int height)
{
    constexpr auto largest = 10000;
    const auto* peer = window.getPeer();
    const auto frame = peer != nullptr ? peer->getFrameSize() : juce::BorderSize<int>();

    return { width == largest ? width - frame.getLeftAndRight() : width,
             height == largest ? height - frame.getTopAndBottom() : height };
}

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
        { "DesktopScaleFactor=\"NaN\"", 840, 640, 1.0f },
        { "WindowWidth=\"30000\" WindowHeight=\"23170\"", 10000, 10000, 1.0f },
        { "WindowWidth=\"10000\" WindowHeight=\"10001\"", 10000, 10000, 1.0f },
        // Outside the zoom's own range: these hung, crashed or ate the memory.
        { "DesktopScaleFactor=\"20\"", 840, 640, 1.0f },
        { "DesktopScaleFactor=\"50\"", 840, 640, 1.0f },
        { "DesktopScaleFactor=\"100\"", 840, 640, 1.0f },
        { "DesktopScaleFactor=\"1e30\"", 840, 640, 1.0f },
        { "DesktopScaleFactor=\"1e-30\"", 840, 640, 1.0f },
        { "DesktopScaleFactor=\"1e-45\"", 840, 640, 1.0f },
        { "DesktopScaleFactor=\"0.69\"", 840, 640, 1.0f },
        { "DesktopScaleFactor=\"2.01\"", 840, 640, 1.0f },
        // The range's ends as the program itself writes them.
        { "DesktopScaleFactor=\"0.699999988079071\"", 840, 640, 0.7f },
        { "DesktopScaleFactor=\"2.0\"", 840, 640, 2.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        storeSettings (c.attributes);

        auto& window = start();
        const auto expected = sizeWithinTheLimits (window, c.width, c.height);
        EXPECT_FALSE (window.isFullScreen());
        EXPECT_EQ (window.getWidth(), expected.x);
        EXPECT_EQ (window.getHeight(), expected.y);
        EXPECT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), c.scale);
        stop();
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);

        // What was read is what is written back, so the next start gets sane values.
        auto element = storedApplicationElement();
        ASSERT_NE (element, nullptr);
        EXPECT_EQ (element->getIntAttribute ("WindowWidth"), expected.x);
        EXPECT_EQ (element->getIntAttribute ("WindowHeight"), expected.y);
        EXPECT_EQ ((float) element->getDoubleAttribute ("DesktopScaleFactor"), c.scale);
    }
}

// A stored size of about 23,170 or more crashed the framework's first paint at every start.
TEST_F (Window, AHugeStoredSizeIsLimitedBeforeTheFirstPaint)
{
    storeSettings ("WindowWidth=\"30000\" WindowHeight=\"30000\"");

    auto& window = start();
    pumpFor (500);
    ASSERT_NE (window.getPeer(), nullptr);
    const auto expected = sizeWithinTheLimits (window, 10000, 10000);
    EXPECT_EQ (window.getWidth(), expected.x);
    EXPECT_EQ (window.getHeight(), expected.y);
    EXPECT_EQ (window.getPeer()->getBounds().withZeroOrigin(), juce::Rectangle<int> (expected.x, expected.y));
    stop();
}

// The zoom grows and shrinks the window on screen; its size in logical pixels, the one the
// settings keep, stays. Linux left the pixels alone and shrank the logical size instead.
TEST_F (Window, ZoomKeepsTheLogicalSizeAndScalesTheWindowOnScreen)
{
    storeSettings ("WindowWidth=\"1000\" WindowHeight=\"700\"");
    auto& window = start();
    auto& content = window.getContent();
    pumpFor (50);

    const auto expectOnScreen = [&] (float zoom)
    {
        SCOPED_TRACE (zoom);
        const juce::Rectangle<int> physical (juce::roundToInt (1000.0f * zoom), juce::roundToInt (700.0f * zoom));
        EXPECT_EQ (window.getWidth(), 1000);
        EXPECT_EQ (window.getHeight(), 700);
        EXPECT_EQ (content.getWidth(), 1000);
        EXPECT_EQ (content.getHeight(), 700);
        ASSERT_NE (window.getPeer(), nullptr);
        EXPECT_EQ (window.getPeer()->getBounds().withZeroOrigin(), physical);
    };

    for (int i = 0; i < 3; ++i)
        content.changeZoom (true);

    const auto zoomedIn = juce::Desktop::getInstance().getGlobalScaleFactor();
    ASSERT_NEAR (zoomedIn, 1.3f, 1.0e-5f);
    expectOnScreen (zoomedIn);

    for (int i = 0; i < 6; ++i)
        content.changeZoom (false);

    ASSERT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), 0.7f);
    expectOnScreen (0.7f);

    // The double click on the header resets the zoom the same way.
    const juce::Point<float> where (400.0f, 50.0f);
    const auto now = juce::Time::getCurrentTime();
    content.mouseDoubleClick ({ juce::Desktop::getInstance().getMainMouseSource(), where, {}, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &content, &content, now, where, now, 2, false });
    ASSERT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), 1.0f);
    expectOnScreen (1.0f);

    content.changeZoom (true);
    content.changeZoom (true);
    content.changeZoom (true);
    stop();

    auto element = storedApplicationElement();
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getStringAttribute ("WindowWidth"), "1000");
    EXPECT_EQ (element->getStringAttribute ("WindowHeight"), "700");
    EXPECT_EQ ((float) element->getDoubleAttribute ("DesktopScaleFactor"), zoomedIn);
}

// A full-screen window takes the display's size in the new zoom; it must not be sized back.
TEST_F (Window, ZoomLeavesAFullScreenWindowFullScreen)
{
    storeSettings ("WindowWidth=\"900\" WindowHeight=\"700\" WindowFullScreen=\"1\"");
    auto& window = start();
    ASSERT_TRUE (pumpUntil ([&] { return window.isFullScreen(); }, 3000));
    const auto screen = window.getPeer()->getBounds();

    window.getContent().changeZoom (true);
    pumpFor (100);
    EXPECT_TRUE (window.isFullScreen());
    EXPECT_EQ (window.getPeer()->getBounds(), screen);
    stop();

    auto element = storedApplicationElement();
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getStringAttribute ("WindowWidth"), "900");
    EXPECT_EQ (element->getStringAttribute ("WindowFullScreen"), "1");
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
    // Shortly, not at once; a busy machine may take its time over the timer.
    EXPECT_TRUE (pumpUntil ([&] { return window.isFullScreen(); }, 3000));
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

#if ! JUCE_WINDOWS
// The program asks the X server where the pointer is several times a second. A window manager's
// close request that comes in while it waits for such a reply is read along with the reply, and
// the connection then shows nothing new to read: the request must still be acted on. Any later
// event would wake the connection and hide a request left waiting, and on the shared display other
// tests' windows send plenty; so the program runs on a server of its own.
TEST_F (Window, ACloseRequestReadAlongWithAServerReplyIsActedOn)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    PrivateTestDisplay ownDisplay;
    ASSERT_FALSE (ownDisplay.getName().empty()) << "no Xvfb of the test's own";

    EXPECT_EXIT (
        {
            auto& window = start();
            pumpFor (500);

            sendWindowManagerCloseRequest ((unsigned long) (juce::pointer_sized_uint) window.getPeer()->getNativeHandle());
            juce::Desktop::getMousePosition();

            const auto quitRequested = pumpUntil ([] { return juce::MessageManager::getInstance()->hasStopMessageBeenSent(); }, 3000);
            stop();

            std::cerr << "close request " << (quitRequested ? "acted on" : "left waiting") << std::endl;
            removeTemporaryHome();
            std::_Exit (quitRequested ? 0 : 1);
        },
        testing::ExitedWithCode (0),
        "close request acted on");
}
#endif

// A first run that ends full screen has no size to keep, so only the last two attributes appear.
TEST_F (Window, ARunEndingFullScreenWithoutAStoredSizeWritesOnlyTheLastTwoAttributes)
{
    storeSettings ("WindowFullScreen=\"1\"");

    auto& window = start();
    ASSERT_TRUE (pumpUntil ([&]
                            { return window.isFullScreen(); },
                            5000));
    stop();

    auto element = storedApplicationElement();
    ASSERT_NE (element, nullptr);
    ASSERT_EQ (element->getNumAttributes(), 2);
    EXPECT_EQ (element->getAttributeName (0), "WindowFullScreen");
    EXPECT_EQ (element->getAttributeName (1), "DesktopScaleFactor");
}

TEST_F (Window, AWindowClosedBeforeTheFullScreenRestoreIsLeftAlone)
{
    start();

    // A window of the probe's own in place of the application's, with full screen to restore.
    app->mainWindow.reset();
    juce::XmlElement fullScreen ("Application");
    fullScreen.setAttribute ("WindowFullScreen", 1);
    app->appProperties.getUserSettings()->setValue ("Application", &fullScreen);

    DeferredCallProbe probe;
    probe.create<MainAppWindow>();
    probe.destroy();

    ASSERT_TRUE (pumpPastCallsDueWithin (MainAppWindow::fullScreenRestoreDelayMs));
    EXPECT_TRUE (probe.isLeftAlone());
    stop();

    auto element = storedApplicationElement();
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getStringAttribute ("WindowFullScreen"), "0");
}

#include "MainAppWindow.h"

#include "app/TarnwickApplication.h"
#include "storage/SafeFileWriter.h"

MainAppWindow::MainAppWindow()
    : juce::DocumentWindow (juce::JUCEApplication::getInstance()->getApplicationName(),
                            juce::Colour (0xffd3d3d3),
                            juce::DocumentWindow::allButtons,
                            true)
{
    setUsingNativeTitleBar (true);
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    content = new VexoComponent();
    setContentOwned (content, true);

    if (auto* settings = getUserSettings())
        applicationSettings = settings->getXmlValue ("Application");

    if (applicationSettings == nullptr)
        applicationSettings = std::make_unique<juce::XmlElement> ("Application");

    // The resize limits apply before the window takes the size: one huge first paint is enough
    // to bring the framework down.
    const auto width = juce::jlimit (minimumWidth, maximumSize, applicationSettings->getIntAttribute ("WindowWidth", minimumWidth));
    const auto height = juce::jlimit (minimumHeight, maximumSize, applicationSettings->getIntAttribute ("WindowHeight", minimumHeight));
    const auto fullScreen = applicationSettings->getIntAttribute ("WindowFullScreen", 0) == 1;
    auto scale = (float) applicationSettings->getDoubleAttribute ("DesktopScaleFactor", 1.0);

    // Only an edited file can hold a zoom outside the zoom's own range (or not a number), and such
    // a zoom makes the window vanish, hang or swallow the memory.
    if (! (scale >= content->getMinScale() && scale <= content->getMaxScale()))
        scale = 1.0f;

    juce::Desktop::getInstance().setGlobalScaleFactor (scale);

    if (fullScreen)
    {
        // Guarded, so that a window deleted within the delay is never touched.
        juce::Timer::callAfterDelay (fullScreenRestoreDelayMs,
                                     [safeThis = juce::Component::SafePointer<MainAppWindow> (this)]
                                     {
                                         if (safeThis != nullptr)
                                             safeThis->onRestoreFullScreen();
                                     });
    }
    else
    {
        centreWithSize (width, height);
    }

    setVisible (true);
    setResizable (true, false);
    setResizeLimits (minimumWidth, minimumHeight, maximumSize, maximumSize);
}

MainAppWindow::~MainAppWindow()
{
    if (applicationSettings == nullptr)
        applicationSettings = std::make_unique<juce::XmlElement> ("Application");

    const auto fullScreen = isFullScreen();

    // A run that ends full screen keeps the size of the last run that ended in a normal window.
    if (! fullScreen)
    {
        applicationSettings->setAttribute ("WindowWidth", juce::jlimit (minimumWidth, maximumSize, getWidth()));
        applicationSettings->setAttribute ("WindowHeight", juce::jlimit (minimumHeight, maximumSize, getHeight()));
    }

    applicationSettings->setAttribute ("WindowFullScreen", fullScreen ? 1 : 0);
    applicationSettings->setAttribute ("DesktopScaleFactor", (double) juce::Desktop::getInstance().getGlobalScaleFactor());

    if (auto* settings = getUserSettings())
    {
        settings->setValue ("Application", applicationSettings.get());

        if (auto saved = SafeFileWriter::saveIfNeeded (*settings); saved.failed())
            juce::Logger::writeToLog ("Settings could not be saved to " + settings->getFile().getFullPathName() + ": " + saved.getErrorMessage());
    }

    applicationSettings.reset();
}

void MainAppWindow::onRestoreFullScreen()
{
    setFullScreen (true);
}

void MainAppWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}

juce::PropertiesFile* MainAppWindow::getUserSettings() const
{
    return TarnwickApplication::getApp().appProperties.getUserSettings();
}

/*
 * Checks that AlertRecorder captures an asynchronous message box's title, message, icon and
 * buttons once messages are pumped, and that dismissAll closes the window the box opened.
 */
#include "support/AlertRecorder.h"

#include <gtest/gtest.h>

TEST (AlertRecorder, SeesAnAsyncBoxAndClosesIt)
{
    AlertRecorder recorder;
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Title", "Message", "OK");
    AlertRecorder::pumpMessages();

    ASSERT_EQ (recorder.alerts.size(), 1u);
    EXPECT_EQ (recorder.alerts[0].title, "Title");
    EXPECT_EQ (recorder.alerts[0].message, "Message");
    EXPECT_EQ (recorder.alerts[0].icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (recorder.alerts[0].buttons, juce::StringArray ("OK"));
    EXPECT_EQ (AlertRecorder::openAlertWindows().size(), 1);

    AlertRecorder::dismissAll();
    EXPECT_TRUE (AlertRecorder::openAlertWindows().isEmpty());
}

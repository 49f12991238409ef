// The version check against a real HTTPS server on 127.0.0.1. Started by
// run_version_check_https_tests.sh, which provides the server and, for the trusted cases, a mount
// namespace whose system CA bundle holds the server's CA.

#include "app/AboutComponent.h"
#include "support/AlertRecorder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/resource.h>

namespace
{
struct VersionServer
{
    juce::File site;
    int port = 0;
};

VersionServer getVersionServer()
{
    const auto* site = std::getenv ("TARNWICK_TEST_VERSION_SITE");
    const auto* port = std::getenv ("TARNWICK_TEST_VERSION_PORT");

    if (site == nullptr || port == nullptr)
    {
        ADD_FAILURE() << "run through run_version_check_https_tests.sh: it starts the HTTPS server";
        return {};
    }

    return { juce::File (site), juce::String (port).getIntValue() };
}

// Publishes an answer under its own folder, so that every case has its own base address.
juce::String publishAnswer (const VersionServer& server, const juce::String& folder, const juce::String& answer, const juce::String& host = "127.0.0.1")
{
    const auto file = server.site.getChildFile (folder + AboutComponent::versionFilePath);
    EXPECT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    EXPECT_TRUE (file.replaceWithText (answer, false, false, nullptr));
    return "https://" + host + ":" + juce::String (server.port) + "/" + folder;
}

bool serverAcceptsConnections (int port)
{
    juce::StreamingSocket socket;
    return socket.connect ("127.0.0.1", port, 2000);
}

// Runs the check the way the button does, then reads and closes the box it opens.
AlertRecorder::Alert checkAndReadBox (const juce::String& baseAddress)
{
    AlertRecorder recorder;
    EXPECT_TRUE (AlertRecorder::openAlertWindows().isEmpty());

    AboutComponent::checkForNewerVersion (baseAddress);

    // The box is on screen, waiting for the user, when the check returns.
    const auto open = AlertRecorder::openAlertWindows();
    EXPECT_EQ (open.size(), 1);

    for (auto* box : open)
    {
        EXPECT_TRUE (box->isVisible());
        EXPECT_TRUE (box->isCurrentlyModal());
        EXPECT_EQ (box->getName(), "Version check");
    }

    AlertRecorder::dismissAll();
    EXPECT_TRUE (AlertRecorder::openAlertWindows().isEmpty());

    if (recorder.alerts.size() != 1)
    {
        ADD_FAILURE() << recorder.alerts.size() << " message boxes opened for " << baseAddress;
        return {};
    }

    const auto alert = recorder.alerts.front();
    EXPECT_EQ (alert.title, "Version check");
    EXPECT_EQ (alert.buttons, juce::StringArray ("OK"));
    return alert;
}

// The most memory the process has held so far, in KB.
long peakResidentKb()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

const juce::String upToDate = "Application is up to date";
const juce::String newer = "Newer version of application is available from website\n(url at bottom of this page)";
const juce::String notReleased = "This version of the application han't been released yet";
const juce::String retrieveFailed = "Couldn't retrieve version details from website";
} // namespace

TEST (TrustedVersionServer, AnswersAreReportedEndToEnd)
{
    const auto server = getVersionServer();
    ASSERT_GT (server.port, 0);

    using Icon = juce::MessageBoxIconType;

    const std::tuple<const char*, const char*, juce::String, Icon> cases[] = {
        { "uptodate", "1.0.5\n", upToDate, Icon::InfoIcon },
        { "uptodate-crlf", "1.0.5\r\n", upToDate, Icon::InfoIcon },
        { "newer", "1.0.6", newer, Icon::WarningIcon },
        { "notreleased", "1.0.4\n", notReleased, Icon::WarningIcon },
    };

    for (const auto& [folder, answer, message, icon] : cases)
    {
        SCOPED_TRACE (folder);
        const auto shown = checkAndReadBox (publishAnswer (server, folder, answer));
        EXPECT_EQ (shown.message, message);
        EXPECT_EQ (shown.icon, icon);
    }
}

TEST (TrustedVersionServer, HostNameIsCheckedAgainstTheCertificateToo)
{
    const auto server = getVersionServer();
    ASSERT_GT (server.port, 0);

    const auto shown = checkAndReadBox (publishAnswer (server, "by-name", "1.1.0", "localhost"));
    EXPECT_EQ (shown.message, newer);
}

TEST (TrustedVersionServer, MissingOrEmptyVersionFileIsARetrieveFailure)
{
    const auto server = getVersionServer();
    ASSERT_GT (server.port, 0);

    // The server answers 404 with an error page; that page is no version number.
    const auto missing = checkAndReadBox ("https://127.0.0.1:" + juce::String (server.port) + "/nowhere");
    EXPECT_EQ (missing.message, retrieveFailed);
    EXPECT_EQ (missing.icon, juce::MessageBoxIconType::WarningIcon);

    const auto empty = checkAndReadBox (publishAnswer (server, "empty", ""));
    EXPECT_EQ (empty.message, retrieveFailed);
}

// The comparison passes over white space after the version number, so a padded version file shows
// where the size limit lies.
TEST (TrustedVersionServer, AnAnswerUpToTheSizeLimitIsReadAndALongerOneIsNone)
{
    const auto server = getVersionServer();
    ASSERT_GT (server.port, 0);

    const juce::String number ("1.0.6");
    const auto limit = AboutComponent::maxVersionAnswerBytes;

    const std::tuple<const char*, int, juce::String> cases[] = {
        { "at-limit", limit, newer },
        { "past-limit", limit + 1, retrieveFailed },
    };

    for (const auto& [folder, size, message] : cases)
    {
        SCOPED_TRACE (folder);
        const auto answer = number + juce::String::repeatedString (" ", size - number.length());
        ASSERT_EQ (answer.getNumBytesAsUTF8(), (size_t) size);

        const auto shown = checkAndReadBox (publishAnswer (server, folder, answer));
        EXPECT_EQ (shown.message, message);
    }
}

// 100 MB of answer arrive well within the time-out: the check gives up at the limit instead of
// holding them all. The answer starts with a valid version number, so reading it in full would
// report a newer version.
TEST (TrustedVersionServer, AHugeAnswerIsARetrieveFailureAndIsNotHeldInMemory)
{
    const auto server = getVersionServer();
    ASSERT_GT (server.port, 0);

    for (const auto* mode : { "huge", "huge-unsized" })
    {
        SCOPED_TRACE (mode);
        const auto base = "https://127.0.0.1:" + juce::String (server.port) + "/" + mode;

        const auto peakBefore = peakResidentKb();
        EXPECT_EQ (AboutComponent::fetchVersionAnswer (base).length(), 0);
        EXPECT_LT (peakResidentKb() - peakBefore, 32 * 1024);

        EXPECT_EQ (checkAndReadBox (base).message, retrieveFailed);
    }
}

// A server that hangs blocks the window no longer than the time-out; then the usual failure box.
// The server holds each of these connections for 30 s, far longer than the time-out. A trickle is
// never counted as a stall by the framework's own time-out, so only a bound on the whole request
// ends it.
TEST (TrustedVersionServer, HangingServerEndsInTheRetrieveFailureAfterTheTimeOut)
{
    const auto server = getVersionServer();
    ASSERT_GT (server.port, 0);

    for (const auto* mode : { "stall-before-headers", "stall-in-body", "trickle" })
    {
        SCOPED_TRACE (mode);
        const auto start = juce::Time::getMillisecondCounterHiRes();
        const auto shown = checkAndReadBox ("https://127.0.0.1:" + juce::String (server.port) + "/" + mode);
        const auto elapsedMs = juce::Time::getMillisecondCounterHiRes() - start;

        EXPECT_EQ (shown.message, retrieveFailed);
        EXPECT_GE (elapsedMs, AboutComponent::versionRequestTimeOutMs - 100);
        EXPECT_LT (elapsedMs, AboutComponent::versionRequestTimeOutMs + 8000);
    }
}

TEST (UntrustedVersionServer, CertificateFromAnUnknownAuthorityIsARetrieveFailure)
{
    const auto server = getVersionServer();
    ASSERT_GT (server.port, 0);

    const auto base = publishAnswer (server, "untrusted", "1.0.6");

    // The server is there and would answer; only the trust is missing.
    ASSERT_TRUE (serverAcceptsConnections (server.port));

    const auto shown = checkAndReadBox (base);
    EXPECT_EQ (shown.message, retrieveFailed);
    EXPECT_EQ (shown.icon, juce::MessageBoxIconType::WarningIcon);
}

TEST (UntrustedVersionServer, RefusedConnectionIsARetrieveFailure)
{
    // A port that was free a moment ago: nothing listens there.
    int closedPort = 0;
    {
        juce::StreamingSocket listener;
        ASSERT_TRUE (listener.createListener (0, "127.0.0.1"));
        closedPort = listener.getBoundPort();
    }
    ASSERT_GT (closedPort, 0);
    ASSERT_FALSE (serverAcceptsConnections (closedPort));

    const auto shown = checkAndReadBox ("https://127.0.0.1:" + juce::String (closedPort));
    EXPECT_EQ (shown.message, retrieveFailed);
}

// A real JACK server with the dummy back-end: the program's own output port is wired to its own
// input port, so the loop is exactly one period long.

#include "app/TabComponent.h"
#include "engine/SweepTester.h"
#include "support/MessagePump.h"
#include "support/TestLogger.h"

#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <iostream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
bool runTool (const juce::StringArray& command, juce::String* output = nullptr)
{
    juce::ChildProcess process;

    if (! process.start (command))
        return false;

    const auto text = process.readAllProcessOutput();

    if (output != nullptr)
        *output = text;

    return process.waitForProcessToFinish (10000) && process.getExitCode() == 0;
}

// jackd under a server name of its own, stopped (SIGTERM, then SIGKILL) when this goes.
class JackServer
{
public:
    explicit JackServer (int period)
    {
        static int startCount = 0;
        // Always 20 characters: libjack 1.9.21 corrupts its heap for server names of some lengths
        // (24 and 40 seen here).
        name = juce::String::formatted ("tarnwick-%07d-%03d", (int) getpid() % 10000000, ++startCount % 1000);

        // The framework's JACK type connects through the default server name.
        setenv ("JACK_DEFAULT_SERVER", name.toRawUTF8(), 1);

        for (auto* realtime : { "-R", "-r" })
        {
            if (launch (realtime, period) && waitUntilAcceptingClients())
                return;

            stop();
        }
    }

    ~JackServer() { stop(); }

    bool isRunning() const { return pid > 0; }

    bool connect (const juce::String& source, const juce::String& destination) const
    {
        return runTool ({ "jack_connect", "-s", name, source, destination });
    }

    juce::String name;

private:
    bool launch (const char* realtime, int period)
    {
        const std::string periodText = std::to_string (period);
        const std::string nameText = name.toStdString();
        const char* argv[] = { "jackd", realtime, "-n", nameText.c_str(), "-d", "dummy", "-r", "48000", "-p", periodText.c_str(), nullptr };

        return posix_spawnp (&pid, "jackd", nullptr, nullptr, const_cast<char* const*> (argv), environ) == 0;
    }

    bool waitUntilAcceptingClients()
    {
        for (int i = 0; i < 100; ++i)
        {
            int status = 0;

            if (waitpid (pid, &status, WNOHANG) == pid)
            {
                pid = -1; // it gave up, for example without realtime rights
                return false;
            }

            if (runTool ({ "jack_lsp", "-s", name }))
                return true;

            juce::Thread::sleep (100);
        }

        return false;
    }

    void stop()
    {
        if (pid <= 0)
            return;

        kill (pid, SIGTERM);

        for (int i = 0; i < 100; ++i)
        {
            if (waitpid (pid, nullptr, WNOHANG) == pid)
            {
                pid = -1;
                return;
            }

            juce::Thread::sleep (50);
        }

        kill (pid, SIGKILL);
        waitpid (pid, nullptr, 0);
        pid = -1;
    }

    pid_t pid = -1;
};

struct ResultCounter : public juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

bool waitFor (const int& counter, int target, int timeoutMs)
{
    return pumpUntil ([&]
                      { return counter >= target; },
                      timeoutMs);
}
} // namespace

class JackLoopback : public testing::TestWithParam<int>
{
};

TEST_P (JackLoopback, DirectLoopMeasuresOnePeriodAndIsRightlySuspect)
{
    const auto period = GetParam();
    JackServer server (period);
    ASSERT_TRUE (server.isRunning()) << "jackd did not start";

    TestLogger log;
    ResultCounter results;
    juce::AudioDeviceManager manager;
    SweepTester engine (&results, manager);

    manager.getAvailableDeviceTypes(); // builds the framework's types, JACK among them
    manager.setCurrentAudioDeviceType ("JACK", true);
    ASSERT_NE (manager.getCurrentDeviceTypeObject(), nullptr);
    ASSERT_EQ (manager.getCurrentDeviceTypeObject()->getTypeName(), "JACK");

    // Opening the "system" device connects our ports to the dummy system ports; the latency the
    // framework reports comes from those connections, and they carry only silence.
    juce::AudioDeviceManager::AudioDeviceSetup setup;
    setup.inputDeviceName = setup.outputDeviceName = "system";
    setup.useDefaultInputChannels = setup.useDefaultOutputChannels = false;
    setup.inputChannels.setBit (0);
    setup.outputChannels.setBit (0);
    ASSERT_EQ (manager.setAudioDeviceSetup (setup, true), "");
    ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);
    ASSERT_EQ (manager.getCurrentAudioDevice()->getCurrentBufferSizeSamples(), period);

    manager.addAudioCallback (&engine);
    const juce::ScopeGuard removeEngine { [&]
                                          { manager.removeAudioCallback (&engine); } };
    ASSERT_TRUE (server.connect ("Tarnwick:out_1", "Tarnwick:in_1"));

    // A loaded machine can cause an xrun, which rightly spoils a run: let the new connection
    // settle, and try again after one.
    pumpFor (300);
    VexoResult r;
    int attempts = 0;

    while (attempts++ < 20)
    {
        const auto before = results.count;
        engine.startMeasurement();
        ASSERT_TRUE (waitFor (results.count, before + 1, 20000));
        r = engine.lastResult;

        if (! r.xRunOccurred)
            break;
    }

    std::cout << "runs needed: " << attempts << std::endl;

    EXPECT_FALSE (r.xRunOccurred);
    EXPECT_TRUE (r.validMeasurement);
    EXPECT_EQ (r.latencySamples, period);
    EXPECT_EQ (r.deviceTypeName, "JACK");
    EXPECT_EQ (r.sampleRateHz, 48000.0);
    EXPECT_EQ (r.bufferSizeSamples, period);
    // The reported latency comes from the connections to the dummy system ports (several periods).
    EXPECT_GE (r.deviceInputLatencySamples + r.deviceOutputLatencySamples, 2 * period);
    EXPECT_TRUE (r.suspectResult);
    std::cout << "reported input " << r.deviceInputLatencySamples << ", output " << r.deviceOutputLatencySamples
              << ", measured " << r.latencySamples << std::endl;
    EXPECT_FALSE (r.deviceRestarted || r.deviceStopped || r.deviceError);
    EXPECT_GE (log.countLines ("VEXO Measurement: Ch = 0, measured VEXO = " + juce::String (period)), 1);
}

std::string periodName (const testing::TestParamInfo<int>& period)
{
    return std::to_string (period.param) + "Samples";
}

INSTANTIATE_TEST_SUITE_P (Periods, JackLoopback, testing::Values (256, 512), periodName);

// With a server running, the program opens JACK itself rather than the first type with devices:
// ALSA lists its JACK plug-in device, which adds buffering of its own to what is measured.
TEST (JackDeviceChoice, ARunningServerIsOpenedThroughJackNotThroughAlsa)
{
    JackServer server (256);
    ASSERT_TRUE (server.isRunning()) << "jackd did not start";

    TabComponent tabs;
    auto& manager = tabs.getDeviceManager();

    // Without ALSA devices the first type with devices would be JACK anyway, and this would show nothing.
    juce::StringArray alsaDevices;

    for (auto* type : manager.getAvailableDeviceTypes())
        if (type->getTypeName() == "ALSA")
            alsaDevices = type->getDeviceNames (false);

    std::cout << "ALSA devices: " << alsaDevices.joinIntoString (", ") << std::endl;
    ASSERT_FALSE (alsaDevices.isEmpty());
    EXPECT_TRUE (alsaDevices.contains ("JACK Audio Connection Kit"));

    // Past the deferred reset, which reopens the device with one input and one output.
    pumpFor (300);
    ASSERT_TRUE (pumpUntil ([&]
                            { return manager.getCurrentAudioDevice() != nullptr; },
                            10000));
    EXPECT_EQ (manager.getCurrentAudioDeviceType(), juce::String ("JACK"));
    EXPECT_EQ (manager.getCurrentAudioDevice()->getTypeName(), juce::String ("JACK"));
    EXPECT_EQ (manager.getCurrentAudioDevice()->getCurrentBufferSizeSamples(), 256);
}

// A real JACK server with the dummy back-end: the program's own output port is wired to its own
// input port, so the loop is exactly one period long.

#include "app/MainTab.h"
#include "app/TabComponent.h"
#include "engine/SweepTester.h"
#include "support/MessagePump.h"
#include "support/TestLogger.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <spawn.h>
#include <stdexcept>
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
        freeDeadServerSlots();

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

    // As a hung server: it stops calling its clients and tells them nothing.
    void freeze() const
    {
        if (pid > 0)
            kill (pid, SIGSTOP);
    }

    // As a crash would: no goodbye to the clients.
    void killAtOnce()
    {
        if (pid <= 0)
            return;

        kill (pid, SIGKILL);
        waitpid (pid, nullptr, 0);
        pid = -1;
        freeDeadServerSlots();
        removeLeftFiles();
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

    // A killed server keeps its slot in JACK's shared server registry, which has eight slots for
    // the whole machine and never reclaims a dead server's slot under another name: once they are
    // full no server can start (libjack 1.9.21). Slots of servers that no longer exist are freed
    // here, before every start and after a kill. Dead clients' memory segments are cleaned up by
    // the next server itself.
    static void freeDeadServerSlots()
    {
        static constexpr int numSlots = 8, slotSize = 264, headerSize = 24;
        const auto fd = open ("/dev/shm/jack-shm-registry", O_RDWR);

        if (fd < 0)
            return;

        unsigned char header[headerSize] = {};
        juce::uint32 headerLength = 0;

        if (pread (fd, header, sizeof (header), 0) == (ssize_t) sizeof (header))
            std::memcpy (&headerLength, header + 16, sizeof (headerLength));

        if (std::memcmp (header, "KCAJ", 4) == 0 && headerLength == headerSize + numSlots * slotSize)
        {
            for (int slot = 0; slot < numSlots; ++slot)
            {
                const auto offset = headerSize + slot * slotSize;
                pid_t slotPid = 0;

                if (pread (fd, &slotPid, sizeof (slotPid), offset) == (ssize_t) sizeof (slotPid)
                    && slotPid > 0 && kill (slotPid, 0) != 0 && errno == ESRCH)
                {
                    const std::vector<char> zeros ((size_t) slotSize, 0);
                    [[maybe_unused]] const auto written = pwrite (fd, zeros.data(), zeros.size(), offset);
                }
            }
        }

        close (fd);
    }

    // The semaphore and socket files of our own killed server.
    void removeLeftFiles() const
    {
        // Plain directory reading: the framework's file search skips the socket.
        const auto semaphorePrefix = "jack_sem." + std::to_string (getuid()) + "_" + name.toStdString() + "_";
        const auto socketPrefix = "jack_" + name.toStdString() + "_";
        std::error_code error;

        for (const auto& entry : std::filesystem::directory_iterator ("/dev/shm", error))
        {
            const auto fileName = entry.path().filename().string();

            if (fileName.rfind (semaphorePrefix, 0) == 0 || fileName.rfind (socketPrefix, 0) == 0)
                std::filesystem::remove (entry.path(), error);
        }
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

// The program's wiring: the engine as the device manager's audio callback and the Main tab, which
// gets every finished run, on the "system" device of a running server with our output port wired
// to our input port.
struct MainTabOnJack : public juce::ChangeListener
{
    MainTabOnJack()
    {
        manager.getAvailableDeviceTypes();
        manager.setCurrentAudioDeviceType ("JACK", true);

        juce::AudioDeviceManager::AudioDeviceSetup setup;
        setup.inputDeviceName = setup.outputDeviceName = "system";
        setup.useDefaultInputChannels = setup.useDefaultOutputChannels = false;
        setup.inputChannels.setBit (0);
        setup.outputChannels.setBit (0);
        openError = manager.setAudioDeviceSetup (setup, true);

        manager.addAudioCallback (&engine);
        tab.setVisible (true);
    }

    ~MainTabOnJack() override { manager.removeAudioCallback (&engine); }

    juce::TextButton& measureButton()
    {
        for (auto* child : tab.getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (child))
                if (b->getButtonText() == "Measure VEXO")
                    return *b;

        throw std::runtime_error ("no measure button");
    }

    void clickMeasure()
    {
        auto& b = measureButton();
        if (b.isEnabled())
            b.onClick();
    }

    bool busy()
    {
        auto* top = tab.getChildComponent (tab.getNumChildComponents() - 1);
        return ! measureButton().isEnabled()
               || (top != nullptr && top->getMouseCursor() == juce::MouseCursor (juce::MouseCursor::WaitCursor));
    }

    void changeListenerCallback (juce::ChangeBroadcaster*) override
    {
        ++results;
        tab.showResult (engine.lastResult);
    }

    juce::AudioDeviceManager manager;
    SweepTester engine { this, manager };
    MainTab tab { manager, engine };
    juce::String openError;
    int results = 0;
};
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

// The dummy back-end keeps time with a timer, and a cycle that ends past its deadline is an xrun
// that rightly spoils the run. The virtual machines this runs on stall all their processors for
// 5-80 ms twice a second, so a half-second run at 256 samples (5.3 ms) almost never escapes one;
// periods longer than the stalls do.
INSTANTIATE_TEST_SUITE_P (Periods, JackLoopback, testing::Values (2048, 4096), periodName);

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

//==============================================================================
TEST (JackServerLost, KilledWhileIdleMeasureDoesNothing)
{
    JackServer server (256);
    ASSERT_TRUE (server.isRunning()) << "jackd did not start";

    TestLogger log;
    MainTabOnJack rig;
    ASSERT_EQ (rig.openError, "");
    auto* device = rig.manager.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    pumpFor (300);

    server.killAtOnce();
    ASSERT_TRUE (pumpUntil ([&]
                            { return ! device->isOpen(); },
                            10000))
        << "the framework did not notice the server's death";
    EXPECT_EQ (rig.manager.getCurrentAudioDevice(), device); // kept as current, closed

    rig.clickMeasure();
    EXPECT_FALSE (rig.busy());
    pumpFor (2000);

    EXPECT_FALSE (rig.busy());
    EXPECT_EQ (rig.results, 0);
    EXPECT_TRUE (log.linesStartingWith ("VEXO Measurement:").isEmpty());
}

// A fresh server with the Main tab on it, the tab's output wired to its own input.
struct LoopOnFreshServer
{
    JackServer server { 256 };
    TestLogger log;
    MainTabOnJack rig;
};

// Clicks "Measure VEXO" on the loop and lets the run get under way.
static testing::AssertionResult startRun (LoopOnFreshServer& loop)
{
    if (! loop.server.isRunning())
        return testing::AssertionFailure() << "jackd did not start";

    if (loop.rig.openError.isNotEmpty())
        return testing::AssertionFailure() << loop.rig.openError;

    if (! loop.server.connect ("Tarnwick:out_1", "Tarnwick:in_1"))
        return testing::AssertionFailure() << "no loop";

    pumpFor (300);
    loop.rig.clickMeasure();

    if (! loop.rig.busy())
        return testing::AssertionFailure() << "the run did not start";

    pumpFor (100);
    return testing::AssertionSuccess();
}

// Seen before: one kill in four left the tab busy for good. A frozen server never says a word,
// so only the engine's own deadline ends that run.
TEST (JackServerLost, DuringARunEndsItAsAStop)
{
    for (const auto* how : { "killed", "killed", "killed", "killed", "frozen" })
    {
        const auto frozen = juce::String (how) == "frozen";
        LoopOnFreshServer loop;
        auto& server = loop.server;
        auto& log = loop.log;
        auto& rig = loop.rig;
        ASSERT_TRUE (startRun (loop)) << how;

        if (frozen)
            server.freeze();
        else
            server.killAtOnce();

        const auto lostAt = juce::Time::getMillisecondCounterHiRes();
        const auto ended = pumpUntil ([&]
                                      { return rig.results > 0; },
                                      10000);
        const auto endedAfterMs = juce::Time::getMillisecondCounterHiRes() - lostAt;
        std::cout << how << ": the run ended " << juce::roundToInt (endedAfterMs) << " ms after the server was lost" << std::endl;

        if (frozen)
        {
            server.killAtOnce(); // lets the framework's client go before the rig does
            pumpUntil ([&]
                       { return ! rig.manager.getCurrentAudioDevice()->isOpen(); },
                       5000);
        }

        ASSERT_TRUE (ended) << how;
        pumpFor (300);

        EXPECT_EQ (rig.results, 1) << how;
        EXPECT_TRUE (rig.engine.lastResult.deviceStopped) << how;
        EXPECT_FALSE (rig.engine.lastResult.validMeasurement) << how;
        EXPECT_FALSE (rig.busy()) << how;
        EXPECT_EQ (log.countLines ("VEXO Measurement: VEXO: Audio Device stopped during test"), 1) << how;

        if (frozen)
        {
            EXPECT_GE (endedAfterMs, 900.0);
        }
    }
}

TEST (JackBufferSize, ChangedDuringARunIsReportedAsARestart)
{
    LoopOnFreshServer loop;
    auto& log = loop.log;
    auto& rig = loop.rig;
    ASSERT_TRUE (startRun (loop));
    // The run cannot end while this blocks the message thread, so the change lands inside it.
    ASSERT_TRUE (runTool ({ "jack_bufsize", "1024" }));

    ASSERT_TRUE (pumpUntil ([&]
                            { return rig.results > 0; },
                            10000));
    pumpFor (300);

    const auto& r = rig.engine.lastResult;
    EXPECT_EQ (rig.results, 1);
    EXPECT_TRUE (r.deviceRestarted);
    EXPECT_FALSE (r.validMeasurement);
    EXPECT_EQ (r.latencySamples, -1);
    EXPECT_EQ (r.bufferSizeSamples, 1024);
    EXPECT_FALSE (rig.busy());
    EXPECT_EQ (log.countLines ("VEXO Measurement: VEXO: Audio Device about to start or restart during test"), 1);
    EXPECT_TRUE (log.linesStartingWith ("VEXO Measurement: Ch = ").isEmpty());
}

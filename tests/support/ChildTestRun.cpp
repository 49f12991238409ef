#include "support/ChildTestRun.h"

#include "support/PosixEnvironment.h"

#include <gtest/gtest.h>

namespace
{
constexpr const char* inChildVariable = "TARNWICK_TEST_IN_CHILD";
} // namespace

bool ChildTestRun::isChildRun()
{
    return std::getenv (inChildVariable) != nullptr;
}

void ChildTestRun::runInChild (int timeLimitMs)
{
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    const auto filter = juce::String ("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    juce::ChildProcess child;

    setenv (inChildVariable, "1", 1);
    const auto started = child.start (juce::StringArray { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(), filter });
    unsetenv (inChildVariable);
    ASSERT_TRUE (started);

    juce::MemoryOutputStream output;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeLimitMs;
    char buffer[4096];

    while (child.isRunning() && juce::Time::getMillisecondCounter() < deadline)
    {
        if (const auto n = child.readProcessOutput (buffer, sizeof (buffer)); n > 0)
            output.write (buffer, (size_t) n);
        else
            juce::Thread::sleep (20);
    }

    const auto finished = ! child.isRunning();

    if (! finished)
        child.kill();

    output << child.readAllProcessOutput();
    const auto text = output.toString();

    ASSERT_TRUE (finished) << "still running after " << timeLimitMs / 1000 << " s:\n"
                           << text.getLastCharacters (3000);
    EXPECT_TRUE (text.contains ("[  PASSED  ] 1 test.") && child.getExitCode() == 0)
        << "the child did not pass (a crash?):\n"
        << text.getLastCharacters (3000);
}

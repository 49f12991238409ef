#include "support/ChildTestRun.h"

#include "support/PosixEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace
{
constexpr const char* inChildVariable = "TARNWICK_TEST_IN_CHILD";

// The limit only catches a hang; the sanitizers slow a run down several times over.
#if defined(__SANITIZE_ADDRESS__)
constexpr int timeLimitFactor = 4;
#else
constexpr int timeLimitFactor = 1;
#endif
} // namespace

bool ChildTestRun::isChildRun()
{
    return std::getenv (inChildVariable) != nullptr;
}

void ChildTestRun::runInChild (int timeLimitMs)
{
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    const auto filter = juce::String ("--gtest_filter=") + info->test_suite_name() + "." + info->name();

    // Shared with the thread that reads the child's output: a read blocks until its buffer is
    // full or the pipe closes, so it cannot be the thread that watches the clock.
    struct Run
    {
        juce::ChildProcess child;
        juce::WaitableEvent outputRead;
        juce::String output;
    };

    auto run = std::make_shared<Run>();

    setenv (inChildVariable, "1", 1);
    const auto started = run->child.start (juce::StringArray { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(), filter });
    unsetenv (inChildVariable);
    ASSERT_TRUE (started);

    std::thread reader ([run]
                        {
                            run->output = run->child.readAllProcessOutput();
                            run->outputRead.signal();
                        });

    const auto finished = run->child.waitForProcessToFinish (timeLimitMs * timeLimitFactor);

    if (! finished)
        run->child.kill();

    // A process the child started may hold the pipe open: the reader is then left to itself.
    const auto read = run->outputRead.wait (5000);

    if (read)
        reader.join();
    else
        reader.detach();

    const auto text = read ? run->output : juce::String();

    ASSERT_TRUE (finished) << "still running after " << timeLimitMs * timeLimitFactor / 1000 << " s: killed";
    EXPECT_TRUE (text.contains ("[  PASSED  ] 1 test.") && run->child.getExitCode() == 0)
        << "the child did not pass (a crash?):\n"
        << text.getLastCharacters (3000);
}

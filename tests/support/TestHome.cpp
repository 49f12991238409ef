#include "TestHome.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

static std::string temporaryHome;

const char* useFreshTemporaryHome()
{
    const char* tmp = std::getenv ("TMPDIR");
    std::string pattern = std::string (tmp != nullptr ? tmp : "/tmp") + "/tarnwick-home-XXXXXX";

    if (mkdtemp (pattern.data()) == nullptr)
    {
        std::perror ("mkdtemp");
        std::abort();
    }

    temporaryHome = pattern;
    setenv ("HOME", temporaryHome.c_str(), 1);

    for (auto* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_DOCUMENTS_DIR",
                        "XDG_DESKTOP_DIR", "XDG_MUSIC_DIR" })
        unsetenv (name);

    return temporaryHome.c_str();
}

void removeTemporaryHome()
{
    if (temporaryHome.empty() || std::getenv ("TARNWICK_KEEP_TEST_HOME") != nullptr)
        return;

    const std::string command = "rm -rf '" + temporaryHome + "'";
    [[maybe_unused]] auto ignored = std::system (command.c_str());
    temporaryHome.clear();
}

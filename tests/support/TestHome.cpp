#include "TestHome.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#ifdef _WIN32
 #include <filesystem>
 #include <windows.h>
 #include <shlobj.h>
#else
 #include <unistd.h>
#endif

static std::string temporaryHome;

#ifdef _WIN32
// Windows finds the application-data folder through the registry, not through an environment
// variable. The Wine prefix the tests run in (scripts/windows/wine-prefix.sh) points the user's
// shell folders at %TARNWICK_TEST_HOME%, which each test process sets to its own fresh folder.
// Anywhere else the tests would write into a real user's folders, so they refuse to run.
const char* useFreshTemporaryHome()
{
    char tempPath[MAX_PATH + 1] = {};
    GetTempPathA (MAX_PATH, tempPath);

    for (unsigned attempt = 0;; ++attempt)
    {
        const auto candidate = std::string (tempPath) + "tarnwick-home-"
                               + std::to_string (GetCurrentProcessId()) + "-" + std::to_string (attempt);

        if (CreateDirectoryA (candidate.c_str(), nullptr))
        {
            temporaryHome = candidate;
            break;
        }

        if (GetLastError() != ERROR_ALREADY_EXISTS || attempt > 1000)
        {
            std::fprintf (stderr, "cannot create a test home under %s\n", tempPath);
            std::abort();
        }
    }

    // A user's profile has these folders; Windows reports a shell folder only when it exists.
    for (auto* folder : { "\\AppData", "\\AppData\\Roaming", "\\AppData\\Local", "\\Documents", "\\Desktop", "\\Music" })
        CreateDirectoryA ((temporaryHome + folder).c_str(), nullptr);

    SetEnvironmentVariableA ("TARNWICK_TEST_HOME", temporaryHome.c_str());
    SetEnvironmentVariableA ("HOME", temporaryHome.c_str());
    _putenv_s ("HOME", temporaryHome.c_str());

    char appData[MAX_PATH + 1] = {};
    SHGetSpecialFolderPathA (nullptr, appData, CSIDL_APPDATA, FALSE);

    if (std::string (appData).rfind (temporaryHome, 0) != 0)
    {
        std::fprintf (stderr, "The application-data folder (%s) is not under the test home (%s): run the tests "
                              "through scripts/windows-test.sh, in the Wine prefix it makes.\n",
                      appData, temporaryHome.c_str());
        std::abort();
    }

    return temporaryHome.c_str();
}

void removeTemporaryHome()
{
    if (temporaryHome.empty() || std::getenv ("TARNWICK_KEEP_TEST_HOME") != nullptr)
        return;

    std::error_code ignored;
    std::filesystem::remove_all (temporaryHome, ignored);
    temporaryHome.clear();
}
#else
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
#endif

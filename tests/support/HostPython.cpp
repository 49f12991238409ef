/*
 * Runs a Python script as a child process and returns its output and exit code, choosing the
 * interpreter by platform. Under Wine, detected by a kernel32 export that only Wine provides,
 * runUnderWine instead writes a shell script for the host's /bin/sh. That script redirects the
 * output and the exit code into temporary files, and its completion is seen by polling for a
 * further file. On any path, an exitCode of -1 means the script could not start or did not finish
 * within the time-out.
 */
#include "HostPython.h"

#ifdef _WIN32
    #include <windows.h>
#endif

namespace
{
PythonRun runChildProcess (juce::StringArray command, int timeoutMs)
{
    PythonRun run;
    juce::ChildProcess process;

    if (! process.start (command))
    {
        run.output = command[0] + " could not be started";
        return run;
    }

    // Output is read to the end before the wait, so a child that fills the pipe is never left
    // blocked; the read returns once the child closes its output.
    run.output = process.readAllProcessOutput();

    // A child still running after timeoutMs leaves exitCode at -1.
    if (process.waitForProcessToFinish (timeoutMs))
        run.exitCode = (int) process.getExitCode();

    return run;
}

#ifdef _WIN32
// Wine starts a Unix program without giving the caller a process handle or pipes, so a shell
// writes the output and then the exit code into files, which the caller waits for.
PythonRun runUnderWine (const juce::File& script, const juce::Array<juce::File>& arguments, int timeoutMs)
{
    using UnixName = char*(CDECL*) (const WCHAR*);
    using DosName = WCHAR*(CDECL*) (const char*);
    auto* kernel = GetModuleHandleA ("kernel32.dll");
    // Both exports are Wine's own. Each returns a path in heap memory that the caller frees with
    // HeapFree, as hostPath and the shell name below do.
    auto unixName = reinterpret_cast<UnixName> (reinterpret_cast<void*> (GetProcAddress (kernel, "wine_get_unix_file_name")));
    auto dosName = reinterpret_cast<DosName> (reinterpret_cast<void*> (GetProcAddress (kernel, "wine_get_dos_file_name")));

    auto hostPath = [unixName] (const juce::File& file)
    {
        auto* name = unixName (file.getFullPathName().toWideCharPointer());
        const auto path = juce::String::fromUTF8 (name);
        HeapFree (GetProcessHeap(), 0, name);
        return path;
    };

    auto quoted = [] (const juce::String& path)
    { return "'" + path.replace ("'", "'\\''") + "'"; };

    PythonRun run;
    const juce::TemporaryFile output, code, shell (".sh");
    // The ready file is touched only after the exit code has been written, so its presence means
    // the code file is complete, whereas polling the code file itself could read it half-written.
    const auto codeReady = code.getFile().getSiblingFile (code.getFile().getFileName() + ".ready");

    juce::String command = "python3 " + quoted (hostPath (script));

    for (auto& argument : arguments)
        command << " " << quoted (hostPath (argument));

    command << " >" << quoted (hostPath (output.getFile())) << " 2>&1\n"
            << "echo $? >" << quoted (hostPath (code.getFile())) << "\n"
            << "touch " << quoted (hostPath (codeReady)) << "\n";
    // Line feeds only, since /bin/sh would take a carriage return as part of a command.
    shell.getFile().replaceWithText (command, false, false, "\n");

    auto* shellProgram = dosName ("/bin/sh");
    std::wstring commandLine = L"\"" + std::wstring (shellProgram) + L"\" \""
                               + std::wstring (hostPath (shell.getFile()).toWideCharPointer()) + L"\"";
    HeapFree (GetProcessHeap(), 0, shellProgram);

    STARTUPINFOW startup {};
    startup.cb = sizeof (startup);
    PROCESS_INFORMATION info {};

    if (! CreateProcessW (nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
    {
        run.output = "the host's shell could not be started";
        return run;
    }

    // The handles are closed at once, because completion is seen only through the ready file.
    if (info.hProcess != nullptr)
        CloseHandle (info.hProcess);

    if (info.hThread != nullptr)
        CloseHandle (info.hThread);

    // With a timeoutMs of 30000, the file is checked every 20 ms for up to 30 s.
    for (const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
         ! codeReady.existsAsFile() && juce::Time::getMillisecondCounter() < end;)
        juce::Thread::sleep (20);

    run.output = output.getFile().loadFileAsString();

    if (codeReady.existsAsFile())
        run.exitCode = code.getFile().loadFileAsString().trim().getIntValue();
    else
        run.output << "\n(no exit code within " << timeoutMs << " ms)";

    // The ready file is not a TemporaryFile, so it is removed by hand, while the others go with
    // their TemporaryFile objects.
    codeReady.deleteFile();
    return run;
}
#endif
} // namespace

PythonRun runPython (const juce::File& script, const juce::Array<juce::File>& arguments, int timeoutMs)
{
#ifdef _WIN32
    // The same Wine-only export that runUnderWine relies on tells Wine apart from Windows.
    if (GetProcAddress (GetModuleHandleA ("kernel32.dll"), "wine_get_unix_file_name") != nullptr)
        return runUnderWine (script, arguments, timeoutMs);

    juce::StringArray command { "python" };
#else
    juce::StringArray command { "python3" };
#endif

    command.add (script.getFullPathName());

    for (auto& argument : arguments)
        command.add (argument.getFullPathName());

    return runChildProcess (command, timeoutMs);
}

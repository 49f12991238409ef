/*
 * Captures what an action writes as debug output. On Windows, a vectored handler catches the
 * exceptions that OutputDebugString raises and appends their text to a string. Elsewhere, Google
 * Test captures stderr.
 */
#include "DebugOutputCapture.h"

#include <gtest/gtest.h>

#ifdef _WIN32
    #include <windows.h>

namespace
{
// Points at the caller's string only while captureDebugOutput runs; while it is null, the handler
// passes every exception on.
juce::String* capturedDebugOutput = nullptr;

static constexpr DWORD printException = 0x40010006; // DBG_PRINTEXCEPTION_C
static constexpr DWORD widePrintException = 0x4001000A; // DBG_PRINTEXCEPTION_WIDE_C

// OutputDebugString raises an exception that a debugger would take; without one, this handler
// takes it first and keeps the text.
LONG CALLBACK takeDebugOutput (EXCEPTION_POINTERS* info)
{
    const auto* record = info->ExceptionRecord;

    if (capturedDebugOutput == nullptr || record->NumberParameters < 2)
        return EXCEPTION_CONTINUE_SEARCH;

    if (record->ExceptionCode == widePrintException)
    {
        const auto* text = reinterpret_cast<const wchar_t*> (record->ExceptionInformation[1]);
        *capturedDebugOutput += juce::String (text, (size_t) record->ExceptionInformation[0] - 1);
        return EXCEPTION_CONTINUE_EXECUTION;
    }

    if (record->ExceptionCode == printException)
    {
        const auto* text = reinterpret_cast<const char*> (record->ExceptionInformation[1]);
        *capturedDebugOutput += juce::String::fromUTF8 (text, (int) record->ExceptionInformation[0] - 1);
        return EXCEPTION_CONTINUE_EXECUTION;
    }

    return EXCEPTION_CONTINUE_SEARCH;
}
} // namespace

juce::String captureDebugOutput (const std::function<void()>& action)
{
    juce::String text;
    capturedDebugOutput = &text;
    // A first argument of 1 puts this handler ahead of any handler already registered.
    auto* handler = AddVectoredExceptionHandler (1, takeDebugOutput);
    action();
    // The handler is removed before the pointer is cleared, so it never appends to the local
    // string once that string has gone out of scope.
    RemoveVectoredExceptionHandler (handler);
    capturedDebugOutput = nullptr;
    return text;
}
#else
juce::String captureDebugOutput (const std::function<void()>& action)
{
    testing::internal::CaptureStderr();
    action();
    return testing::internal::GetCapturedStderr();
}
#endif

#include "Platform/Windows/Crash/ErrorMessages.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include "External/Win32/Display.h"
#include "External/Win32/Window.h"
#include "External/Win32/WindowSystem.h"
#include "Platform/Windows/Crash/ErrorText.h"
#include "Platform/Windows/Dialog/ErrorDialog.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Utility/CommandLine.h"

namespace
{
// Errors may be added from a loading thread while the main thread shows them.
std::mutex& ErrorTextLock()
{
    static std::mutex lock;
    return lock;
}

KavriStr& ErrorText()
{
    static KavriStr text;
    return text;
}

std::atomic<bool> g_DialogsSuppressed{false};
}

void AddErrorMessage(const char* format, ...)
{
    char buffer[kErrorMessageBufferSize];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof(buffer), format, arguments);
    va_end(arguments);
    printf_console("%s\n", buffer);

    std::lock_guard<std::mutex> guard(ErrorTextLock());
    KavriStr& text = ErrorText();
    if (!text.empty())
        text += "\r\n";
    text += buffer;
}

KavriStr GetAccumulatedErrorText()
{
    std::lock_guard<std::mutex> guard(ErrorTextLock());
    return ErrorText();
}

void ClearAccumulatedErrorText()
{
    std::lock_guard<std::mutex> guard(ErrorTextLock());
    ErrorText().clear();
}

void SetDialogsSuppressed(bool suppressed) { g_DialogsSuppressed.store(suppressed); }

bool AreDialogsSuppressed() { return g_DialogsSuppressed.load(); }

bool ShowErrorDialog(const char* message)
{
    // The details were printed through the console as each was added (to the same stream or the
    // same log file): the message alone goes to standard error, so nothing is said twice.
    const KavriStr details = GetAccumulatedErrorText();
    std::fprintf(stderr, "%s\n", message);
    std::fflush(stderr);

    if (AreDialogsSuppressed() || IsBatchModeFlag() || !IsWindowSystemAvailable())
        return false;
    if (details.empty())
        return MessageBox(nullptr, message, "Fatal error", MB_OK | MB_ICONERROR) != 0;
    if (ShowErrorDialogWindow(nullptr, message, std::string(details.c_str())) != 0)
        return true;
    // A window system that shows message boxes but no windows of ours.
    const KavriStr text = KavriStr(message) + "\n\nDetails:\n" + details;
    return MessageBox(nullptr, text.c_str(), "Error", MB_OK | MB_ICONERROR) != 0;
}

void EnableDpiAwareness() { SetProcessDPIAware(); }

void FatalError(const char* message)
{
    ShowErrorDialog(message);
    std::exit(1);
}

uint16_t RegisterWindowClass(const char* className, WNDPROC procedure, UINT style)
{
    WNDCLASS windowClass;
    windowClass.style = style;
    windowClass.procedure = procedure;
    windowClass.className = className;
    const uint16_t atom = RegisterClass(windowClass);
    if (atom == 0)
    {
        // Registration fails on a taken name or a missing procedure, never on a system call.
        printf_console("Failed to register window class %s: %s\n", className != nullptr ? className : "",
                       GetSystemErrorMessage(className == nullptr || procedure == nullptr ? EINVAL : EEXIST).c_str());
    }
    return atom;
}

void BreakIntoDebuggerIfRequested()
{
    if (HasARGV("dbgbreak"))
        std::raise(SIGTRAP);
}

// The logging entry point and the formatter that turns a message into one console record.
#include "Runtime/Foundation/Logging/LogAssert.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>
#include "Runtime/Foundation/Threads/ThreadIdentity.h"

namespace
{
// Set while this thread is inside the formatter; a message raised meanwhile (from the managed
// callback, a clean-log handler or an allocation failure while formatting) is dropped.
thread_local bool t_InsideFormatter = false;

std::atomic<LogMessageCallback> g_LogMessageCallback{nullptr};
std::atomic<bool> g_LogMessageCallbackThreaded{false};

// The clean-log handlers, in registration order. Handlers are called under the lock so that
// one being removed is never called afterwards; a handler that logs is stopped by the
// re-entry flag before it could take the lock again.
constinit std::mutex g_CleanLogHandlersMutex;
std::vector<CleanLogEntryHandler>* g_CleanLogHandlers = nullptr; // created on first registration

std::atomic<FILE*> g_CleanedLogFile{nullptr};

// Clears the re-entry flag however the formatter is left.
struct FormatterScope
{
    FormatterScope() { t_InsideFormatter = true; }
    ~FormatterScope() { t_InsideFormatter = false; }
};

void CallCleanLogEntryHandlers(LogType type, const char* format, ...) __attribute__((format(printf, 2, 3)));
void CallCleanLogEntryHandlers(LogType type, const char* format, ...)
{
    std::lock_guard<std::mutex> lock(g_CleanLogHandlersMutex);
    if (g_CleanLogHandlers == nullptr)
        return;
    for (CleanLogEntryHandler handler : *g_CleanLogHandlers)
    {
        // Each handler consumes its own argument list.
        va_list arguments;
        va_start(arguments, format);
        handler(type, format, arguments);
        va_end(arguments);
    }
}

void PrintCleanedLogEntry(LogType, const char* format, va_list arguments)
{
    FILE* stream = g_CleanedLogFile.load(std::memory_order_acquire);
    if (stream == nullptr)
        return;
    std::vfprintf(stream, format, arguments);
    std::fflush(stream);
}

typedef void (*ConsolePrinter)(const char* format, ...);

// Which printer writes a record is decided by the mode on its own, so a record can be an
// error by type yet go through the log printer (0x804) or the other way round (0x1000).
ConsolePrinter PrinterForMode(int mode)
{
    if (mode & (kLog | kScriptingLog))
        return printf_console_log;
    if (mode & (kImportWarning | kScriptingWarning))
        return printf_console_warning;
    if (mode & kAssert)
        return printf_console_assert;
    return printf_console_error;
}

void FormatAndPrint(const char* message, const KavriStr& fullStackTrace, const KavriStr& printedStackTrace,
                    int errorNum, const char* file, int line, int mode)
{
    const LogType type = LogTypeFromMode(mode);

    if (t_InsideFormatter)
        return;
    FormatterScope scope;

    LogMessageCallback callback = g_LogMessageCallback.load(std::memory_order_acquire);
    if (callback != nullptr &&
        (g_LogMessageCallbackThreaded.load(std::memory_order_acquire) || CurrentThreadIsMainThread()))
    {
        callback(KavriStr(message), fullStackTrace, type);
    }

    KavriStr printed(message);
    printed += '\n';
    printed += printedStackTrace;

    if (errorNum != 0)
        CallCleanLogEntryHandlers(type, "%s (Error: %d)\n\n", message, errorNum);
    else
        CallCleanLogEntryHandlers(type, "%s\n\n", message);

    ConsolePrinter printer = PrinterForMode(mode);
    const bool multiLine = printed.find('\n') != KavriStr::npos;
    if (errorNum != 0)
    {
        if (multiLine)
            printer("%s \n(Error: %i Filename: %s Line: %i)\n\n", printed.c_str(), errorNum, file, line);
        else
            printer("%s (Error: %i Filename: %s Line: %i)\n", printed.c_str(), errorNum, file, line);
    }
    else
    {
        if (multiLine)
            printer("%s \n(Filename: %s Line: %i)\n\n", printed.c_str(), file, line);
        else
            printer("%s (Filename: %s Line: %i)\n", printed.c_str(), file, line);
    }
}
}

LogType LogTypeFromMode(int mode)
{
    if (mode & kScriptingException)
        return LogType_Exception;
    if (mode &
        (kGraphCompileError | kStickyError | kScriptCompileError | kScriptingError | kImportError | kFatal | kError))
        return LogType_Error;
    if (mode & kAssert)
        return LogType_Assert;
    if (mode & (kScriptCompileWarning | kScriptingWarning | kImportWarning))
        return LogType_Warning;
    return LogType_Log;
}

void DebugStringToFile(const char* message, int errorNum, const char* file, int line, int mode, int /*instanceID*/,
                       int /*identifier*/, CppLogCallback /*callback*/)
{
    if (message == nullptr)
        message = "";
    if (file == nullptr)
        file = "";

    // Scripts: fill the message's full and printed stack traces, and report it from the script's
    // file and line (the scripting host, once it reports managed stack traces).
    const KavriStr fullStackTrace;
    const KavriStr printedStackTrace;
    FormatAndPrint(message, fullStackTrace, printedStackTrace, errorNum, file, line, mode);
}

void DebugStringToFile(const KavriStr& message, int errorNum, const char* file, int line, int mode, int instanceID,
                       int identifier, CppLogCallback callback)
{
    DebugStringToFile(message.c_str(), errorNum, file, line, mode, instanceID, identifier, callback);
}

void DebugStringToFileWithStackTrace(const KavriStr& message, const KavriStr& fullStackTrace,
                                     const KavriStr& printedStackTrace, int errorNum, const char* file, int line,
                                     int mode, int /*instanceID*/)
{
    FormatAndPrint(message.c_str(), fullStackTrace, printedStackTrace, errorNum, file != nullptr ? file : "", line,
                   mode);
}

void SetLogMessageCallback(LogMessageCallback callback, bool threaded)
{
    g_LogMessageCallbackThreaded.store(threaded, std::memory_order_release);
    g_LogMessageCallback.store(callback, std::memory_order_release);
}

void AddCleanLogEntryHandler(CleanLogEntryHandler handler)
{
    if (handler == nullptr)
        return;
    std::lock_guard<std::mutex> lock(g_CleanLogHandlersMutex);
    if (g_CleanLogHandlers == nullptr)
        g_CleanLogHandlers = new std::vector<CleanLogEntryHandler>();
    g_CleanLogHandlers->push_back(handler);
}

void RemoveCleanLogEntryHandler(CleanLogEntryHandler handler)
{
    std::lock_guard<std::mutex> lock(g_CleanLogHandlersMutex);
    if (g_CleanLogHandlers == nullptr)
        return;
    auto found = std::find(g_CleanLogHandlers->begin(), g_CleanLogHandlers->end(), handler);
    if (found != g_CleanLogHandlers->end())
        g_CleanLogHandlers->erase(found);
}

void SetCleanedLogFile(FILE* stream)
{
    g_CleanedLogFile.store(stream, std::memory_order_release);
    if (stream == nullptr)
        return;
    // One handler serves every stream set here, so setting a second stream does not print
    // each entry twice.
    std::lock_guard<std::mutex> lock(g_CleanLogHandlersMutex);
    if (g_CleanLogHandlers == nullptr)
        g_CleanLogHandlers = new std::vector<CleanLogEntryHandler>();
    if (std::find(g_CleanLogHandlers->begin(), g_CleanLogHandlers->end(), &PrintCleanedLogEntry) ==
        g_CleanLogHandlers->end())
        g_CleanLogHandlers->push_back(&PrintCleanedLogEntry);
}

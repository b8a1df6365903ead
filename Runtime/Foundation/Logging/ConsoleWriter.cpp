// The console writer: standard output, or the log file that standard output and standard
// error are redirected into; the printf_console family; long-text printing; opening the log.
#include "Runtime/Foundation/Logging/ConsoleWriter.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
// Guards choosing, opening and closing the log stream and the stored path. Writes themselves
// take no lock of ours: each is one formatted write and a flush on a C stream, which the C
// library serialises.
constinit std::mutex g_LogFileMutex;

// The stream every record goes to once chosen; null until the first write after the player
// settings exist, and again after CloseLogFile.
std::atomic<FILE*> g_ChosenStream{nullptr};

// Duplicates of the original standard output and standard error while they are redirected
// into the log file; -1 otherwise.
int g_SavedStdout = -1;
int g_SavedStderr = -1;

// What the player settings last said (kPlayerSettingsAbsent until they say).
std::atomic<PlayerLogOption> g_PlayerLogOption{kPlayerSettingsAbsent};

std::atomic<ConsoleCaptureFunction> g_CaptureFunction{nullptr};
std::atomic<void*> g_CaptureUserData{nullptr};

// Constructed on first use and never destroyed, so messages logged while static objects are
// being destroyed at exit still find it.
KavriStr& LogFilePath()
{
    static KavriStr* path = new KavriStr();
    return *path;
}

// A copy of the path in fixed storage, for the crash handler: reading it takes no lock and makes
// no copy (the thread that crashed may hold the log's lock or the allocator's).
char g_LogFilePathForCrashes[4096] = {};

void RestoreStandardStreamsLocked()
{
    if (g_SavedStdout < 0 && g_SavedStderr < 0)
        return;
    std::fflush(stdout);
    std::fflush(stderr);
    if (g_SavedStdout >= 0)
    {
        dup2(g_SavedStdout, STDOUT_FILENO);
        close(g_SavedStdout);
        g_SavedStdout = -1;
    }
    if (g_SavedStderr >= 0)
    {
        dup2(g_SavedStderr, STDERR_FILENO);
        close(g_SavedStderr);
        g_SavedStderr = -1;
    }
}

void CloseLogFileLocked()
{
    g_ChosenStream.store(nullptr, std::memory_order_release);
    RestoreStandardStreamsLocked();
    KavriStr().swap(LogFilePath());
    g_LogFilePathForCrashes[0] = '\0';
}

// Redirects standard output and standard error into the log file (appending) and chooses
// standard output; on any failure the original descriptors come back and standard output is
// chosen.
void OpenLogFileLocked()
{
    const KavriStr& path = LogFilePath();
    if (path.empty())
    {
        g_ChosenStream.store(stdout, std::memory_order_release);
        return;
    }

    std::fflush(stdout);
    std::fflush(stderr);
    g_SavedStdout = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    g_SavedStderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    int logFile = -1;
    int openError = 0;
    bool ok = g_SavedStdout >= 0 && g_SavedStderr >= 0;
    if (ok)
    {
        logFile = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        openError = errno;
        ok = logFile >= 0;
    }
    ok = ok && dup2(logFile, STDOUT_FILENO) >= 0;
    ok = ok && dup2(STDOUT_FILENO, STDERR_FILENO) >= 0;
    if (logFile >= 0)
        close(logFile);
    if (!ok)
    {
        // Whoever asked for the file must learn that the log is on the terminal instead.
        const KavriStr failedPath = path;
        CloseLogFileLocked();
        std::fprintf(stderr, "The log file %s cannot be written (%s): the log goes to the terminal instead.\n",
                     failedPath.c_str(), std::strerror(openError != 0 ? openError : errno));
        std::fflush(stderr);
        g_ChosenStream.store(stdout, std::memory_order_release);
        return;
    }
    // Unbuffered, so nothing is lost when the process dies between records.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    g_ChosenStream.store(stdout, std::memory_order_release);
}

FILE* ChooseStream()
{
    FILE* chosen = g_ChosenStream.load(std::memory_order_acquire);
    if (chosen != nullptr)
        return chosen;

    const PlayerLogOption option = g_PlayerLogOption.load(std::memory_order_acquire);
    if (option == kPlayerSettingsAbsent)
        return stdout; // no choice is kept until the settings exist

    // Two threads may write their first records at once: only one opens the log file.
    std::lock_guard<std::mutex> lock(g_LogFileMutex);
    chosen = g_ChosenStream.load(std::memory_order_acquire);
    if (chosen != nullptr)
        return chosen;
    if (option == kPlayerLogToFile)
        OpenLogFileLocked();
    else
        g_ChosenStream.store(stdout, std::memory_order_release);
    return g_ChosenStream.load(std::memory_order_acquire);
}

void CaptureVa(ConsoleCaptureFunction capture, LogType type, const char* format, va_list arguments)
{
    char small[1024];
    va_list copy;
    va_copy(copy, arguments);
    int length = std::vsnprintf(small, sizeof(small), format, copy);
    va_end(copy);
    void* userData = g_CaptureUserData.load(std::memory_order_acquire);
    if (length < 0)
        return;
    if (static_cast<size_t>(length) < sizeof(small))
    {
        capture(type, small, userData);
        return;
    }
    std::vector<char> large(static_cast<size_t>(length) + 1);
    std::vsnprintf(large.data(), large.size(), format, arguments);
    capture(type, large.data(), userData);
}
}

void ConsoleWriteVa(LogType type, const char* format, va_list arguments)
{
    ConsoleCaptureFunction capture = g_CaptureFunction.load(std::memory_order_acquire);
    if (capture != nullptr)
    {
        CaptureVa(capture, type, format, arguments);
        return;
    }
    FILE* stream = ChooseStream();
    std::vfprintf(stream, format, arguments);
    std::fflush(stream);
}

#define KAVRI_DEFINE_CONSOLE_PRINTER(name, logType) \
    void name(const char* format, ...) \
    { \
        va_list arguments; \
        va_start(arguments, format); \
        ConsoleWriteVa(logType, format, arguments); \
        va_end(arguments); \
    }

KAVRI_DEFINE_CONSOLE_PRINTER(printf_console, LogType_Plain)
KAVRI_DEFINE_CONSOLE_PRINTER(printf_console_log, LogType_Log)
KAVRI_DEFINE_CONSOLE_PRINTER(printf_console_warning, LogType_Warning)
KAVRI_DEFINE_CONSOLE_PRINTER(printf_console_assert, LogType_Assert)
KAVRI_DEFINE_CONSOLE_PRINTER(printf_console_error, LogType_Error)

#undef KAVRI_DEFINE_CONSOLE_PRINTER

void SetPlayerLogOption(PlayerLogOption option) { g_PlayerLogOption.store(option, std::memory_order_release); }

KavriStr SetLogFilePath(const KavriStr& path)
{
    std::lock_guard<std::mutex> lock(g_LogFileMutex);
    KavriStr& stored = LogFilePath();
    stored = path;
    const char* fromEnvironment = std::getenv("KAVRI_LOG_FILE");
    if (!stored.empty() && fromEnvironment != nullptr && fromEnvironment[0] != '\0')
        stored = fromEnvironment;
    const bool fits = stored.size() < sizeof(g_LogFilePathForCrashes);
    std::memcpy(g_LogFilePathForCrashes, stored.c_str(), fits ? stored.size() + 1 : 1);
    if (!fits)
        g_LogFilePathForCrashes[0] = '\0';
    return stored;
}

const char* GetLogFilePathForCrashHandler() { return g_LogFilePathForCrashes; }

KavriStr GetLogFilePath()
{
    std::lock_guard<std::mutex> lock(g_LogFileMutex);
    return LogFilePath();
}

void CloseLogFile()
{
    std::lock_guard<std::mutex> lock(g_LogFileMutex);
    CloseLogFileLocked();
}

void PrintConsoleLines(const char* text, int maximumLineLength)
{
    if (text == nullptr)
        return;
    if (maximumLineLength < 1)
        maximumLineLength = 1023;

    auto isLineBreak = [](char c) { return c == '\r' || c == '\n'; };
    const char* p = text;
    while (isLineBreak(*p))
        ++p;
    while (*p != '\0')
    {
        const char* start = p;
        while (*p != '\0' && !isLineBreak(*p))
            ++p;
        size_t length = static_cast<size_t>(p - start);
        while (length > static_cast<size_t>(maximumLineLength))
        {
            printf_console("%.*s\n", maximumLineLength, start);
            start += maximumLineLength;
            length -= static_cast<size_t>(maximumLineLength);
        }
        printf_console("%.*s\n", static_cast<int>(length), start);
        while (isLineBreak(*p))
            ++p;
    }
}

bool OpenConsoleFile()
{
    KavriStr path = GetLogFilePath();
    if (path.empty())
        return false;

    // The path is one argument of its own: no shell ever sees it, so no character in it can
    // run a command.
    char program[] = "xdg-open";
    char* arguments[] = {program, path.data(), nullptr};
    pid_t child = -1;
    if (posix_spawnp(&child, program, nullptr, nullptr, arguments, environ) != 0)
        return false;

    // The handler may keep running (some open the viewer in the foreground); reap it without
    // making the caller wait.
    std::thread([child]() {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR)
        {
        }
    }).detach();
    return true;
}

void GetConsoleCapture(ConsoleCaptureFunction& function, void*& userData)
{
    function = g_CaptureFunction.load(std::memory_order_acquire);
    userData = g_CaptureUserData.load(std::memory_order_acquire);
}

void SetConsoleCapture(ConsoleCaptureFunction function, void* userData)
{
    g_CaptureUserData.store(userData, std::memory_order_release);
    g_CaptureFunction.store(function, std::memory_order_release);
}

#pragma once
// The engine's single entry point for errors, warnings, assertions and log messages.
//
// DebugStringToFile derives a log type from the mode bits, guards against re-entry on the
// calling thread (a message raised while the same thread is already formatting one is
// dropped), hands the message to the managed log callback and the clean-log handlers, and
// writes one record through the console writer (ConsoleWriter.h):
//
//     <message>\n<printed stack trace> \n(Filename: <file> Line: <line>)\n\n
//     <message>\n<printed stack trace> \n(Error: <n> Filename: <file> Line: <line>)\n\n
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include "Runtime/Foundation/Containers/KavriString.h"

// Mode bits of DebugStringToFile. The log type (LogType) and the console printer are derived
// from them; several bits only group messages by origin.
enum LogMessageFlags : int32_t
{
    kError = 0x1,
    kAssert = 0x2,
    kLog = 0x4,
    kFatal = 0x10, // set by the out-of-memory report
    kImportError = 0x40,
    kImportWarning = 0x80,
    kScriptingError = 0x100,
    kScriptingWarning = 0x200,
    kScriptingLog = 0x400,
    kScriptCompileError = 0x800,
    kScriptCompileWarning = 0x1000,
    kStickyError = 0x2000,
    kManagedDebugLog = 0x4000, // every message of the managed debug-log binding
    kReportFailure = 0x8000,   // set by the out-of-memory report
    kScriptingException = 0x20000,
    kNoStackTraceHint = 0x40000, // a hint for the stack-trace hook
    kGraphCompileError = 0x100000
};

// Values are part of the managed log callback's contract.
enum LogType
{
    LogType_Error = 0,
    LogType_Assert = 1,
    LogType_Warning = 2,
    LogType_Log = 3,
    LogType_Exception = 4,
    LogType_Plain = 5 // printf_console
};

// The log type of a set of mode bits; the first matching rule wins: exception (0x20000),
// error (any of 0x102951), assert (0x2), warning (any of 0x1280), else log.
LogType LogTypeFromMode(int mode);

struct CppLogEntry;
typedef void (*CppLogCallback)(const CppLogEntry&);

// message, error number (0 for none), source file, line, mode bits, the instance ID of the
// object the message concerns (0 for none). The identifier and the callback are accepted for
// call compatibility and not used.
void DebugStringToFile(const char* message, int errorNum, const char* file, int line, int mode, int instanceID = 0,
                       int identifier = 0, CppLogCallback callback = nullptr);
void DebugStringToFile(const KavriStr& message, int errorNum, const char* file, int line, int mode, int instanceID = 0,
                       int identifier = 0, CppLogCallback callback = nullptr);

// The same with the stack traces the caller already has (a managed exception's): the managed
// log callback receives the message and fullStackTrace as separate texts, and the console
// record prints printedStackTrace on the lines after the message.
void DebugStringToFileWithStackTrace(const KavriStr& message, const KavriStr& fullStackTrace,
                                     const KavriStr& printedStackTrace, int errorNum, const char* file, int line,
                                     int mode, int instanceID = 0);

// Prints a message only the first time this (message, mode, instance ID) is seen while the
// printed-once set exists (from start-up to shutdown); outside that window it prints every
// time. Safe from any thread.
void DebugStringToFileOnce(const char* message, int mode, int instanceID);
void ClearPrintedOnceMessages();

// Plain text through the console writer (ConsoleWriter.cpp defines all five) at log type 5, and
// siblings at 3 (log), 2 (warning), 1 (assert) and 0 (error): the formatter's printers.
void printf_console(const char* format, ...) __attribute__((format(printf, 1, 2)));
void printf_console_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void printf_console_warning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void printf_console_assert(const char* format, ...) __attribute__((format(printf, 1, 2)));
void printf_console_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The managed log callback: (message, full stack trace, log type). Unless installed as
// threaded it is only called for messages raised on the main thread. Null uninstalls.
typedef void (*LogMessageCallback)(const KavriStr& message, const KavriStr& stackTrace, int logType);
void SetLogMessageCallback(LogMessageCallback callback, bool threaded);

// Handlers that receive every message without its file and line: (log type, format,
// arguments), the format being "%s\n\n" with the message, or "%s (Error: %d)\n\n" with the
// message and the error number. Called in registration order; register during start-up.
typedef void (*CleanLogEntryHandler)(LogType type, const char* format, va_list arguments);
void AddCleanLogEntryHandler(CleanLogEntryHandler handler);
void RemoveCleanLogEntryHandler(CleanLogEntryHandler handler);

// Prints every clean entry to the stream and flushes it (the "cleanedLogFile" option). The
// caller keeps the stream open while it is set; null stops the printing.
void SetCleanedLogFile(FILE* stream);

#define ErrorString(message) DebugStringToFile(message, 0, __FILE__, __LINE__, kError)
#define ErrorStringObject(message, instanceID) DebugStringToFile(message, 0, __FILE__, __LINE__, kError, instanceID)
#define WarningString(message) DebugStringToFile(message, 0, __FILE__, __LINE__, kScriptingWarning)
#define WarningStringObject(message, instanceID) \
    DebugStringToFile(message, 0, __FILE__, __LINE__, kScriptingWarning, instanceID)
#define LogString(message) DebugStringToFile(message, 0, __FILE__, __LINE__, kLog)
#define AssertString(message) DebugStringToFile(message, 0, __FILE__, __LINE__, kAssert)

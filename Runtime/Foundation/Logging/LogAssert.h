#pragma once
// The engine's single entry point for errors, warnings, assertions and log messages.
#include <cstdint>

// Mode bits of DebugStringToFile. The log type (LogType) and the console printer are derived
// from them; several bits only group messages by origin.
enum LogMessageFlags : int32_t
{
    kError = 0x1,
    kAssert = 0x2,
    kLog = 0x4,
    kFatal = 0x10,                 // set by the out-of-memory report
    kImportError = 0x40,
    kImportWarning = 0x80,
    kScriptingError = 0x100,
    kScriptingWarning = 0x200,
    kScriptingLog = 0x400,
    kScriptCompileError = 0x800,
    kScriptCompileWarning = 0x1000,
    kStickyError = 0x2000,
    kManagedDebugLog = 0x4000,     // every message of the managed debug-log binding
    kReportFailure = 0x8000,       // set by the out-of-memory report
    kScriptingException = 0x20000,
    kNoStackTraceHint = 0x40000,   // a hint for the stack-trace hook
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
    LogType_Plain = 5  // printf_console
};

struct CppLogEntry;
typedef void (*CppLogCallback)(const CppLogEntry&);

void DebugStringToFile(const char* message, int errorNum, const char* file, int line, int mode,
                       int instanceID = 0, int identifier = 0, CppLogCallback callback = nullptr);

void printf_console(const char* format, ...) __attribute__((format(printf, 1, 2)));

#define ErrorString(message) DebugStringToFile(message, 0, __FILE__, __LINE__, kError)
#define ErrorStringObject(message, instanceID) DebugStringToFile(message, 0, __FILE__, __LINE__, kError, instanceID)
#define WarningString(message) DebugStringToFile(message, 0, __FILE__, __LINE__, kScriptingWarning)
#define WarningStringObject(message, instanceID) DebugStringToFile(message, 0, __FILE__, __LINE__, kScriptingWarning, instanceID)
#define LogString(message) DebugStringToFile(message, 0, __FILE__, __LINE__, kLog)
#define AssertString(message) DebugStringToFile(message, 0, __FILE__, __LINE__, kAssert)

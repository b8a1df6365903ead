#pragma once
// Managed exceptions as engine log entries: the message, a cleaned-up stack trace and the
// script file and line where it was thrown, extracted by the engine assembly's
// StackTraceUtility. Also the engine's way of running a parameterless constructor.
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Mono/MonoTypes.h"

struct ManagedExceptionInfo
{
    KavriStr message;       // "" when the exception has none
    KavriStr stackTrace;    // post-processed; "" when none
    KavriStr rawStackTrace; // as the managed side produced it
    int errorNumber = 0;    // always 0
    KavriStr file;          // first relevant "(at file:line)" location, forward slashes
    int line = -1;          // -1 when there is no location
};

// Fills the record; leaves it untouched when the extraction itself throws (that is logged).
void ExtractManagedExceptionInfo(MonoObject* exception, ManagedExceptionInfo& info);
// Runs the managed post-processing of a stack trace; output unchanged when it is unavailable
// or fails.
void PostprocessStackTrace(const char* stackTrace, KavriStr& output);
// The file and line of the first relevant location: a project-local file, else the first
// location whose file has no drive letter, else the first location. Nothing changes when the
// text has no location or the file system does not exist.
void ExtractFileAndLineFromStackTrace(const KavriStr& stackTrace, int& line, KavriStr& file);
// The next "(at file:line)" from position; position becomes that of the ':'.
bool FindNextStackTraceLocation(const KavriStr& stackTrace, size_t& position, int& line, KavriStr& file);
bool IsProjectLocalPath(const KavriStr& path);

// Invokes the first parameterless constructor the object's class declares; nothing when it
// has none. exception receives a thrown exception (else null).
void scripting_object_invoke_default_constructor(MonoObject* object, MonoObject** exception);
void scripting_object_invoke_default_constructor_logged(MonoObject* object);

namespace Scripting
{
// The mode bits of a logged managed exception: an exception entry, raised by script code,
// printed as a log record.
const int kManagedExceptionLogMode = kScriptingException | kScriptingError | kLog;

// Logs the exception as one exception entry (kManagedExceptionLogMode) against the object of the
// instance ID (0 for none): its message (after prefix, when one is given) and, apart from it,
// the stack trace as extracted (for the managed log callback) and post-processed (printed after
// the message), with the script file and line.
void LogException(MonoException* exception, int contextInstanceID, const char* prefix = nullptr);
void LogException(MonoObject* exception, int contextInstanceID, const char* prefix = nullptr);
} // namespace Scripting

// Logs "Thread is not attached to scripting runtime" and answers false on threads the runtime
// does not know.
bool IsCurrentThreadAttachedToScripting();

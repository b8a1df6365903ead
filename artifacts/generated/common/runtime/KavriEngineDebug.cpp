// KavriEngine.Debug: log entries from scripts. Every Debug.Log entry names this binding file
// and one fixed line as its source (a stack-trace hook, when one is installed, may put the
// script's own file and line in their place).
#include "Runtime/Foundation/Logging/ConsoleWriter.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Mono/ICallString.h"
#include "Runtime/Mono/ManagedException.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/PlayerManagers/BuildSettings.h"

namespace
{
const char* const kDebugLogFile = "artifacts/generated/common/runtime/KavriEngineDebug";
const int kDebugLogLine = 56;

// Mode bits of a managed log entry: a log line, a warning, or (any other level) an error.
int DebugLogMode(int level)
{
    if (level == 0)
        return kManagedDebugLog | kScriptingLog;
    if (level == 1)
        return kManagedDebugLog | kScriptingWarning;
    return kManagedDebugLog | kScriptingError;
}

void Debug_CUSTOM_INTERNAL_CALL_DrawLine(const void*, const void*, const void*, float, bool) {}

void Debug_CUSTOM_Break() {}

void Debug_CUSTOM_DebugBreak() {}

void Debug_CUSTOM_Internal_Log(int level, ICallString message, MonoObject* context)
{
    DebugStringToFile(message.AsUTF8(), 0, kDebugLogFile, kDebugLogLine, DebugLogMode(level),
                      GetInstanceIDFromScriptingWrapper(context));
}

void Debug_CUSTOM_Internal_LogException(MonoObject* exception, MonoObject* context)
{
    Scripting::LogException(exception, GetInstanceIDFromScriptingWrapper(context));
}

void Debug_CUSTOM_WriteLineToLogFile(ICallString message) { printf_console("%s\n", message.AsUTF8().c_str()); }

void Debug_CUSTOM_ClearDeveloperConsole() {}

bool Debug_Get_Custom_PropDeveloperConsoleVisible() { return false; }

void Debug_Set_Custom_PropDeveloperConsoleVisible(bool) {}

bool Debug_Get_Custom_PropIsDebugBuild()
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr && settings->isDebugBuild;
}

// Opens the log file with the desktop's opener; nothing when the log goes to standard output.
void Debug_CUSTOM_OpenConsoleFile() { OpenConsoleFile(); }
} // namespace

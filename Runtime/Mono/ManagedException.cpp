/*
 * Turns a thrown managed exception into one log entry, and runs parameterless constructors whose
 * exceptions can be logged that way. Logging asks a managed method for message and raw trace, has
 * a second managed method tidy the trace, then scans the tidied text for "(at file:line)" to find
 * the script location. A stage that fails leaves its outputs as they were, so the later ones work
 * with empty text and the entry is still written.
 */
#include "Runtime/Mono/ManagedException.h"
#include <cstdio>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/SerializationTransfer/FileSystem/FileSystem.h"

using namespace MonoApi;

namespace
{
// Null while no manager exists; callers then leave their outputs alone.
const CommonScriptingClasses* GetCommonClasses()
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

// Takes ownership of text the runtime allocated: it is copied first, then freed with the runtime's
// own g_free. Null gives an empty string.
KavriStr TakeRuntimeText(char* text)
{
    KavriStr result(text != nullptr ? text : "");
    g_free(text);
    return result;
}

// True for "C:/a.cs", false for "Assets/a.cs" and for paths shorter than two characters.
bool HasDriveLetter(const KavriStr& path) { return path.size() >= 2 && path[1] == ':'; }
} // namespace

bool IsCurrentThreadAttachedToScripting()
{
    if (mono_thread_current() != nullptr)
        return true;
    ErrorString("Thread is not attached to scripting runtime");
    return false;
}

void ExtractManagedExceptionInfo(MonoObject* exception, ManagedExceptionInfo& info)
{
    const CommonScriptingClasses* classes = GetCommonClasses();
    if (classes == nullptr || !classes->extractStringFromExceptionInternal.IsValid())
        return;
    MonoString* message = nullptr;
    MonoString* stackTrace = nullptr;
    // The two strings are out-parameters, so the addresses of the local references are passed and
    // the managed method fills them in.
    void* arguments[] = {exception, &message, &stackTrace};
    MonoObject* thrown = nullptr;
    mono_runtime_invoke(classes->extractStringFromExceptionInternal.method, nullptr, arguments, &thrown);
    if (thrown != nullptr)
    {
        // Only the class name of the second exception is logged; extracting its text would call
        // the very method that has just thrown.
        ErrorString(
            Format("Couldn't extract exception string from exception (another exception of class '%s' was thrown "
                   "while processing the stack trace)",
                   mono_class_get_name(mono_object_get_class(thrown))));
        return;
    }
    const KavriStr messageText = message != nullptr ? TakeRuntimeText(mono_string_to_utf8(message)) : KavriStr();
    const KavriStr rawTrace = stackTrace != nullptr ? TakeRuntimeText(mono_string_to_utf8(stackTrace)) : KavriStr();
    KavriStr processed;
    KavriStr file;
    int line = -1;
    // Without a trace, or when tidying it fails, the file stays empty and the line stays -1.
    if (!rawTrace.empty())
    {
        PostprocessStackTrace(rawTrace.c_str(), processed);
        ExtractFileAndLineFromStackTrace(processed, line, file);
    }
    info.message = messageText;
    info.stackTrace = processed;
    info.rawStackTrace = rawTrace;
    info.errorNumber = 0;
    info.file = file;
    info.line = line;
}

void PostprocessStackTrace(const char* stackTrace, KavriStr& output)
{
    const CommonScriptingClasses* classes = GetCommonClasses();
    if (classes == nullptr || !classes->postprocessStacktrace.IsValid() || !IsCurrentThreadAttachedToScripting())
        return;
    mono_bool strip = 1;
    // The invoke takes a reference argument as the object itself but a value type by its address,
    // hence the & on strip alone.
    void* arguments[] = {scripting_string_new(stackTrace), &strip};
    MonoObject* thrown = nullptr;
    MonoObject* result = mono_runtime_invoke(classes->postprocessStacktrace.method, nullptr, arguments, &thrown);
    if (thrown != nullptr)
    {
        printf_console("Failed to postprocess stacktrace\n");
        return;
    }
    output = scripting_cpp_string_for(reinterpret_cast<MonoString*>(result));
}

bool FindNextStackTraceLocation(const KavriStr& stackTrace, size_t& position, int& line, KavriStr& file)
{
    static const char kMarker[] = "(at ";
    const size_t marker = stackTrace.find(kMarker, position);
    if (marker == KavriStr::npos)
        return false;
    const size_t fileStart = marker + sizeof(kMarker) - 1;
    // A drive letter's colon right after the file's first character is not the separator.
    const size_t searchFrom = fileStart + 2 <= stackTrace.size() ? fileStart + 2 : fileStart;
    const size_t colon = stackTrace.find(':', searchFrom);
    if (colon == KavriStr::npos)
        return false;
    file = stackTrace.substr(fileStart, colon - fileStart);
    ConvertBackslashesToSlashes(file);
    line = 0;
    // Stops at the first character that is no digit, normally the closing bracket; with no digits
    // the line is 0.
    for (size_t i = colon + 1; i < stackTrace.size() && stackTrace[i] >= '0' && stackTrace[i] <= '9'; ++i)
        line = line * 10 + (stackTrace[i] - '0');
    // Left at the colon, beyond this marker, so a caller that loops with the same variable moves
    // on to the next location.
    position = colon;
    return true;
}

bool IsProjectLocalPath(const KavriStr& path)
{
    const KavriStr current = FileSystem::GetCurrentDirectory();
    // A path that begins with the current directory is local even with a drive letter; for others
    // the missing drive letter decides.
    if (path.compare(0, current.size(), current) == 0)
        return true;
    return !HasDriveLetter(path);
}

void ExtractFileAndLineFromStackTrace(const KavriStr& stackTrace, int& line, KavriStr& file)
{
    if (!IsFileSystemCreated())
        return;
    size_t position = 0;
    int firstLine = 0;
    KavriStr firstFile;
    if (!FindNextStackTraceLocation(stackTrace, position, firstLine, firstFile))
        return;
    // With "C:/lib/x.cs:5" outside the current directory followed by "Assets/a.cs:12", the loop
    // picks Assets/a.cs and 12. If every later file has a drive letter too, the result falls back
    // to x.cs and 5.
    if (!IsProjectLocalPath(firstFile))
    {
        int nextLine = 0;
        KavriStr nextFile;
        while (FindNextStackTraceLocation(stackTrace, position, nextLine, nextFile))
        {
            if (!HasDriveLetter(nextFile))
            {
                line = nextLine;
                file = nextFile;
                return;
            }
        }
    }
    line = firstLine;
    file = firstFile;
}

void scripting_object_invoke_default_constructor(MonoObject* object, MonoObject** exception)
{
    *exception = nullptr;
    MonoClass* klass = mono_object_get_class(object);
    // The iterator must start as null; the runtime keeps its place in it between calls.
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
    {
        MonoMethodSignature* signature = mono_method_signature(method);
        if (signature == nullptr)
        {
            ErrorString(Format("Error looking up signature for method %s.%s", mono_class_get_name(klass),
                               mono_method_get_name(method)));
            continue;
        }
        // Constructors are recognised by their metadata name; those with parameters are passed
        // over and the search goes on.
        if (KavriStr(mono_method_get_name(method)) != ".ctor" || mono_signature_get_param_count(signature) != 0)
            continue;
        if (IsCurrentThreadAttachedToScripting())
            mono_runtime_invoke(method, object, nullptr, exception);
        return;
    }
}

void scripting_object_invoke_default_constructor_logged(MonoObject* object)
{
    if (object == nullptr)
        return;
    MonoObject* exception = nullptr;
    scripting_object_invoke_default_constructor(object, &exception);
    if (exception != nullptr)
        Scripting::LogException(exception, 0);
}

namespace Scripting
{
void LogException(MonoException* exception, int contextInstanceID, const char* prefix)
{
    LogException(reinterpret_cast<MonoObject*>(exception), contextInstanceID, prefix);
}

void LogException(MonoObject* exception, int contextInstanceID, const char* prefix)
{
    if (exception == nullptr)
        return;
    ManagedExceptionInfo info;
    ExtractManagedExceptionInfo(exception, info);
    // Also covers a failed extraction, which leaves the record empty: the entry then shows at
    // least the exception's class name.
    if (info.message.empty() && info.stackTrace.empty())
        info.message = mono_class_get_name(mono_object_get_class(exception));
    KavriStr message = prefix != nullptr ? KavriStr(prefix) : KavriStr();
    message += info.message;
    DebugStringToFileWithStackTrace(message, info.rawStackTrace, info.stackTrace, info.errorNumber, info.file.c_str(),
                                    info.line, kManagedExceptionLogMode, contextInstanceID);
}
} // namespace Scripting

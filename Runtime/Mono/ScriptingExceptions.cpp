/*
 * Creates managed exceptions and raises them from native code. The formatted raisers write their
 * message into a fixed buffer, MakeException builds the exception object from it, and Raise hands
 * that to the runtime, which unwinds to managed code. Control does not come back to the caller,
 * except from RaiseIfNull when its pointer is not null. The unwinding is the runtime's own, so a
 * caller should hold nothing that depends on a C++ destructor at that point.
 */
#include "Runtime/Mono/ScriptingExceptions.h"
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"

namespace
{
const char kEngineNamespace[] = "KavriEngine";
const char kEngineExceptionName[] = "KavriException";

// The engine's own exception comes from the engine assembly; the standard ones from corlib.
MonoImage* ImageFor(const char* nameSpace, const char* className)
{
    // Both names must match; any other class in the engine's namespace is looked up in corlib.
    if (std::strcmp(nameSpace, kEngineNamespace) == 0 && std::strcmp(className, kEngineExceptionName) == 0)
    {
        MonoManager* manager = GetMonoManagerPtr();
        MonoAssembly* engine = manager != nullptr ? manager->GetAssembly(MonoManager::kEngineAssembly) : nullptr;
        // Without a manager or a loaded engine assembly the search falls through to corlib.
        if (engine != nullptr)
            return MonoApi::mono_assembly_get_image(engine);
    }
    return MonoApi::mono_get_corlib();
}

[[noreturn]] void Raise(MonoException* exception)
{
    MonoApi::mono_raise_exception(exception);
    // The runtime unwinds into managed code; reaching here means it could not.
    std::abort();
}

[[noreturn]] void RaiseFormatted(const char* nameSpace, const char* className, const char* format, va_list arguments)
{
    // A plain array on the stack needs no cleanup when the runtime unwinds past it. Longer
    // messages are cut to fit, with the terminator kept.
    char message[Scripting::kExceptionMessageBufferSize];
    std::vsnprintf(message, sizeof(message), format, arguments);
    Raise(Scripting::MakeException(nameSpace, className, message));
}
} // namespace

namespace Scripting
{
MonoException* MakeException(const char* nameSpace, const char* className, const char* message)
{
    MonoException* exception =
        MonoApi::mono_exception_from_name_msg(ImageFor(nameSpace, className), nameSpace, className, message);
    // An engine assembly without its exception class still raises, as the general kind.
    if (exception == nullptr)
        exception = MonoApi::mono_exception_from_name_msg(MonoApi::mono_get_corlib(), "System", "Exception", message);
    return exception;
}

// The object is deliberately unused: whether the wrapper was null or its native object destroyed,
// the exception is the same.
void RaiseNullExceptionObject(MonoObject*) { Raise(MakeException("System", "NullReferenceException", "")); }

// Works only in a function whose last named parameter is called format, since va_start refers to
// it by that name.
#define KAVRI_RAISE_FORMATTED(nameSpace, className) \
    va_list arguments; \
    va_start(arguments, format); \
    RaiseFormatted(nameSpace, className, format, arguments);

void RaiseNullException(const char* format, ...) { KAVRI_RAISE_FORMATTED("System", "NullReferenceException") }

void RaiseArgumentException(const char* format, ...) { KAVRI_RAISE_FORMATTED("System", "ArgumentException") }

void RaiseOutOfRangeException(const char* format, ...) { KAVRI_RAISE_FORMATTED("System", "IndexOutOfRangeException") }

void RaiseFormattedException(const char* format, ...) { KAVRI_RAISE_FORMATTED(kEngineNamespace, kEngineExceptionName) }

void RaiseWrongClassException(const Object& object, int expectedClassID)
{
    // The class names are the registry's own strings: nothing here needs destroying.
    RaiseArgumentException("The object is a %s, not a %s", object.GetClassName().c_str(),
                           Object::ClassIDToString(expectedClassID).c_str());
}

// The one raiser here that can return, so it can stand as a check in front of ordinary code.
void RaiseIfNull(const void* pointer)
{
    if (pointer == nullptr)
        Raise(MakeException("System", "NullReferenceException", "(null)"));
}
} // namespace Scripting

void RaiseSecurityException(const char* format, ...) { KAVRI_RAISE_FORMATTED("System.Security", "SecurityException") }

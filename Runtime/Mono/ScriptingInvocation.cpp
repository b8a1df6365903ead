/*
 * Runs one managed method and turns a thrown exception into a recorded, optionally logged value
 * with a null result. The public forms go through the virtual InvokeVirtual, which picks the
 * argument list, and end in InvokeWithArguments, the one place that enters the runtime. The
 * checked form calls the virtual Check first; the others rely on the caller to supply a valid
 * method and a matching target.
 */
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Mono/ManagedException.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/MonoManager.h"

ScriptingInvocationNoArgs::ScriptingInvocationNoArgs(const ScriptingMethodMono& method) : method(method) {}

// exceptionOut must not be null: it is cleared first and then read to decide whether the call
// threw, so an old value cannot pass for a new exception.
MonoObject* ScriptingInvocationNoArgs::InvokeWithArguments(void** argumentPointers, MonoObject** exceptionOut)
{
    *exceptionOut = nullptr;
    MonoObject* result = MonoApi::mono_runtime_invoke(method.method, object, argumentPointers, exceptionOut);
    if (*exceptionOut == nullptr)
        return result;
    // Written only when a call throws. A later successful call on the same invocation leaves it in
    // place, so judge a single call by exceptionOut.
    exception = *exceptionOut;
    if (logThrownException)
        Scripting::LogException(exception, contextInstanceID);
    return nullptr;
}

// Passes no argument array, which suits only methods without parameters; ScriptingInvocation
// overrides this to supply its list.
MonoObject* ScriptingInvocationNoArgs::InvokeVirtual(MonoObject** exceptionOut)
{
    return InvokeWithArguments(nullptr, exceptionOut);
}

// A null result is ambiguous: the method may have thrown, returned null or returned void. Read the
// exception member or use InvokeWithException to tell.
MonoObject* ScriptingInvocationNoArgs::Invoke()
{
    MonoObject* thrown = nullptr;
    return InvokeVirtual(&thrown);
}

MonoObject* ScriptingInvocationNoArgs::InvokeChecked()
{
    if (!Check())
        return nullptr;
    MonoObject* thrown = nullptr;
    return InvokeVirtual(&thrown);
}

bool ScriptingInvocationNoArgs::InvokeBool()
{
    MonoObject* thrown = nullptr;
    return InvokeBoolWithException(&thrown);
}

bool ScriptingInvocationNoArgs::InvokeBoolWithException(MonoObject** exceptionOut)
{
    MonoObject* result = InvokeVirtual(exceptionOut);
    if (*exceptionOut != nullptr || result == nullptr)
        return false;
    // A returned bool arrives boxed, and unboxing gives the address of its value. The type is not
    // verified, so a method with another return type would be misread.
    return *static_cast<const bool*>(MonoApi::mono_object_unbox(result));
}

bool ScriptingInvocationNoArgs::Check()
{
    if (!method.IsValid())
    {
        ErrorString("Failed to call function because it was null");
        return false;
    }
    if (method.isInstance && object == nullptr)
    {
        ErrorStringObject(Format("Failed to call instance function %s because the no object was provided",
                                 MonoApi::mono_method_get_name(method.method)),
                          contextInstanceID);
        return false;
    }
    if (!method.isInstance && object != nullptr)
    {
        ErrorStringObject(Format("Failed to call static function %s because an object was provided",
                                 MonoApi::mono_method_get_name(method.method)),
                          contextInstanceID);
        return false;
    }
    return true;
}

ScriptingInvocation::ScriptingInvocation(const ScriptingMethodMono& method) : ScriptingInvocationNoArgs(method) {}

// With a missing class or method the invocation has no valid method. InvokeChecked then logs and
// returns null, but Invoke must not be used.
ScriptingInvocation ScriptingInvocation::CreateForNamedMethod(const char* assemblyName, const char* nameSpace,
                                                              const char* className, const char* methodName)
{
    MonoClass* klass = MonoManager::FindClassByName(assemblyName, nameSpace, className);
    if (klass == nullptr)
        return ScriptingInvocation();
    return ScriptingInvocation(scripting_method_find_any(klass, methodName, kAnyArgumentCount));
}

ScriptingInvocation ScriptingInvocation::CreateForClassMethod(MonoClass* klass, const char* methodName)
{
    return ScriptingInvocation(scripting_method_find_any(klass, methodName, kAnyArgumentCount));
}

bool ScriptingInvocation::Check()
{
    // The base check runs first, so the arguments are compared only with a method that exists.
    return ScriptingInvocationNoArgs::Check() && arguments.CheckArgumentsAgainstMethod(method);
}

MonoObject* ScriptingInvocation::InvokeVirtual(MonoObject** exceptionOut)
{
    return InvokeWithArguments(arguments.InMonoFormat(), exceptionOut);
}

// Invokes without Check, so the method must be valid. The target stays null, as a static method
// requires.
MonoObject* InvokeManagedMethodWithObject(const ScriptingMethodMono& method, MonoObject* wrapper)
{
    ScriptingInvocation invocation(method);
    invocation.arguments.AddObject(wrapper);
    return invocation.Invoke();
}

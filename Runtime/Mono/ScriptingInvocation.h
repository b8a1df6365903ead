#pragma once
// One call into managed code, built on the caller's stack: the method, the target object (null
// for a static method), the arguments and what to do with an exception. A thrown exception
// never reaches native code: it is recorded in `exception`, logged against contextInstanceID
// when logThrownException is set, and the call answers null (false for the boolean forms).
//     ScriptingInvocation invocation(method);
//     invocation.object = target;
//     invocation.arguments.AddInt(3);
//     MonoObject* result = invocation.InvokeChecked();
#include "Runtime/Mono/ScriptingArguments.h"
#include "Runtime/Mono/ScriptingMethod.h"

class ScriptingInvocationNoArgs
{
public:
    ScriptingInvocationNoArgs() = default;
    explicit ScriptingInvocationNoArgs(const ScriptingMethodMono& method);
    virtual ~ScriptingInvocationNoArgs() = default;

    // Calls without checking: the method must exist.
    MonoObject* Invoke();
    MonoObject* InvokeWithException(MonoObject** exception) { return InvokeVirtual(exception); }
    // Checks first (errors logged); null without calling when the check fails.
    MonoObject* InvokeChecked();
    // True only when nothing was thrown and the method returned true (it must return bool).
    bool InvokeBool();
    bool InvokeBoolWithException(MonoObject** exception);

    // A method exists, and a target object is given exactly when the method is an instance
    // method; each failure is logged.
    virtual bool Check();

    ScriptingMethodMono method;
    MonoObject* object = nullptr;
    int contextInstanceID = 0;
    MonoClass* contextClass = nullptr;   // recorded for callers; not read here
    bool classContextForProfiler = true; // recorded for callers; not read here
    bool logThrownException = true;
    MonoObject* exception = nullptr; // of the last call that threw

protected:
    virtual MonoObject* InvokeVirtual(MonoObject** exceptionOut);
    MonoObject* InvokeWithArguments(void** argumentPointers, MonoObject** exceptionOut);
};

class ScriptingInvocation : public ScriptingInvocationNoArgs
{
public:
    ScriptingInvocation() = default;
    explicit ScriptingInvocation(const ScriptingMethodMono& method);

    // The named class's method of any argument count; empty when the class or method is
    // missing (the assembly is one of the scripting manager's, or one the runtime loaded).
    static ScriptingInvocation CreateForNamedMethod(const char* assemblyName, const char* nameSpace,
                                                    const char* className, const char* methodName);
    static ScriptingInvocation CreateForClassMethod(MonoClass* klass, const char* methodName);

    // Also the argument list against the method's parameters (nothing logged for it).
    bool Check() override;
    void AdjustArgumentsToMatchMethod() { arguments.AdjustArgumentsToMatchMethod(method); }

    ScriptingArguments arguments;

protected:
    MonoObject* InvokeVirtual(MonoObject** exceptionOut) override;
};

// Calls a static method with the native object's managed wrapper as its one argument; an
// exception is logged without a context object.
MonoObject* InvokeManagedMethodWithObject(const ScriptingMethodMono& method, MonoObject* wrapper);

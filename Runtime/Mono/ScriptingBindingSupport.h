#pragma once
// The common shape of an internal call's engine-object arguments: the native object behind a
// managed wrapper is its cached pointer, read without a look-up and without a class test (the
// managed signature fixes the class). A destroyed object's wrapper holds a null pointer.
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingGlue.h"

// The native self of an instance call; a null or destroyed self raises
// System.NullReferenceException with an empty message.
template<class T> T& ScriptingSelf(MonoObject* self)
{
    void* native = GetCachedPtrFromScriptingWrapper(self);
    if (native == nullptr)
        Scripting::RaiseNullExceptionObject(self);
    return *static_cast<T*>(native);
}

// The native object of an engine-object argument; null for a null or destroyed one.
template<class T> T* ScriptingObjectArgument(MonoObject* argument)
{
    return static_cast<T*>(GetCachedPtrFromScriptingWrapper(argument));
}

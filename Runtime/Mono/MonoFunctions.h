#pragma once
// The runtime function table: one pointer per runtime function, named like the function it
// holds, all null until LoadScriptingRuntime binds them (ScriptingRuntime.h) and again after
// UnloadScriptingRuntime. The pointers live in namespace MonoApi: under the runtime's own
// names in the global namespace they would be found by the shim library's own look-ups
// instead of the runtime's functions. Written only by the binding, read without locking.
#include <cstddef>
#include "Runtime/Mono/MonoTypes.h"

namespace MonoApi
{
#define KAVRI_MONO_FUNCTION(returnType, name, parameters) extern returnType(*name) parameters;
#define KAVRI_MONO_BOUND_ONLY(name) extern void (*name)();
#include "Runtime/Mono/MonoFunctionList.h"
#undef KAVRI_MONO_FUNCTION
#undef KAVRI_MONO_BOUND_ONLY

// One entry per function in binding order: its name and the address of its pointer.
struct FunctionSlot
{
    const char* name;
    void* pointer; // address of the table variable
};
extern const FunctionSlot kFunctionSlots[];
extern const size_t kFunctionCount; // 208
} // namespace MonoApi

#include "Runtime/Mono/CoroutineThunks.h"
#include <dlfcn.h>
#include "Runtime/Mono/MonoFunctions.h"

namespace
{
typedef void* (*MakeUnmanagedThunkFunction)(MonoMethod* method);

// The thunk maker is not one of the bound functions (a runtime without it still runs coroutines,
// more slowly): it is looked up in the library the bound invoke comes from, again whenever
// another runtime has been bound. Coroutines start on the main thread only.
MakeUnmanagedThunkFunction FindThunkMaker()
{
    static void* s_BoundInvoke = nullptr;
    static MakeUnmanagedThunkFunction s_Maker = nullptr;
    void* invoke = reinterpret_cast<void*>(MonoApi::mono_runtime_invoke);
    if (invoke == s_BoundInvoke)
        return s_Maker;
    s_BoundInvoke = invoke;
    s_Maker = nullptr;
    Dl_info info = {};
    if (invoke == nullptr || dladdr(invoke, &info) == 0 || info.dli_fname == nullptr)
        return nullptr;
    if (void* runtime = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD))
    {
        s_Maker = reinterpret_cast<MakeUnmanagedThunkFunction>(dlsym(runtime, "mono_method_get_unmanaged_thunk"));
        dlclose(runtime);
    }
    return s_Maker;
}
} // namespace

CoroutineStepThunk GetCoroutineStepThunk(MonoMethod* step)
{
    MakeUnmanagedThunkFunction maker = step != nullptr ? FindThunkMaker() : nullptr;
    return maker != nullptr ? reinterpret_cast<CoroutineStepThunk>(maker(step)) : nullptr;
}

// One frame of "Update" on 10,000 script components (KavriTests.Ticker, whose Update adds one to
// a static counter), each on a game object of its own.
//
// Variants:
//  - BehaviourManagerFrame: the behaviour manager's update pass, as the frame runs it: per
//    component the list walk, the start check, the active and alive checks and the call
//    through the script cache's method slot. Goal: within 1.2x of BareRuntimeInvokeLoop.
//  - BareRuntimeInvokeLoop: mono_runtime_invoke of the same method on the same 10,000
//    instances, in a plain loop.
//  - UnmanagedThunkLoop: the same calls through the runtime's unmanaged thunk of the method,
//    the floor of a call from native code.
//
// The runtime is started from the test data folder the build stages (KAVRI_MONO_TEST_DATA).
#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <cstdio>
#include <vector>
#include "Benchmarks/Support/ScriptingBenchmarkStartup.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/ObjectModel/Behaviour/BehaviourManager.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"

namespace
{
const int kComponentCount = 10000;

std::vector<MonoObject*> s_Instances;
MonoMethod* s_Update = nullptr;

void BehaviourManagerFrame(benchmark::State& state)
{
    BaseBehaviourManager& manager = GetBehaviourManager();
    for (auto _ : state)
        manager.Update();
    state.SetItemsProcessed(state.iterations() * kComponentCount);
}
BENCHMARK(BehaviourManagerFrame)->Unit(benchmark::kMicrosecond);

void BareRuntimeInvokeLoop(benchmark::State& state)
{
    for (auto _ : state)
    {
        for (MonoObject* instance : s_Instances)
        {
            MonoObject* exception = nullptr;
            benchmark::DoNotOptimize(MonoApi::mono_runtime_invoke(s_Update, instance, nullptr, &exception));
            benchmark::DoNotOptimize(exception);
        }
    }
    state.SetItemsProcessed(state.iterations() * kComponentCount);
}
BENCHMARK(BareRuntimeInvokeLoop)->Unit(benchmark::kMicrosecond);

void UnmanagedThunkLoop(benchmark::State& state)
{
    // Not part of the engine's bound functions: taken from the runtime library itself.
    void* runtime = dlopen("libmonosgen-2.0.so.1", RTLD_NOW | RTLD_NOLOAD);
    typedef void* (*GetThunk)(MonoMethod*);
    GetThunk getThunk =
        runtime != nullptr ? reinterpret_cast<GetThunk>(dlsym(runtime, "mono_method_get_unmanaged_thunk")) : nullptr;
    if (getThunk == nullptr)
    {
        state.SkipWithError("mono_method_get_unmanaged_thunk is not available");
        return;
    }
    typedef void (*UpdateThunk)(MonoObject * self, MonoObject * *exception);
    UpdateThunk thunk = reinterpret_cast<UpdateThunk>(getThunk(s_Update));
    for (auto _ : state)
    {
        for (MonoObject* instance : s_Instances)
        {
            MonoObject* exception = nullptr;
            thunk(instance, &exception);
            benchmark::DoNotOptimize(exception);
        }
    }
    state.SetItemsProcessed(state.iterations() * kComponentCount);
}
BENCHMARK(UnmanagedThunkLoop)->Unit(benchmark::kMicrosecond);

bool MakeScene()
{
    MonoClass* ticker = MonoManager::FindClassByName("KavriTestScripts.dll", "KavriTests", "Ticker");
    if (ticker == nullptr || CreateMonoScriptForClass(ticker) == nullptr)
        return false;
    s_Instances.reserve(kComponentCount);
    for (int i = 0; i < kComponentCount; ++i)
    {
        Kavri::GameObject& gameObject = CreateGameObject("Ticker", nullptr);
        auto* script = static_cast<MonoBehaviour*>(AddComponentsForType(
            gameObject, ClassID(MonoBehaviour), reinterpret_cast<ScriptingClassPtr>(ticker), nullptr));
        if (script == nullptr || script->GetInstance() == nullptr)
            return false;
        s_Instances.push_back(script->GetInstance());
    }
    s_Update = scripting_method_find_by_name(ticker, "Update", 0, kScriptingMethodInstanceOnly).method;
    // The first pass runs every Start; the measured frames are the ones after it.
    GetBehaviourManager().Update();
    return s_Update != nullptr;
}
} // namespace

int main(int argc, char** argv)
{
    ScriptingBenchmarkOptions options;
    options.scriptComponents = true;
    if (!StartScriptingForBenchmark(KAVRI_MONO_TEST_DATA, options) || !MakeScene())
    {
        std::fprintf(stderr, "The scripting runtime or the scene could not be set up\n");
        return 1;
    }
    RunBenchmarksAndExit(argc, argv);
}

#pragma once
// What the binding benchmarks share: the runtime started from the binding tests' data folder
// (KAVRI_BINDING_TEST_DATA) with every internal call, the benchmark's own set-up, the benchmarks,
// the runtime's end; and the timing of one managed loop per iteration.
#include <benchmark/benchmark.h>

#include <cstdio>
#include "Benchmarks/Support/BenchmarkMain.h"
#include "artifacts/generated/BindingTestRunner.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/MonoManager.h"

// The class of KavriBindingTestScripts.dll (namespace KavriBindingTests) that holds the loops.
inline MonoClass* FindBindingBenchmarkLoops(const char* className)
{
    return GetMonoManager().GetMonoClassWithAssemblyName(className, "KavriBindingTests", "KavriBindingTestScripts.dll");
}

// Each iteration invokes the static managed method once with the arguments; items: what one
// invocation does.
inline void RunManagedLoop(benchmark::State& state, MonoMethod* method, void** arguments, int64_t items)
{
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        benchmark::DoNotOptimize(MonoApi::mono_runtime_invoke(method, nullptr, arguments, &exception));
        if (exception != nullptr)
        {
            state.SkipWithError("the managed loop threw");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * items);
}

// The program's main: setup() makes what the benchmarks need once the runtime is up and answers
// false when something is missing (the program then ends with 1, saying so).
template<class Setup> int RunBindingBenchmarks(const char* program, int argc, char** argv, Setup setup)
{
    KavriStr error;
    if (!StartBindingTestEnvironment(KAVRI_BINDING_TEST_DATA, "KavriBindingTestScripts.dll", error))
    {
        std::fprintf(stderr, "%s: %s\n", program, error.c_str());
        return 1;
    }
    if (!setup())
    {
        std::fprintf(stderr, "%s: the managed loops or what they need are missing\n", program);
        StopBindingTestEnvironment();
        return 1;
    }
    const int result = RunSelectedBenchmarks(argc, argv);
    StopBindingTestEnvironment();
    return result;
}

// Calling a trivial managed method (KavriTests.Calls.Nothing, static, no arguments) from native
// code.
//
// Variants:
//  - BareRuntimeInvoke: mono_runtime_invoke on the method, the floor of any call.
//  - CheckedInvocation: ScriptingInvocationNoArgs::InvokeChecked (the method, target and
//    argument checks, the call, the exception test). Goal: within 1.1x of the bare call.
//  - CheckedInvocationWithArguments: ScriptingInvocation with two int arguments on
//    KavriTests.Calls.Add, against BareRuntimeInvokeWithArguments.
//
// The runtime is started from the test data folder the build stages (KAVRI_MONO_TEST_DATA).
#include <benchmark/benchmark.h>

#include "Benchmarks/Support/ScriptingBenchmarkStartup.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"

namespace
{
ScriptingMethodMono FindCallsMethod(const char* name)
{
    MonoClass* calls = MonoManager::FindClassByName("KavriTestScripts.dll", "KavriTests", "Calls");
    return scripting_method_find_any(calls, name, kAnyArgumentCount);
}

void BareRuntimeInvoke(benchmark::State& state)
{
    MonoMethod* method = FindCallsMethod("Nothing").method;
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        benchmark::DoNotOptimize(MonoApi::mono_runtime_invoke(method, nullptr, nullptr, &exception));
        benchmark::DoNotOptimize(exception);
    }
}
BENCHMARK(BareRuntimeInvoke);

void CheckedInvocation(benchmark::State& state)
{
    const ScriptingMethodMono method = FindCallsMethod("Nothing");
    for (auto _ : state)
    {
        ScriptingInvocationNoArgs invocation(method);
        benchmark::DoNotOptimize(invocation.InvokeChecked());
    }
}
BENCHMARK(CheckedInvocation);

void BareRuntimeInvokeWithArguments(benchmark::State& state)
{
    MonoMethod* method = FindCallsMethod("Add").method;
    for (auto _ : state)
    {
        int a = 40;
        int b = 2;
        void* arguments[] = {&a, &b};
        MonoObject* exception = nullptr;
        benchmark::DoNotOptimize(MonoApi::mono_runtime_invoke(method, nullptr, arguments, &exception));
    }
}
BENCHMARK(BareRuntimeInvokeWithArguments);

void CheckedInvocationWithArguments(benchmark::State& state)
{
    const ScriptingMethodMono method = FindCallsMethod("Add");
    for (auto _ : state)
    {
        ScriptingInvocation invocation(method);
        invocation.arguments.AddInt(40);
        invocation.arguments.AddInt(2);
        benchmark::DoNotOptimize(invocation.InvokeChecked());
    }
}
BENCHMARK(CheckedInvocationWithArguments);
} // namespace

int main(int argc, char** argv)
{
    if (!StartScriptingForBenchmark(KAVRI_MONO_TEST_DATA))
        return 1;
    RunBenchmarksAndExit(argc, argv);
}

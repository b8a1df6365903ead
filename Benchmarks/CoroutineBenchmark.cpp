// 10,000 running coroutines of one script component (KavriTests.Forever.Run, which yields null
// forever), stepped once per frame.
//
// Variants:
//  - EngineCoroutineFrame: one frame's pass of the delayed calls after Update, as the player
//    runs it: per coroutine the due call, MoveNext and Current through the enumerator's direct
//    entry points, the yielded value's check and the next frame's wait scheduled. Goal: within
//    2x of ManagedMoveNextLoop.
//  - ManagedMoveNextLoop: a managed loop calling MoveNext and Current on 10,000 enumerators of
//    the same method, entered once per frame from native code.
//
// The runtime is started from the test data folder the build stages (KAVRI_MONO_TEST_DATA).
//
// Measured (Release, CPU time per frame, a machine at load 25-30): EngineCoroutineFrame 0.5-0.74
// ms, ManagedMoveNextLoop 44-72 us, about 10-14x (through the runtime's invoke and a tree of
// pending calls it was 4.1 ms, about 90x). Profile of EngineCoroutineFrame (callgrind, about 610
// instructions per coroutine): 42% the delayed calls (scheduling, the pass, the queue's insert
// and removal, the entry pool), 34% the runtime (its entry-point wrappers with their thread-state
// checks, and MoveNext and Current themselves), 13% the coroutine's step and callbacks, 10% the
// instance-ID look-up of each due call. Each coroutine still crosses from native into managed
// code twice per frame, where the managed loop makes two interface calls: that crossing alone
// costs more than the goal allows.
#include <benchmark/benchmark.h>

#include <cstdio>
#include "Benchmarks/Support/ScriptingBenchmarkStartup.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/ObjectModel/DelayedCalls/DelayedCallManager.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/Player/Managers/TimeManager.h"

namespace
{
const int kCoroutineCount = 10000;

// The frame clock: the time manager makes each frame 1/60 s later and one count higher.
void NextFrame() { GetTimeManager().Update(); }

void EngineCoroutineFrame(benchmark::State& state)
{
    DelayedCallManager& delayed = GetDelayedCallManager();
    for (auto _ : state)
    {
        NextFrame();
        delayed.Update(kDelayedCallAfterUpdate);
    }
    if (delayed.GetPendingCallCount() != static_cast<size_t>(kCoroutineCount))
        state.SkipWithError("coroutines were lost");
    state.SetItemsProcessed(state.iterations() * kCoroutineCount);
}
BENCHMARK(EngineCoroutineFrame)->Unit(benchmark::kMicrosecond);

void ManagedMoveNextLoop(benchmark::State& state)
{
    ScriptingInvocation step =
        ScriptingInvocation::CreateForNamedMethod("KavriTestScripts.dll", "KavriTests", "Forever", "StepEnumerators");
    for (auto _ : state)
        benchmark::DoNotOptimize(step.Invoke());
    state.SetItemsProcessed(state.iterations() * kCoroutineCount);
}
BENCHMARK(ManagedMoveNextLoop)->Unit(benchmark::kMicrosecond);

bool MakeCoroutines()
{
    TimeManager* time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
    time->SetCaptureFramerate(60);
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    SetManagerPtrInContext(ManagerContext::kDelayedCallManager, Object::Produce(ClassID(DelayedCallManager)));

    MonoClass* forever = MonoManager::FindClassByName("KavriTestScripts.dll", "KavriTests", "Forever");
    if (forever == nullptr || CreateMonoScriptForClass(forever) == nullptr)
        return false;
    Kavri::GameObject& gameObject = CreateGameObject("Coroutines", "Transform", nullptr);
    auto* script = static_cast<MonoBehaviour*>(AddComponentsForType(
        gameObject, ClassID(MonoBehaviour), reinterpret_cast<ScriptingClassPtr>(forever), nullptr));
    if (script == nullptr || script->GetInstance() == nullptr)
        return false;
    for (int i = 0; i < kCoroutineCount; ++i)
    {
        if (script->StartCoroutine("Run", nullptr) == nullptr)
            return false;
    }
    ScriptingInvocation make =
        ScriptingInvocation::CreateForNamedMethod("KavriTestScripts.dll", "KavriTests", "Forever", "MakeEnumerators");
    make.arguments.AddInt(kCoroutineCount);
    make.Invoke();
    return make.exception == nullptr &&
           GetDelayedCallManager().GetPendingCallCount() == static_cast<size_t>(kCoroutineCount);
}
} // namespace

int main(int argc, char** argv)
{
    ScriptingBenchmarkOptions options;
    options.scriptComponents = true;
    if (!StartScriptingForBenchmark(KAVRI_MONO_TEST_DATA, options) || !MakeCoroutines())
    {
        std::fprintf(stderr, "The scripting runtime or the coroutines could not be set up\n");
        return 1;
    }
    RunBenchmarksAndExit(argc, argv);
}

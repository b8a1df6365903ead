// 10,000 running coroutines of one script component (KavriTests.Forever.Run, which yields null
// forever), stepped once per frame.
//
// Variants:
//  - EngineCoroutineFrame: one frame's pass of the delayed calls after Update, as the player
//    runs it: per coroutine the due call, one call into managed code (CoroutineStep.Step: MoveNext
//    and Current), the yielded value's check and its own delayed call scheduled again for the
//    next frame. Goal: within 3x of ManagedMoveNextLoop.
//  - ManagedMoveNextLoop: a managed loop calling MoveNext and Current on 10,000 enumerators of
//    the same method, entered once per frame from native code.
//
// The runtime is started from the test data folder the build stages (KAVRI_MONO_TEST_DATA).
//
// Measured (RelWithDebInfo, CPU time per frame, medians of 5, a machine at load 10-20, three
// runs each, the earlier build alternating with this one): with a new delayed call per step and
// two calls into managed code, 571/830/783 us against 64/60/72 us (8.9x, 13.8x, 11.0x); with one
// call and the running call scheduled again, 432/600/519 us against 73/65/68 us (5.9x, 9.3x,
// 7.7x). Profile of EngineCoroutineFrame (perf, cpu-clock): 70% native code, of which the
// delayed-call pass about 50 points (its walk, the due list's links, scheduling, the instance-ID
// look-up of the owner 11-14); 18% the step's managed code; 9% the runtime's entry wrapper and
// its thread-state changes. The pass touches each pending call, its coroutine record and the
// enumerator every frame, where the managed loop touches only the enumerators.
// A later round (Release, one core, medians of 5, CPU time, a machine at load 20): 606 us against
// 76.6 us (7.9x). Profile of EngineCoroutineFrame: 70% native code (the due list's re-insertion
// 15, the pass itself 11, the owner's instance-ID look-up 11, the yielded value's check 6, the
// new due time 6 and the time manager's look-up behind it 4, Resume 5, the running call's
// re-scheduling 4, the unlink 4), 18% the step's managed code, 9% the runtime's entry and its
// thread-state changes. The way left: stepping a run of next-frame coroutines of one owner in one
// managed call, which needs the batch to stop after any step that stops, starts or destroys
// something, so that the pass keeps its order and its checks.
#include <benchmark/benchmark.h>

#include <cstdio>
#include "Benchmarks/Support/ScriptingBenchmarkStartup.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/DelayedCalls/DelayedCallManager.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/PlayerManagers/TimeManager.h"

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

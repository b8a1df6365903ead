// Input.GetKey from C#: the managed wrapper, the internal call's code check and the input
// manager's key sets, against a bare internal call that takes the same argument and answers a
// fixed value without any check.
//
// Variants (each iteration is one managed loop of kReadsPerCall reads):
//  - InputGetKey: Input.GetKey(KeyCode.Space) with the key held. Goal: within 1.3x of
//    BareKeyCall.
//  - BareKeyCall: the floor.
//
// Measured (RelWithDebInfo, CPU time per loop of 10,000 reads, median of 3, a shared virtual
// machine under load): InputGetKey 161 us, BareKeyCall 120 us: 1.34x (goal 1.3x). The extra is
// the managed wrapper (GetKey(KeyCode) calling the internal GetKeyInt), the code check and the
// manager-context lookup of the input manager.
//
// The runtime is started from the binding tests' data folder (KAVRI_BINDING_TEST_DATA).
#include "Benchmarks/Support/BindingBenchmarkMain.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Mono/ScriptingMethod.h"

namespace
{
const int kReadsPerCall = 10000;

MonoMethod* s_ReadKey = nullptr;
MonoMethod* s_ReadBare = nullptr;

bool BareKey(int) { return true; }

void RunLoop(benchmark::State& state, MonoMethod* method)
{
    int count = kReadsPerCall;
    void* arguments[] = {&count};
    RunManagedLoop(state, method, arguments, kReadsPerCall);
}

void InputGetKey(benchmark::State& state) { RunLoop(state, s_ReadKey); }
BENCHMARK(InputGetKey)->Unit(benchmark::kMicrosecond);

void BareKeyCall(benchmark::State& state) { RunLoop(state, s_ReadBare); }
BENCHMARK(BareKeyCall)->Unit(benchmark::kMicrosecond);

bool SetUpLoops()
{
    MonoApi::mono_add_internal_call("KavriBindingTests.InputBindingBenchmarkLoops::BareKey",
                                    reinterpret_cast<const void*>(&BareKey));
    MonoClass* loops = FindBindingBenchmarkLoops("InputBindingBenchmarkLoops");
    s_ReadKey = loops != nullptr ? scripting_method_find_any(loops, "ReadKey", 1).method : nullptr;
    s_ReadBare = loops != nullptr ? scripting_method_find_any(loops, "ReadBare", 1).method : nullptr;
    if (s_ReadKey == nullptr || s_ReadBare == nullptr || GetInputManagerPtr() == nullptr)
        return false;
    GetInputManager().SetKeyState(StringToKey("space"), true);
    return true;
}

} // namespace

int main(int argc, char** argv) { return RunBindingBenchmarks("InputBindingBenchmark", argc, argv, &SetUpLoops); }

// One internal-call round trip from C#: reading transform.position (the managed property, the
// generated body's self check and the transform's world position) against a bare internal call
// that takes the same arguments and writes a fixed Vector3 without any check.
//
// Variants (each iteration is one managed loop of kReadsPerCall reads):
//  - TransformPosition: transform.position of a root transform. Goal: within 1.2x of
//    BareInternalCall.
//  - TransformPositionNested: the same on a transform four levels deep (its world position is
//    remembered between changes). Goal: within 1.3x of BareInternalCall.
//  - BareInternalCall: the floor.
//
// The runtime is started from the binding tests' data folder (KAVRI_BINDING_TEST_DATA).
//
// Measured (RelWithDebInfo, CPU time per loop of 10,000 reads, a virtual machine at load 25):
// with the body storing a returned world position, TransformPosition 238 us, Nested 303 us,
// BareInternalCall 102 us (2.3x, 3.0x); the profile put 25% in Transform::GetPosition, nearly all
// of it the reload of the three floats it packed on the stack to return them. With the position
// written straight into the managed out value: 224/134 us, 446/275 us against 165/105 us (two
// runs; 1.3-1.4x, 2.6-2.7x). The nested walk's own arithmetic was what was left above the floor:
// a transform below a root now remembers its world position until any transform's local values
// change, so the loop's reads after the first walk no parents. Ten repetitions on a machine at
// load 10-20 (CPU time, minimum and median): 144/203 us, Nested 169/225 us, against 93/144 us
// (Nested 1.8x by the minimum, 1.6x by the median); with the root's and the remembered position
// read inline in the body, three runs: Nested 134/213, 127/130, 137/144 us against 93/96, 91/95,
// 101/107 us (1.4x by the minimum in each; by the median 2.2x, 1.4x, 1.35x). What is left is the
// root's share: the self check, the class check and the runtime's internal-call transition.
// With the self's native pointer read inline in the body (no call to the wrapper look-up), three
// interleaved rounds against the previous build (Release, one core, medians of 5, CPU time, a
// machine at load 20): TransformPosition 122/121/186 us against BareInternalCall 101/98/152 us
// (1.21x, 1.23x, 1.22x; before 158/147/203 against 99/103/155, 1.60x, 1.43x, 1.31x); Nested
// 117/118/177 us (1.16x, 1.20x, 1.16x). Profile of TransformPosition (perf, cpu-clock): 61% the
// jitted loop and internal-call wrapper, 19% the runtime (the GC-safe region's enter and exit,
// the current thread's info), 8% the thread-specific look-up those make, 10% the body itself.
#include "Benchmarks/Support/BindingBenchmarkMain.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingMethod.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

namespace
{
const int kReadsPerCall = 10000;

MonoObject* s_RootTransform = nullptr;
MonoObject* s_NestedTransform = nullptr;
MonoMethod* s_ReadTransform = nullptr;
MonoMethod* s_ReadBare = nullptr;

void BarePosition(MonoObject*, Vector3f& value) { value = Vector3f(1.0f, 2.0f, 3.0f); }

void RunLoop(benchmark::State& state, MonoMethod* method, MonoObject* transform)
{
    int count = kReadsPerCall;
    void* arguments[] = {transform, &count};
    RunManagedLoop(state, method, arguments, kReadsPerCall);
}

void TransformPosition(benchmark::State& state) { RunLoop(state, s_ReadTransform, s_RootTransform); }
BENCHMARK(TransformPosition)->Unit(benchmark::kMicrosecond);

void TransformPositionNested(benchmark::State& state) { RunLoop(state, s_ReadTransform, s_NestedTransform); }
BENCHMARK(TransformPositionNested)->Unit(benchmark::kMicrosecond);

void BareInternalCall(benchmark::State& state) { RunLoop(state, s_ReadBare, s_RootTransform); }
BENCHMARK(BareInternalCall)->Unit(benchmark::kMicrosecond);

Transform& MakeTransform(const char* name, Transform* parent)
{
    Kavri::GameObject& gameObject = CreateGameObject(name, "Transform", nullptr);
    Transform& transform = *static_cast<Transform*>(gameObject.QueryComponentTransform());
    if (parent != nullptr)
        transform.SetParent(parent);
    transform.SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
    return transform;
}
bool SetUpTransforms()
{
    MonoApi::mono_add_internal_call("KavriBindingTests.BindingBenchmarkLoops::BarePosition",
                                    reinterpret_cast<const void*>(&BarePosition));
    MonoClass* loops = FindBindingBenchmarkLoops("BindingBenchmarkLoops");
    s_ReadTransform = loops != nullptr ? scripting_method_find_any(loops, "ReadTransformPosition", 2).method : nullptr;
    s_ReadBare = loops != nullptr ? scripting_method_find_any(loops, "ReadBarePosition", 2).method : nullptr;
    if (s_ReadTransform == nullptr || s_ReadBare == nullptr)
        return false;
    Transform& root = MakeTransform("Root", nullptr);
    Transform* nested = &root;
    for (int depth = 0; depth < 4; ++depth)
        nested = &MakeTransform("Nested", nested);
    s_RootTransform = Scripting::ScriptingWrapperFor(&root);
    s_NestedTransform = Scripting::ScriptingWrapperFor(nested);
    return true;
}
} // namespace

int main(int argc, char** argv) { return RunBindingBenchmarks("BindingBenchmark", argc, argv, &SetUpTransforms); }

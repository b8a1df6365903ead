// A script frame that sets material.color and transform.position on 1,000 objects (each with
// its own material), against the same engine calls made directly from C++. Goal: the script
// frame within 1.3x of the native one.
//
// Variants (each iteration is one frame over the 1,000 objects):
//  - ScriptColorAndPosition: material.color (its property ID looked up once by the managed
//    class) and transform.position.
//  - ScriptColorByNameAndPosition: SetColor("_Color", ...), the name interned on every call.
//  - ScriptColorByIDAndPosition: the colour by a property ID the script looked up once per frame.
//  - NativeColorAndPosition: Material::SetColor with the name interned once and
//    Transform::SetPosition: the anchor of ScriptColorAndPosition and ScriptColorByIDAndPosition.
//  - NativeColorByNameAndPosition: the same with the name interned on every call: the anchor of
//    ScriptColorByNameAndPosition.
//  - The split of the frame: ScriptColorOnly, ScriptPositionOnly, ScriptPropertyToIDOnly (the
//    name lookups alone), NativeColorOnly, NativePositionOnly.
//
// The runtime is started from the binding tests' data folder (KAVRI_BINDING_TEST_DATA).
//
// Measured (RelWithDebInfo, clang, CPU time per frame, medians of 7 on an 8-core virtual machine
// at load 20): ScriptColorAndPosition 135 us against NativeColorAndPosition 104 us (1.30x);
// ScriptColorByIDAndPosition 134 us (1.29x); by name on every call 181 us against 125 us
// (1.45x). The split: colours alone 28.5 us against 15.4 us (the transition and the self check,
// about 13 ns a call), positions alone 101 us against 93 us (1.09x), and 1,000 name look-ups
// from a script 52 us. Before material.color kept its property ID the script frame was 187 us
// against 124 us (1.5x). A profile of the script frame: about a fifth in interning names when
// they are looked up per call (the name map's string compares), a fifth in the locks of the
// allocator that the transform-change walk allocates through, then the walk itself, the managed
// loop and the transitions. With the self's native pointer read inline in every body, three
// interleaved rounds against the previous build (Release, one core, medians of 5, CPU time, load
// 20): ScriptColorAndPosition 168/150/159 us against NativeColorAndPosition 110/114/143 us
// (1.53x, 1.32x, 1.11x; before 189/136/155 against 144/113/119, 1.31x, 1.20x, 1.30x): the spread
// between rounds on this machine is wider than the change, which saves one call per property.
#include <vector>
#include "Benchmarks/Support/BindingBenchmarkMain.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingMethod.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"

namespace
{
const int kObjectCount = 1000;
const char* const kColorShader =
    "Shader \"Benchmark/Color\" { Properties { _Color (\"Color\", Color) = (1, 1, 1, 1) } SubShader { Pass { } } }";

std::vector<Kavri::Material*> s_Materials;
std::vector<Transform*> s_Transforms;
MonoArray* s_ManagedMaterials = nullptr;
MonoArray* s_ManagedTransforms = nullptr;
MonoClass* s_Loops = nullptr;

void RunScriptFrames(benchmark::State& state, const char* loop)
{
    MonoMethod* method = s_Loops != nullptr ? scripting_method_find_any(s_Loops, loop, 3).method : nullptr;
    if (method == nullptr)
    {
        state.SkipWithError("the managed loop is missing");
        return;
    }
    int frame = 0;
    void* arguments[] = {s_ManagedMaterials, s_ManagedTransforms, &frame};
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        benchmark::DoNotOptimize(MonoApi::mono_runtime_invoke(method, nullptr, arguments, &exception));
        if (exception != nullptr)
        {
            state.SkipWithError("the managed loop threw");
            return;
        }
        ++frame;
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}

void ScriptColorAndPosition(benchmark::State& state) { RunScriptFrames(state, "ColorAndPosition"); }
BENCHMARK(ScriptColorAndPosition)->Unit(benchmark::kMicrosecond);

void ScriptColorByNameAndPosition(benchmark::State& state) { RunScriptFrames(state, "ColorByNameAndPosition"); }
BENCHMARK(ScriptColorByNameAndPosition)->Unit(benchmark::kMicrosecond);

void ScriptColorByIDAndPosition(benchmark::State& state) { RunScriptFrames(state, "ColorByIDAndPosition"); }
BENCHMARK(ScriptColorByIDAndPosition)->Unit(benchmark::kMicrosecond);

// The colour and position of object i in a frame, as the managed loops make them.
ColorRGBAf FrameColor(int i, int frame) { return ColorRGBAf(i * 0.001f, frame * 0.001f, 0.5f, 1.0f); }
Vector3f FramePosition(int i, int frame) { return Vector3f(float(i), float(frame), 0.0f); }

template<bool kColor, bool kPosition, bool kInternEachCall> void RunNativeFrames(benchmark::State& state)
{
    int frame = 0;
    for (auto _ : state)
    {
        const Tintral::FastPropertyName once("_Color");
        for (int i = 0; i < kObjectCount; ++i)
        {
            if constexpr (kColor)
            {
                const Tintral::FastPropertyName name = kInternEachCall ? Tintral::FastPropertyName("_Color") : once;
                s_Materials[size_t(i)]->SetColor(name, FrameColor(i, frame));
            }
            if constexpr (kPosition)
                s_Transforms[size_t(i)]->SetPosition(FramePosition(i, frame));
        }
        benchmark::ClobberMemory();
        ++frame;
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}

void NativeColorAndPosition(benchmark::State& state) { RunNativeFrames<true, true, false>(state); }
BENCHMARK(NativeColorAndPosition)->Unit(benchmark::kMicrosecond);

void NativeColorByNameAndPosition(benchmark::State& state) { RunNativeFrames<true, true, true>(state); }
BENCHMARK(NativeColorByNameAndPosition)->Unit(benchmark::kMicrosecond);

void ScriptColorOnly(benchmark::State& state) { RunScriptFrames(state, "ColorOnly"); }
BENCHMARK(ScriptColorOnly)->Unit(benchmark::kMicrosecond);

void ScriptPositionOnly(benchmark::State& state) { RunScriptFrames(state, "PositionOnly"); }
BENCHMARK(ScriptPositionOnly)->Unit(benchmark::kMicrosecond);

void ScriptPropertyToIDOnly(benchmark::State& state) { RunScriptFrames(state, "PropertyToIDOnly"); }
BENCHMARK(ScriptPropertyToIDOnly)->Unit(benchmark::kMicrosecond);

void NativeColorOnly(benchmark::State& state) { RunNativeFrames<true, false, false>(state); }
BENCHMARK(NativeColorOnly)->Unit(benchmark::kMicrosecond);

void NativePositionOnly(benchmark::State& state) { RunNativeFrames<false, true, false>(state); }
BENCHMARK(NativePositionOnly)->Unit(benchmark::kMicrosecond);

// The objects and their managed arrays; false when the managed classes are missing.
bool MakeObjects()
{
    Kavri::Material* first = Kavri::Material::CreateMaterial(kColorShader, 0);
    for (int i = 0; i < kObjectCount; ++i)
    {
        s_Materials.push_back(i == 0 ? first : Kavri::Material::CreateMaterial(*first, 0));
        Kavri::GameObject& gameObject = CreateGameObject("Benchmarked", "Transform", nullptr);
        s_Transforms.push_back(static_cast<Transform*>(gameObject.QueryComponentTransform()));
    }
    MonoManager& manager = GetMonoManager();
    MonoClass* materialClass = manager.ClassIDToScriptingClass(ClassID(Material));
    MonoClass* transformClass = manager.ClassIDToScriptingClass(ClassID(Transform));
    if (materialClass == nullptr || transformClass == nullptr)
        return false;
    s_ManagedMaterials = scripting_array_new(materialClass, kObjectCount);
    s_ManagedTransforms = scripting_array_new(transformClass, kObjectCount);
    CopyObjectArrayToManaged(s_ManagedMaterials, reinterpret_cast<Object* const*>(s_Materials.data()), kObjectCount, 0);
    CopyObjectArrayToManaged(s_ManagedTransforms, reinterpret_cast<Object* const*>(s_Transforms.data()), kObjectCount,
                             0);
    // The arrays live for the whole run.
    scripting_gchandle_new(reinterpret_cast<MonoObject*>(s_ManagedMaterials));
    scripting_gchandle_new(reinterpret_cast<MonoObject*>(s_ManagedTransforms));
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    return RunBindingBenchmarks("MaterialBindingBenchmark", argc, argv, [] {
        s_Loops = FindBindingBenchmarkLoops("MaterialBindingBenchmarkLoops");
        return s_Loops != nullptr && MakeObjects();
    });
}

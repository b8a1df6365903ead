// Instantiating a prefab of 1,000 game objects (each with a transform, in a hierarchy of depth 4
// with ten children per node) and destroying the copy.
//
// Variants:
//  - ProduceOnly: producing and destroying the same 2,000 objects (game objects and transforms)
//    without copying anything; the floor of any instantiation.
//  - Clone/Transforms: CloneObject of the prefab's root (hierarchy copy, state copy, remapping,
//    awakening), then the copy is destroyed outside the timing.
//  - Clone/WithBehaviours: the same prefab with one behaviour (a light) on every game object, so
//    1,000 more objects go through the streamed copy and the pointer remapping.
//  - Destroy/Transforms: DestroyObjectHighLevel of a copy with the batch-deletion thread running
//    (the main thread's share: deactivation, announcement, unregistration in batches of 256).
//
// Each reports game objects per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>
#include "Benchmarks/Support/BenchmarkMain.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/Behaviour/Behaviour.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Player/PlayerCoreClasses.h"

using Kavri::GameObject;

namespace
{
const int kPrefabGameObjects = 1000;

// Builds the prefab breadth first: a root, then children ten per node until 1,000 exist.
GameObject& BuildPrefab(bool withBehaviours)
{
    std::vector<GameObject*> nodes;
    nodes.reserve(kPrefabGameObjects);
    for (int i = 0; i < kPrefabGameObjects; ++i)
    {
        GameObject& gameObject = withBehaviours ? CreateGameObject("Node", "Transform", "Light", nullptr)
                                                : CreateGameObject("Node", "Transform", nullptr);
        if (i > 0)
        {
            Transform* parent = static_cast<Transform*>(nodes[(i - 1) / 10]->QueryComponentTransform());
            static_cast<Transform*>(gameObject.QueryComponentTransform())
                ->SetParent(parent, Transform::kNoNotifications);
        }
        nodes.push_back(&gameObject);
    }
    return *nodes[0];
}

void BM_ProduceOnly(benchmark::State& state)
{
    std::vector<Object*> objects(2 * kPrefabGameObjects);
    for (auto _ : state)
    {
        for (int i = 0; i < kPrefabGameObjects; ++i)
        {
            objects[2 * i] = Object::Produce(ClassID(GameObject));
            objects[2 * i + 1] = Object::Produce(ClassID(Transform));
        }
        for (Object* object : objects)
            DestroySingleObject(object);
    }
    state.SetItemsProcessed(state.iterations() * kPrefabGameObjects);
}

void BM_Clone(benchmark::State& state)
{
    GameObject& prefab = BuildPrefab(state.range(0) != 0);
    for (auto _ : state)
    {
        Object* clone = CloneObject(prefab);
        state.PauseTiming();
        DestroyObjectHighLevel(clone);
        WaitForBatchDeleteThreadIdle();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPrefabGameObjects);
    DestroyObjectHighLevel(&prefab);
    WaitForBatchDeleteThreadIdle();
}

void BM_Destroy(benchmark::State& state)
{
    GameObject& prefab = BuildPrefab(false);
    for (auto _ : state)
    {
        state.PauseTiming();
        WaitForBatchDeleteThreadIdle();
        Object* clone = CloneObject(prefab);
        state.ResumeTiming();
        DestroyObjectHighLevel(clone);
    }
    state.SetItemsProcessed(state.iterations() * kPrefabGameObjects);
    DestroyObjectHighLevel(&prefab);
    WaitForBatchDeleteThreadIdle();
}

BENCHMARK(BM_ProduceOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Clone)->ArgName("WithBehaviours")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Destroy)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // The runtime comes up as the player brings it up: main thread, memory, start-up registry,
    // classes, the game-object lists and behaviour managers, the batch-deletion thread.
    BenchmarkMainThread mainThread;
    RunStaticInitializers();
    RegisterPlayerCoreClasses();
    RegisterAllCoreClasses();
    Object::InitializeAllClasses();
    GameObject::InitializeClass();
    Behaviour::InitializeClass();
    StartBatchDeleteThread();

    const int result = RunSelectedBenchmarks(argc, argv);

    StopBatchDeleteThread();
    Behaviour::CleanupClass();
    GameObject::CleanupClass();
    RunStaticCleanups();
    return result;
}

// The transform hierarchy's hot paths, against plain loops over flat arrays with glm.
//
// The scene: 100,000 transforms in chains of depth 1, 2, ... 31, 1, 2, ... (the first transform of
// each chain is a root), with random positions and rotations and a non-uniform scale on every
// other transform. The flat copy holds the same local values and each transform's parent index.
//
//  - WorldMatrices/Transform: every cache invalidated (outside the timing), then the local-to-world
//    matrix of all 100,000 transforms asked for in creation order (parents first), so each one is
//    computed once from its father's cache.
//  - WorldMatrices/GlmLoop: the same 100,000 matrices from the flat arrays: local = T·R·S with glm,
//    world = world[parent]·local. The goal is the transform hierarchy within 2x of this loop.
//  - TransformPoint/Transform: TransformPoint of one point through every transform (walks the
//    chain with quaternions, no matrices), against GlmLoop: the same walk over the flat arrays.
//  - Reparent: a chain of 8 transforms (with game objects) moved between two parents, keeping the
//    world pose or not; each move announces the change to the moved subtree.
//  - ChangeNotification: SetLocalPosition on a root with 10,000 descendants (no receivers): the
//    invalidation of the subtree.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include "Benchmarks/Support/BenchmarkMain.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

namespace
{
const int kTransformCount = 100000;
const int kMaxDepth = 31;

// A small deterministic generator so both sides see the same values.
struct Lcg
{
    uint32_t state = 12345;
    float Next() // [-1, 1)
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    }
};

struct Scene
{
    std::vector<Transform*> transforms; // creation order: parents before children
    std::vector<Transform*> roots;
    // The flat copy.
    std::vector<int> parent; // -1 at a root
    std::vector<glm::vec3> position;
    std::vector<glm::quat> rotation;
    std::vector<glm::vec3> scale;
    std::vector<glm::mat4> world;
};

Transform* NewTransform()
{
    Transform* t = static_cast<Transform*>(Object::Produce(ClassID(Transform)));
    t->Reset();
    return t;
}

Scene& GetScene()
{
    static Scene* s_Scene = nullptr;
    if (s_Scene != nullptr)
        return *s_Scene;
    s_Scene = new Scene;
    Scene& scene = *s_Scene;
    Lcg random;
    int depth = 1;
    while (static_cast<int>(scene.transforms.size()) < kTransformCount)
    {
        Transform* father = nullptr;
        int fatherIndex = -1;
        for (int level = 0; level < depth && static_cast<int>(scene.transforms.size()) < kTransformCount; ++level)
        {
            Transform* t = NewTransform();
            const Vector3f p(random.Next() * 10.0f, random.Next() * 10.0f, random.Next() * 10.0f);
            const Quaternionf q =
                NormalizeSafe(Quaternionf(random.Next(), random.Next(), random.Next(), random.Next() + 1.5f));
            const Vector3f s = (scene.transforms.size() & 1) != 0 ? Vector3f(1.1f, 0.9f, 1.0f) : Vector3f::one;
            t->SetLocalTRS(p, q, s);
            if (father != nullptr)
                t->SetParent(father, Transform::kNoNotifications);
            else
                scene.roots.push_back(t);
            scene.parent.push_back(fatherIndex);
            scene.position.push_back(glm::vec3(p.x, p.y, p.z));
            scene.rotation.push_back(glm::quat(q.w, q.x, q.y, q.z));
            scene.scale.push_back(glm::vec3(s.x, s.y, s.z));
            fatherIndex = static_cast<int>(scene.transforms.size());
            scene.transforms.push_back(t);
            father = t;
        }
        depth = depth % kMaxDepth + 1;
    }
    scene.world.resize(scene.transforms.size());
    return scene;
}

void GlmWorldMatrices(Scene& scene)
{
    const size_t count = scene.transforms.size();
    for (size_t i = 0; i < count; ++i)
    {
        glm::mat4 local = glm::mat4_cast(scene.rotation[i]);
        local[0] *= scene.scale[i].x;
        local[1] *= scene.scale[i].y;
        local[2] *= scene.scale[i].z;
        local[3] = glm::vec4(scene.position[i], 1.0f);
        const int p = scene.parent[i];
        scene.world[i] = p < 0 ? local : scene.world[p] * local;
    }
}

// Both sides agree before anything is timed.
void CheckAgreement(Scene& scene)
{
    GlmWorldMatrices(scene);
    float worst = 0.0f;
    for (size_t i = 0; i < scene.transforms.size(); ++i)
    {
        const Matrix4x4f m = scene.transforms[i]->GetLocalToWorldMatrix();
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                worst = std::fmax(worst, std::fabs(m.Get(r, c) - scene.world[i][c][r]));
    }
    std::printf("largest difference between the hierarchy's and glm's world matrices: %g\n", worst);
}

void InvalidateAll(Scene& scene)
{
    for (Transform* root : scene.roots)
        root->SetCacheDirty();
}

void BM_WorldMatrices_Transform(benchmark::State& state)
{
    Scene& scene = GetScene();
    Matrix4x4f m;
    for (auto _ : state)
    {
        state.PauseTiming();
        InvalidateAll(scene);
        state.ResumeTiming();
        for (Transform* t : scene.transforms)
        {
            t->CalculateTransformMatrix(m);
            benchmark::DoNotOptimize(m);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(scene.transforms.size()));
}

void BM_WorldMatrices_GlmLoop(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        state.PauseTiming();
        // Matches the other side's pause, so both pay the same timer overhead.
        benchmark::DoNotOptimize(scene.world.data());
        state.ResumeTiming();
        GlmWorldMatrices(scene);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(scene.transforms.size()));
}

void BM_TransformPoint_Transform(benchmark::State& state)
{
    Scene& scene = GetScene();
    const Vector3f point(0.5f, -1.0f, 2.0f);
    for (auto _ : state)
    {
        for (Transform* t : scene.transforms)
            benchmark::DoNotOptimize(t->TransformPoint(point));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(scene.transforms.size()));
}

void BM_TransformPoint_GlmLoop(benchmark::State& state)
{
    Scene& scene = GetScene();
    const glm::vec3 point(0.5f, -1.0f, 2.0f);
    for (auto _ : state)
    {
        for (size_t i = 0; i < scene.transforms.size(); ++i)
        {
            glm::vec3 p = point;
            for (int t = static_cast<int>(i); t >= 0; t = scene.parent[t])
                p = scene.rotation[t] * (scene.scale[t] * p) + scene.position[t];
            benchmark::DoNotOptimize(p);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(scene.transforms.size()));
}

Transform& MakeNode(Transform* parent)
{
    Kavri::GameObject* gameObject = static_cast<Kavri::GameObject*>(Object::Produce(ClassID(GameObject)));
    Transform* t = NewTransform();
    Kavri::GameObject::AddComponentInternal(*gameObject, *t);
    t->SetLocalTRS(Vector3f(1, 2, 3), Quaternionf(0, 0.3826834f, 0, 0.9238795f), Vector3f(1.5f, 1.5f, 1.5f));
    if (parent != nullptr)
        t->SetParent(parent, Transform::kNoNotifications);
    return *t;
}

void BM_Reparent(benchmark::State& state)
{
    const Transform::SetParentOption options =
        state.range(0) != 0 ? Transform::kKeepWorldPose : Transform::kDefaultParentingOptions;
    Transform& a = MakeNode(nullptr);
    Transform& b = MakeNode(&MakeNode(nullptr));
    Transform* moved = &MakeNode(&a);
    Transform* last = moved;
    for (int i = 1; i < 8; ++i)
        last = &MakeNode(last);
    bool toB = true;
    for (auto _ : state)
    {
        moved->SetParent(toB ? &b : &a, options);
        toB = !toB;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ChangeNotification(benchmark::State& state)
{
    Transform& root = *NewTransform();
    std::vector<Transform*> level = {&root};
    int count = 1;
    while (count < 10000)
    {
        std::vector<Transform*> next;
        for (Transform* p : level)
        {
            for (int i = 0; i < 10 && count < 10000; ++i, ++count)
            {
                Transform* t = NewTransform();
                t->SetParent(p, Transform::kNoNotifications);
                next.push_back(t);
            }
        }
        level.swap(next);
    }
    float x = 0.0f;
    for (auto _ : state)
    {
        x += 1.0f;
        root.SetLocalPosition(Vector3f(x, 0, 0));
    }
    state.SetItemsProcessed(state.iterations() * count);
}
} // namespace

BENCHMARK(BM_WorldMatrices_Transform)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorldMatrices_GlmLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransformPoint_Transform)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransformPoint_GlmLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reparent)->Arg(0)->Arg(1)->ArgName("keepWorldPose");
BENCHMARK(BM_ChangeNotification)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // The runtime as far as transforms need it: main thread, memory, start-up registry, classes.
    BenchmarkMainThread mainThread;
    RunStaticInitializers();
    RegisterAllCoreClasses();
    Object::InitializeAllClasses();
    CheckAgreement(GetScene());

    return RunSelectedBenchmarks(argc, argv);
}

// Selecting the lights of 10,000 visible renderers among 64 point lights: for each renderer the
// lights whose sphere touches its box, ordered by importance (luminance attenuated by distance,
// most important first). The boxes (0.5 to 2 units) and the lights (range 4 to 12) are scattered
// over a cube of 100 units, so that about one renderer in five gets a light.
//
// - BM_PlainSphereBoxLoop: the yardstick, a hand-written loop over renderers and lights with the
//   closest-point sphere-box test, the same importance key and std::sort per renderer, into one
//   flat array with offsets.
// - BM_CollectNodeLightsOneThread: the per-object light list code for one node at a time
//   (CollectNodeLights: layer and bake filters, the world-box and oriented-box sphere tests, the
//   importance, the sort), into one array.
// - BM_SchedulePerObjectLights/workers: the whole step as the cull runs it (ranges, jobs,
//   combine into the cull's arrays), with a job queue of 0 (the calling thread), 1 and 2
//   workers.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>
#include "Benchmarks/Support/BenchmarkMain.h"
#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/Rendering/Lights/PerObjectLights.h"
#include "Runtime/Rendering/Culling/SceneCulling.h"
#include "Benchmarks/Support/FixedBoundsRenderer.h"

namespace
{
const int kRenderers = 10000;
const int kLights = 64;

struct LitScene
{
    std::vector<std::unique_ptr<FixedBoundsRenderer>> renderers;
    std::vector<VisibleNode> nodes;
    ActiveLights lights;

    LitScene()
    {
        std::mt19937 random(4321);
        std::uniform_real_distribution<float> position(-50.0f, 50.0f), size(0.25f, 1.0f), range(4.0f, 12.0f),
            luminance(0.2f, 1.0f);
        for (int i = 0; i < kRenderers; ++i)
        {
            const AABB box(Vector3f(position(random), position(random), position(random)),
                           Vector3f(size(random), size(random), size(random)));
            renderers.push_back(std::make_unique<FixedBoundsRenderer>(box));
            VisibleNode node;
            node.renderer = renderers.back().get();
            node.transform = renderers.back()->GetTransformInfoDoNotUpdate();
            nodes.push_back(node);
        }
        for (int i = 0; i < kLights; ++i)
        {
            ActiveLight& light = lights.lights.emplace_back();
            light.type = 2; // point
            light.position = Vector3f(position(random), position(random), position(random));
            light.range = range(random);
            light.luminance = luminance(random);
            light.cullingMask = 0xFFFFFFFFu;
            light.boundsCenter = light.position;
            light.boundsExtents = Vector3f(light.range, light.range, light.range);
        }
        lights.counts[kPointLightGroup] = kLights;
    }
};

LitScene& Scene()
{
    static LitScene scene;
    return scene;
}

struct PlainPair
{
    int32_t light;
    float importance;
};

void BM_PlainSphereBoxLoop(benchmark::State& state)
{
    const LitScene& scene = Scene();
    std::vector<PlainPair> pairs;
    std::vector<int32_t> offsets(kRenderers + 1);
    pairs.reserve(kRenderers * 5);
    for (auto _ : state)
    {
        pairs.clear();
        for (int n = 0; n < kRenderers; ++n)
        {
            offsets[size_t(n)] = int32_t(pairs.size());
            const AABB& box = scene.nodes[size_t(n)].transform.worldAABB;
            const Vector3f mn = box.GetMin(), mx = box.GetMax(), c = box.GetCenter();
            const size_t first = pairs.size();
            for (int l = 0; l < kLights; ++l)
            {
                const ActiveLight& light = scene.lights.lights[size_t(l)];
                const Vector3f& p = light.position;
                const float dx = std::max(std::max(mn.x - p.x, 0.0f), p.x - mx.x);
                const float dy = std::max(std::max(mn.y - p.y, 0.0f), p.y - mx.y);
                const float dz = std::max(std::max(mn.z - p.z, 0.0f), p.z - mx.z);
                if (dx * dx + dy * dy + dz * dz > light.range * light.range)
                    continue;
                const float d2 = SqrMagnitude(p - c);
                pairs.push_back(PlainPair{l, light.luminance / (1.0f + 25.0f / (light.range * light.range) * d2)});
            }
            std::sort(pairs.begin() + ptrdiff_t(first), pairs.end(),
                      [](const PlainPair& a, const PlainPair& b) { return a.importance > b.importance; });
        }
        offsets[kRenderers] = int32_t(pairs.size());
        benchmark::DoNotOptimize(pairs.data());
        state.counters["pairs"] = double(pairs.size());
    }
    state.SetItemsProcessed(state.iterations() * kRenderers);
}
BENCHMARK(BM_PlainSphereBoxLoop)->Unit(benchmark::kMicrosecond);

void BM_CollectNodeLightsOneThread(benchmark::State& state)
{
    const LitScene& scene = Scene();
    dynamic_array<PerObjectLight> pairs(kMemTempAlloc);
    std::vector<int32_t> offsets(kRenderers + 1);
    pairs.reserve(kRenderers * 5);
    for (auto _ : state)
    {
        pairs.resize_uninitialized(0);
        for (int n = 0; n < kRenderers; ++n)
        {
            offsets[size_t(n)] = int32_t(pairs.size());
            CollectNodeLights(scene.lights, scene.nodes[size_t(n)], false, pairs);
        }
        offsets[kRenderers] = int32_t(pairs.size());
        benchmark::DoNotOptimize(pairs.data());
        state.counters["pairs"] = double(pairs.size());
    }
    state.SetItemsProcessed(state.iterations() * kRenderers);
}
BENCHMARK(BM_CollectNodeLightsOneThread)->Unit(benchmark::kMicrosecond);

void BM_SchedulePerObjectLights(benchmark::State& state)
{
    const int workers = int(state.range(0));
    if (workers > 0)
        CreateJobQueue(workers);
    const LitScene& scene = Scene();
    for (auto _ : state)
    {
        CullResults results;
        results.visibleNodes.assign(scene.nodes.begin(), scene.nodes.end());
        results.activeLights.lights.assign(scene.lights.lights.begin(), scene.lights.lights.end());
        std::copy(std::begin(scene.lights.counts), std::end(scene.lights.counts), results.activeLights.counts);
        SchedulePerObjectLights(1, results);
        results.SyncJobs();
        state.counters["pairs"] = double(results.perObjectLights.size());
    }
    if (workers > 0)
        DestroyJobQueue();
    state.SetItemsProcessed(state.iterations() * kRenderers);
}
BENCHMARK(BM_SchedulePerObjectLights)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    BenchmarkMainThread mainThread;
    return RunSelectedBenchmarks(argc, argv);
}

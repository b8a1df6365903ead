// Scene culling of 100,000 renderers' bounds against a camera frustum (perspective, 60 degree
// field of view, far 500, the boxes scattered over a cube of 1000 units around the camera so
// that about a tenth survive).
//
// - BM_PlainSSELoop: the yardstick, a hand-written SSE loop testing each box against the six
//   planes at once (four planes in one register, two in a second), writing survivors' indices.
// - BM_CullFiltersOneThread: the culling job's own work over the whole list on one thread
//   (CullRendererRange): the layer and LOD filter, the prepared-plane box test and the layer
//   distance test in one pass.
// - BM_CullScene/workers: the whole pass (ranges, combine, collect, transform copy) with a job
//   queue of 1, 2, 4 and 8 workers (0 runs it on the calling thread alone).
#include <benchmark/benchmark.h>

#include <xmmintrin.h>
#include <cmath>
#include <memory>
#include <random>
#include <vector>
#include "Benchmarks/Support/BenchmarkMain.h"
#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/Foundation/Math/CullingPlanes.h"
#include "Runtime/Rendering/Culling/SceneCulling.h"
#include "Benchmarks/Support/FixedBoundsRenderer.h"

namespace
{
const int kRenderers = 100000;

struct CullingScene
{
    std::vector<std::unique_ptr<FixedBoundsRenderer>> renderers;
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    Plane planes[kPlaneFrustumNum];

    CullingScene()
    {
        std::mt19937 random(1234);
        std::uniform_real_distribution<float> position(-500.0f, 500.0f), size(0.5f, 4.0f);
        renderers.reserve(kRenderers);
        for (int i = 0; i < kRenderers; ++i)
        {
            const AABB box(Vector3f(position(random), position(random), position(random)),
                           Vector3f(size(random), size(random), size(random)));
            bounds.push_back(box);
            renderers.push_back(std::make_unique<FixedBoundsRenderer>(box));
        }
        for (int i = 0; i < kRenderers; ++i)
        {
            SceneNode node;
            node.renderer = renderers[size_t(i)].get();
            node.layer = i % 8;
            nodes.push_back(node);
        }
        Matrix4x4f projection, view, worldToClip;
        projection.SetPerspective(60.0f, 16.0f / 9.0f, 0.3f, 500.0f);
        view.SetScale(Vector3f(1, 1, -1));
        MultiplyMatrices4x4(projection, view, worldToClip);
        ExtractProjectionPlanes(worldToClip, planes);
    }

    void Fill(SceneCullingParameters& parameters) const
    {
        SetCustomCullingPlanes(parameters, planes, kPlaneFrustumNum);
        parameters.renderers[kDynamicSceneRenderers] = {bounds.data(), nodes.data(), kRenderers};
        parameters.layerCullMode = kLayerCullPlanar;
        for (float& distance : parameters.layerCullDistances)
            distance = planes[kPlaneFrustumFar].distance;
    }
};

CullingScene& Scene()
{
    static CullingScene scene;
    return scene;
}

void BM_PlainSSELoop(benchmark::State& state)
{
    const CullingScene& scene = Scene();
    // Planes 0..3 in one set of registers, 4..5 (twice) in the other; |n| precomputed.
    __m128 nx[2], ny[2], nz[2], d[2], ax[2], ay[2], az[2];
    for (int group = 0; group < 2; ++group)
    {
        float x[4], y[4], z[4], w[4];
        for (int lane = 0; lane < 4; ++lane)
        {
            const Plane& p = scene.planes[group == 0 ? lane : 4 + (lane & 1)];
            x[lane] = p.normal.x, y[lane] = p.normal.y, z[lane] = p.normal.z, w[lane] = p.distance;
        }
        nx[group] = _mm_loadu_ps(x), ny[group] = _mm_loadu_ps(y), nz[group] = _mm_loadu_ps(z);
        d[group] = _mm_loadu_ps(w);
        const __m128 signMask = _mm_set1_ps(-0.0f);
        ax[group] = _mm_andnot_ps(signMask, nx[group]);
        ay[group] = _mm_andnot_ps(signMask, ny[group]);
        az[group] = _mm_andnot_ps(signMask, nz[group]);
    }
    std::vector<int> output(kRenderers);
    for (auto _ : state)
    {
        int kept = 0;
        for (int i = 0; i < kRenderers; ++i)
        {
            const AABB& box = scene.bounds[size_t(i)];
            const Vector3f& c = box.GetCenter();
            const Vector3f& e = box.GetExtent();
            const __m128 cx = _mm_set1_ps(c.x), cy = _mm_set1_ps(c.y), cz = _mm_set1_ps(c.z);
            const __m128 ex = _mm_set1_ps(e.x), ey = _mm_set1_ps(e.y), ez = _mm_set1_ps(e.z);
            int outside = 0;
            for (int group = 0; group < 2; ++group)
            {
                const __m128 distance = _mm_add_ps(_mm_add_ps(_mm_mul_ps(nx[group], cx), _mm_mul_ps(ny[group], cy)),
                                                   _mm_add_ps(_mm_mul_ps(nz[group], cz), d[group]));
                const __m128 radius = _mm_add_ps(_mm_add_ps(_mm_mul_ps(ax[group], ex), _mm_mul_ps(ay[group], ey)),
                                                 _mm_mul_ps(az[group], ez));
                outside |= _mm_movemask_ps(_mm_cmplt_ps(_mm_add_ps(distance, radius), _mm_setzero_ps()));
            }
            output[size_t(kept)] = i;
            kept += outside == 0;
        }
        benchmark::DoNotOptimize(kept);
        state.counters["visible"] = kept;
    }
    state.SetItemsProcessed(state.iterations() * kRenderers);
}
BENCHMARK(BM_PlainSSELoop)->Unit(benchmark::kMicrosecond);

void BM_CullFiltersOneThread(benchmark::State& state)
{
    const CullingScene& scene = Scene();
    SceneCullingParameters parameters;
    scene.Fill(parameters);
    std::vector<int32_t> indices(kRenderers);
    for (auto _ : state)
    {
        const int count =
            CullRendererRange(parameters, scene.nodes.data(), scene.bounds.data(), 0, kRenderers, indices.data());
        benchmark::DoNotOptimize(count);
        state.counters["visible"] = count;
    }
    state.SetItemsProcessed(state.iterations() * kRenderers);
}
BENCHMARK(BM_CullFiltersOneThread)->Unit(benchmark::kMicrosecond);

void BM_CullScene(benchmark::State& state)
{
    const int workers = int(state.range(0));
    if (workers > 0)
        CreateJobQueue(workers);
    const CullingScene& scene = Scene();
    for (auto _ : state)
    {
        CullResults results;
        results.sceneCullingParameters = SceneCullingParameters();
        scene.Fill(results.sceneCullingParameters);
        results.InitSceneLists(nullptr, results.sceneCullingParameters.renderers);
        results.sceneCullingParameters.visibleLists = results.visibleLists;
        CullScene(results.sceneCullingParameters, results);
        state.counters["visible"] = double(results.visibleNodes.size());
    }
    if (workers > 0)
        DestroyJobQueue();
    state.SetItemsProcessed(state.iterations() * kRenderers);
}
BENCHMARK(BM_CullScene)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    BenchmarkMainThread mainThread;
    return RunSelectedBenchmarks(argc, argv);
}

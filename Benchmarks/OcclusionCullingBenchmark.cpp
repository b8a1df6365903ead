// A frame's culling of 10,000 renderers on a hand-made cell grid, with occlusion culling against
// the same frame with frustum culling alone. The grid has 10 x 10 cells of 20 units (a city of
// blocks, each cell seeing only its neighbours), 100 renderers in each; the camera stands in a
// cell at the grid's edge looking across it (perspective, 60 degrees, far 500), so that the
// frustum keeps about a third of the renderers and occlusion a tenth of those.
//
// - BM_FrustumCulling/workers: the whole pass (CullScene) over the renderers as the baked list
//   without occlusion data: ranges with the plane test, combine, collect.
// - BM_OcclusionCulling/workers: the same pass with the data: the query in one slice (fewer than
//   3 workers) or six, the merge into list 0 and its mask and LOD filter; no plane test.
// - Profile split of the occlusion pass on one thread: BM_OcclusionQuerySlices (the query of
//   all renderers, one slice), BM_OcclusionMergeAndFilter (the merge of six slices and the
//   filter), and BM_OcclusionDynamicBoxes against BM_FrustumBoxes: the same renderers as
//   dynamic ones, tested box by box against the query's visible cells or against the planes.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>
#include "Benchmarks/Support/BenchmarkMain.h"
#include "External/Occlusion/OcclusionDataWriter.h"
#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/Foundation/Math/CullingPlanes.h"
#include "Runtime/Rendering/Occlusion/IUmbra.h"
#include "Runtime/Rendering/Occlusion/OcclusionClasses.h"
#include "Runtime/Rendering/Culling/SceneCulling.h"
#include "Benchmarks/Support/FixedBoundsRenderer.h"

namespace
{
const int kCellsPerSide = 10;
const float kCellSize = 20.0f;
const int kPerCell = 100;
const int kRenderers = kCellsPerSide * kCellsPerSide * kPerCell;

struct OcclusionScene
{
    std::vector<std::unique_ptr<FixedBoundsRenderer>> renderers;
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    Matrix4x4f worldToClip;
    Plane planes[kPlaneFrustumNum];
    void* data = nullptr;

    OcclusionScene()
    {
        SetupOcclusionModule();
        OcclusionKit::DataWriter writer;
        const float origin[3] = {0, 0, 0};
        writer.AddCellGrid(kCellsPerSide, kCellsPerSide, kCellSize, 10.0f, origin, 1);
        for (int i = 0; i < kRenderers; ++i)
        {
            const int cell = i / kPerCell, slot = i % kPerCell;
            const float x = float(cell % kCellsPerSide) * kCellSize + 1.0f + float(slot % 10) * 1.8f;
            const float z = float(cell / kCellsPerSide) * kCellSize + 1.0f + float(slot / 10) * 1.8f;
            const AABB box(Vector3f(x + 0.5f, 1.0f, z + 0.5f), Vector3f(0.5f, 1.0f, 0.5f));
            writer.AddObject(i, uint32_t(cell), OcclusionKit::Box{{x, 0, z}, {x + 1, 2, z + 1}});
            bounds.push_back(box);
            renderers.push_back(std::make_unique<FixedBoundsRenderer>(box));
            SceneNode node;
            node.renderer = renderers.back().get();
            node.occlusionObjectIndex = i;
            nodes.push_back(node);
        }
        const std::vector<uint8_t> image = writer.Write();
        data = GetIUmbra()->LoadOcclusionData(image.data(), int32_t(image.size()));

        // At (100, 5, 2) looking along +z across the grid.
        Matrix4x4f projection, view;
        projection.SetPerspective(60.0f, 16.0f / 9.0f, 0.3f, 500.0f);
        view.SetScale(Vector3f(1, 1, -1));
        Matrix4x4f translation;
        translation.SetTranslate(Vector3f(-100.0f, -5.0f, -2.0f));
        Matrix4x4f viewMatrix;
        MultiplyMatrices4x4(view, translation, viewMatrix);
        MultiplyMatrices4x4(projection, viewMatrix, worldToClip);
        ExtractProjectionPlanes(worldToClip, planes);
    }

    // The renderers as list `kind`; with occlusion data when `occlusion` is set.
    void Prepare(CullResults& results, int kind, bool occlusion) const
    {
        SceneCullingParameters& parameters = results.sceneCullingParameters;
        parameters = SceneCullingParameters();
        SetCustomCullingPlanes(parameters, planes, kPlaneFrustumNum);
        parameters.worldToClipMatrix = worldToClip;
        parameters.position = Vector3f(100.0f, 5.0f, 2.0f);
        parameters.renderers[kind] = {bounds.data(), nodes.data(), kRenderers};
        results.InitSceneLists(occlusion ? data : nullptr, parameters.renderers);
        parameters.visibleLists = results.visibleLists;
        parameters.occlusionData = occlusion ? data : nullptr;
    }
};

OcclusionScene& Scene()
{
    static OcclusionScene scene;
    return scene;
}

void RunCullScene(benchmark::State& state, bool occlusion)
{
    const int workers = int(state.range(0));
    if (workers > 0)
        CreateJobQueue(workers);
    const OcclusionScene& scene = Scene();
    for (auto _ : state)
    {
        CullResults results;
        scene.Prepare(results, kStaticSceneRenderers, occlusion);
        CullScene(results.sceneCullingParameters, results);
        state.counters["visible"] = double(results.visibleNodes.size());
    }
    if (workers > 0)
        DestroyJobQueue();
    state.SetItemsProcessed(state.iterations() * kRenderers);
}

void BM_FrustumCulling(benchmark::State& state) { RunCullScene(state, false); }
BENCHMARK(BM_FrustumCulling)->Arg(0)->Arg(2)->Arg(7)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_OcclusionCulling(benchmark::State& state) { RunCullScene(state, true); }
BENCHMARK(BM_OcclusionCulling)->Arg(0)->Arg(2)->Arg(7)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_OcclusionQuerySlices(benchmark::State& state)
{
    const OcclusionScene& scene = Scene();
    CullResults results;
    scene.Prepare(results, kStaticSceneRenderers, true);
    IUmbra& umbra = *GetIUmbra();
    for (auto _ : state)
    {
        const bool failed = umbra.QueryVisibility(results.occlusionVisibility, results.sceneCullingParameters, 0, 0, 1);
        benchmark::DoNotOptimize(failed);
    }
    state.SetItemsProcessed(state.iterations() * kRenderers);
}
BENCHMARK(BM_OcclusionQuerySlices)->Unit(benchmark::kMicrosecond);

void BM_OcclusionMergeAndFilter(benchmark::State& state)
{
    const OcclusionScene& scene = Scene();
    CullResults results;
    scene.Prepare(results, kStaticSceneRenderers, true);
    IUmbra& umbra = *GetIUmbra();
    const SceneCullingParameters& parameters = results.sceneCullingParameters;
    void* visibilities[6] = {results.occlusionVisibility};
    for (int k = 1; k < 6; ++k)
        visibilities[k] = umbra.CreateVisibility(scene.data, nullptr, kMemTempJobAlloc);
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int k = 0; k < 6; ++k)
            umbra.QueryVisibility(visibilities[k], parameters, 0, k, 6);
        state.ResumeTiming();
        umbra.MergeVisibility(results.visibleLists, scene.data, visibilities, 6);
        IndexList& list = results.visibleLists[kStaticSceneRenderers];
        list.size = FilterVisibleByLayerAndLOD(parameters, scene.nodes.data(), list.indices, list.size);
        state.counters["visible"] = list.size;
    }
    for (int k = 1; k < 6; ++k)
        umbra.DestroyVisibility(visibilities[k], true, kMemTempJobAlloc);
}
BENCHMARK(BM_OcclusionMergeAndFilter)->Unit(benchmark::kMicrosecond);

void RunBoxes(benchmark::State& state, bool occlusion)
{
    const OcclusionScene& scene = Scene();
    CullResults results;
    scene.Prepare(results, kStaticSceneRenderers, true);
    IUmbra& umbra = *GetIUmbra();
    const SceneCullingParameters& parameters = results.sceneCullingParameters;
    umbra.QueryVisibility(results.occlusionVisibility, parameters, 0, 0, 1);
    const void* test = umbra.GetVisibilityTest(results.occlusionVisibility);
    std::vector<int32_t> indices(kRenderers);
    for (auto _ : state)
    {
        IndexList list;
        list.indices = indices.data();
        list.reservedSize = kRenderers;
        for (int i = 0; i < kRenderers; ++i)
            indices[size_t(i)] = i;
        list.size = kRenderers;
        if (occlusion)
            umbra.CullDynamicBounds(scene.bounds.data(), test, list);
        else
            list.size = CullNodesAgainstPlanes(parameters, scene.bounds.data(), list.indices, list.size);
        state.counters["visible"] = list.size;
    }
    state.SetItemsProcessed(state.iterations() * kRenderers);
}

void BM_FrustumBoxes(benchmark::State& state) { RunBoxes(state, false); }
BENCHMARK(BM_FrustumBoxes)->Unit(benchmark::kMicrosecond);

void BM_OcclusionDynamicBoxes(benchmark::State& state) { RunBoxes(state, true); }
BENCHMARK(BM_OcclusionDynamicBoxes)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkMainThread mainThread;
    const int result = RunSelectedBenchmarks(argc, argv);
    // The scene first: it registers the occlusion module the interface comes from (a listing run
    // never made it).
    OcclusionScene& scene = Scene();
    GetIUmbra()->UnloadOcclusionData(scene.data);
    CleanupOcclusionModule();
    return result;
}

// CullScene: the culling pass of SceneCulling.h (its jobs, then the light culling, the
// visible nodes and "OnWillRenderObject").
#include "Runtime/Rendering/Culling/SceneCulling.h"

#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/Foundation/Jobs/JobRanges.h"
#include "Runtime/Foundation/Jobs/JobScheduling.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/ObjectModel/GameObject/Component.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Modules/GlobalCallbacks.h"
#include "Runtime/Rendering/Culling/LightCullingHooks.h"
#include "Runtime/Rendering/Culling/RendererScene.h"
#include "Runtime/Rendering/Lights/PerObjectLights.h"
#include "Runtime/Rendering/Occlusion/IUmbra.h"

namespace
{
// Ranges of one list: the job record of ScheduleJobForEachIntoList.
struct ListCullingJob
{
    const SceneCullingParameters* parameters;
    const void* occlusionTest; // the visibility test under occlusion culling, else null
    RendererCullData data;
    const bool* useOcclusionCulling;
    int listKind;
    IndexList* output;
    JobRange ranges[kMaxJobRanges];
    int rangeCount;
};

enum
{
    kMaxOcclusionQueryJobs = 6
};

// The occlusion query: one record for all its slices (ScheduleJobForEachDepends).
struct OcclusionQueryJob
{
    const SceneCullingParameters* parameters;
    CullResults* results;
    int jobCount;
    void* visibilities[kMaxOcclusionQueryJobs];
    bool failed[kMaxOcclusionQueryJobs];
};

void OcclusionQuerySliceJob(void* userData, unsigned index)
{
    OcclusionQueryJob& job = *static_cast<OcclusionQueryJob*>(userData);
    IUmbra* umbra = GetIUmbra();
    job.failed[index] =
        umbra == nullptr || umbra->QueryVisibility(job.visibilities[index], *job.parameters,
                                                   job.parameters->cullOcclusionQueryFlags, int(index), job.jobCount);
}

// After every slice: merge into list 0 and filter it, or fall back to frustum culling.
void CombineOcclusionQueryJob(void* userData)
{
    OcclusionQueryJob* job = static_cast<OcclusionQueryJob*>(userData);
    IUmbra* umbra = GetIUmbra();
    CullResults& results = *job->results;
    bool failed = umbra == nullptr;
    for (int k = 0; k < job->jobCount; ++k)
        failed = failed || job->failed[k];
    if (failed)
    {
        results.useOcclusionCulling = false;
    }
    else
    {
        const SceneCullingParameters& parameters = *job->parameters;
        umbra->MergeVisibility(results.visibleLists, parameters.occlusionData, job->visibilities, job->jobCount);
        IndexList& list = results.visibleLists[kStaticSceneRenderers];
        list.size = FilterVisibleByLayerAndLOD(parameters, parameters.renderers[kStaticSceneRenderers].nodes,
                                               list.indices, list.size);
    }
    if (umbra != nullptr)
        for (int k = 1; k < job->jobCount; ++k)
            umbra->DestroyVisibility(job->visibilities[k], true, kMemTempJobAlloc);
    KAVRI_DELETE(job, kMemTempJobAlloc);
}

// Filter, occlusion box test, layer distance: a range job's work under occlusion culling.
int CullRendererRangeByOcclusion(const SceneCullingParameters& parameters, const void* test, const SceneNode* nodes,
                                 const AABB* bounds, int start, int count, int32_t* output)
{
    IndexList list;
    list.indices = output;
    list.reservedSize = count;
    list.size = 0;
    for (int index = start; index < start + count; ++index)
        output[list.size++] = index;
    list.size = FilterVisibleByLayerAndLOD(parameters, nodes, output, list.size);
    GetIUmbra()->CullDynamicBounds(bounds, test, list);
    return CullIndexListByLayerDistance(parameters, nodes, bounds, output, list.size);
}

float LODFade(const SceneCullingParameters& parameters, const SceneNode& node)
{
    if (node.lodMask == 0 || node.lodArrayIndex >= parameters.lodDataArrayCount)
        return 0.0f;
    const LODDataArray& lod = parameters.lodDataArrays[node.lodArrayIndex];
    return node.lodGroupIndex < lod.count && lod.fades != nullptr ? lod.fades[node.lodGroupIndex] : 0.0f;
}

void CullRangeJob(void* userData, unsigned index)
{
    ListCullingJob& job = *static_cast<ListCullingJob*>(userData);
    JobRange& range = job.ranges[index];
    const SceneCullingParameters& parameters = *job.parameters;
    // The occlusion query has run by now (every range job depends on it).
    const bool occlusion = *job.useOcclusionCulling && job.occlusionTest != nullptr && GetIUmbra() != nullptr;
    if (occlusion && job.listKind == kStaticSceneRenderers)
        return; // the query filled list 0
    int32_t* indices = job.output->indices + range.start;
    int count = occlusion
                    ? CullRendererRangeByOcclusion(parameters, job.occlusionTest, job.data.nodes, job.data.bounds,
                                                   range.start, range.count, indices)
                    : CullRendererRange(parameters, job.data.nodes, job.data.bounds, range.start, range.count, indices);
    if (parameters.customCullCallback != nullptr)
    {
        IndexList list;
        list.indices = indices;
        list.size = count;
        list.reservedSize = range.count;
        parameters.customCullCallback(job.data.nodes, job.data.bounds, list, parameters.customCullUserData);
        count = list.size;
    }
    range.count = count;
}

// Moves the survivors of ranges 1..n-1 down behind those of range 0, in order.
void CombineRangesJob(void* userData)
{
    ListCullingJob* job = static_cast<ListCullingJob*>(userData);
    if (job->listKind == kStaticSceneRenderers && *job->useOcclusionCulling && job->occlusionTest != nullptr)
    {
        KAVRI_DELETE(job, kMemTempJobAlloc);
        return;
    }
    job->output->size = CompactJobRangeSurvivors(job->output->indices, job->ranges, job->rangeCount);
    KAVRI_DELETE(job, kMemTempJobAlloc);
}

struct CollectJobData
{
    const SceneCullingParameters* parameters;
    CullResults* results;
};

void CollectVisibleNodesJob(void* userData)
{
    CollectJobData* data = static_cast<CollectJobData*>(userData);
    const SceneCullingParameters& parameters = *data->parameters;
    CullResults& results = *data->results;
    for (int k = 0; k < kRendererListCount; ++k)
    {
        const IndexList& list = results.visibleLists[k];
        const SceneNode* nodes = parameters.renderers[k].nodes;
        // The transforms are copied after the cull (CullScene, on the main thread): the new
        // nodes' other fields are written here, the transform left as it comes.
        const size_t first = results.visibleNodes.size();
        results.visibleNodes.resize_uninitialized(first + size_t(list.size));
        VisibleNode* out = results.visibleNodes.data() + first;
        for (int i = 0; i < list.size; ++i)
        {
            const SceneNode& node = nodes[list.indices[i]];
            if (node.needsWillRenderObject)
                results.willRenderObjectRenderers.push_back(node.renderer);
            out[i].renderer = node.renderer;
            out[i].lodFade = node.lodMask == 0 ? 0.0f : LODFade(parameters, node);
            out[i].receivedOffscreenLights = false;
        }
    }
    KAVRI_DELETE(data, kMemTempJobAlloc);
}
} // namespace

void CullScene(SceneCullingParameters& parameters, CullResults& results)
{
    IUmbra* umbra = GetIUmbra();
    if (umbra == nullptr || parameters.occlusionData == nullptr)
        results.useOcclusionCulling = false;

    // The occlusion query in slices (one without at least 3 workers), merged into list 0.
    if (results.useOcclusionCulling)
    {
        OcclusionQueryJob* query = KAVRI_NEW(OcclusionQueryJob, kMemTempJobAlloc);
        query->parameters = &parameters;
        query->results = &results;
        query->jobCount = GetJobQueueThreadCount() < 3 ? 1 : kMaxOcclusionQueryJobs;
        query->visibilities[0] = results.occlusionVisibility;
        for (int k = 1; k < query->jobCount; ++k)
            query->visibilities[k] = umbra->CreateVisibility(parameters.occlusionData, nullptr, kMemTempJobAlloc);
        for (bool& failed : query->failed)
            failed = false;
        ScheduleJobForEachDepends(results.occlusionQueryJob, &OcclusionQuerySliceJob, query, query->jobCount,
                                  &CombineOcclusionQueryJob, JobGroupID());
    }
    const void* occlusionTest =
        results.useOcclusionCulling ? umbra->GetVisibilityTest(results.occlusionVisibility) : nullptr;

    // Per-list culling: each non-empty list split into ranges, then combined.
    int listCount = 0;
    for (int k = 0; k < kRendererListCount; ++k)
        if (parameters.renderers[k].rendererCount > 0)
            ++listCount;
    if (listCount > 0)
    {
        JobGroupList* jobList = CreateJobGroupList(results.cullingJobs, listCount);
        for (int k = 0; k < kRendererListCount; ++k)
        {
            const RendererCullData& data = parameters.renderers[k];
            if (data.rendererCount <= 0)
                continue;
            ListCullingJob* job = KAVRI_NEW(ListCullingJob, kMemTempJobAlloc);
            job->parameters = &parameters;
            job->occlusionTest = occlusionTest;
            job->data = data;
            job->useOcclusionCulling = &results.useOcclusionCulling;
            job->listKind = k;
            job->output = &results.visibleLists[k];
            if (k == kStaticSceneRenderers && occlusionTest != nullptr)
            {
                // One range: the query fills the list; after a failed query this range culls it.
                job->ranges[0].start = 0;
                job->ranges[0].count = data.rendererCount;
                job->rangeCount = 1;
            }
            else
            {
                job->rangeCount = SplitIntoJobRanges(job->ranges, data.rendererCount, 256);
            }
            ScheduleJobForEachIntoList(jobList, &CullRangeJob, job, unsigned(job->rangeCount), &CombineRangesJob,
                                       results.occlusionQueryJob);
        }
        ScheduleWaitForJobGroupList(results.cullingJobs);
    }

    // The visible nodes, once every list is final.
    CollectJobData* collect = KAVRI_NEW(CollectJobData, kMemTempJobAlloc);
    collect->parameters = &parameters;
    collect->results = &results;
    ScheduleJobDepends(results.collectJob, &CollectVisibleNodesJob, collect, results.cullingJobs);

    // The lights, on this thread while the renderer jobs run.
    results.activeLights.Reset();
    results.lightCullingData.clear();
    if (parameters.cullLights && GetLightCullingHooks().cullLights != nullptr)
        GetLightCullingHooks().cullLights(parameters, results);

    // Finish: the callbacks read the lists while the collect job reads them too. The shadow
    // caster jobs read the renderer lists as well; the scripts the callbacks and the messages
    // below reach, and everything after the cull, may grow those (intermediate renderers), so the
    // casters are final before.
    SyncJobGroup(results.cullingJobs);
    results.SyncShadowCasterJobs();
    GlobalCallbacks::Get().cullRenderers.Invoke(results.visibleLists, parameters.renderers);
    SyncJobGroup(results.collectJob);

    // "OnWillRenderObject" with adds refused and removals deferred, then the transforms, which
    // such handlers may just have moved.
    RendererScene* scene = GetRendererScenePtr();
    if (scene != nullptr)
        scene->SetLocked(true);
    for (BaseRenderer* renderer : results.willRenderObjectRenderers)
    {
        Kavri::Component* component = dynamic_cast<Kavri::Component*>(renderer);
        if (component != nullptr)
            component->SendMessage(kOnWillRenderObject);
    }
    if (scene != nullptr)
        scene->SetLocked(false);
    for (VisibleNode& visible : results.visibleNodes)
        visible.transform = visible.renderer->GetTransformInfo();

    // Each visible node's lights, as jobs the render loops wait for.
    if (parameters.cullLights)
        SchedulePerObjectLights(parameters.renderingPath, results);
}

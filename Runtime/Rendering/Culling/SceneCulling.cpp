/*
 * Narrows lists of renderer indices for a cull and manages the memory such lists live in. The
 * filters rewrite an index array in place and return the new count, so one filter's result can
 * feed the next. CullResults allocates the lists, hands list 0 to the occlusion module and keeps
 * the job handles; SyncJobs has to finish before the arrays are freed.
 */
#include "Runtime/Rendering/Culling/SceneCulling.h"

#include "Runtime/Foundation/Jobs/JobScheduling.h"
#include "Runtime/Foundation/Math/CullingPlanes.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Rendering/Occlusion/IUmbra.h"
#include "Runtime/Rendering/Culling/ShadowCullData.h"

// A node passes when its mask shares a bit with its group's current mask: 2 against 6 gives 2,
// active; 2 against 4 gives 0, culled. A node without a mask, or whose indices lie past the
// supplied data, counts as active.
bool LODLevelActive(const SceneCullingParameters& parameters, const SceneNode& node)
{
    if (node.lodMask == 0)
        return true;
    if (node.lodArrayIndex >= parameters.lodDataArrayCount)
        return true; // no LOD data for that manager: nothing selects against it
    const LODDataArray& lod = parameters.lodDataArrays[node.lodArrayIndex];
    if (node.lodGroupIndex >= lod.count)
        return true;
    return (node.lodMask & lod.masks[node.lodGroupIndex] & 0xFFu) != 0;
}

// Compacts in place: kept never passes i, so no unread entry is overwritten and the order holds.
// From 4, 7, 9 with 7 rejected, the array starts 4, 9 and the result is 2.
int FilterVisibleByLayerAndLOD(const SceneCullingParameters& parameters, const SceneNode* nodes, int32_t* indices,
                               int count)
{
    int kept = 0;
    for (int i = 0; i < count; ++i)
    {
        const SceneNode& node = nodes[indices[i]];
        if ((parameters.cullingMask & (1u << (node.layer & 31))) == 0 || node.renderer == nullptr || node.disabled ||
            !LODLevelActive(parameters, node))
            continue;
        indices[kept++] = indices[i];
    }
    return kept;
}

// Compacts in place by box alone; the indices must count from the same base as the bounds pointer.
int CullNodesAgainstPlanes(const CullingParameters& parameters, const AABB* bounds, int32_t* indices, int count)
{
    int kept = 0;
    for (int i = 0; i < count; ++i)
        if (IntersectAABBOptimizedPlanes(bounds[indices[i]], parameters.preparedPlanes, parameters.preparedPlaneCount))
            indices[kept++] = indices[i];
    return kept;
}

// Spherical mode measures to the box's centre and ignores its extent: with a limit of 50, a centre
// 60 away gives 3600 against 2500 and is dropped. Zero means no limit there, while planar mode
// uses the value as it stands. Without a distance mode the list is returned unchanged.
int CullIndexListByLayerDistance(const CullingParameters& parameters, const SceneNode* nodes, const AABB* bounds,
                                 int32_t* indices, int count)
{
    const int mode = parameters.layerCullMode;
    if (mode != kLayerCullPlanar && mode != kLayerCullSpherical)
        return count;
    const Vector3f farNormal = parameters.cullingPlanes[kPlaneFrustumFar].normal;
    int kept = 0;
    for (int i = 0; i < count; ++i)
    {
        const int index = indices[i];
        const float distance = parameters.layerCullDistances[nodes[index].layer & 31];
        const AABB& box = bounds[index];
        bool keep;
        if (mode == kLayerCullPlanar)
        {
            const Plane plane(farNormal, distance);
            keep = IntersectAABBPlaneBounds(box, &plane, 1);
        }
        else
        {
            keep = distance == 0.0f || SqrMagnitude(box.GetCenter() - parameters.position) <= distance * distance;
        }
        if (keep)
            indices[kept++] = index;
    }
    return kept;
}

CullResults::CullResults()
    : visibleNodes(kMemTempJobAlloc), willRenderObjectRenderers(kMemTempJobAlloc), lodMaskStorage(kMemTempAlloc),
      lodFadeStorage(kMemTempAlloc), lodDataArrays(kMemTempAlloc), terrainNodes(kMemTempAlloc),
      terrainBounds(kMemTempAlloc), lightCullingData(kMemTempAlloc), perObjectLights(kMemTempJobAlloc),
      perObjectLightOffsets(kMemTempJobAlloc), shadowedLights(kMemTempAlloc)
{
}

CullResults::~CullResults()
{
    // Jobs may still be writing into the arrays released below.
    SyncJobs();
    // The visibility writes into list 0's array; only without one (no baked renderers) did it
    // allocate its own, which goes with it.
    if (occlusionVisibility != nullptr)
        if (IUmbra* umbra = GetIUmbra())
            umbra->DestroyVisibility(occlusionVisibility, visibleLists[kStaticSceneRenderers].indices == nullptr,
                                     kMemTempAlloc);
    occlusionVisibility = nullptr;
    for (IndexList& list : visibleLists)
        if (list.indices != nullptr)
            KAVRI_FREE(kMemTempAlloc, list.indices);
    for (ShadowedLight& light : shadowedLights)
        for (IndexList& list : light.casters)
            if (list.indices != nullptr)
                KAVRI_FREE(kMemTempAlloc, list.indices);
    if (shadowCullData != nullptr)
        KAVRI_DELETE(shadowCullData, kMemTempAlloc);
}

void CullResults::SyncJobs()
{
    if (occlusionQueryJob.IsValid())
        SyncJobGroup(occlusionQueryJob);
    if (cullingJobs.IsValid())
        SyncJobGroup(cullingJobs);
    if (collectJob.IsValid())
        SyncJobGroup(collectJob);
    if (perObjectLightsJob.IsValid())
        SyncJobGroup(perObjectLightsJob);
    SyncShadowCasterJobs();
}

void CullResults::SyncShadowCasterJobs()
{
    for (ShadowedLight& light : shadowedLights)
        if (light.job.IsValid())
            SyncJobGroup(light.job);
}

// Does not wait for jobs, so none may still be using the old arrays. An empty renderer list gets a
// null array; size starts at 0 and reservedSize records the room available.
void CullResults::InitSceneLists(const void* occlusionData, const RendererCullData* renderers)
{
    for (int k = 0; k < kRendererListCount; ++k)
    {
        IndexList& list = visibleLists[k];
        if (list.indices != nullptr)
            KAVRI_FREE(kMemTempAlloc, list.indices);
        const int count = renderers[k].rendererCount;
        list.indices =
            count > 0 ? static_cast<int32_t*>(KAVRI_MALLOC_ALIGNED(kMemTempAlloc, sizeof(int32_t) * size_t(count), 16))
                      : nullptr;
        list.size = 0;
        list.reservedSize = count;
    }
    // With occlusion data the module's visibility writes straight into list 0.
    IUmbra* umbra = GetIUmbra();
    if (occlusionVisibility != nullptr && umbra != nullptr)
        umbra->DestroyVisibility(occlusionVisibility, true, kMemTempAlloc);
    // Created after the allocation loop because it takes list 0's new pointer. Without data or the
    // module it stays null and useOcclusionCulling turns false.
    occlusionVisibility =
        occlusionData != nullptr && umbra != nullptr
            ? umbra->CreateVisibility(occlusionData, visibleLists[kStaticSceneRenderers].indices, kMemTempAlloc)
            : nullptr;
    useOcclusionCulling = occlusionVisibility != nullptr;
}

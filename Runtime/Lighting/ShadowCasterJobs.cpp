/*
 * Culls shadow casters per light, in jobs that run beside the rest of a camera's cull. The
 * scheduling entry point frees the previous cull's records, counts the lights that qualify,
 * reserves that many records and then builds one test context and one job group per light. Range
 * jobs write survivors into separate stretches of one index array per renderer list, and a
 * completion step closes the gaps and sets the list's size. Until the light's jobs have been
 * synced, the index lists, their sizes and the record array itself must not be read, moved or
 * freed.
 */
#include "Runtime/Lighting/ShadowCasterJobs.h"

#include <algorithm>
#include <cmath>
#include "Runtime/Foundation/Jobs/JobRanges.h"
#include "Runtime/Foundation/Jobs/JobScheduling.h"
#include "Runtime/Foundation/Math/CullingPlanes.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Rendering/Lights/ActiveLights.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Settings/QualitySettings.h"
#include "Runtime/Rendering/Culling/SceneCulling.h"
#include "Runtime/Rendering/Culling/ShadowCullData.h"

namespace
{
enum
{
    // These must match the values of Light::GetType, which PrepareShadowCasterCulling stores
    // unconverted as the context's lightType.
    kCasterJobSpot = 0,
    kCasterJobDirectional = 1,
    kCasterJobPoint = 2
};

// The ranges of one renderer list of one light: the record of ScheduleJobForEachIntoList, freed
// by its completion step.
struct ShadowCasterListJob
{
    // A copy, because the caller's context is a loop local that is gone before the jobs run. The
    // scene and layer distance pointers inside it are still shared and must outlive the jobs.
    ShadowCasterCullContext context;
    RendererCullData list;
    // Points into a ShadowedLight of the results, so that record must stay at its address until
    // compaction has run.
    IndexList* output;
    // An entry's count is the number of renderers to test until its job has run, and the number of
    // survivors afterwards.
    JobRange ranges[kMaxJobRanges];
    int rangeCount;
};

// Needs no lock: a range keeps at most as many renderers as it tests, so writing from its own
// start never reaches the next range's slots. With ranges starting at 0 and 5000, the second job
// writes from slot 5000 on.
void ShadowCasterRangeJob(void* userData, unsigned index)
{
    ShadowCasterListJob& job = *static_cast<ShadowCasterListJob*>(userData);
    JobRange& range = job.ranges[index];
    range.count =
        CullShadowCasterRange(job.context, job.list, range.start, range.count, job.output->indices + range.start);
}

// Moves the survivors of ranges 1..n-1 down behind those of range 0, in order.
void CompactShadowCasterRangesJob(void* userData)
{
    ShadowCasterListJob* job = static_cast<ShadowCasterListJob*>(userData);
    // With ranges starting at 0 and 5000 that kept 3 and 2 renderers, slots 5000 and 5001 move to
    // 3 and 4 and the size becomes 5. This is where the list first gets its size.
    job->output->size = CompactJobRangeSurvivors(job->output->indices, job->ranges, job->rangeCount);
    // The range jobs read their context and ranges from this record, so it can only go once all of
    // them have finished.
    KAVRI_DELETE(job, kMemTempJobAlloc);
}

// Empties the results of an earlier cull, so that they can be filled again.
void FreeShadowedLights(CullResults& results)
{
    // Jobs still running would write into the index arrays freed below, and into the records that
    // clear() destroys.
    results.SyncShadowCasterJobs();
    for (ShadowedLight& light : results.shadowedLights)
        for (IndexList& list : light.casters)
            if (list.indices != nullptr)
                KAVRI_FREE(kMemTempAlloc, list.indices);
    results.shadowedLights.clear();
}

// The active lights that get a shadow record: those that cast shadows into the view, of the
// directional group always, of the on-screen spot and point groups when the quality level has
// shadows.
bool GetsShadowRecord(const ActiveLight& light, int group, bool qualityShadows)
{
    // The light pointer is tested here as well as in PrepareShadowCasterCulling, so that the count
    // of records does not include lights that would be refused for lacking one.
    if (light.light == nullptr || !light.castsShadows || !light.shadowRelevant)
        return false;
    if (group == kDirectionalLightGroup)
        return true;
    return qualityShadows && (group == kSpotLightGroup || group == kPointLightGroup);
}

void ScheduleLightCasterJobs(const ShadowCasterCullContext& context, const SceneCullingParameters& parameters,
                             ShadowedLight& shadowed)
{
    // The group list is created for a fixed number of entries, so the non-empty lists are counted
    // first, by the same test as the loop below.
    int lists = 0;
    for (const RendererCullData& list : parameters.renderers)
        if (list.rendererCount > 0)
            ++lists;
    // No group is created then, and the light keeps its record with empty caster lists.
    if (lists == 0)
        return;
    JobGroupList* group = CreateJobGroupList(shadowed.job, lists);
    for (int k = 0; k < kRendererListCount; ++k)
    {
        const RendererCullData& list = parameters.renderers[k];
        IndexList& output = shadowed.casters[k];
        if (list.rendererCount <= 0)
            continue;
        // Room for every renderer of the list, because a range writes at its own start in the list
        // however few renderers the ranges before it keep.
        output.indices = static_cast<int32_t*>(
            KAVRI_MALLOC_ALIGNED(kMemTempAlloc, sizeof(int32_t) * size_t(list.rendererCount), 16));
        output.reservedSize = list.rendererCount;
        ShadowCasterListJob* job = KAVRI_NEW(ShadowCasterListJob, kMemTempJobAlloc);
        job->context = context;
        job->list = list;
        job->output = &output;
        job->rangeCount = SplitIntoJobRanges(job->ranges, list.rendererCount, kMinimumShadowCastersPerJob);
        ScheduleJobForEachIntoList(group, &ShadowCasterRangeJob, job, unsigned(job->rangeCount),
                                   &CompactShadowCasterRangesJob, JobGroupID());
    }
    ScheduleWaitForJobGroupList(shadowed.job);
}
} // namespace

// Gathers what the range jobs need from the view and the light. On false nothing has been written
// to out.
bool PrepareShadowCasterCulling(const ShadowCullData& view, const ActiveLight& active, ShadowCasterCullContext& out)
{
    const SceneCullingParameters* scene = view.sceneCulling;
    if (scene == nullptr || active.light == nullptr)
        return false;
    const Light& light = *active.light;
    out.lightType = light.GetType();
    out.lightPosition = light.GetWorldPosition();
    out.range = light.GetRange();
    out.scene = scene;
    // A renderer's layer must be in both masks, so the intersection lets the range loop test a
    // single bit.
    out.cullingMask = scene->cullingMask & light.GetCullingMask();
    out.excludeLightmapped = scene->isForwardPath && active.bakeState == kLightBakeMixed;
    out.layerCullDistances = view.layerCullDistances;
    out.layerCullSpherical = view.layerCullSpherical;
    out.eyePosition = view.eyePosition;
    // The far plane's normal through the eye: a layer's distance d moves it d along the view.
    out.layerCullPlane = Plane(view.shadowFrustumPlanes[kPlaneFrustumFar].normal, view.farPlaneOffset);
    // Without a camera the view counts as perspective.
    const bool orthographic = view.camera != nullptr && view.camera->GetOrthographic();
    // A directional light's vector is its forward (z) axis: the third row of its world-to-local
    // rotation.
    const float* worldToLocal = light.GetWorldToLocalMatrix().m_Data;
    const Vector3f lightVector = out.lightType == kCasterJobDirectional
                                     ? Vector3f(worldToLocal[2], worldToLocal[6], worldToLocal[10])
                                     : out.lightPosition;
    // The near corners stay where they are (scale 1) and the far ones are pulled in to the shadow
    // distance, so casters that only matter beyond it are not kept. The null skip uses all six
    // planes.
    CalculateShadowCasterCullPlanes(orthographic, view.shadowFrustumPlanes, view.shadowClipToWorld, view.eyePosition,
                                    1.0f, view.shadowDistanceFraction, out.lightType, lightVector, nullptr, out.planes);
    if (out.lightType == kCasterJobSpot)
    {
        // The light looks along its local +z while the projection looks along -z, hence the
        // mirrored z before projecting. The far plane lies at the light's range, which is why spot
        // lights need no separate distance test later.
        Matrix4x4f flip, lightView, projection, viewProjection;
        flip.SetScale(Vector3f(1, 1, -1));
        MultiplyMatrices4x4(flip, light.GetWorldToLocalMatrix(), lightView);
        projection.SetPerspectiveCotan(light.GetCotanHalfSpotAngle(), 0.0001f, light.GetRange());
        MultiplyMatrices4x4(projection, lightView, viewProjection);
        ExtractProjectionPlanes(viewProjection, out.spotPlanes);
    }
    return true;
}

namespace
{
// The renderer's own box against the spot light's frustum in the renderer's space: tighter than
// the world box for a turned renderer. The frustum's planes move into that space through the
// renderer's (affine) world matrix: the planes of the light's projection x world-to-light x world
// matrix, up to their scale, which the box test does not mind.
bool LocalBoxInSpotFrustum(const ShadowCasterCullContext& context, const BaseRenderer& renderer)
{
    const TransformInfo& transform = renderer.GetTransformInfoDoNotUpdate();
    const Matrix4x4f& m = transform.worldMatrix;
    // Substituting world = M * local + t into n . world + d gives the local normal n * M and the
    // distance n . t + d. For a renderer moved by (5, 0, 0) and the plane x - 2 = 0, the distance
    // becomes 5 - 2 = 3, so the plane lies at local x = -3.
    Plane planes[6];
    for (int p = 0; p < 6; ++p)
    {
        const Vector3f& n = context.spotPlanes[p].normal;
        planes[p].normal = Vector3f(n.x * m.Get(0, 0) + n.y * m.Get(1, 0) + n.z * m.Get(2, 0),
                                    n.x * m.Get(0, 1) + n.y * m.Get(1, 1) + n.z * m.Get(2, 1),
                                    n.x * m.Get(0, 2) + n.y * m.Get(1, 2) + n.z * m.Get(2, 2));
        planes[p].distance = n.x * m.Get(0, 3) + n.y * m.Get(1, 3) + n.z * m.Get(2, 3) + context.spotPlanes[p].distance;
    }
    return IntersectAABBFrustum(transform.localAABB, planes);
}

// A missing distance array and a distance of 0 both mean that the layer has no limit.
bool WithinLayerCullDistance(const ShadowCasterCullContext& context, int layer, const AABB& box)
{
    const float distance = context.layerCullDistances != nullptr ? context.layerCullDistances[layer] : 0.0f;
    if (distance == 0.0f)
        return true;
    // The sphere tests the box's centre alone, so a large box whose near side is within the
    // distance is still dropped. The plane test below takes the whole box.
    if (context.layerCullSpherical)
        return SqrMagnitude(box.GetCenter() - context.eyePosition) <= distance * distance;
    // The far plane's normal points back at the eye. For an eye at the origin looking along +z the
    // plane is -z + 0, and a distance of 50 makes it 50 - z, which keeps boxes that reach below z
    // = 50.
    const Plane plane(context.layerCullPlane.normal, context.layerCullPlane.distance + distance);
    return IntersectAABBPlaneBounds(box, &plane, 1);
}
} // namespace

int CullShadowCasterRange(const ShadowCasterCullContext& context, const RendererCullData& list, int start, int count,
                          int32_t* output)
{
    int kept = 0;
    for (int i = start; i < start + count; ++i)
    {
        const SceneNode& node = list.nodes[i];
        // Keeps the shift below within the 32 bits of the mask.
        const int layer = node.layer & 31;
        if (node.renderer == nullptr || node.disabled || !(context.cullingMask & (1u << layer)))
            continue;
        // The renderers are read in list order, before the box tests: renderers made one after
        // another lie one after another, which the reads then stream through.
        const BaseRenderer& renderer = *node.renderer;
        if (renderer.GetShadowCastingMode() == kShadowCastingOff)
            continue;
        if (context.excludeLightmapped && renderer.GetLightmapIndex() != LightmapIndices::kNoLightmap)
            continue;
        const AABB& box = list.bounds[i];
        if (!IntersectAABBPlaneBounds(box, context.planes.planes, context.planes.count))
            continue;
        if (context.scene != nullptr && !LODLevelActive(*context.scene, node))
            continue;
        if (!WithinLayerCullDistance(context, layer, box))
            continue;
        // A directional light takes neither branch: its swept planes are its whole volume.
        if (context.lightType == kCasterJobPoint)
        {
            // The distance per axis from the light to the box's nearest point, 0 where the light
            // lies within the box's span. A box 5 away along x with extent 1 gives (4, 0, 0), and
            // with a range of 4 it is kept, as 16 > 16 is false.
            const Vector3f d = box.m_Center - context.lightPosition;
            const Vector3f closest(std::max(std::fabs(d.x) - box.m_Extent.x, 0.0f),
                                   std::max(std::fabs(d.y) - box.m_Extent.y, 0.0f),
                                   std::max(std::fabs(d.z) - box.m_Extent.z, 0.0f));
            if (SqrMagnitude(closest) > context.range * context.range)
                continue;
        }
        else if (context.lightType == kCasterJobSpot &&
                 (!IntersectAABBFrustum(box, context.spotPlanes) || !LocalBoxInSpotFrustum(context, renderer)))
            continue;
        // The index counts from the start of the list, not of the range, so compaction can move
        // entries without changing them.
        output[kept++] = i;
    }
    return kept;
}

void ScheduleShadowCasterCulling(const SceneCullingParameters& parameters, CullResults& results)
{
    // Comes before the early returns, so that a cull without shadows does not keep the last cull's
    // records.
    FreeShadowedLights(results);
    const ShadowCullData* view = results.shadowCullData;
    ActiveLights& active = results.activeLights;
    if (view == nullptr || parameters.renderingPath == 0)
        return;
    const QualitySettings* quality = GetQualitySettingsPtr();
    // Missing quality settings count as shadows off, which still leaves the directional lights
    // their records.
    const bool qualityShadows = quality != nullptr && quality->GetCurrent().shadows != 0;
    int records = 0;
    // Counts with the same test as the loop that fills the records, so the reserved size is an
    // upper bound.
    for (int group = kDirectionalLightGroup; group <= kPointLightGroup; ++group)
        for (int i = active.GroupStart(group); i < active.GroupStart(group) + active.GroupCount(group); ++i)
            records += GetsShadowRecord(active.lights[size_t(i)], group, qualityShadows) ? 1 : 0;
    if (records == 0)
        return;
    // Reserved once: the active lights point into the array.
    results.shadowedLights.reserve(size_t(records));
    for (int group = kDirectionalLightGroup; group <= kPointLightGroup; ++group)
        for (int i = active.GroupStart(group); i < active.GroupStart(group) + active.GroupCount(group); ++i)
        {
            ActiveLight& light = active.lights[size_t(i)];
            ShadowCasterCullContext context;
            // The context is prepared before a record is added, so a refused light leaves no
            // half-filled record behind.
            if (!GetsShadowRecord(light, group, qualityShadows) || !PrepareShadowCasterCulling(*view, light, context))
                continue;
            ShadowedLight& shadowed = results.shadowedLights.emplace_back();
            shadowed.activeLightIndex = i;
            light.shadowedLight = &shadowed;
            ScheduleLightCasterJobs(context, parameters, shadowed);
        }
}

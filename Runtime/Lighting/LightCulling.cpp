/*
 * Turns the light manager's list into one camera cull's list of active lights. CullLights drives
 * it: usable lights are split into directional and local ones, local lights get a bounding sphere,
 * jobs sort the spheres into visible, near or dropped, and the survivors are written out with
 * screen rectangle, fade and shadow relevance. The steps share a LightCullingWork; its local and
 * localShadows lists run parallel to the sphere array, so one index names a light in all three.
 * Order matters: directional lights are appended before local ones, and near lights can still be
 * added while the visible ones are processed.
 */
#include "Runtime/Lighting/LightCulling.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include "Runtime/Foundation/Jobs/JobRanges.h"
#include "Runtime/Foundation/Jobs/JobScheduling.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/CullingPlanes.h"
#include "Runtime/Foundation/Math/LightVolumes.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/RendererLightingSetup.h"
#include "Runtime/Lighting/ShadowCasterJobs.h"
#include "Runtime/Rendering/Occlusion/IUmbra.h"
#include "Runtime/Rendering/Culling/SceneCulling.h"
#include "Runtime/Rendering/Culling/ShadowCullData.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Lighting/LightManager.h"

namespace
{
// Sphere classification: one record for all ranges, results per range, then one combine.
struct LightSphereJob
{
    const Plane* planes;
    int planeCount;
    const LightCullSphere* spheres;
    JobRange ranges[kMaxJobRanges];
    int rangeCount;
    // Per sphere slot, written by the range that owns it: 0 dropped, 1 visible, 2 near.
    uint8_t* kinds;
    // Holds a value only where the kind is 2; the other slots stay uninitialised and must not be
    // read.
    float* fades;
    // Each range's visible lights from its start slot on, and how many.
    int32_t* visible;
    int visibleCounts[kMaxJobRanges];
    bool occlusionCulling;
    LightOcclusionRecord occlusion; // its visible list is this job's
    LightCullingWork* work;
};

// Handles one range. The ranges can run in parallel without locks because each writes only the
// slots from its own start on, plus its own visible count.
void CullLightSpheresJob(void* userData, unsigned index)
{
    LightSphereJob& job = *static_cast<LightSphereJob*>(userData);
    const JobRange& range = job.ranges[index];
    int visible = 0;
    for (int i = range.start; i < range.start + range.count; ++i)
    {
        const LightCullSphere& sphere = job.spheres[i];
        const float d = DistanceOutsidePlanes(sphere.center, job.planes, job.planeCount);
        const float r = sphere.radius;
        // With a radius of 5, a centre 4 outside is visible, one 7 outside is near with fade 1 -
        // (7 - 5) / 5 = 0.6, and one 10 outside is dropped, since 2 * 5 > 10 fails. The fade runs
        // from 1 at d = r down towards 0 at d = 2r.
        if (r > d)
        {
            job.kinds[i] = 1;
            job.visible[range.start + visible++] = i;
        }
        else if (2.0f * r > d)
        {
            job.kinds[i] = 2;
            job.fades[i] = 1.0f - (d - r) / r;
        }
        else
            job.kinds[i] = 0;
    }
    IUmbra* umbra = GetIUmbra();
    // An occluded light drops out of the visible slots but keeps kind 1, so the combine step does
    // not pick it up as a near light either.
    if (job.occlusionCulling && umbra != nullptr && visible > 0)
        visible = umbra->CullLightsByOcclusion(job.occlusion, range.start, visible);
    job.visibleCounts[index] = visible;
}

void CombineLightCullingJob(void* userData)
{
    LightSphereJob* job = static_cast<LightSphereJob*>(userData);
    LightCullingWork& work = *job->work;
    const int count =
        job->rangeCount > 0 ? job->ranges[job->rangeCount - 1].start + job->ranges[job->rangeCount - 1].count : 0;
    for (int r = 0; r < job->rangeCount; ++r)
        for (int v = 0; v < job->visibleCounts[r]; ++v)
            work.visible.push_back(job->visible[job->ranges[r].start + v]);
    for (int i = 0; i < count; ++i)
    {
        if (job->kinds[i] == 2)
        {
            work.nearFrustum.push_back(i);
            work.nearFrustumFades.push_back(job->fades[i]);
        }
    }
    // This step owns the clean-up: the arrays and the job itself are gone once it ends, so the
    // scheduling thread must not touch the job after the sync.
    KAVRI_FREE(kMemTempJobAlloc, job->kinds);
    KAVRI_FREE(kMemTempJobAlloc, job->fades);
    KAVRI_FREE(kMemTempJobAlloc, job->visible);
    KAVRI_DELETE(job, kMemTempJobAlloc);
}

// Signed depth along the view direction, negative behind the eye. With the eye at z = 10 looking
// along +z, a point at z = 25 has depth 15.
float ViewDepth(const ShadowCullData& view, const Vector3f& point)
{
    return Dot(point, view.viewDirection) - Dot(view.eyePosition, view.viewDirection);
}

// Fills an entry with what holds for a light that reaches everywhere: endless bounds, the full
// screen rectangle, fade 1. InitLocalActiveLight starts from it too and overwrites the parts that
// depend on position, so a field set here also reaches local lights.
void InitDirectionalActiveLight(Light& light, ActiveLight& out)
{
    out = ActiveLight();
    out.light = &light;
    out.shadowRelevant = true;
    out.onScreen = true;
    out.bakeState = GetLightBakeState(light);
    out.cullingMask = light.GetCullingMask();
    const float inf = std::numeric_limits<float>::infinity();
    out.boundsCenter = Vector3f(0, 0, 0);
    out.boundsExtents = Vector3f(inf, inf, inf);
    out.screenRect = Rectf(0, 0, 1, 1);
    out.hasCookie = static_cast<Texture*>(light.GetCookie()) != nullptr;
    out.renderMode = light.GetRenderMode();
    out.type = light.GetType();
    out.position = light.GetWorldPosition();
    out.range = light.GetRange();
    out.luminance = GetLightLuminance(light);
    out.offScreen = false;
    out.fade = 1.0f;
    out.castsShadows = light.GetShadows() != 0;
    out.cotanHalfSpotAngle = light.GetCotanHalfSpotAngle();
    out.worldToLight = light.GetWorldToLocalMatrix();
}

void InitLocalActiveLight(Light& light, int sphereIndex, float sphereRadius, bool onScreen, const Rectf& rect,
                          float fade, const ShadowCullData& view, float nearClip, float farClip, ActiveLight& out)
{
    InitDirectionalActiveLight(light, out);
    out.sphereIndex = sphereIndex;
    out.onScreen = onScreen;
    out.offScreen = !onScreen;
    out.screenRect = rect;
    out.fade = fade;
    const Vector3f position = light.GetWorldPosition();
    const float range = light.GetRange();
    float nearest;
    if (light.GetType() == kLightPoint)
    {
        const float c = ViewDepth(view, position);
        // Both tests err towards crossing: the range is widened by 1.27 and the clip distances by
        // 0.1 percent. A light of range 10 at depth 13 with a near clip of 0.3 counts as crossing,
        // as 0.3003 >= 13 - 12.7, though its sphere begins at depth 3.
        out.crossesNear = nearClip * 1.001f >= c - 1.27f * range;
        out.crossesFar = c + 1.27f * range >= farClip * 0.999f;
        out.boundsCenter = position;
        out.boundsExtents = Vector3f(range, range, range);
        nearest = c - range;
    }
    else
    {
        Matrix4x4f lightToWorld;
        Matrix4x4f::Invert_General3D(light.GetWorldToLocalMatrix(), lightToWorld);
        Vector3f points[5];
        GetSpotLightPyramidPoints(range, light.GetCotanHalfSpotAngle(), lightToWorld, points);
        float minDepth = ViewDepth(view, points[0]);
        float maxDepth = minDepth;
        MinMaxAABB box(points[0], points[0]);
        for (int i = 1; i < 5; ++i)
        {
            const float depth = ViewDepth(view, points[i]);
            minDepth = std::min(minDepth, depth);
            maxDepth = std::max(maxDepth, depth);
            box.Encapsulate(points[i]);
        }
        out.crossesNear = nearClip * 1.001f >= minDepth;
        out.crossesFar = maxDepth >= farClip * 0.999f;
        nearest = std::max(minDepth, ViewDepth(view, position) - sphereRadius);
        // A spot light that starts beyond the far clip covers nothing on screen. It keeps its
        // entry, and AddLocalActiveLights still counts it.
        if (nearest > farClip)
        {
            out.onScreen = false;
            out.screenRect = Rectf(0, 0, 0, 0);
        }
        out.boundsCenter = box.GetCenter();
        out.boundsExtents = box.GetExtent();
    }
    // Shadows matter only if the light begins before the shadow distance: with a distance of 50, a
    // point light at depth 70 with range 15 begins at 55 and is not relevant.
    out.shadowRelevant = view.shadowDistance > nearest && view.shadowDistance > nearClip;
    if (out.shadowRelevant && view.useShadowSphere)
    {
        const float reach = view.sphereRadius + sphereRadius;
        if (SqrMagnitude(position - view.sphereCentre) > reach * reach ||
            !IsInShadowCullRange(view, AABB(out.boundsCenter, out.boundsExtents)))
            out.shadowRelevant = false;
    }
    // A mixed light without relevant shadows is taken off the screen, so this has to follow the
    // tests that settle shadowRelevant.
    if (out.bakeState == kLightBakeMixed && !out.shadowRelevant)
    {
        out.screenRect = Rectf(0, 0, 0, 0);
        out.onScreen = false;
    }
}
} // namespace

LightCullingWork::LightCullingWork()
    : directional(kMemTempAlloc), local(kMemTempAlloc), localShadows(kMemTempAlloc), visible(kMemTempAlloc),
      nearFrustum(kMemTempAlloc), nearFrustumFades(kMemTempAlloc)
{
}

// The sphere, the pointer and the shadow flag of a local light are pushed together. The spheres
// must come in empty, just as work.local does, or an index would no longer name the same light in
// both.
void CollectVisibleLights(const LightManager& manager, uint32_t cullingMask, LightCullingWork& work,
                          dynamic_array<LightCullSphere>& spheres)
{
    for (const ListNode<Light>& node : manager.GetAllLights())
    {
        Light& light = *node.GetData();
        if (!IsLightUsable(light, cullingMask))
            continue;
        switch (light.GetType())
        {
            case kLightSpot:
            case kLightPoint:
            {
                // A spot light's sphere sits at its tip and must reach the rim of the cone's base,
                // which is range / cos(half angle) away: a range of 10 and a half angle of 60
                // degrees give a radius of 20.
                const float radius = light.GetType() == kLightPoint ? light.GetRange()
                                                                    : light.GetRange() * light.GetInvCosHalfSpotAngle();
                spheres.push_back(LightCullSphere{light.GetWorldPosition(), radius});
                work.local.push_back(&light);
                work.localShadows.push_back(light.GetShadows() != 0 ? 1 : 0);
                break;
            }
            case kLightDirectional: work.directional.push_back(&light); break;
            default: ErrorStringObject("Unsupported light type", light.GetInstanceID()); break;
        }
    }
}

void AddDirectionalActiveLights(const LightCullingWork& work, ActiveLights& out)
{
    out.hasDirectionalShadows = false;
    const int count = int(work.directional.size());
    // The result is -1 for an empty list, but also when all the lights are marked not important.
    // The loop below then adds every one of them, as no index equals -1.
    const int main = FindBrightestLight(work.directional.data(), count);
    int added = 0;
    if (main >= 0)
    {
        InitDirectionalActiveLight(*work.directional[size_t(main)], out.lights.emplace_back());
        ++added;
    }
    out.hasMainLight = main >= 0;
    for (int i = 0; i < count; ++i)
    {
        Light& light = *work.directional[size_t(i)];
        if (light.GetShadows() != 0)
            out.hasDirectionalShadows = true;
        if (i != main)
        {
            InitDirectionalActiveLight(light, out.lights.emplace_back());
            ++added;
        }
    }
    out.counts[kDirectionalLightGroup] = added;
}

void CullLightSpheres(const Plane* planes, int planeCount, const dynamic_array<LightCullSphere>& spheres,
                      LightCullingWork& work, const LightOcclusionRecord* occlusion)
{
    const int count = int(spheres.size());
    if (count == 0)
        return;
    LightSphereJob* job = KAVRI_NEW(LightSphereJob, kMemTempJobAlloc);
    job->planes = planes;
    job->planeCount = planeCount;
    job->spheres = spheres.data();
    job->rangeCount = SplitIntoJobRanges(job->ranges, count, 16);
    job->kinds = static_cast<uint8_t*>(KAVRI_MALLOC(kMemTempJobAlloc, size_t(count)));
    job->fades = static_cast<float*>(KAVRI_MALLOC(kMemTempJobAlloc, sizeof(float) * size_t(count)));
    job->visible = static_cast<int32_t*>(KAVRI_MALLOC(kMemTempJobAlloc, sizeof(int32_t) * size_t(count)));
    job->occlusionCulling = occlusion != nullptr;
    if (occlusion != nullptr)
    {
        job->occlusion = *occlusion;
        // The job has its own copy of the record, so pointing it at the job's visible array leaves
        // the caller's record unchanged and lets each range be shortened in place.
        job->occlusion.visible = job->visible;
    }
    job->work = &work;
    // The combine step may run on a worker thread, while the lists live in this thread's
    // temporary memory, which is per thread: they get their room here, so the combine never
    // allocates. Each sphere lands in at most one of them (visible or near).
    work.visible.reserve(work.visible.size() + size_t(count));
    work.nearFrustum.reserve(work.nearFrustum.size() + size_t(count));
    work.nearFrustumFades.reserve(work.nearFrustumFades.size() + size_t(count));
    JobGroupID group;
    ScheduleJobForEach(group, &CullLightSpheresJob, job, job->rangeCount, &CombineLightCullingJob);
    SyncJobGroup(group);
}

// Projects the light's hull, a pyramid for spot lights and a cube for point lights, as polygons
// clipped at the near plane. Without the clipping, corners behind the eye would project to the
// wrong side of the screen.
bool ComputeLightScreenRect(const Light& light, const ShadowCullData& view, Rectf& rect)
{
    Matrix4x4f lightToWorld;
    Matrix4x4f::Invert_General3D(light.GetWorldToLocalMatrix(), lightToWorld);
    const float range = light.GetRange();
    Vector3f vertices[24];
    uint8_t counts[6];
    int polygons;
    if (light.GetType() == kLightSpot)
    {
        Vector3f p[5];
        GetSpotLightPyramidPoints(range, light.GetCotanHalfSpotAngle(), lightToWorld, p);
        // One quad for the base (points 1 to 4) and four triangles that meet in the tip, point 0:
        // 4 + 4 * 3 = 16 vertices, laid out face after face to match counts.
        const Vector3f faces[16] = {p[1], p[2], p[3], p[4], p[0], p[2], p[1], p[0],
                                    p[3], p[2], p[0], p[4], p[3], p[0], p[1], p[4]};
        std::copy(faces, faces + 16, vertices);
        counts[0] = 4;
        for (int i = 1; i < 5; ++i)
            counts[i] = 3;
        polygons = 5;
    }
    else
    {
        const Vector3f c = light.GetWorldPosition();
        const float r = range;
        Vector3f k[8];
        // The bits of the index pick the sign for each axis, x first: corner 5 is binary 101, so
        // +x, -y, +z. The face table below depends on this numbering.
        for (int i = 0; i < 8; ++i)
            k[i] = c + Vector3f((i & 1) ? r : -r, (i & 2) ? r : -r, (i & 4) ? r : -r);
        static const int kFaces[24] = {0, 1, 3, 2, 4, 6, 7, 5, 0, 4, 5, 1, 2, 3, 7, 6, 0, 2, 6, 4, 1, 5, 7, 3};
        for (int i = 0; i < 24; ++i)
            vertices[i] = k[kFaces[i]];
        for (int i = 0; i < 6; ++i)
            counts[i] = 4;
        polygons = 6;
    }
    const Vector3f nearPoint = view.eyePosition + view.viewDirection * view.nearClip;
    float constant = -Dot(nearPoint, view.viewDirection);
    // Moves the plane slightly forward along the view direction, by a ten-thousandth of its
    // distance from the world origin: a constant of -50 becomes -50.005.
    constant -= std::fabs(constant) * 0.0001f;
    const Plane nearPlane(view.viewDirection, constant);
    MinMaxAABB bounds;
    CalculateClippedPolygonsScreenRect(vertices, counts, polygons, nearPlane, view.worldToClip, bounds);
    const Vector3f mn = bounds.GetMin();
    const Vector3f mx = bounds.GetMax();
    // Maps the clip range -1..1 to 0..1: a span from -0.5 to 0.5 gives position 0.25 and width
    // 0.5.
    rect = Rectf((mn.x + 1.0f) * 0.5f, (mn.y + 1.0f) * 0.5f, (mx.x - mn.x) * 0.5f, (mx.y - mn.y) * 0.5f);
    // Fails only when neither axis has an extent. A rectangle flat in just one axis still
    // succeeds, and AddLocalActiveLights then drops it by its size.
    return mn.x < mx.x || mn.y < mx.y;
}

// Appends four runs in a fixed order: visible spot, visible point, near spot, near point. The near
// runs must wait until both visible runs are done, because those can still add lights to
// nearFrustum.
void AddLocalActiveLights(LightCullingWork& work, const ShadowCullData& view, float nearClip, float farClip,
                          ActiveLights& out)
{
    static const int kTypes[2] = {kLightSpot, kLightPoint};
    for (int t = 0; t < 2; ++t)
    {
        int added = 0;
        const size_t visibleCount = work.visible.size();
        for (size_t v = 0; v < visibleCount; ++v)
        {
            const int index = work.visible[v];
            Light& light = *work.local[size_t(index)];
            if (light.GetType() != kTypes[t])
                continue;
            Rectf rect;
            if (!ComputeLightScreenRect(light, view, rect))
            {
                // Visible by its sphere but without a screen rectangle: the light moves to the
                // near list at full fade. The reserved room suffices, as a visible light was not
                // in that list before.
                work.nearFrustum.push_back(index);
                work.nearFrustumFades.push_back(1.0f);
                continue;
            }
            if (rect.width > 1e-5f && rect.height > 1e-5f)
            {
                const float radius = light.GetType() == kLightPoint ? light.GetRange()
                                                                    : light.GetRange() * light.GetInvCosHalfSpotAngle();
                InitLocalActiveLight(light, index, radius, true, rect, 1.0f, view, nearClip, farClip,
                                     out.lights.emplace_back());
                ++added;
            }
        }
        out.counts[kSpotLightGroup + t] = added;
    }
    for (int t = 0; t < 2; ++t)
    {
        int added = 0;
        for (size_t n = 0; n < work.nearFrustum.size(); ++n)
        {
            const int index = work.nearFrustum[n];
            Light& light = *work.local[size_t(index)];
            if (light.GetType() != kTypes[t])
                continue;
            const float radius =
                light.GetType() == kLightPoint ? light.GetRange() : light.GetRange() * light.GetInvCosHalfSpotAngle();
            InitLocalActiveLight(light, index, radius, false, Rectf(0, 0, 0, 0), work.nearFrustumFades[n], view,
                                 nearClip, farClip, out.lights.emplace_back());
            ++added;
        }
        out.counts[kOffscreenSpotLightGroup + t] = added;
    }
}

void CullLights(const SceneCullingParameters& parameters, CullResults& results)
{
    ActiveLights& out = results.activeLights;
    // Cleared before the early return below, so a cull without lights leaves empty lists and not
    // those of an earlier one.
    out.Reset();
    results.lightCullingData.clear();
    // The per-object light lists and the loops read which renderers the scene's probes light.
    const SceneLightProbeFlags probes = GetSceneLightProbeFlags();
    results.lightProbesTetrahedralized = probes.tetrahedralized;
    results.lightProbesPresent = probes.present;
    const LightManager* manager = GetLightManagerPtr();
    if (manager == nullptr || manager->Empty() || results.shadowCullData == nullptr)
        return;
    const ShadowCullData& view = *results.shadowCullData;
    LightCullingWork work;
    CollectVisibleLights(*manager, parameters.cullingMask, work, results.lightCullingData);
    AddDirectionalActiveLights(work, out);
    // With occlusion culling the camera's query must be done (or have failed) first.
    LightOcclusionRecord occlusion{};
    IUmbra* umbra = GetIUmbra();
    if (results.useOcclusionCulling && umbra != nullptr)
        SyncJobGroup(results.occlusionQueryJob);
    // The visibility is read only after the sync above, since the query has to finish first.
    // Without it the lights are culled by the planes alone.
    const bool occlusionCulling = results.useOcclusionCulling && umbra != nullptr && results.occlusionVisibility;
    if (occlusionCulling)
    {
        occlusion.parameters = &parameters;
        occlusion.test = umbra->GetVisibilityTest(results.occlusionVisibility);
        occlusion.spheres = results.lightCullingData.data();
        occlusion.shadowFlags = work.localShadows.data();
    }
    CullLightSpheres(parameters.cullingPlanes, parameters.cullingPlaneCount, results.lightCullingData, work,
                     occlusionCulling ? &occlusion : nullptr);
    AddLocalActiveLights(work, view, view.nearClip, view.farClip, out);
    // Comes last so that it gets the results with the active lights complete; the early return
    // above skips it.
    ScheduleShadowCasterCulling(parameters, results);
}

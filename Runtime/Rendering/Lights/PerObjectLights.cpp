/*
 * Builds, for each visible node, a sorted list of the active lights that reach it, using jobs.
 * SchedulePerObjectLights runs first: it settles which nodes take a list, allocates one output
 * array per node range and starts the jobs. Each range job fills its own array through
 * CollectNodeLights and notes where each node's pairs begin. The combine job then joins the arrays
 * in range order, turns the local starts into global offsets and frees the shared job data.
 * Visible nodes and active lights are reached by pointer, so both arrays must stay in place until
 * the jobs end.
 */
#include "Runtime/Rendering/Lights/PerObjectLights.h"

#include <algorithm>
#include "Runtime/Foundation/Jobs/JobRanges.h"
#include "Runtime/Foundation/Jobs/JobScheduling.h"
#include "Runtime/Foundation/Math/CullingPlanes.h"
#include "Runtime/Foundation/Math/Intersection.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Meshes/BaseRenderer.h"
#include "Runtime/Rendering/Culling/SceneCulling.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// Shared by the range jobs and the combine job, which frees it. The range jobs need no lock
// because each writes just the nodes, offsets and output array of its own range.
struct PerObjectLightsJobData
{
    const VisibleNode* nodes;
    VisibleNode* writableNodes;
    int nodeCount;
    const ActiveLights* lights;
    int renderingPath;
    CullResults* results;
    JobRange ranges[kMaxJobRanges];
    int rangeCount;
    dynamic_array<PerObjectLight>* rangeOutputs;
    // Start of a node's pairs within its range's output, not within the final array.
    int32_t* localOffsets; // one per node
    uint8_t* takesLights;  // one per node: 1 when the node gets a forward light list
};

// A renderer counts as lightmapped when its static lightmap index is valid, or when it is lit
// by light probes off the vertex-lit path (the scene's probe flags of the cull).
bool NodeCountsAsLightmapped(const VisibleNode& node, int renderingPath, const CullResults& results)
{
    if (node.renderer == nullptr)
        return false;
    if (node.renderer->GetLightmapIndices().IsStaticLightmapped())
        return true;
    // Path 0 skips the probe test, so a renderer without a static lightmap still receives mixed
    // lights there.
    return renderingPath != 0 &&
           RendererUsesLightProbes(*node.renderer, results.lightProbesTetrahedralized, results.lightProbesPresent);
}

// The deferred paths light opaque objects of deferred-capable shaders themselves: a node takes
// forward lights there only when one of its materials draws after the opaque queues or its
// shader has no sub-shader for the path (an empty slot draws nothing, so it asks for nothing).
// Main thread (materials are resolved).
bool NodeTakesForwardLights(const VisibleNode& node, int renderingPath)
{
    if (renderingPath != 2 && renderingPath != 3)
        return true;
    if (node.renderer == nullptr)
        return false;
    // Path 2 looks in sub-shader slot 3 and path 3 in slot 4; -1 in the slot means there is no
    // sub-shader for that path.
    const int pathSlot = renderingPath == 2 ? 3 : 4;
    for (int i = 0; i < node.renderer->GetMaterialCount(); ++i)
    {
        const Kavri::Material* material = node.renderer->GetMaterial(i);
        if (material == nullptr)
            continue;
        const RuntimeShader* shader = material->GetRuntimeShader();
        // One such material is enough for the whole node. Queue 2500 still counts as opaque, 2501
        // does not, and a material without a runtime shader also asks for forward lights.
        if (material->GetActualRenderQueue() > 2500 || shader == nullptr || shader->pathSubShaders[pathSlot] == -1)
            return true;
    }
    return false;
}

// Compares the centre distance with the summed half sizes on each axis. Boxes that merely touch do
// not overlap: centres 3 apart with half sizes 1 and 2 give 3 < 3, which is false.
bool BoxesOverlap(const AABB& box, const Vector3f& center, const Vector3f& extents)
{
    const Vector3f d = Abs(box.GetCenter() - center);
    const Vector3f sum = box.GetExtent() + extents;
    return d.x < sum.x && d.y < sum.y && d.z < sum.z;
}

// The world box test rejects distant nodes before the matrix work; what remains is tested against
// the spot's cone, treated as a perspective frustum.
bool SpotTouchesNode(const ActiveLight& light, const VisibleNode& node)
{
    if (!BoxesOverlap(node.transform.worldAABB, light.boundsCenter, light.boundsExtents))
        return false;
    Matrix4x4f projection;
    // The near plane scales with the range but stays at 0.0001 or more, as a perspective
    // projection cannot have it at zero: range 5 gives 0.00005, raised to 0.0001, and range 100
    // gives 0.001.
    projection.SetPerspectiveCotan(light.cotanHalfSpotAngle, std::max(light.range * 0.00001f, 0.0001f), light.range);
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1, 1, -1));
    Matrix4x4f lightView, lightClip, nodeClip;
    MultiplyMatrices4x4(flip, light.worldToLight, lightView);
    MultiplyMatrices4x4(projection, lightView, lightClip);
    // Planes extracted from a matrix that starts in node space come out in node space, which is
    // why the local box is tested below and not the world box.
    MultiplyMatrices4x4(lightClip, node.transform.worldMatrix, nodeClip);
    Plane planes[kPlaneFrustumNum];
    ExtractProjectionPlanes(nodeClip, planes);
    return IntersectAABBFrustum(node.transform.localAABB, planes);
}

// Runs from coarse to exact: box against the sphere's box, world box against the sphere, then the
// transformed local box. The last step matters for rotated nodes, whose world box has empty
// corners that a light may reach.
bool PointTouchesNode(const ActiveLight& light, const VisibleNode& node)
{
    // Most lights are far from most nodes: the box around the sphere rejects them without a call.
    const AABB& box = node.transform.worldAABB;
    const Vector3f d = Abs(box.GetCenter() - light.position);
    const Vector3f reach = box.GetExtent() + Vector3f(light.range, light.range, light.range);
    if (d.x > reach.x || d.y > reach.y || d.z > reach.z)
        return false;
    const Sphere sphere(light.position, light.range);
    if (!IntersectAABBSphere(node.transform.worldAABB, sphere))
        return false;
    return IntersectTransformedAABBSphere(node.transform.localAABB, node.transform.worldMatrix,
                                          node.transform.transformType, sphere);
}

void PerObjectLightsRangeJob(void* userData, unsigned index)
{
    PerObjectLightsJobData& job = *static_cast<PerObjectLightsJobData*>(userData);
    const JobRange& range = job.ranges[index];
    dynamic_array<PerObjectLight>& output = job.rangeOutputs[index];
    for (int i = range.start; i < range.start + range.count; ++i)
    {
        VisibleNode& node = job.writableNodes[i];
        // Taken before anything is appended, and also for nodes that take no lights: their start
        // equals the next node's start, which makes their list empty.
        job.localOffsets[i] = int32_t(output.size());
        if (job.takesLights[i] == 0)
        {
            node.receivedOffscreenLights = false;
            continue;
        }
        node.receivedOffscreenLights = CollectNodeLights(
            *job.lights, node, NodeCountsAsLightmapped(node, job.renderingPath, *job.results), output);
    }
}

void PerObjectLightsCombineJob(void* userData)
{
    PerObjectLightsJobData* job = static_cast<PerObjectLightsJobData*>(userData);
    CullResults& results = *job->results;
    size_t total = 0;
    for (int r = 0; r < job->rangeCount; ++r)
        total += job->rangeOutputs[r].size();
    results.perObjectLights.clear();
    results.perObjectLights.reserve(total);
    // The extra entry closes the last node's list, so entries i and i + 1 bound the list of any
    // node.
    results.perObjectLightOffsets.resize_uninitialized(size_t(job->nodeCount) + 1);
    for (int r = 0; r < job->rangeCount; ++r)
    {
        const JobRange& range = job->ranges[r];
        // If the first range produced 7 pairs, a node at local offset 3 in the second range ends
        // up at 10. Read the base before inserting this range's pairs, or the offsets shift by
        // their count.
        const int32_t base = int32_t(results.perObjectLights.size());
        for (int i = range.start; i < range.start + range.count; ++i)
            results.perObjectLightOffsets[size_t(i)] = job->localOffsets[i] + base;
        const dynamic_array<PerObjectLight>& pairs = job->rangeOutputs[r];
        results.perObjectLights.insert(results.perObjectLights.end(), pairs.begin(), pairs.end());
    }
    results.perObjectLightOffsets[size_t(job->nodeCount)] = int32_t(results.perObjectLights.size());
    // The arrays were built by placement new in raw memory, so their destructors must run by hand
    // before the block is freed. The job itself goes last because the lines above read its
    // pointers.
    for (int r = 0; r < job->rangeCount; ++r)
        job->rangeOutputs[r].~dynamic_array<PerObjectLight>();
    KAVRI_FREE(kMemTempJobAlloc, job->rangeOutputs);
    KAVRI_FREE(kMemTempJobAlloc, job->localOffsets);
    KAVRI_FREE(kMemTempJobAlloc, job->takesLights);
    KAVRI_DELETE(job, kMemTempJobAlloc);
}
} // namespace

bool RendererUsesLightProbes(const BaseRenderer& renderer, bool probesTetrahedralized, bool probesPresent)
{
    const LightmapIndices& indices = renderer.GetLightmapIndices();
    // An index below 0xFFFE in either slot means a real lightmap, which rules out probes whatever
    // the mode.
    if (indices.indices[kStaticLightmap] < 0xFFFE || indices.indices[kDynamicLightmap] < 0xFFFE)
        return false;
    const int mode = renderer.GetLightProbeMode();
    return (mode == kLightProbeModeBlend && probesTetrahedralized) ||
           (mode == kLightProbeModeSpecified && probesPresent);
}

float PerObjectLightImportance(const ActiveLight& light, float d2)
{
    float importance = light.luminance;
    if (light.type == 1) // directional
    {
        if (light.castsShadows)
            importance *= 16.0f;
    }
    else
    {
        // Falls from full luminance at the light to 1/26 of it at the range. With luminance 2,
        // range 10 and d2 25 the divisor is 1 + 25 / 100 * 25 = 7.25, giving about 0.28 before the
        // bias.
        const float range2 = light.range * light.range;
        importance *= 1.0f / (1.0f + 25.0f / range2 * d2);
    }
    return importance + LightRenderModeBias(light.renderMode);
}

bool CollectNodeLights(const ActiveLights& lights, const VisibleNode& node, bool lightmapped,
                       dynamic_array<PerObjectLight>& out)
{
    const size_t first = out.size();
    // A node without a renderer is treated as being on layer 0.
    const uint32_t layerBit = 1u << (node.renderer != nullptr ? node.renderer->GetLayer() : 0);
    const Vector3f center = node.transform.worldAABB.GetCenter();
    bool offscreen = false;
    // Not reset between groups, since the lights lie group after group in one array: with counts 2
    // and 3 the second group covers indices 2 to 4.
    int index = 0;
    for (int group = 0; group < kActiveLightGroupCount; ++group)
    {
        const int end = index + lights.counts[group];
        for (; index < end; ++index)
        {
            const ActiveLight& light = lights.lights[size_t(index)];
            if ((light.cullingMask & layerBit) == 0 || (lightmapped && light.bakeState == 1))
                continue;
            // Groups without a shape test keep this value, so their lights reach every node that
            // passes the mask and bake checks.
            bool touches = true;
            if (group == kSpotLightGroup || group == kOffscreenSpotLightGroup)
                touches = SpotTouchesNode(light, node);
            else if (group == kPointLightGroup || group == kOffscreenPointLightGroup)
                touches = PointTouchesNode(light, node);
            if (!touches)
                continue;
            // The pair stores an index into lights.lights, so the lists are valid only while that
            // array keeps its order.
            out.push_back(
                PerObjectLight{index, PerObjectLightImportance(light, SqrMagnitude(light.position - center))});
            if (group >= kOffscreenSpotLightGroup)
                offscreen = true;
        }
    }
    // Sorts just the part appended here, leaving earlier nodes' pairs in place. Lights of equal
    // importance may end up in either order.
    std::sort(out.begin() + first, out.end(),
              [](const PerObjectLight& a, const PerObjectLight& b) { return a.importance > b.importance; });
    return offscreen;
}

void SchedulePerObjectLights(int renderingPath, CullResults& results)
{
    // Cleared before the early return so that lists of an earlier cull do not survive it. Both
    // arrays are then empty, without even the closing offset.
    results.perObjectLights.clear();
    results.perObjectLightOffsets.clear();
    const int nodeCount = int(results.visibleNodes.size());
    const int lightCount = int(results.activeLights.lights.size());
    if (nodeCount == 0 || lightCount == 0)
        return;
    PerObjectLightsJobData* job = KAVRI_NEW(PerObjectLightsJobData, kMemTempJobAlloc);
    job->nodes = results.visibleNodes.data();
    job->writableNodes = results.visibleNodes.data();
    job->nodeCount = nodeCount;
    job->lights = &results.activeLights;
    job->renderingPath = renderingPath;
    job->results = &results;
    // The product is formed in 64 bits because lights times nodes can exceed 32. With 10 lights
    // and 1000 nodes the result is 21.
    const int minimum = std::max(1, int(int64_t(lightCount) * nodeCount / 500 + 1));
    job->rangeCount = SplitIntoJobRanges(job->ranges, nodeCount, minimum);
    job->rangeOutputs = static_cast<dynamic_array<PerObjectLight>*>(
        KAVRI_MALLOC(kMemTempJobAlloc, sizeof(dynamic_array<PerObjectLight>) * size_t(job->rangeCount)));
    for (int r = 0; r < job->rangeCount; ++r)
    {
        new (&job->rangeOutputs[r]) dynamic_array<PerObjectLight>(kMemTempJobAlloc);
        // Room for five lights per node on average; a range that needs more grows its array.
        job->rangeOutputs[r].reserve(size_t(job->ranges[r].count) * 5);
    }
    job->localOffsets = static_cast<int32_t*>(KAVRI_MALLOC(kMemTempJobAlloc, sizeof(int32_t) * size_t(nodeCount)));
    job->takesLights = static_cast<uint8_t*>(KAVRI_MALLOC(kMemTempJobAlloc, size_t(nodeCount)));
    // Decided before any job starts, because NodeTakesForwardLights must stay on the main thread.
    for (int i = 0; i < nodeCount; ++i)
        job->takesLights[i] = NodeTakesForwardLights(results.visibleNodes[size_t(i)], renderingPath) ? 1 : 0;
    // The combine job deletes the job data, so nothing here may touch it after this call.
    ScheduleJobForEach(results.perObjectLightsJob, &PerObjectLightsRangeJob, job, job->rangeCount,
                       &PerObjectLightsCombineJob);
}

// A culling job's work over its range of renderers: the layer and LOD filter, the box against the
// prepared planes and the layer's cull distance, in one pass.
//
// The common case (at most seven planes, so two groups of four lanes with a spare lane, as a
// camera's frustum has) keeps the planes in registers for the whole range, and the planar layer
// distance rides in the spare lane: the far plane's normal with the layer's distance, one of 32
// distance vectors made before the loop. The lanes compute in the same order as the
// plane-by-plane tests, so every answer is the same as theirs.
#include "Runtime/Rendering/Culling/SceneCulling.h"

#include "Runtime/Foundation/Math/CullingPlanes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
inline bool PassesLayerAndLOD(const SceneCullingParameters& parameters, const SceneNode& node)
{
    return (parameters.cullingMask & (1u << (node.layer & 31))) != 0 && node.renderer != nullptr && !node.disabled &&
           (node.lodMask == 0 || LODLevelActive(parameters, node));
}

int CullRendererRangeGeneric(const SceneCullingParameters& parameters, const SceneNode* nodes, const AABB* bounds,
                             int start, int count, int32_t* output)
{
    const int mode = parameters.layerCullMode;
    const bool layerDistances = mode == kLayerCullPlanar || mode == kLayerCullSpherical;
    const Vector3f farNormal = parameters.cullingPlanes[kPlaneFrustumFar].normal;
    int kept = 0;
    for (int index = start; index < start + count; ++index)
    {
        const SceneNode& node = nodes[index];
        if (!PassesLayerAndLOD(parameters, node))
            continue;
        const AABB& box = bounds[index];
        if (!IntersectAABBOptimizedPlanes(box, parameters.preparedPlanes, parameters.preparedPlaneCount))
            continue;
        if (layerDistances)
        {
            const int layer = node.layer & 31;
            const float distance = parameters.layerCullDistances[layer];
            if (mode == kLayerCullPlanar)
            {
                const Plane plane(farNormal, distance);
                if (!IntersectAABBPlaneBounds(box, &plane, 1))
                    continue;
            }
            else if (distance != 0.0f && SqrMagnitude(box.GetCenter() - parameters.position) > distance * distance)
            {
                continue;
            }
        }
        output[kept++] = index;
    }
    return kept;
}

#if defined(__SSE2__)
// Two groups of planes (5 to 7 planes) with the planar layer distance, or none, in lane 3 of the
// second group.
int CullRendererRangeTwoGroups(const SceneCullingParameters& parameters, const SceneNode* nodes, const AABB* bounds,
                               int start, int count, int32_t* output)
{
    const Vector4f* lanes = parameters.preparedPlanes;
    const __m128 x0 = _mm_loadu_ps(lanes[0].GetPtr()), y0 = _mm_loadu_ps(lanes[1].GetPtr());
    const __m128 z0 = _mm_loadu_ps(lanes[2].GetPtr()), d0 = _mm_loadu_ps(lanes[3].GetPtr());
    __m128 x1 = _mm_loadu_ps(lanes[4].GetPtr()), y1 = _mm_loadu_ps(lanes[5].GetPtr());
    __m128 z1 = _mm_loadu_ps(lanes[6].GetPtr());
    const bool planar = parameters.layerCullMode == kLayerCullPlanar;
    // The second group's distances per layer: lane 3 holds the layer's distance along the far
    // plane's normal in planar mode, else it repeats the last plane as prepared.
    alignas(16) float layerDistances[kLayerCount][4];
    for (int layer = 0; layer < kLayerCount; ++layer)
    {
        _mm_store_ps(layerDistances[layer], _mm_loadu_ps(lanes[7].GetPtr()));
        if (planar)
            layerDistances[layer][3] = parameters.layerCullDistances[layer];
    }
    if (planar)
    {
        alignas(16) float x[4], y[4], z[4];
        _mm_store_ps(x, x1), _mm_store_ps(y, y1), _mm_store_ps(z, z1);
        const Vector3f farNormal = parameters.cullingPlanes[kPlaneFrustumFar].normal;
        x[3] = farNormal.x, y[3] = farNormal.y, z[3] = farNormal.z;
        x1 = _mm_load_ps(x), y1 = _mm_load_ps(y), z1 = _mm_load_ps(z);
    }
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 ax0 = _mm_and_ps(x0, absMask), ay0 = _mm_and_ps(y0, absMask), az0 = _mm_and_ps(z0, absMask);
    const __m128 ax1 = _mm_and_ps(x1, absMask), ay1 = _mm_and_ps(y1, absMask), az1 = _mm_and_ps(z1, absMask);
    const __m128 zero = _mm_setzero_ps();
    const bool spherical = parameters.layerCullMode == kLayerCullSpherical;
    const uint32_t cullingMask = parameters.cullingMask;
    int kept = 0;
    for (int index = start; index < start + count; ++index)
    {
        const SceneNode& node = nodes[index];
        const int layer = node.layer & 31;
        if ((cullingMask & (1u << layer)) == 0 || node.renderer == nullptr || node.disabled ||
            (node.lodMask != 0 && !LODLevelActive(parameters, node)))
            continue;
        const AABB& box = bounds[index];
        const __m128 cx = _mm_set1_ps(box.m_Center.x), cy = _mm_set1_ps(box.m_Center.y);
        const __m128 cz = _mm_set1_ps(box.m_Center.z), ex = _mm_set1_ps(box.m_Extent.x);
        const __m128 ey = _mm_set1_ps(box.m_Extent.y), ez = _mm_set1_ps(box.m_Extent.z);
        __m128 distance0 = _mm_add_ps(_mm_mul_ps(x0, cx), _mm_mul_ps(y0, cy));
        distance0 = _mm_add_ps(_mm_add_ps(distance0, _mm_mul_ps(z0, cz)), d0);
        __m128 reach0 = _mm_add_ps(_mm_mul_ps(ax0, ex), _mm_mul_ps(ay0, ey));
        reach0 = _mm_add_ps(reach0, _mm_mul_ps(az0, ez));
        __m128 distance1 = _mm_add_ps(_mm_mul_ps(x1, cx), _mm_mul_ps(y1, cy));
        distance1 = _mm_add_ps(_mm_add_ps(distance1, _mm_mul_ps(z1, cz)), _mm_load_ps(layerDistances[layer]));
        __m128 reach1 = _mm_add_ps(_mm_mul_ps(ax1, ex), _mm_mul_ps(ay1, ey));
        reach1 = _mm_add_ps(reach1, _mm_mul_ps(az1, ez));
        const __m128 outside = _mm_or_ps(_mm_cmplt_ps(_mm_add_ps(distance0, reach0), zero),
                                         _mm_cmplt_ps(_mm_add_ps(distance1, reach1), zero));
        bool keep = _mm_movemask_ps(outside) == 0;
        if (spherical && keep)
        {
            const float limit = parameters.layerCullDistances[layer];
            keep = limit == 0.0f || SqrMagnitude(box.GetCenter() - parameters.position) <= limit * limit;
        }
        output[kept] = index;
        kept += keep ? 1 : 0;
    }
    return kept;
}
#endif
} // namespace

int CullRendererRange(const SceneCullingParameters& parameters, const SceneNode* nodes, const AABB* bounds, int start,
                      int count, int32_t* output)
{
#if defined(__SSE2__)
    if (parameters.preparedPlaneCount == 8 && parameters.cullingPlaneCount < 8)
        return CullRendererRangeTwoGroups(parameters, nodes, bounds, start, count, output);
#endif
    return CullRendererRangeGeneric(parameters, nodes, bounds, start, count, output);
}

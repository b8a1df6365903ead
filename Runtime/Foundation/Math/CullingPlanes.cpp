/*
 * Culls boxes by weighing the centre's signed distance to a plane against the box's reach along
 * its normal, one plane at a time or four together. The scalar tests share one predicate; the
 * four-lane test needs planes rearranged by PrepareOptimizedPlanes first and takes the padded
 * count that it returned. The extraction functions derive normalised planes from a matrix's rows,
 * in a form the scalar tests accept directly. No state is kept between calls.
 */
#include "Runtime/Foundation/Math/CullingPlanes.h"

#include <cmath>
#include "Runtime/Foundation/Math/Matrix4x4.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define KAVRI_CULLING_SSE 1
#endif

namespace
{
// The box's signed distance to the plane, widened by the box's reach along the normal. The
// operations are in the same order as the four-lane form, so both give the same answers.
inline bool IsBoxOutsidePlane(const AABB& box, const Plane& plane)
{
    const Vector3f& n = plane.normal;
    const Vector3f& c = box.m_Center;
    const Vector3f& e = box.m_Extent;
    const float distance = n.x * c.x + n.y * c.y + n.z * c.z + plane.distance;
    // With normal (0.6, 0.8, 0) and extent (1, 1, 1) the reach is 1.4: a centre distance of -2
    // leaves -0.6 and rejects the box, while -1 leaves 0.4 and keeps it.
    const float reach = std::fabs(n.x) * e.x + std::fabs(n.y) * e.y + std::fabs(n.z) * e.z;
    // A NaN sum compares false, so a plane of NaNs never rejects a box.
    return distance + reach < 0.0f;
}

// The box tests need just the sign of their sum, but DistanceOutsidePlanes returns a length, which
// is true to scale only with unit normals.
inline Plane NormalizedPlane(const Vector4f& v)
{
    Plane plane(v.x, v.y, v.z, v.w);
    plane.NormalizeUnsafe();
    return plane;
}
}

bool IntersectAABBFrustum(const AABB& box, const Plane* planes)
{
    return IntersectAABBPlaneBounds(box, planes, kPlaneFrustumNum);
}

bool IntersectAABBPlaneBounds(const AABB& box, const Plane* planes, int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (IsBoxOutsidePlane(box, planes[i]))
            return false;
    }
    return true;
}

bool IntersectAABBPlanes(const Plane* planes, int count, const AABB& box)
{
    return IntersectAABBPlaneBounds(box, planes, count);
}

bool IntersectAABBPlaneBoundsMasked(const AABB& box, const Plane* planes, uint32_t planeMask)
{
    // Shifting stops the loop after the highest set bit, so later planes are not read: mask 0x25
    // tests planes 0, 2 and 5, and mask 0 gives true.
    for (int k = 0; planeMask != 0; ++k, planeMask >>= 1)
    {
        if ((planeMask & 1u) && IsBoxOutsidePlane(box, planes[k]))
            return false;
    }
    return true;
}

int PrepareOptimizedPlanes(const Plane* planes, int count, Vector4f* outLanes)
{
    const int paddedCount = PreparedPlaneLaneCount(count);
    for (int group = 0; group < paddedCount / 4; ++group)
    {
        const Plane* p[4];
        for (int lane = 0; lane < 4; ++lane)
        {
            const int index = group * 4 + lane;
            // Six planes pad to eight: the second group holds planes 4, 5, 5, 5. A count of 0
            // makes no groups, so index -1 is never formed.
            p[lane] = &planes[index < count ? index : count - 1];
        }
        Vector4f* out = outLanes + group * 4;
        out[0].Set(p[0]->normal.x, p[1]->normal.x, p[2]->normal.x, p[3]->normal.x);
        out[1].Set(p[0]->normal.y, p[1]->normal.y, p[2]->normal.y, p[3]->normal.y);
        out[2].Set(p[0]->normal.z, p[1]->normal.z, p[2]->normal.z, p[3]->normal.z);
        out[3].Set(p[0]->distance, p[1]->distance, p[2]->distance, p[3]->distance);
    }
    return paddedCount;
}

bool IntersectAABBOptimizedPlanes(const AABB& box, const Vector4f* lanes, int paddedCount)
{
#if defined(KAVRI_CULLING_SSE)
    const __m128 cx = _mm_set1_ps(box.m_Center.x), cy = _mm_set1_ps(box.m_Center.y), cz = _mm_set1_ps(box.m_Center.z);
    const __m128 ex = _mm_set1_ps(box.m_Extent.x), ey = _mm_set1_ps(box.m_Extent.y), ez = _mm_set1_ps(box.m_Extent.z);
    // Clearing the sign bit of each lane is the four-wide fabs.
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 zero = _mm_setzero_ps();
    // Each step reads four vectors, so paddedCount must be a multiple of four.
    for (int group = 0; group < paddedCount; group += 4)
    {
        // Unaligned loads cost nothing on aligned data and keep a misaligned caller safe.
        const __m128 x = _mm_loadu_ps(lanes[group + 0].GetPtr());
        const __m128 y = _mm_loadu_ps(lanes[group + 1].GetPtr());
        const __m128 z = _mm_loadu_ps(lanes[group + 2].GetPtr());
        const __m128 d = _mm_loadu_ps(lanes[group + 3].GetPtr());
        __m128 distance = _mm_add_ps(_mm_mul_ps(x, cx), _mm_mul_ps(y, cy));
        distance = _mm_add_ps(distance, _mm_mul_ps(z, cz));
        distance = _mm_add_ps(distance, d);
        __m128 reach = _mm_add_ps(_mm_mul_ps(_mm_and_ps(x, absMask), ex), _mm_mul_ps(_mm_and_ps(y, absMask), ey));
        reach = _mm_add_ps(reach, _mm_mul_ps(_mm_and_ps(z, absMask), ez));
        // One set bit means at least one plane of the group rejects the box; which one does not
        // matter.
        if (_mm_movemask_ps(_mm_cmplt_ps(_mm_add_ps(distance, reach), zero)) != 0)
            return false;
    }
    return true;
#else
    for (int group = 0; group < paddedCount; group += 4)
    {
        for (int lane = 0; lane < 4; ++lane)
        {
            const Plane plane(lanes[group][lane], lanes[group + 1][lane], lanes[group + 2][lane],
                              lanes[group + 3][lane]);
            if (IsBoxOutsidePlane(box, plane))
                return false;
        }
    }
    return true;
#endif
}

float DistanceOutsidePlanes(const Vector3f& point, const Plane* planes, int count)
{
    bool outside = false;
    float leastOutside = 0.0f; // the largest negative distance seen
    for (int i = 0; i < count; ++i)
    {
        const float distance = planes[i].GetDistanceToPoint(point);
        // The flag lets the first negative distance in, since none can exceed the initial 0.
        // Distances -3, 2, -0.5 store -3, skip 2, then store -0.5, giving 0.5.
        if (distance < 0.0f && (!outside || distance > leastOutside))
        {
            leastOutside = distance;
            outside = true;
        }
    }
    return outside ? -leastOutside : 0.0f;
}

void ExtractProjectionPlanes(const Matrix4x4f& m, Plane outPlanes[kPlaneFrustumNum])
{
    // Multiplied by a point (x, y, z, 1), the rows give its clip coordinates, so r3 + r0 is w + x,
    // which is non-negative inside the left side. The near plane uses w + z and thus assumes clip
    // depth running from -w to w, not from 0 to w.
    const Vector4f r0 = m.GetRow(0), r1 = m.GetRow(1), r2 = m.GetRow(2), r3 = m.GetRow(3);
    outPlanes[kPlaneFrustumLeft] = NormalizedPlane(r3 + r0);
    outPlanes[kPlaneFrustumRight] = NormalizedPlane(r3 - r0);
    outPlanes[kPlaneFrustumBottom] = NormalizedPlane(r3 + r1);
    outPlanes[kPlaneFrustumTop] = NormalizedPlane(r3 - r1);
    outPlanes[kPlaneFrustumNear] = NormalizedPlane(r3 + r2);
    outPlanes[kPlaneFrustumFar] = NormalizedPlane(r3 - r2);
}

void ExtractProjectionNearPlane(const Matrix4x4f& m, Plane& outPlane)
{
    // Must stay the same sum as the near entry of ExtractProjectionPlanes, or the two would
    // disagree.
    outPlane = NormalizedPlane(m.GetRow(3) + m.GetRow(2));
}

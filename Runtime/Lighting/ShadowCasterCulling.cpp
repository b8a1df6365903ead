/*
 * Builds the planes that enclose whatever can cast a shadow into a view frustum, then tests boxes
 * against such sets for several cascades. CalculateShadowCasterCullPlanes keeps the frustum planes
 * that have the light on their inner side, and closes the gaps left by the others with planes from
 * BuildSilhouettePlane, one per edge between a kept and a dropped plane. ComputeCasterSliceMasks
 * reads the sets stored in the cascades and writes one bit mask per box. Normals point inwards
 * throughout, so a box wholly on the negative side of one plane is out.
 */
#include "Runtime/Lighting/ShadowCasterCulling.h"

#include <emmintrin.h>
#include <cmath>
#include "Runtime/Foundation/Math/CullingPlanes.h"

namespace
{
// For this type lightVector is the direction in which the light travels; for the others it is the
// light's position.
const int kCasterLightDirectional = 1;
// A light closer to a plane than this, on either side, counts as lying on it.
const float kLightOnPlaneTolerance = 0.01f;

// Directions of the frustum planes in clip space.
const Vector3f kClipPlaneDirections[6] = {Vector3f(-1, 0, 0), Vector3f(1, 0, 0),  Vector3f(0, -1, 0),
                                          Vector3f(0, 1, 0),  Vector3f(0, 0, -1), Vector3f(0, 0, 1)};
// The side planes walked around the frustum: left, bottom, right, top.
const int kSidePlaneOrder[4] = {kPlaneFrustumLeft, kPlaneFrustumBottom, kPlaneFrustumRight, kPlaneFrustumTop};

// Clip space to world space with the divide; a point at infinity becomes the origin.
Vector3f ClipToWorldPoint(const Matrix4x4f& clipToWorld, const Vector3f& p)
{
    // The matrix is stored by columns: the translation sits in 12 to 14, and the row that gives w
    // in 3, 7, 11 and 15.
    const float* m = clipToWorld.m_Data;
    const float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    const float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    const float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
    const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    if (std::fabs(w) <= 1e-7f)
        return Vector3f(0, 0, 0);
    return Vector3f(x / w, y / w, z / w);
}

void AppendPlane(ShadowCasterPlaneSet& set, const Plane& plane)
{
    // A plane that does not fit is dropped. That only widens the volume: more casters pass, and
    // none is lost.
    if (set.count < kMaxShadowCasterPlanes)
        set.planes[set.count++] = plane;
}
} // namespace

bool BuildSilhouettePlane(int planeA, int planeB, bool orthographic, const Plane frustumPlanes[6],
                          const Matrix4x4f& clipToWorld, const Vector3f& eye, float nearScale, float farScale,
                          int thirdPlane, int lightType, const Vector3f& lightVector, Plane& out)
{
    // The directions of two adjacent planes add up to the middle of their shared edge, and the
    // third steps to its two ends. Left and bottom give (-1, -1, 0); with far as the third plane
    // the ends are (-1, -1, -1) and (-1, -1, 1). Opposite planes would cancel out, so the two must
    // share an edge.
    const Vector3f edge = kClipPlaneDirections[planeA] + kClipPlaneDirections[planeB];
    const Vector3f clip1 = edge - kClipPlaneDirections[thirdPlane];
    const Vector3f clip2 = edge + kClipPlaneDirections[thirdPlane];
    Vector3f p1 = ClipToWorldPoint(clipToWorld, clip1);
    Vector3f p2 = ClipToWorldPoint(clipToWorld, clip2);
    if (!orthographic)
    {
        // Each corner slides along its ray from the eye, by nearScale on the near side and
        // farScale on the far side. A far corner 100 units from the eye with farScale 0.5 ends up
        // at 50.
        p1 = eye + (p1 - eye) * (clip1.z < 0.0f ? nearScale : farScale);
        p2 = eye + (p2 - eye) * (clip2.z < 0.0f ? nearScale : farScale);
    }
    // Both normals point into the frustum, so their sum tells which side of the new plane has to
    // be the positive one.
    const Vector3f inside = frustumPlanes[planeA].normal + frustumPlanes[planeB].normal;
    Vector3f normal;
    if (lightType == kCasterLightDirectional)
    {
        Vector3f along = p2 - p1;
        const float length = Magnitude(along);
        // An edge too short to have a direction becomes zero, which makes the cross product zero
        // and leads to the false return below.
        along = length > 1e-5f ? along / length : Vector3f(0, 0, 0);
        normal = Cross(along, lightVector);
        const float normalLength = Magnitude(normal);
        // An edge almost parallel to the light spans no plane with it.
        if (normalLength < 0.001f)
            return false;
        normal = normal / normalLength;
        if (Dot(normal, inside) < 0.0f)
            normal = -normal;
        // The plane runs along the light, and this distance makes it pass through p1, so it
        // contains the edge.
        out.Set(normal, -Dot(normal, p1));
        return true;
    }
    // A light on the line of the edge leaves no direction: such an edge adds no plane.
    normal = Cross(p2 - p1, lightVector - p1);
    const float normalLength = Magnitude(normal);
    // Written as a negated test so that a NaN length is refused too.
    if (!(normalLength > 0.0f))
        return false;
    normal = normal / normalLength;
    float distance = -Dot(normal, p1);
    if (Dot(normal, inside) < 0.0f)
    {
        // Both signs change together; flipping only one would give a different plane.
        normal = -normal;
        distance = -distance;
    }
    out.Set(normal, distance);
    return true;
}

void CalculateShadowCasterCullPlanes(bool orthographic, const Plane frustumPlanes[6], const Matrix4x4f& clipToWorld,
                                     const Vector3f& eye, float nearScale, float farScale, int lightType,
                                     const Vector3f& lightVector, const bool* skip, ShadowCasterPlaneSet& out)
{
    // Planes are added in a fixed order: kept frustum planes, side edges, then near and far edges.
    // When the set is full the later ones are left out, which makes the volume larger, not
    // smaller.
    out.count = 0;
    bool facing[6];
    bool valid[6];
    Plane adjusted[6];
    for (int i = 0; i < 6; ++i)
    {
        adjusted[i] = frustumPlanes[i];
        if (lightType == kCasterLightDirectional)
        {
            // With light straight down, (0, -1, 0), a top plane of normal (0, -1, 0) gives 1 and
            // is dropped, so casters above the view stay in. A bottom plane of normal (0, 1, 0)
            // gives -1 and is kept.
            facing[i] = Dot(frustumPlanes[i].normal, lightVector) < 0.0f;
            valid[i] = true;
            continue;
        }
        // The light's signed distance, positive on the inner side. At g = -0.004 the plane counts
        // as facing but not as valid, and its distance grows by 0.004.
        const float g = frustumPlanes[i].GetDistanceToPoint(lightVector);
        facing[i] = g > -kLightOnPlaneTolerance;
        // With the light on the plane, a silhouette plane through one of its edges would nearly
        // repeat the plane itself, so those edges are not used.
        valid[i] = !(g > -kLightOnPlaneTolerance && g < kLightOnPlaneTolerance);
        // A light just outside the plane: move the plane so that the light lies on it.
        if (g > -kLightOnPlaneTolerance && g < 0.0f)
            adjusted[i].distance = frustumPlanes[i].distance - g;
    }
    for (int i = 0; i < 6; ++i)
    {
        if (facing[i] && (skip == nullptr || !skip[i]))
        {
            if (out.count == kMaxShadowCasterPlanes)
                return;
            AppendPlane(out, adjusted[i]);
        }
    }
    Plane plane;
    for (int j = 0; j < 4; ++j)
    {
        const int a = kSidePlaneOrder[j];
        const int b = kSidePlaneOrder[(j + 1) % 4];
        // An edge belongs to the silhouette only when exactly one of its two planes faces the
        // light.
        if ((skip != nullptr && skip[a]) || facing[a] == facing[b] || !valid[a] || !valid[b])
            continue;
        // Edges between side planes run from near to far, hence far as the third plane.
        if (BuildSilhouettePlane(b, a, orthographic, frustumPlanes, clipToWorld, eye, nearScale, farScale,
                                 kPlaneFrustumFar, lightType, lightVector, plane))
        {
            if (out.count == kMaxShadowCasterPlanes)
                return;
            AppendPlane(out, plane);
        }
    }
    const int caps[2] = {kPlaneFrustumNear, kPlaneFrustumFar};
    for (int p : caps)
    {
        if (skip != nullptr && skip[p])
            continue;
        for (int j = 0; j < 4; ++j)
        {
            const int a = kSidePlaneOrder[j];
            // The next side plane in the walk is adjacent to a, so its direction leads to the two
            // corners of the cap's edge.
            const int third = kSidePlaneOrder[(j + 1) % 4];
            if (facing[p] == facing[a] || !valid[p] || !valid[a])
                continue;
            if (BuildSilhouettePlane(a, p, orthographic, frustumPlanes, clipToWorld, eye, nearScale, farScale, third,
                                     lightType, lightVector, plane))
            {
                if (out.count == kMaxShadowCasterPlanes)
                    return;
                AppendPlane(out, plane);
            }
        }
    }
}

void ComputeCasterSliceMasks(const AABB* bounds, int count, const ShadowCascadeCullSet* cascades, int cascadeCount,
                             const Vector3f& lightRight, const Vector3f& lightUp, uint32_t* outMasks)
{
    // One bit per cascade, all set at first: 4 cascades give 0xF. The shift needs cascadeCount
    // below 32.
    const uint32_t allSlices = (1u << cascadeCount) - 1u;
    const __m128 signMask = _mm_set1_ps(-0.0f);
    const __m128 zero = _mm_setzero_ps();
    int i = 0;
    // Four boxes at a time: their centres and extents go into lanes once, then each plane of each
    // cascade is one broadcast test of the four.
    for (; i + 4 <= count; i += 4)
    {
        const AABB& b0 = bounds[i];
        const AABB& b1 = bounds[i + 1];
        const AABB& b2 = bounds[i + 2];
        const AABB& b3 = bounds[i + 3];
        const __m128 cx = _mm_setr_ps(b0.m_Center.x, b1.m_Center.x, b2.m_Center.x, b3.m_Center.x);
        const __m128 cy = _mm_setr_ps(b0.m_Center.y, b1.m_Center.y, b2.m_Center.y, b3.m_Center.y);
        const __m128 cz = _mm_setr_ps(b0.m_Center.z, b1.m_Center.z, b2.m_Center.z, b3.m_Center.z);
        const __m128 ex = _mm_setr_ps(b0.m_Extent.x, b1.m_Extent.x, b2.m_Extent.x, b3.m_Extent.x);
        const __m128 ey = _mm_setr_ps(b0.m_Extent.y, b1.m_Extent.y, b2.m_Extent.y, b3.m_Extent.y);
        const __m128 ez = _mm_setr_ps(b0.m_Extent.z, b1.m_Extent.z, b2.m_Extent.z, b3.m_Extent.z);
        __m128i masks = _mm_set1_epi32(int(allSlices));
        for (int c = 0; c < cascadeCount; ++c)
        {
            const ShadowCascadeCullSet& cascade = cascades[c];
            // A cascade that is not visible is not tested, so its bit stays set.
            if (!cascade.visible)
                continue;
            __m128 outside = _mm_setzero_ps();
            if (cascade.useSphere)
            {
                const __m128 lx = _mm_sub_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(cx, _mm_set1_ps(lightRight.x)),
                                                                   _mm_mul_ps(cy, _mm_set1_ps(lightRight.y))),
                                                        _mm_mul_ps(cz, _mm_set1_ps(lightRight.z))),
                                             _mm_set1_ps(cascade.sphereX));
                const __m128 ly = _mm_sub_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(cx, _mm_set1_ps(lightUp.x)),
                                                                   _mm_mul_ps(cy, _mm_set1_ps(lightUp.y))),
                                                        _mm_mul_ps(cz, _mm_set1_ps(lightUp.z))),
                                             _mm_set1_ps(cascade.sphereY));
                // Distance across the light's direction only, so the sphere acts as an endless
                // cylinder along it. Offsets of 3 and 4 give 5; with radius 3 and extent (1, 2,
                // 2), of length 3, the reach is 6 and the box stays.
                const __m128 distance = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(lx, lx), _mm_mul_ps(ly, ly)));
                const __m128 reach = _mm_add_ps(
                    _mm_set1_ps(cascade.sphereRadius),
                    _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(ex, ex), _mm_mul_ps(ey, ey)), _mm_mul_ps(ez, ez))));
                outside = _mm_cmpgt_ps(distance, reach);
            }
            for (int p = 0; p < cascade.planes.count; ++p)
            {
                const Plane& plane = cascade.planes.planes[p];
                const __m128 nx = _mm_set1_ps(plane.normal.x);
                const __m128 ny = _mm_set1_ps(plane.normal.y);
                const __m128 nz = _mm_set1_ps(plane.normal.z);
                const __m128 distance =
                    _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(cx, nx), _mm_mul_ps(cy, ny)), _mm_mul_ps(cz, nz)),
                               _mm_set1_ps(plane.distance));
                // Clearing the sign bit gives the absolute normal, so reach is how far the box
                // extends along it. For normal (-1, 0, 0), plane distance 10, centre x 12 and
                // extent 1, -2 + 1 is below 0: outside.
                const __m128 reach = _mm_add_ps(_mm_add_ps(_mm_mul_ps(ex, _mm_andnot_ps(signMask, nx)),
                                                           _mm_mul_ps(ey, _mm_andnot_ps(signMask, ny))),
                                                _mm_mul_ps(ez, _mm_andnot_ps(signMask, nz)));
                outside = _mm_or_ps(outside, _mm_cmplt_ps(_mm_add_ps(distance, reach), zero));
            }
            // Clear bit c in the lanes outside.
            masks = _mm_andnot_si128(_mm_and_si128(_mm_castps_si128(outside), _mm_set1_epi32(1 << c)), masks);
        }
        // The unaligned store lets outMasks start at any element.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(outMasks + i), masks);
    }
    // Takes the last 0 to 3 boxes: with count 6, boxes 4 and 5. Its tests have to agree with those
    // above, or a box's mask would depend on its place in the array.
    for (; i < count; ++i)
    {
        const AABB& box = bounds[i];
        uint32_t mask = allSlices;
        for (int c = 0; c < cascadeCount; ++c)
        {
            const ShadowCascadeCullSet& cascade = cascades[c];
            if (!cascade.visible)
                continue;
            bool outside = false;
            if (cascade.useSphere)
            {
                const float lx = Dot(box.m_Center, lightRight) - cascade.sphereX;
                const float ly = Dot(box.m_Center, lightUp) - cascade.sphereY;
                outside = std::sqrt(lx * lx + ly * ly) > cascade.sphereRadius + Magnitude(box.m_Extent);
            }
            // One failed test is enough, so the planes are not tried after the sphere has rejected
            // the box.
            if (!outside && !IntersectAABBPlaneBounds(box, cascade.planes.planes, cascade.planes.count))
                outside = true;
            if (outside)
                mask &= ~(1u << c);
        }
        outMasks[i] = mask;
    }
}

#include "Runtime/Foundation/Math/Intersection.h"

#include <algorithm>
#include <cmath>

namespace
{
// Below this the ray or segment counts as parallel to the plane or triangle.
const float kParallelEpsilon = 0.000001f;
// Axes whose normalized directions have a larger |dot| than this form a skewed basis.
const float kSkewTolerance = 0.0001f;
// Separating axes shorter than this are dropped (made zero).
const float kShortAxisLength = 0.00001f;

// Squared distance from point to the box and, per axis, the offset from the centre clamped into
// the box.
float ClampedOffset(const Vector3f& point, const AABB& box, Vector3f& clamped)
{
    float sqrDistance = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float e = box.m_Extent[axis];
        float d = point[axis] - box.m_Center[axis];
        if (d < -e)
        {
            sqrDistance += (d + e) * (d + e);
            d = -e;
        }
        else if (d > e)
        {
            sqrDistance += (d - e) * (d - e);
            d = e;
        }
        clamped[axis] = d;
    }
    return sqrDistance;
}

// The sphere brought into the box's space; for matrices without non-uniform scale.
bool SphereInLocalSpaceReachesBox(const AABB& box, const Matrix4x4f& m, TransformType type, const Sphere& sphere)
{
    float s = 1.0f;
    if (type != kScaleNone)
        s = 1.0f / Magnitude(m.GetAxisX());
    const Vector3f relative = sphere.m_Center - m.GetPosition();
    const float ss = s * s;
    const Vector3f local(Dot(m.GetAxisX(), relative) * ss, Dot(m.GetAxisY(), relative) * ss,
                         Dot(m.GetAxisZ(), relative) * ss);
    const float radius = sphere.m_Radius * s;
    return CalculateSqrDistancePointAABB(local, box) < radius * radius;
}

// Separating-axis test of the sphere against the transformed box; for non-uniformly scaled
// matrices, whose axes may also be skewed.
bool SphereReachesScaledBox(const AABB& box, const Matrix4x4f& m, const Sphere& sphere)
{
    const Vector3f delta = sphere.m_Center - m.MultiplyPoint3(box.m_Center);
    const float radius = sphere.m_Radius;
    if (radius * radius > SqrMagnitude(delta))
        return true;

    Vector3f axes[3];
    float lengths[3];
    for (int i = 0; i < 3; ++i)
    {
        axes[i] = m.GetAxis(i);
        lengths[i] = Magnitude(axes[i]);
        if (lengths[i] > 0.0f)
            axes[i] /= lengths[i];
    }
    const float largestDot = std::max(
        {std::fabs(Dot(axes[0], axes[1])), std::fabs(Dot(axes[0], axes[2])), std::fabs(Dot(axes[1], axes[2]))});

    if (largestDot > kSkewTolerance)
    {
        // A skewed box is a parallelepiped: its face normals are the rows of the inverse of its
        // basis (row i is perpendicular to the other two axes), and along normal i only axis i
        // contributes to the box's projected half-size.
        Matrix4x4f basis;
        basis.SetBasis(axes[0], axes[1], axes[2]);
        Matrix4x4f inverse;
        Matrix4x4f::Invert_General3D(basis, inverse);
        float largestOutside = 0.0f;
        for (int i = 0; i < 3; ++i)
        {
            Vector3f normal(inverse.Get(i, 0), inverse.Get(i, 1), inverse.Get(i, 2));
            const float length = Magnitude(normal);
            normal = length < kShortAxisLength ? Vector3f::zero : normal / length;
            const float halfSize = std::fabs(Dot(normal, m.GetAxis(i))) * box.m_Extent[i];
            largestOutside = std::max(largestOutside, std::max(0.0f, std::fabs(Dot(normal, delta)) - halfSize));
        }
        // The largest slab distance is a lower bound of the true distance: conservative.
        return radius > largestOutside;
    }

    float sqrOutside = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        const float halfSize = lengths[i] * box.m_Extent[i];
        const float outside = std::max(0.0f, std::fabs(Dot(axes[i], delta)) - halfSize);
        sqrOutside += outside * outside;
    }
    return radius * radius > sqrOutside;
}
}

void CalculateClosestPoint(const Vector3f& point, const AABB& box, Vector3f& outPoint, float& outSqrDistance)
{
    Vector3f clamped;
    const float sqrDistance = ClampedOffset(point, box, clamped);
    if (sqrDistance == 0.0f)
    {
        outPoint = point;
        outSqrDistance = 0.0f;
        return;
    }
    outPoint = box.m_Center + clamped;
    outSqrDistance = sqrDistance;
}

float CalculateSqrDistancePointAABB(const Vector3f& point, const AABB& box)
{
    Vector3f clamped;
    return ClampedOffset(point, box, clamped);
}

bool IsAABBInsideAABB(const AABB& inner, const AABB& outer)
{
    const Vector3f innerMin = inner.GetMin(), innerMax = inner.GetMax();
    const Vector3f outerMin = outer.GetMin(), outerMax = outer.GetMax();
    for (int axis = 0; axis < 3; ++axis)
    {
        if (!(innerMax[axis] <= outerMax[axis] && innerMin[axis] >= outerMin[axis]))
            return false;
    }
    return true;
}

bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        if (!(std::fabs(b.m_Center[axis] - a.m_Center[axis]) < a.m_Extent[axis] + b.m_Extent[axis]))
            return false;
    }
    return true;
}

bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        if (!(std::fabs(b.m_Center[axis] - a.m_Center[axis]) <= a.m_Extent[axis] + b.m_Extent[axis]))
            return false;
    }
    return true;
}

bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB* outIntersection)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        if (a.m_Min[axis] > b.m_Max[axis] || b.m_Min[axis] > a.m_Max[axis])
            return false;
    }
    if (outIntersection)
    {
        const Vector3f min = Max(a.m_Min, b.m_Min);
        const Vector3f max = Min(a.m_Max, b.m_Max);
        outIntersection->m_Min = min;
        outIntersection->m_Max = max;
    }
    return true;
}

bool IntersectAABBSphere(const AABB& box, const Sphere& sphere)
{
    return CalculateSqrDistancePointAABB(sphere.m_Center, box) < sphere.m_Radius * sphere.m_Radius;
}

bool IntersectTransformedAABBSphere(const AABB& localBox, const Matrix4x4f& localToWorld, TransformType transformType,
                                    const Sphere& worldSphere)
{
    if (transformType & kScaleNonUniform)
        return SphereReachesScaledBox(localBox, localToWorld, worldSphere);
    return SphereInLocalSpaceReachesBox(localBox, localToWorld, transformType, worldSphere);
}

float TriangleArea3D(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return 0.5f * Magnitude(Cross(c - a, b - a));
}

Vector3f BarycentricCoordinates3D(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& point)
{
    // Project onto the two coordinates that remain when the axis the triangle faces most is
    // dropped: the projection with the largest area, so the division loses the least.
    const Vector3f m = Cross(b - a, c - a);
    const float ax = std::fabs(m.x), ay = std::fabs(m.y), az = std::fabs(m.z);
    int s, t;
    float denominator;
    if (ax >= ay && ax >= az)
    {
        s = 1;
        t = 2;
        denominator = m.x;
    }
    else if (ay >= az)
    {
        s = 0;
        t = 2;
        denominator = -m.y;
    }
    else
    {
        s = 0;
        t = 1;
        denominator = m.z;
    }
    if (denominator == 0.0f)
        return Vector3f(1.0f, 0.0f, 0.0f);

    auto area2D = [s, t](const Vector3f& p1, const Vector3f& p2, const Vector3f& p3) {
        return (p1[s] - p2[s]) * (p2[t] - p3[t]) - (p2[s] - p3[s]) * (p1[t] - p2[t]);
    };
    const float u = area2D(point, b, c) / denominator;
    const float v = area2D(point, c, a) / denominator;
    return Vector3f(u, v, 1.0f - u - v);
}

bool IntersectRayAABB(const Ray& ray, const AABB& box, float& outTNear, float& outTFar)
{
    float tNear = -Vector3f::infinity;
    float tFar = Vector3f::infinity;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float delta = box.m_Center[axis] - ray.m_Origin[axis];
        const float inv = 1.0f / ray.m_Direction[axis];
        float t1 = (delta - box.m_Extent[axis]) * inv;
        float t2 = (delta + box.m_Extent[axis]) * inv;
        if (t1 > t2)
            std::swap(t1, t2);
        // Written so that a NaN (origin exactly on a face of a slab the ray runs along: 0 times
        // infinity) leaves the interval as it is.
        if (t1 > tNear)
            tNear = t1;
        if (t2 < tFar)
            tFar = t2;
        if (tNear > tFar || tFar < 0.0f)
            return false;
    }
    outTNear = tNear;
    outTFar = tFar;
    return true;
}

bool IntersectRayAABB(const Ray& ray, const AABB& box, float& outT)
{
    float tFar;
    return IntersectRayAABB(ray, box, outT, tFar);
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& outT)
{
    const Vector3f e1 = b - a;
    const Vector3f e2 = c - a;
    const Vector3f pvec = Cross(ray.m_Direction, e2);
    const float det = Dot(e1, pvec);
    if (std::fabs(det) < kParallelEpsilon)
        return false;

    const Vector3f tvec = ray.m_Origin - a;
    const float u = Dot(tvec, pvec) / det;
    if (u < 0.0f || u > 1.0f)
        return false;

    const Vector3f qvec = Cross(tvec, e1);
    const float v = Dot(ray.m_Direction, qvec) / det;
    if (v < 0.0f || u + v > 1.0f)
        return false;

    const float t = Dot(e2, qvec) / det;
    if (t < 0.0f)
        return false;
    outT = t;
    return true;
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    float t;
    return IntersectRayTriangle(ray, a, b, c, t);
}

bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& outT)
{
    const float denominator = Dot(plane.normal, ray.m_Direction);
    if (std::fabs(denominator) <= kParallelEpsilon)
        return false;
    outT = (-Dot(plane.normal, ray.m_Origin) - plane.distance) / denominator;
    return outT > 0.0f;
}

bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f& outPoint)
{
    const Vector3f delta = b - a;
    const float denominator = Dot(plane.normal, delta);
    if (std::fabs(denominator) <= kParallelEpsilon)
        return false;
    const float t = (-Dot(plane.normal, a) - plane.distance) / denominator;
    if (t < 0.0f || t > 1.0f)
        return false;
    outPoint = a + delta * t;
    return true;
}

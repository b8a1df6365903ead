#pragma once
// Axis-aligned bounding boxes in the two forms the engine uses:
// - AABB: centre and half-size. The form renderers, colliders and serialized data store
//   ("m_Center", "m_Extent"); transforming it is cheap.
// - MinMaxAABB: minimum and maximum corner. The form that is grown point by point; it starts
//   empty (minimum +inf, maximum -inf) so that the first point encapsulated becomes the box.
//
// Two corner orders exist and both are relied on by callers:
// - AABB::GetCorners: index-bit order. Bit 0 of the index picks -/+ extent on x, bit 1 on y,
//   bit 2 on z: 0 (-,-,-), 1 (+,-,-), 2 (-,+,-), 3 (+,+,-), 4 (-,-,+), 5 (+,-,+), 6 (-,+,+),
//   7 (+,+,+).
// - MinMaxAABB::GetCorners: ring order, the order of frustum corners (see Frustum.h): the
//   min-z face as (min,min), (max,min), (max,max), (min,max) in x and y, then the max-z face.
#include "Runtime/Foundation/Math/Vector3.h"

class Matrix4x4f;
class Quaternionf;
class MinMaxAABB;

class AABB
{
public:
    Vector3f m_Center;
    Vector3f m_Extent; // half-width on each axis, expected to be non-negative

    // A zero box (centre and extent zero) is the "no bounds" answer of bounds queries.
    static const AABB zero;

    constexpr AABB() : m_Center(), m_Extent() {}
    constexpr AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}
    // centre = (max + min)/2, extent = (max - min)/2. Meant for valid boxes: an empty one gives
    // NaN centre and -inf extent.
    explicit AABB(const MinMaxAABB& box);

    static const char* GetTypeString() { return "AABB"; }

    const Vector3f& GetCenter() const { return m_Center; }
    const Vector3f& GetExtent() const { return m_Extent; }
    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }
    void SetCenterAndExtent(const Vector3f& center, const Vector3f& extent)
    {
        m_Center = center;
        m_Extent = extent;
    }
    void FromMinMaxAABB(const MinMaxAABB& box);

    // Grows the box to the point; the result is recomputed as centre/extent from min/max.
    void Encapsulate(const Vector3f& point);
    // centre - extent <= p <= centre + extent on every axis: points on a face are inside.
    bool ContainsPoint(const Vector3f& point) const;
    // Corners in index-bit order (see the top of this file).
    void GetCorners(Vector3f outCorners[8]) const;

    // Exact comparisons.
    bool operator==(const AABB& b) const { return m_Center == b.m_Center && m_Extent == b.m_Extent; }
    bool operator!=(const AABB& b) const { return !(*this == b); }
};

static_assert(sizeof(AABB) == 24, "AABB is two packed Vector3f");
inline constexpr AABB AABB::zero;

class MinMaxAABB
{
public:
    Vector3f m_Min;
    Vector3f m_Max;

    // Starts empty.
    MinMaxAABB() { Init(); }
    constexpr MinMaxAABB(const Vector3f& min, const Vector3f& max) : m_Min(min), m_Max(max) {}
    // min = centre - extent, max = centre + extent.
    explicit MinMaxAABB(const AABB& box) : m_Min(box.GetMin()), m_Max(box.GetMax()) {}

    // The empty state: minimum (+inf, +inf, +inf), maximum (-inf, -inf, -inf).
    void Init()
    {
        m_Min = Vector3f::infinityVec;
        m_Max = -Vector3f::infinityVec;
    }
    // False while the minimum is the all-+inf vector or the maximum the all--inf vector.
    bool IsValid() const { return !(m_Min == Vector3f::infinityVec || m_Max == -Vector3f::infinityVec); }

    // Each minimum component becomes the smaller, each maximum the larger of itself and the
    // point; an empty box becomes the point.
    void Encapsulate(const Vector3f& point)
    {
        m_Min = Min(m_Min, point);
        m_Max = Max(m_Max, point);
    }

    const Vector3f& GetMin() const { return m_Min; }
    const Vector3f& GetMax() const { return m_Max; }
    Vector3f GetCenter() const { return (m_Max + m_Min) * 0.5f; }
    Vector3f GetExtent() const { return (m_Max - m_Min) * 0.5f; }
    // Corners in ring order (see the top of this file).
    void GetCorners(Vector3f outCorners[8]) const;

    // Exact comparisons.
    bool operator==(const MinMaxAABB& b) const { return m_Min == b.m_Min && m_Max == b.m_Max; }
    bool operator!=(const MinMaxAABB& b) const { return !(*this == b); }
};

static_assert(sizeof(MinMaxAABB) == 24, "MinMaxAABB is two packed Vector3f");

// out = the union of those of a and b that are valid; empty when neither is. out may be a or b.
void CombineMinMaxAABB(MinMaxAABB& out, const MinMaxAABB& a, const MinMaxAABB& b);

// The box of an affinely transformed box: centre = M applied to the centre as a point, extent
// on row r = |m(r,0)·e.x| + |m(r,1)·e.y| + |m(r,2)·e.z|. The bottom row of M is ignored.
// out may be box.
void TransformAABB(const AABB& box, const Matrix4x4f& m, AABB& out);
// The box around the eight corners transformed as points by the upper three rows of M (no
// division by w). Same answer as TransformAABB for affine matrices, up to rounding; eight
// transforms instead of one. out may be box.
void TransformAABBSlow(const AABB& box, const Matrix4x4f& m, AABB& out);
// Box from a local space into its parent space given the local space's position and rotation
// in the parent: centre = R·c + position, extent = |R|·e. out may be box.
void TransformAABBPositionRotation(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out);
// The reverse: box from the parent space into the local space: centre = R⁻¹·(c - position),
// extent = |R⁻¹|·e, with R⁻¹ the rotation of the conjugate quaternion. out may be box.
void InverseTransformAABBPositionRotation(const AABB& box, const Vector3f& position, const Quaternionf& rotation,
                                          AABB& out);

/*
 * Converts axis-aligned boxes between centre/extent and min/max form, grows and merges them, tests
 * points and finds the axis-aligned box around a transformed one. Growing and merging work on
 * min/max corners, with FromMinMaxAABB as the way back to centre/extent. The quick transforms move
 * the centre as a point and build the extent from absolute matrix terms, so no corners are
 * visited.
 */
#include "Runtime/Foundation/Math/AABB.h"

#include <cmath>
#include "Runtime/Foundation/Math/Matrix3x3.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Quaternion.h"

namespace
{
// Centre R·c + offset and extent |R|·e of a box under the rotation matrix R.
AABB RotateBox(const Matrix3x3f& r, const Vector3f& center, const Vector3f& extent, const Vector3f& offset)
{
    Vector3f newExtent;
    for (int row = 0; row < 3; ++row)
    {
        // Absolute values pick the farthest corner along this axis: at 45 degrees about z, extent
        // (1, 1, 1) gives x = 0.707 + 0.707 = 1.414.
        newExtent[row] = std::fabs(r.Get(row, 0)) * extent.x + std::fabs(r.Get(row, 1)) * extent.y +
                         std::fabs(r.Get(row, 2)) * extent.z;
    }
    return AABB(r.MultiplyVector3(center) + offset, newExtent);
}
}

AABB::AABB(const MinMaxAABB& box) { FromMinMaxAABB(box); }

void AABB::FromMinMaxAABB(const MinMaxAABB& box)
{
    // The extent is half the size: min 1 and max 5 give centre 3, extent 2.
    m_Center = (box.m_Max + box.m_Min) * 0.5f;
    m_Extent = (box.m_Max - box.m_Min) * 0.5f;
}

void AABB::Encapsulate(const Vector3f& point)
{
    MinMaxAABB box(*this);
    box.Encapsulate(point);
    FromMinMaxAABB(box);
}

bool AABB::ContainsPoint(const Vector3f& point) const
{
    for (int axis = 0; axis < 3; ++axis)
    {
        // Points exactly on a face count as inside.
        if (point[axis] < m_Center[axis] - m_Extent[axis] || point[axis] > m_Center[axis] + m_Extent[axis])
            return false;
    }
    return true;
}

void AABB::GetCorners(Vector3f outCorners[8]) const
{
    for (int i = 0; i < 8; ++i)
    {
        // Bits 0, 1 and 2 of i choose the x, y and z side: i = 5 gives +x, -y, +z.
        outCorners[i].Set(m_Center.x + ((i & 1) ? m_Extent.x : -m_Extent.x),
                          m_Center.y + ((i & 2) ? m_Extent.y : -m_Extent.y),
                          m_Center.z + ((i & 4) ? m_Extent.z : -m_Extent.z));
    }
}

void MinMaxAABB::GetCorners(Vector3f outCorners[8]) const
{
    // Walks round the min-z face, then the max-z face, so indices differ from AABB::GetCorners:
    // corner 2 is max x here, min x there.
    outCorners[0].Set(m_Min.x, m_Min.y, m_Min.z);
    outCorners[1].Set(m_Max.x, m_Min.y, m_Min.z);
    outCorners[2].Set(m_Max.x, m_Max.y, m_Min.z);
    outCorners[3].Set(m_Min.x, m_Max.y, m_Min.z);
    outCorners[4].Set(m_Min.x, m_Min.y, m_Max.z);
    outCorners[5].Set(m_Max.x, m_Min.y, m_Max.z);
    outCorners[6].Set(m_Max.x, m_Max.y, m_Max.z);
    outCorners[7].Set(m_Min.x, m_Max.y, m_Max.z);
}

void CombineMinMaxAABB(MinMaxAABB& out, const MinMaxAABB& a, const MinMaxAABB& b)
{
    // Both inputs are read before out is written: out may alias either.
    const MinMaxAABB first = a;
    const MinMaxAABB second = b;
    MinMaxAABB result;
    // An invalid input adds nothing; if both are invalid, out becomes a default-constructed box.
    if (first.IsValid())
        result = first;
    if (second.IsValid())
    {
        result.Encapsulate(second.m_Max);
        result.Encapsulate(second.m_Min);
    }
    out = result;
}

void TransformAABB(const AABB& box, const Matrix4x4f& m, AABB& out)
{
    const Vector3f extent = box.m_Extent;
    Vector3f newExtent;
    for (int row = 0; row < 3; ++row)
    {
        // Translation affects only the centre.
        newExtent[row] = std::fabs(m.Get(row, 0) * extent.x) + std::fabs(m.Get(row, 1) * extent.y) +
                         std::fabs(m.Get(row, 2) * extent.z);
    }
    out.m_Center = m.MultiplyPoint3(box.m_Center);
    out.m_Extent = newExtent;
}

void TransformAABBSlow(const AABB& box, const Matrix4x4f& m, AABB& out)
{
    Vector3f corners[8];
    box.GetCorners(corners);
    MinMaxAABB bounds;
    for (const Vector3f& corner : corners)
        bounds.Encapsulate(m.MultiplyPoint3(corner));
    out.FromMinMaxAABB(bounds);
}

void TransformAABBPositionRotation(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out)
{
    Matrix3x3f r;
    QuaternionToMatrix(rotation, r);
    out = RotateBox(r, box.m_Center, box.m_Extent, position);
}

void InverseTransformAABBPositionRotation(const AABB& box, const Vector3f& position, const Quaternionf& rotation,
                                          AABB& out)
{
    Matrix3x3f r;
    // The conjugate undoes the rotation only for a unit quaternion. Position is subtracted before
    // rotating, hence the zero offset.
    QuaternionToMatrix(Conjugate(rotation), r);
    out = RotateBox(r, box.m_Center - position, box.m_Extent, Vector3f::zero);
}

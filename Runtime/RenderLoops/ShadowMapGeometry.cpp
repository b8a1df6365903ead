/*
 * Small matrix and box helpers that the shadow-map code builds on. Matrices are stored column by
 * column, so element (row, column) sits at m_Data[column * 4 + row].
 */
#include "Runtime/RenderLoops/ShadowMapGeometry.h"

#include <algorithm>
#include <limits>
#include "Runtime/Lighting/Light.h"

namespace ShadowMapImpl
{
Vector3f LightAxis(const Matrix4x4f& rotation, int axis)
{
    return Vector3f(rotation.m_Data[axis * 4], rotation.m_Data[axis * 4 + 1], rotation.m_Data[axis * 4 + 2]);
}

// The inverse of a pure rotation is its transpose, so the upper 3 x 3 of the world-to-local matrix
// is copied with rows and columns swapped; the translation stays zero.
Matrix4x4f LightRotation(const Light& light)
{
    const Matrix4x4f& worldToLocal = light.GetWorldToLocalMatrix();
    Matrix4x4f rotation = Matrix4x4f::identity;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            rotation.m_Data[column * 4 + row] = worldToLocal.m_Data[row * 4 + column];
    return rotation;
}

Matrix4x4f TextureSpaceBias()
{
    Matrix4x4f bias = Matrix4x4f::identity;
    // Each coordinate v becomes 0.5 * v + 0.5: -1 goes to 0, 0 to 0.5 and 1 to 1.
    bias.m_Data[0] = bias.m_Data[5] = bias.m_Data[10] = 0.5f;
    bias.m_Data[12] = bias.m_Data[13] = bias.m_Data[14] = 0.5f;
    return bias;
}

bool IsEmptyBounds(const MinMaxAABB& box)
{
    const float inf = std::numeric_limits<float>::infinity();
    return (box.m_Min.x == inf && box.m_Min.y == inf && box.m_Min.z == inf) ||
           (box.m_Max.x == -inf && box.m_Max.y == -inf && box.m_Max.z == -inf);
}

void Grow(MinMaxAABB& box, const Vector3f& p)
{
    box.m_Min = Vector3f(std::min(box.m_Min.x, p.x), std::min(box.m_Min.y, p.y), std::min(box.m_Min.z, p.z));
    box.m_Max = Vector3f(std::max(box.m_Max.x, p.x), std::max(box.m_Max.y, p.y), std::max(box.m_Max.z, p.z));
}

void BoxCorners(const MinMaxAABB& box, Vector3f out[8])
{
    // Bits 0, 1 and 2 of the index pick maximum over minimum for x, y and z: corner 5 has max x,
    // min y, max z.
    for (int i = 0; i < 8; ++i)
        out[i] = Vector3f((i & 1) ? box.m_Max.x : box.m_Min.x, (i & 2) ? box.m_Max.y : box.m_Min.y,
                          (i & 4) ? box.m_Max.z : box.m_Min.z);
}
} // namespace ShadowMapImpl

#pragma once
// The geometry the shadow-map code shares: a light's rotation and its axes, the clip-to-texture
// bias of shadow matrices, and bounds that start empty and grow by points.
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector3.h"

class Light;

namespace ShadowMapImpl
{
// Axis 0 (right), 1 (up) or 2 (forward, into the scene) of a rotation.
Vector3f LightAxis(const Matrix4x4f& rotation, int axis);
// The light's rotation (its local-to-world matrix without scale and translation).
Matrix4x4f LightRotation(const Light& light);
// B: clip space (-1..1) to texture space (0..1).
Matrix4x4f TextureSpaceBias();

// A box still empty on every axis (as a MinMaxAABB starts).
bool IsEmptyBounds(const MinMaxAABB& box);
void Grow(MinMaxAABB& box, const Vector3f& p);
void BoxCorners(const MinMaxAABB& box, Vector3f out[8]);
} // namespace ShadowMapImpl

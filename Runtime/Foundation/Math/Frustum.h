#pragma once
// The eight corners of a camera frustum, slices of it, and spheres around those slices; the
// shadow code fits its cascades with these.
//
// Corner order of every eight-point frustum: the near face first, then the far face, each as
// (-1, -1), (+1, -1), (+1, +1), (-1, +1) in normalized x and y. In normalized device
// coordinates: 0 (-1,-1,-1), 1 (+1,-1,-1), 2 (+1,+1,-1), 3 (-1,+1,-1), 4 (-1,-1,+1),
// 5 (+1,-1,+1), 6 (+1,+1,+1), 7 (-1,+1,+1). MinMaxAABB::GetCorners uses the same ring order.
#include "Runtime/Foundation/Math/Vector3.h"

class Matrix4x4f;

enum
{
    kFrustumCornerCount = 8
};

// The normalized-device corners transformed by clipToWorld with division by w; a corner whose
// |w| <= 1e-7 becomes the zero vector. Given the inverse of a view-projection matrix the result
// is the camera frustum in world space.
void GetFrustumPoints(const Matrix4x4f& clipToWorld, Vector3f outPoints[kFrustumCornerCount]);

// The slice of the frustum between the fractions a and b of the way from its near face to its
// far face (a = 0, b = 1 gives the frustum itself), in frustum corner order. out may not alias
// corners.
void InterpolateFrustumPoints(const Vector3f corners[kFrustumCornerCount], float a, float b,
                              Vector3f outPoints[kFrustumCornerCount]);

// A sphere around a frustum slice, from corners 0, 3, 5 and 7: the sphere whose diameter is
// the far face's diagonal 5-7 when it holds 0 and 3, else the sphere whose diameter is the near
// face's edge 0-3 when it holds 5 and 7, else the sphere through all four. The other four
// corners are not tested.
void CalculateFrustumSliceBoundingSphere(const Vector3f points[kFrustumCornerCount], Vector3f& outCenter,
                                         float& outRadius);

// The sphere through four points (Cramer's rule on the sphere equation). Four coplanar points
// have no such sphere: they, and points so nearly coplanar that the sphere leaves float range,
// give the sphere around their average that reaches the furthest of them.
void CalculateCircumsphere(const Vector3f points[4], Vector3f& outCenter, float& outRadius);

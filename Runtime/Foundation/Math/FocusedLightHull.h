#pragma once
// Shadow focusing: the points of the scene region that can cast shadows into a frustum slice.
// The shadow code fits its shadow projection around them.
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Vector3.h"

class MinMaxAABB;

// Where a ray starting at origin leaves the box (Liang-Barsky clipping of origin +
// direction·t, t in [0, 1e30], against the box's sides in the order z, y, x, minimum side
// first). On success writes origin + direction·t_far and returns true; a ray starting outside
// that crosses the box also reports its exit point, not its entry point. Fails when the ray
// misses the box or points away from it; a ray parallel to a pair of sides (within 1e-10) fails
// when it lies outside them. A zero direction inside the box gives the origin.
bool CalculateRayExitPoint(const Vector3f& origin, const Vector3f& direction, const MinMaxAABB& box,
                           Vector3f& outPoint);

// Appends to outPoints the part of the frustum (eight corners in frustum order, see Frustum.h)
// that lies inside the scene bounds, together with its extrusion towards the light up to the
// bounds' boundary:
// 1. The frustum's six faces are clipped, in turn, against the six inward faces of the bounds
//    (-y side, +y, -x, +x, -z, +z); after each of the first five cuts the crossing points of
//    that cut, in the order produced, are added as one more face (the cap of the cut).
// 2. Every vertex of every remaining face (a vertex shared by faces once per face) is appended,
//    each followed by CalculateRayExitPoint from it along -lightDirection when that succeeds.
// Nothing is appended when the frustum lies wholly outside the bounds. The array grows once,
// for all the points (two per remaining face vertex at most).
void CalculateFocusedLightHull(const Vector3f frustumCorners[8], const Vector3f& lightDirection,
                               const MinMaxAABB& sceneBounds, dynamic_array<Vector3f>& outPoints);

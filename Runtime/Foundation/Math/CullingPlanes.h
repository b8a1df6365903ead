#pragma once
// Culling of boxes against sets of planes, and the six planes of a projection matrix.
//
// A box (centre c, extent e) lies wholly outside a plane (n, d) when
//     (n·c + d) + (|n.x|·e.x + |n.y|·e.y + |n.z|·e.z) < 0,
// that is when even its corner furthest along n is on the negative side. Every test here
// returns false at the first plane the box lies wholly outside of, and true otherwise: a box
// touching a plane from outside passes. The tests run for every renderer every frame: they stop
// at the first failing plane and never allocate.
#include <cstdint>
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/Plane.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Foundation/Math/Vector4.h"

class Matrix4x4f;

// The order of the six planes of a frustum.
enum FrustumPlane
{
    kPlaneFrustumLeft = 0,
    kPlaneFrustumRight,
    kPlaneFrustumBottom,
    kPlaneFrustumTop,
    kPlaneFrustumNear,
    kPlaneFrustumFar,
    kPlaneFrustumNum
};

// Planes 0 to 5, in order.
bool IntersectAABBFrustum(const AABB& box, const Plane* planes);
// Planes 0 to count - 1, in order; true when count <= 0.
bool IntersectAABBPlaneBounds(const AABB& box, const Plane* planes, int count);
// The same test with the arguments in the other order.
bool IntersectAABBPlanes(const Plane* planes, int count, const AABB& box);
// Plane k for each set bit k of the mask, in increasing k; planes whose bit is clear are skipped.
bool IntersectAABBPlaneBoundsMasked(const AABB& box, const Plane* planes, uint32_t planeMask);

// Four-at-a-time form. The planes are taken in groups of four; each group becomes four vectors:
// the four normals' x components, their y components, their z components, then the four
// distances. Missing lanes of the last group repeat the last plane, which leaves every answer
// unchanged. outLanes must hold PreparedPlaneLaneCount(count) vectors and should be 16-byte
// aligned (alignas(16)). Returns the plane count rounded up to a multiple of four, 0 for
// count <= 0.
int PrepareOptimizedPlanes(const Plane* planes, int count, Vector4f* outLanes);
// Number of vectors PrepareOptimizedPlanes writes for count planes (one per padded plane).
inline int PreparedPlaneLaneCount(int count) { return count <= 0 ? 0 : ((count - 1) / 4 + 1) * 4; }
// The culling test over prepared planes; paddedCount is what PrepareOptimizedPlanes returned.
// Same answers as the plane-by-plane tests.
bool IntersectAABBOptimizedPlanes(const AABB& box, const Vector4f* lanes, int paddedCount);

// Among the planes with n·p + d < 0, the one the point is least outside of: returns that
// (positive) distance, so the smallest outside distance, not the largest. 0 when the point is on
// the inside of every plane.
float DistanceOutsidePlanes(const Vector3f& point, const Plane* planes, int count);

// The six planes of a projection (or view-projection) matrix, in FrustumPlane order, facing
// inward and normalised. With rows R0..R3 of M: left R3 + R0, right R3 - R0, bottom R3 + R1,
// top R3 - R1, near R3 + R2, far R3 - R2, each (normal, d) divided by the normal's length.
// A matrix that leaves a plane without normal (not a projection) gives NaNs for that plane.
void ExtractProjectionPlanes(const Matrix4x4f& m, Plane outPlanes[kPlaneFrustumNum]);
// The near plane alone, as above.
void ExtractProjectionNearPlane(const Matrix4x4f& m, Plane& outPlane);

/*
 * Conservative box tests for ray segments: both IntersectAny overloads reduce their ray to a start
 * and a delta for one shared loop, so true means only that a cast might hit.
 */
#include "Runtime/Foundation/Modules/IRaycast.h"

#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/Intersection.h"
#include "Runtime/Foundation/Math/Ray.h"

namespace
{
// The box of the segment from `from` by `delta`.
bool SegmentBoxIntersectsAny(const Vector3f& from, const Vector3f& delta, const AABB* boxes, size_t count)
{
    const Vector3f half = delta * 0.5f;
    // Abs keeps the extents non-negative when the segment runs backwards: from x = 4 by -6, the
    // centre is 1 and the extent 3, covering -2 to 4.
    const AABB segmentBox(from + half, Abs(half));
    for (size_t i = 0; i < count; ++i)
    {
        if (IntersectAABBAABBInclusive(segmentBox, boxes[i]))
            return true;
    }
    // Also the result for a count of 0, when boxes is not read.
    return false;
}
} // namespace

bool IRaycast::IntersectAny(const Ray& ray, float length, const AABB* boxes, size_t count)
{
    return SegmentBoxIntersectsAny(ray.GetOrigin(), ray.GetDirection() * length, boxes, count);
}

bool IRaycast::IntersectAny(const BatchedRaycast& raycast, const AABB* boxes, size_t count)
{
    return SegmentBoxIntersectsAny(raycast.start, raycast.end - raycast.start, boxes, count);
}

MinMaxAABB IRaycast::ComputeBatchAABB(const BatchedRaycast* raycasts, size_t count)
{
    MinMaxAABB box; // starts empty
    for (size_t i = 0; i < count; ++i)
    {
        // Both ends go in, since either may be the lower one on an axis.
        box.Encapsulate(raycasts[i].start);
        box.Encapsulate(raycasts[i].end);
    }
    return box;
}

#pragma once
// Interface through which rendering-side code (particles, culling) casts rays into the physics
// module's scene; published by the physics module with SetRaycastInterface. Its casting
// operations belong to that module; the static helpers below are shared box tests that let a
// caller skip a cast whose segment cannot reach any of a set of boxes.
#include <cstddef>
#include <cstdint>
#include "Runtime/Foundation/Math/Vector3.h"

class AABB;
class MinMaxAABB;
class Ray;

// One ray of a batch: an index chosen by the caller, then the segment's two ends.
struct BatchedRaycast
{
    int32_t index;
    Vector3f start;
    Vector3f end;
};

class IRaycast
{
public:
    virtual ~IRaycast() = default;

    // The physics scene's closest-hit query: true when the ray (origin, unit direction) hits a
    // collider of a layer in layerMask within maxDistance.
    virtual bool Raycast(const Vector3f& origin, const Vector3f& direction, float maxDistance, uint32_t layerMask) = 0;

    // True when the box enclosing the segment from the ray's origin to origin + direction ×
    // length overlaps or touches any of the boxes.
    static bool IntersectAny(const Ray& ray, float length, const AABB* boxes, size_t count);
    // The same for the segment from the raycast's start to its end.
    static bool IntersectAny(const BatchedRaycast& raycast, const AABB* boxes, size_t count);

    // The box around every start and end point; empty (see MinMaxAABB::IsValid) for no rays.
    static MinMaxAABB ComputeBatchAABB(const BatchedRaycast* raycasts, size_t count);
};

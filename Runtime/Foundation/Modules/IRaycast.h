#pragma once
// Interface through which rendering-side code (particles, culling) casts rays into the physics
// module's scene; published by the physics module with SetRaycastInterface. Its casting
// operations belong to that module; the static helpers below are shared box tests that let a
// caller skip a cast whose segment cannot reach any of a set of boxes.
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Foundation/Modules/RaycastHit.h"

class AABB;
class MinMaxAABB;
class Ray;
namespace Kavri
{
class GameObject;
}

// One ray of a batch: an index chosen by the caller, then the segment's two ends.
struct BatchedRaycast
{
    int32_t index;
    Vector3f start;
    Vector3f end;
};

// The result of one ray of a batch that hit: the ray's place in the caller's array, the hit, and
// the instance IDs of the collider and of its rigid body (the collider's own without one).
struct BatchedRaycastResult
{
    int32_t index;
    Vector3f point;
    Vector3f normal;
    int32_t colliderInstanceID;
    int32_t bodyInstanceID;
};

class IRaycast
{
public:
    virtual ~IRaycast() = default;

    // The physics scene's closest-hit query: true when the ray (origin, unit direction) hits a
    // collider of a layer in layerMask within maxDistance.
    virtual bool Raycast(const Vector3f& origin, const Vector3f& direction, float maxDistance, uint32_t layerMask) = 0;

    // Many short rays at once: one broad query around all of them, then exact casts only where
    // a ray's box meets a candidate's. Writes a result per ray that hit (the caller sized the
    // array for one per ray) and gives their number. Triggers are never hit; staticOnly leaves
    // out rigid bodies.
    virtual size_t BatchIntersect(const BatchedRaycast* rays, size_t rayCount, BatchedRaycastResult* results,
                                  uint32_t layerMask, bool staticOnly)
    {
        return 0;
    }
    // The closest hit of the ray (origin, unit direction) within maxDistance.
    virtual bool Raycast(const Ray& ray, float maxDistance, int32_t layerMask, RaycastHit& hit) { return false; }
    // Appends every hit of the ray to hits.
    virtual void RaycastAll(const Ray& ray, float maxDistance, int32_t layerMask, std::vector<RaycastHit>& hits) {}
    // The game object of the hit collider's rigid body, else of the collider; null without one.
    virtual Kavri::GameObject* GetHitGameObject(const RaycastHit& hit) { return nullptr; }
    // The game object of the hit collider itself (not of its rigid body); null without one.
    virtual Kavri::GameObject* GetHitColliderGameObject(const RaycastHit& hit) { return nullptr; }

    // True when the box enclosing the segment from the ray's origin to origin + direction ×
    // length overlaps or touches any of the boxes.
    static bool IntersectAny(const Ray& ray, float length, const AABB* boxes, size_t count);
    // The same for the segment from the raycast's start to its end.
    static bool IntersectAny(const BatchedRaycast& raycast, const AABB* boxes, size_t count);

    // The box around every start and end point; empty (see MinMaxAABB::IsValid) for no rays.
    static MinMaxAABB ComputeBatchAABB(const BatchedRaycast* raycasts, size_t count);
};

#pragma once
// Physics query results for scripts: the managed "RaycastHit" record (the engine's record with
// the collider's managed wrapper in its last field), hit arrays, collider arrays and the
// "Collision" argument of the collision messages.
#include <vector>
#include "Runtime/Foundation/Modules/RaycastHit.h"
#include "Runtime/Mono/MonoTypes.h"

class Collider;

// The managed record, field for field the engine's.
struct ManagedRaycastHit
{
    Vector3f point;
    Vector3f normal;
    int32_t faceID;
    float distance;
    Vector2f uv;
    MonoObject* collider;
};
static_assert(sizeof(ManagedRaycastHit) == sizeof(RaycastHit), "the managed hit is the engine's record");

// Copies a hit into a managed record on the caller's stack.
void HitToManaged(const RaycastHit& hit, ManagedRaycastHit& managed);
// A new managed "RaycastHit" array with one element per hit.
MonoArray* HitListToManagedArray(const std::vector<RaycastHit>& hits);
// A new managed Collider array with the wrapper of each collider.
MonoArray* ColliderListToManagedArray(const std::vector<Collider*>& colliders);
// The length of a direction, in double precision rounded to float; queries do not run for
// lengths of 0.00001 or less.
float QueryDirectionLength(const Vector3f& direction);
bool IsQueryDirection(float length);

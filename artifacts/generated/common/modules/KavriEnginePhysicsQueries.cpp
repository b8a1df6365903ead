// KavriEngine.Physics's scene queries and its layer and collider-pair switches,
// KavriEngine.Rigidbody's sweeps, KavriEngine.RaycastHit's texture coordinates and
// KavriEngine.ContactPoint's collider lookup. Directions are
// normalised here; a direction of length 0.00001 or less runs no query.
#include <cstring>
#include "Runtime/Foundation/Math/Ray.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "External/PhysicsKit/KitActor.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsContacts.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/RaycastTexCoord.h"
#include "Runtime/Physics/Rigidbody.h"
#include "artifacts/generated/PhysicsScriptingHits.h"

namespace
{
// Null while no global settings are loaded: the queries then find nothing.
PhysicsManager* QueryManager() { return GetPhysicsManagerPtr(); }

// Converted to a managed array by RaycastAll, CapsuleCastAll and SweepTestAll when they cannot
// run, so those paths and a query that hit nothing go through the same conversion.
const std::vector<RaycastHit> kNoQueryHits;

// The returned flag says whether hitInfo holds a hit. On false only its collider has been reset;
// the other fields keep what the caller had in them.
bool Physics_CUSTOM_INTERNAL_CALL_Internal_Raycast(const Vector3f& origin, const Vector3f& direction,
                                                   ManagedRaycastHit& hitInfo, float maxDistance, int layerMask)
{
    // Cleared ahead of the first early return, so that a miss, a short direction or absent
    // settings cannot leave the collider of an earlier query in the caller's struct.
    hitInfo.collider = nullptr;
    const float length = QueryDirectionLength(direction);
    if (!IsQueryDirection(length) || QueryManager() == nullptr)
        return false;
    RaycastHit hit;
    // Dividing by the length already measured gives a unit vector: (0, 0, -4) has length 4 and
    // becomes (0, 0, -1), so maxDistance does not scale with the direction's length. The cast
    // keeps the mask's bits: -1 becomes 0xFFFFFFFF, with all 32 layer bits set.
    if (!QueryManager()->Raycast(Ray(origin, direction / length), maxDistance, hit, static_cast<uint32_t>(layerMask)))
        return false;
    HitToManaged(hit, hitInfo);
    return true;
}

// Follows the same steps as the single raycast. The two points and the radius go to the manager as
// given; the direction alone is changed, to unit length.
bool Physics_CUSTOM_INTERNAL_CALL_Internal_CapsuleCast(const Vector3f& point1, const Vector3f& point2, float radius,
                                                       const Vector3f& direction, ManagedRaycastHit& hitInfo,
                                                       float maxDistance, int layerMask)
{
    hitInfo.collider = nullptr;
    const float length = QueryDirectionLength(direction);
    if (!IsQueryDirection(length) || QueryManager() == nullptr)
        return false;
    RaycastHit hit;
    if (!QueryManager()->CapsuleCast(point1, point2, radius, direction / length, maxDistance, hit,
                                     static_cast<uint32_t>(layerMask)))
        return false;
    HitToManaged(hit, hitInfo);
    return true;
}

bool Physics_CUSTOM_INTERNAL_CALL_Internal_RaycastTest(const Vector3f& origin, const Vector3f& direction,
                                                       float maxDistance, int layerMask)
{
    const float length = QueryDirectionLength(direction);
    // The order of the three operands matters: the division is reached only once the length has
    // passed, and the manager is dereferenced only once it is known to exist.
    return IsQueryDirection(length) && QueryManager() != nullptr &&
           QueryManager()->RaycastTest(Ray(origin, direction / length), maxDistance, static_cast<uint32_t>(layerMask));
}

// A query that could not run and one that hit nothing both give the array made from an empty list,
// so the caller cannot tell the two apart from the result.
MonoArray* Physics_CUSTOM_INTERNAL_CALL_RaycastAll(const Vector3f& origin, const Vector3f& direction, float maxDistance,
                                                   int layerMask)
{
    const float length = QueryDirectionLength(direction);
    if (!IsQueryDirection(length) || QueryManager() == nullptr)
        return HitListToManagedArray(kNoQueryHits);
    return HitListToManagedArray(
        QueryManager()->RaycastAll(Ray(origin, direction / length), maxDistance, static_cast<uint32_t>(layerMask)));
}

MonoArray* Physics_CUSTOM_INTERNAL_CALL_CapsuleCastAll(const Vector3f& point1, const Vector3f& point2, float radius,
                                                       const Vector3f& direction, float maxDistance, int layerMask)
{
    const float length = QueryDirectionLength(direction);
    if (!IsQueryDirection(length) || QueryManager() == nullptr)
        return HitListToManagedArray(kNoQueryHits);
    return HitListToManagedArray(QueryManager()->CapsuleCastAll(point1, point2, radius, direction / length, maxDistance,
                                                                static_cast<uint32_t>(layerMask)));
}

// There is no direction to check here, so the manager is the one guard. The empty braces stand for
// a collider list with no entries.
MonoArray* Physics_CUSTOM_INTERNAL_CALL_OverlapSphere(const Vector3f& position, float radius, int layerMask)
{
    if (QueryManager() == nullptr)
        return ColliderListToManagedArray({});
    return ColliderListToManagedArray(
        QueryManager()->OverlapSphere(position, radius, static_cast<uint32_t>(layerMask)));
}

// False also covers the case of no manager, so it does not prove that the space was examined.
bool Physics_CUSTOM_INTERNAL_CALL_CheckSphere(const Vector3f& position, float radius, int layerMask)
{
    return QueryManager() != nullptr && QueryManager()->CheckSphere(position, radius, static_cast<uint32_t>(layerMask));
}

bool Physics_CUSTOM_INTERNAL_CALL_CheckCapsule(const Vector3f& start, const Vector3f& end, float radius, int layerMask)
{
    return QueryManager() != nullptr &&
           QueryManager()->CheckCapsule(start, end, radius, static_cast<uint32_t>(layerMask));
}

void Physics_CUSTOM_IgnoreCollision(MonoObject* collider1, MonoObject* collider2, bool ignore)
{
    // The second collider is resolved and checked first, so when both are null the exception is
    // raised for collider2. The dereferences further down have no test of their own and rely on
    // the raising call not returning.
    Collider* second = ScriptingObjectArgument<Collider>(collider2);
    if (second == nullptr)
        Scripting::RaiseNullExceptionObject(collider2);
    Collider* first = ScriptingObjectArgument<Collider>(collider1);
    if (first == nullptr)
        Scripting::RaiseNullExceptionObject(collider1);
    // Reached after both arguments were checked, so a null collider raises even when there is no
    // manager to record the pair.
    if (QueryManager() != nullptr)
        QueryManager()->IgnoreCollision(*first, *second, ignore);
}

void Physics_CUSTOM_IgnoreLayerCollision(int layer1, int layer2, bool ignore)
{
    if (QueryManager() != nullptr)
        QueryManager()->IgnoreLayerCollision(layer1, layer2, ignore);
}

// Without a manager the answer is false, meaning that the pair is not ignored.
bool Physics_CUSTOM_GetIgnoreLayerCollision(int layer1, int layer2)
{
    return QueryManager() != nullptr && QueryManager()->GetIgnoreLayerCollision(layer1, layer2);
}

bool Rigidbody_CUSTOM_INTERNAL_CALL_SweepTest(MonoObject* self, const Vector3f& direction, ManagedRaycastHit& hitInfo,
                                              float maxDistance)
{
    // A direction too short to sweep along answers false before self is checked.
    hitInfo.collider = nullptr;
    const float length = QueryDirectionLength(direction);
    if (!IsQueryDirection(length))
        return false;
    // Resolved before the manager is looked at: with a usable direction, a null or destroyed body
    // raises even while no settings are loaded.
    Rigidbody& body = ScriptingSelf<Rigidbody>(self);
    if (QueryManager() == nullptr)
        return false;
    RaycastHit hit;
    // The managed call has no layer mask. The sweep gets the layer number of the body's own game
    // object instead, so this argument is an index and not a set of bits.
    if (!QueryManager()->SweepTest(body.GetActor(), direction / length, maxDistance,
                                   static_cast<int>(body.GetGameObject().GetLayer()), hit))
        return false;
    HitToManaged(hit, hitInfo);
    return true;
}

// Keeps the order of SweepTest: direction, then self, then manager. A short direction therefore
// gives the empty array even for a destroyed body.
MonoArray* Rigidbody_CUSTOM_INTERNAL_CALL_SweepTestAll(MonoObject* self, const Vector3f& direction, float maxDistance)
{
    const float length = QueryDirectionLength(direction);
    if (!IsQueryDirection(length))
        return HitListToManagedArray(kNoQueryHits);
    Rigidbody& body = ScriptingSelf<Rigidbody>(self);
    if (QueryManager() == nullptr)
        return HitListToManagedArray(kNoQueryHits);
    return HitListToManagedArray(QueryManager()->SweepTestAll(body.GetActor(), direction / length, maxDistance,
                                                              static_cast<int>(body.GetGameObject().GetLayer())));
}

MonoObject* ContactPoint_CUSTOM_ColliderFromInstanceId(int instanceID)
{
    // The id is looked up through a pointer to the base Object, so nothing here checks that it
    // belongs to a collider; the wrapper is made for whatever object the id resolves to.
    return Scripting::ScriptingWrapperFor(static_cast<Object*>(PPtr<Object>(instanceID)));
}

// The texture coordinate under a hit; a null or destroyed collider gives (0, 0), no exception.
Vector2f RaycastHit_CUSTOM_INTERNAL_CALL_CalculateRaycastTexCoord(MonoObject* collider, const Vector2f& barycentric,
                                                                  const Vector3f& point, int faceIndex, int texCoordSet)
{
    // Copied before the collider is resolved, so the calculation reads this local and not the
    // caller's storage.
    const Vector2f uv = barycentric;
    return CalculateRaycastTexCoord(ScriptingObjectArgument<Collider>(collider), uv, point, faceIndex, texCoordSet);
}
} // namespace

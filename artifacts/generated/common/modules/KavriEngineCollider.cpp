// KavriEngine.Collider (enabled, body, trigger, contact offset, its shared material and its own
// copy of it, bounds, its own ray test) and the
// box, sphere, capsule and mesh colliders' stored sizes; setters go through the components, which
// rebuild their shapes.
#include <algorithm>
#include "External/PhysicsKit/KitPhysics.h"
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/Ray.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsMath.h"
#include "Runtime/Physics/PrimitiveColliders.h"
#include "Runtime/Physics/Rigidbody.h"
#include "artifacts/generated/PhysicsScriptingHits.h"

namespace
{
// Connects scripts to the colliders' stored settings and answers two geometric queries. Shared
// properties resolve the managed object as a Collider, while box, sphere, capsule and mesh
// properties resolve it as that exact component type, since their sizes exist only there.
// Materials and meshes are assigned by instance ID and turned back into managed wrappers when
// read. The ray test is the only call that goes to the physics scene: it checks its inputs,
// queries this collider's shape alone and converts the hit for the script.
Collider& ColliderSelf(MonoObject* self) { return ScriptingSelf<Collider>(self); }

bool Collider_Get_Custom_PropEnabled(MonoObject* self) { return ColliderSelf(self).GetEnabled(); }
void Collider_Set_Custom_PropEnabled(MonoObject* self, bool value) { ColliderSelf(self).SetEnabled(value); }
MonoObject* Collider_Get_Custom_PropAttachedRigidbody(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(ColliderSelf(self).GetRigidbody());
}
bool Collider_Get_Custom_PropIsTrigger(MonoObject* self) { return ColliderSelf(self).GetIsTrigger(); }
void Collider_Set_Custom_PropIsTrigger(MonoObject* self, bool value) { ColliderSelf(self).SetIsTrigger(value); }
float Collider_Get_Custom_PropContactOffset(MonoObject* self) { return ColliderSelf(self).GetContactOffset(); }
void Collider_Set_Custom_PropContactOffset(MonoObject* self, float value)
{
    ColliderSelf(self).SetContactOffset(value);
}

// Returns the assigned material as it is and makes no copy, so reading it leaves the collider
// unchanged, unlike the material getter below.
MonoObject* Collider_Get_Custom_PropSharedMaterial(MonoObject* self)
{
    PhysicMaterial* material = ColliderSelf(self).GetMaterial();
    return Scripting::ScriptingWrapperFor(material);
}
void Collider_Set_Custom_PropSharedMaterial(MonoObject* self, MonoObject* material)
{
    // The managed material is reduced to its instance ID, and the collider refers to it through a
    // PPtr instead of holding the managed object.
    ColliderSelf(self).SetMaterial(PPtr<PhysicMaterial>(GetInstanceIDFromScriptingWrapper(material)));
}
// The collider's own copy of its material, made on first use (a "Default (Instance)" when it has
// none), which then becomes its material.
MonoObject* Collider_Get_Custom_PropMaterial(MonoObject* self)
{
    Collider& collider = ColliderSelf(self);
    PhysicMaterial* stored = collider.GetMaterial();
    // The collider's own ID is passed along so that the copy can be tied to this collider. If the
    // stored material is already that copy, the same pointer comes back.
    PhysicMaterial* own = PhysicMaterial::GetInstantiated(stored, collider.GetInstanceID());
    // Assigns only when a different material came back, so the first read changes the collider and
    // later reads do not call the setter again.
    if (own != stored)
        collider.SetMaterial(PPtr<PhysicMaterial>(own->GetInstanceID()));
    return Scripting::ScriptingWrapperFor(own);
}

// Clamps each axis separately to the bounding box. With bounds from (0, 0, 0) to (2, 2, 2), the
// position (5, 1, -3) gives (2, 1, 0), and a position inside the box comes back unchanged. The
// answer concerns the axis-aligned box, so for a sphere or a rotated box it may lie off the real
// surface.
Vector3f Collider_CUSTOM_INTERNAL_CALL_ClosestPointOnBounds(MonoObject* self, const Vector3f& position)
{
    const AABB bounds = ColliderSelf(self).GetBounds();
    const Vector3f low = bounds.GetMin(), high = bounds.GetMax();
    return Vector3f(std::clamp(position.x, low.x, high.x), std::clamp(position.y, low.y, high.y),
                    std::clamp(position.z, low.z, high.z));
}

void Collider_CUSTOM_INTERNAL_get_bounds(MonoObject* self, AABB& value) { value = ColliderSelf(self).GetBounds(); }

bool Collider_CUSTOM_INTERNAL_CALL_Internal_Raycast(MonoObject* self, const Ray& ray, ManagedRaycastHit& hitInfo,
                                                    float maxDistance)
{
    Collider& collider = ColliderSelf(self);
    // Cleared before any early return, so a failed test leaves no collider in the result. The
    // other fields are not written on a miss and mean something only when the function returns
    // true.
    hitInfo.collider = nullptr;
    PhysicsKit::Scene* scene = GetPhysicsScene();
    const float length = QueryDirectionLength(ray.GetDirection());
    // These checks must come before the query: the shape is dereferenced there and the direction
    // is divided by its length. A collider without a shape, a missing scene or an unusable
    // direction counts as a miss, not an error.
    if (scene == nullptr || collider.GetShape() == nullptr || !IsQueryDirection(length))
        return false;
    PhysicsKit::QueryHit kitHit;
    // The kit gets a direction of length one: (0, 0, 4) has length 4 and becomes (0, 0, 1), so the
    // distance is not scaled by the script's vector. An infinite maximum distance is lowered to
    // the largest finite float.
    if (!scene->raycastShape(*collider.GetShape(), ToKit(ray.GetOrigin()), ToKit(ray.GetDirection() / length),
                             std::min(maxDistance, 3.4028235e38f), kitHit))
        return false;
    RaycastHit hit;
    hit.point = FromKit(kitHit.position);
    hit.normal = FromKit(kitHit.normal);
    hit.distance = kitHit.distance;
    // The query tested a single shape, so the collider is known here and is not looked up from the
    // kit's hit.
    hit.collider = &collider;
    HitToManaged(hit, hitInfo);
    return true;
}

// Box properties ask for a BoxCollider directly, because the centre and size are not part of the
// Collider base.
void BoxCollider_CUSTOM_INTERNAL_get_center(MonoObject* self, Vector3f& value)
{
    value = ScriptingSelf<BoxCollider>(self).GetCenter();
}
void BoxCollider_CUSTOM_INTERNAL_set_center(MonoObject* self, const Vector3f& value)
{
    ScriptingSelf<BoxCollider>(self).SetCenter(value);
}
void BoxCollider_CUSTOM_INTERNAL_get_size(MonoObject* self, Vector3f& value)
{
    value = ScriptingSelf<BoxCollider>(self).GetSize();
}
void BoxCollider_CUSTOM_INTERNAL_set_size(MonoObject* self, const Vector3f& value)
{
    ScriptingSelf<BoxCollider>(self).SetSize(value);
}

void SphereCollider_CUSTOM_INTERNAL_get_center(MonoObject* self, Vector3f& value)
{
    value = ScriptingSelf<SphereCollider>(self).GetCenter();
}
void SphereCollider_CUSTOM_INTERNAL_set_center(MonoObject* self, const Vector3f& value)
{
    ScriptingSelf<SphereCollider>(self).SetCenter(value);
}
float SphereCollider_Get_Custom_PropRadius(MonoObject* self) { return ScriptingSelf<SphereCollider>(self).GetRadius(); }
void SphereCollider_Set_Custom_PropRadius(MonoObject* self, float value)
{
    ScriptingSelf<SphereCollider>(self).SetRadius(value);
}

void CapsuleCollider_CUSTOM_INTERNAL_get_center(MonoObject* self, Vector3f& value)
{
    value = ScriptingSelf<CapsuleCollider>(self).GetCenter();
}
void CapsuleCollider_CUSTOM_INTERNAL_set_center(MonoObject* self, const Vector3f& value)
{
    ScriptingSelf<CapsuleCollider>(self).SetCenter(value);
}
float CapsuleCollider_Get_Custom_PropRadius(MonoObject* self)
{
    return ScriptingSelf<CapsuleCollider>(self).GetRadius();
}
void CapsuleCollider_Set_Custom_PropRadius(MonoObject* self, float value)
{
    ScriptingSelf<CapsuleCollider>(self).SetRadius(value);
}
float CapsuleCollider_Get_Custom_PropHeight(MonoObject* self)
{
    return ScriptingSelf<CapsuleCollider>(self).GetHeight();
}
void CapsuleCollider_Set_Custom_PropHeight(MonoObject* self, float value)
{
    ScriptingSelf<CapsuleCollider>(self).SetHeight(value);
}
int CapsuleCollider_Get_Custom_PropDirection(MonoObject* self)
{
    return ScriptingSelf<CapsuleCollider>(self).GetDirection();
}
// The direction crosses as a plain integer in both directions, with no conversion or check in this
// layer.
void CapsuleCollider_Set_Custom_PropDirection(MonoObject* self, int value)
{
    ScriptingSelf<CapsuleCollider>(self).SetDirection(value);
}

MonoObject* MeshCollider_Get_Custom_PropSharedMesh(MonoObject* self)
{
    // The cast resolves the stored reference to the mesh itself, which is then given its managed
    // wrapper.
    return Scripting::ScriptingWrapperFor(static_cast<Mesh*>(ScriptingSelf<MeshCollider>(self).GetSharedMesh()));
}
void MeshCollider_Set_Custom_PropSharedMesh(MonoObject* self, MonoObject* mesh)
{
    // Assigned by instance ID, in the same way as the shared material.
    ScriptingSelf<MeshCollider>(self).SetSharedMesh(PPtr<Mesh>(GetInstanceIDFromScriptingWrapper(mesh)));
}
bool MeshCollider_Get_Custom_PropConvex(MonoObject* self) { return ScriptingSelf<MeshCollider>(self).GetConvex(); }
void MeshCollider_Set_Custom_PropConvex(MonoObject* self, bool value)
{
    ScriptingSelf<MeshCollider>(self).SetConvex(value);
}
} // namespace

// KavriEngine.Cloth: the component's settings, its simulated vertices and normals, the skinning
// coefficients (copied byte for byte, two floats each), the capsule colliders and the sphere
// collider pairs (stored as instance IDs), fading and the transform-motion reset.
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Physics/Cloth.h"
#include "Runtime/Physics/PrimitiveColliders.h"

namespace
{
// Passes scripts' cloth settings straight to the component and converts its arrays in both
// directions. Array getters allocate a new managed array and fill it from the component's list, so
// a script that edits the result changes nothing until it assigns the array back. Vectors and
// coefficients are copied as raw memory, which ties the native and managed layouts together.
// Colliders cross as object references on the managed side and as instance IDs on the native side,
// with ClothColliderInstanceID turning one into the other for both collider setters.
Cloth& ClothSelf(MonoObject* self) { return ScriptingSelf<Cloth>(self); }

// The managed ClothSphereColliderPair: two references, first and second.
struct ManagedSpherePair
{
    // The order and size of these two fields must match the managed struct, because array elements
    // are read and written in place through this type. With 8-byte pointers an element takes 16
    // bytes, so element 3 starts at byte 48.
    MonoObject* first;
    MonoObject* second;
};

float Cloth_Get_Custom_PropSleepThreshold(MonoObject* self) { return ClothSelf(self).GetSleepThreshold(); }
void Cloth_Set_Custom_PropSleepThreshold(MonoObject* self, float value) { ClothSelf(self).SetSleepThreshold(value); }
float Cloth_Get_Custom_PropBendingStiffness(MonoObject* self) { return ClothSelf(self).GetBendingStiffness(); }
void Cloth_Set_Custom_PropBendingStiffness(MonoObject* self, float value)
{
    ClothSelf(self).SetBendingStiffness(value);
}
float Cloth_Get_Custom_PropStretchingStiffness(MonoObject* self) { return ClothSelf(self).GetStretchingStiffness(); }
void Cloth_Set_Custom_PropStretchingStiffness(MonoObject* self, float value)
{
    ClothSelf(self).SetStretchingStiffness(value);
}
float Cloth_Get_Custom_PropDamping(MonoObject* self) { return ClothSelf(self).GetDamping(); }
void Cloth_Set_Custom_PropDamping(MonoObject* self, float value) { ClothSelf(self).SetDamping(value); }
void Cloth_CUSTOM_INTERNAL_get_externalAcceleration(MonoObject* self, Vector3f& value)
{
    value = ClothSelf(self).GetExternalAcceleration();
}
void Cloth_CUSTOM_INTERNAL_set_externalAcceleration(MonoObject* self, const Vector3f& value)
{
    ClothSelf(self).SetExternalAcceleration(value);
}
void Cloth_CUSTOM_INTERNAL_get_randomAcceleration(MonoObject* self, Vector3f& value)
{
    value = ClothSelf(self).GetRandomAcceleration();
}
void Cloth_CUSTOM_INTERNAL_set_randomAcceleration(MonoObject* self, const Vector3f& value)
{
    ClothSelf(self).SetRandomAcceleration(value);
}
bool Cloth_Get_Custom_PropUseGravity(MonoObject* self) { return ClothSelf(self).GetUseGravity(); }
void Cloth_Set_Custom_PropUseGravity(MonoObject* self, bool value) { ClothSelf(self).SetUseGravity(value); }
bool Cloth_Get_Custom_PropSelfCollision(MonoObject* self)
{
    ClothSelf(self);
    return false;
}
void Cloth_Set_Custom_PropSelfCollision(MonoObject* self, bool) { ClothSelf(self); }
bool Cloth_Get_Custom_PropEnabled(MonoObject* self) { return ClothSelf(self).GetEnabled(); }
void Cloth_Set_Custom_PropEnabled(MonoObject* self, bool value) { ClothSelf(self).SetEnabled(value); }

// Shared by the vertices and normals getters. The block copy depends on the managed Vector3 having
// the same layout as Vector3f: with three floats each, 4 vertices copy as 48 bytes.
MonoArray* Vector3Array(const dynamic_array<Vector3f>& values)
{
    const ScriptingManager* manager = GetScriptingManagerPtr();
    MonoClass* klass = manager != nullptr ? manager->GetCommonClasses().vector3 : nullptr;
    MonoArray* array = scripting_array_new(klass, values.size());
    // An empty list still returns an array, of length zero. It skips the copy because there is no
    // element 0 whose address could be taken.
    if (array != nullptr && !values.empty())
        std::memcpy(scripting_array_element_ptr(array, 0, sizeof(Vector3f)), values.data(),
                    values.size() * sizeof(Vector3f));
    return array;
}
MonoArray* Cloth_Get_Custom_PropVertices(MonoObject* self)
{
    return Vector3Array(ClothSelf(self).GetParticlePositions());
}
MonoArray* Cloth_Get_Custom_PropNormals(MonoObject* self) { return Vector3Array(ClothSelf(self).GetParticleNormals()); }

float Cloth_Get_Custom_PropFriction(MonoObject* self) { return ClothSelf(self).GetFriction(); }
void Cloth_Set_Custom_PropFriction(MonoObject* self, float value) { ClothSelf(self).SetFriction(value); }
float Cloth_Get_Custom_PropCollisionMassScale(MonoObject* self) { return ClothSelf(self).GetCollisionMassScale(); }
void Cloth_Set_Custom_PropCollisionMassScale(MonoObject* self, float value)
{
    ClothSelf(self).SetCollisionMassScale(value);
}
// These two cross as floats: 1 or 0 out, anything but 0 (NaN included) in is true.
float Cloth_Get_Custom_PropUseContinuousCollision(MonoObject* self)
{
    return ClothSelf(self).GetUseContinuousCollision() ? 1.0f : 0.0f;
}
void Cloth_Set_Custom_PropUseContinuousCollision(MonoObject* self, float value)
{
    // Comparing for equality and negating is what makes NaN true, since NaN equals nothing.
    // Negative zero equals 0 and so is false. The component keeps only a bool: a script that sets
    // 0.25 reads back 1.
    ClothSelf(self).SetUseContinuousCollision(!(value == 0));
}
float Cloth_Get_Custom_PropUseVirtualParticles(MonoObject* self)
{
    return ClothSelf(self).GetUseVirtualParticles() ? 1.0f : 0.0f;
}
void Cloth_Set_Custom_PropUseVirtualParticles(MonoObject* self, float value)
{
    // Same conversion as for continuous collision, so 0.5 is stored as true and read back as 1.
    ClothSelf(self).SetUseVirtualParticles(!(value == 0));
}
void Cloth_CUSTOM_INTERNAL_CALL_ClearTransformMotion(MonoObject* self) { ClothSelf(self).ClearTransformMotion(); }

MonoArray* Cloth_Get_Custom_PropCoefficients(MonoObject* self)
{
    const dynamic_array<ClothConstrainCoefficients>& coefficients = ClothSelf(self).GetCoefficients();
    // This class is found by assembly, namespace and name on every call, while the Vector3 and
    // sphere pair classes come from the scripting manager's common classes.
    MonoClass* klass = MonoManager::FindClassByName("KavriEngine.dll", "KavriEngine", "ClothSkinningCoefficient");
    MonoArray* array = scripting_array_new(klass, coefficients.size());
    // The element size passed here and the byte count below both use the native struct, so the
    // managed coefficient must stay the same size. At two floats each, 10 coefficients are 80
    // bytes.
    if (array != nullptr && !coefficients.empty())
        std::memcpy(scripting_array_element_ptr(array, 0, sizeof(ClothConstrainCoefficients)), coefficients.data(),
                    coefficients.size() * sizeof(ClothConstrainCoefficients));
    return array;
}
// Replaces all coefficients or none. The new array must have as many entries as the cloth now
// holds: with 100 stored, an array of 99 logs the error and leaves the 100 as they were.
void Cloth_Set_Custom_PropCoefficients(MonoObject* self, MonoArray* coefficients)
{
    const size_t count = mono_array_length_safe_wrapper(coefficients);
    Cloth& cloth = ClothSelf(self);
    if (count != cloth.GetCoefficients().size())
    {
        ErrorString("Number of coefficients must match number of vertices!");
        return;
    }
    // Reached only when the cloth has no coefficients either, so there is nothing to store and no
    // first element to point at.
    if (count == 0)
        return;
    // Passes a pointer straight into the managed array, without an intermediate copy. The count
    // was checked above, so the component reads exactly the array's elements.
    cloth.SetCoefficients(static_cast<const ClothConstrainCoefficients*>(
                              scripting_array_element_ptr(coefficients, 0, sizeof(ClothConstrainCoefficients))),
                          count);
}

float Cloth_Get_Custom_PropWorldVelocityScale(MonoObject* self) { return ClothSelf(self).GetWorldVelocityScale(); }
void Cloth_Set_Custom_PropWorldVelocityScale(MonoObject* self, float value)
{
    ClothSelf(self).SetWorldVelocityScale(value);
}
float Cloth_Get_Custom_PropWorldAccelerationScale(MonoObject* self)
{
    return ClothSelf(self).GetWorldAccelerationScale();
}
void Cloth_Set_Custom_PropWorldAccelerationScale(MonoObject* self, float value)
{
    ClothSelf(self).SetWorldAccelerationScale(value);
}
void Cloth_CUSTOM_SetEnabledFading(MonoObject* self, bool enabled, float interpolationTime)
{
    ClothSelf(self).SetEnabledFading(enabled, interpolationTime);
}
// The whole count crosses (a byte would turn 256 into 0 and 300 into 44).
uint32_t Cloth_Get_Custom_PropSolverFrequency(MonoObject* self) { return ClothSelf(self).GetSolverFrequency(); }
void Cloth_Set_Custom_PropSolverFrequency(MonoObject* self, uint32_t value)
{
    ClothSelf(self).SetSolverFrequency(value);
}

// Maps a null array element to instance ID 0, the value both setters store for an empty slot.
int ClothColliderInstanceID(MonoObject* element)
{
    return element != nullptr ? GetInstanceIDFromScriptingWrapper(element) : 0;
}

// The result has one element per stored entry, in the same order. Each ID is resolved to its
// collider at the time of the call, so the array reflects which colliders exist now.
MonoArray* Cloth_Get_Custom_PropCapsuleColliders(MonoObject* self)
{
    const dynamic_array<PPtr<CapsuleCollider>>& list = ClothSelf(self).GetCapsuleColliders();
    MonoArray* array = scripting_array_new(ClassIDToScriptingClass(ClassID(CapsuleCollider)), list.size());
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < list.size(); ++i)
        scripting_array_set_ref(array, i, Scripting::ScriptingWrapperFor(static_cast<CapsuleCollider*>(list[i])));
    return array;
}
void Cloth_Set_Custom_PropCapsuleColliders(MonoObject* self, MonoArray* colliders)
{
    // Null is an error and not a way to clear the list. To remove all capsules a script assigns an
    // empty array, which passes an empty list to the component.
    if (colliders == nullptr)
        Scripting::RaiseNullException("capsuleColliders array is null");
    Cloth& cloth = ClothSelf(self);
    const size_t count = mono_array_length_safe_wrapper(colliders);
    dynamic_array<PPtr<CapsuleCollider>> list(kMemTempAlloc);
    list.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        // The ID is kept only if it resolves to a capsule collider, otherwise 0 is stored. The
        // slot itself stays, so positions are preserved: an array of A, null, B gives three
        // entries with 0 in the middle.
        const int id = ClothColliderInstanceID(*scripting_array_ref_ptr(colliders, i));
        list.push_back(
            PPtr<CapsuleCollider>(static_cast<CapsuleCollider*>(PPtr<CapsuleCollider>(id)) != nullptr ? id : 0));
    }
    cloth.SetCapsuleColliders(list);
}

// Returns the pairs in stored order, with each half resolved separately, so a pair may have just
// one sphere.
MonoArray* Cloth_Get_Custom_PropSphereColliders(MonoObject* self)
{
    const dynamic_array<ClothSphereColliderPair>& list = ClothSelf(self).GetSphereColliders();
    const ScriptingManager* manager = GetScriptingManagerPtr();
    MonoClass* klass = manager != nullptr ? manager->GetCommonClasses().clothSphereColliderPair : nullptr;
    MonoArray* array = scripting_array_new(klass, list.size());
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < list.size(); ++i)
    {
        // The elements are structs held inside the array, so this points at the pair's own storage
        // and no object is created per pair.
        ManagedSpherePair* element =
            static_cast<ManagedSpherePair*>(scripting_array_element_ptr(array, i, sizeof(ManagedSpherePair)));
        element->first = Scripting::ScriptingWrapperFor(static_cast<SphereCollider*>(list[i].first));
        element->second = Scripting::ScriptingWrapperFor(static_cast<SphereCollider*>(list[i].second));
    }
    return array;
}
void Cloth_Set_Custom_PropSphereColliders(MonoObject* self, MonoArray* colliders)
{
    // As with the capsules, null raises an exception and an empty array clears the list.
    if (colliders == nullptr)
        Scripting::RaiseNullException("sphereColliders array is null");
    Cloth& cloth = ClothSelf(self);
    const size_t count = mono_array_length_safe_wrapper(colliders);
    dynamic_array<ClothSphereColliderPair> list(kMemTempAlloc);
    list.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        const ManagedSpherePair* element =
            static_cast<const ManagedSpherePair*>(scripting_array_element_ptr(colliders, i, sizeof(ManagedSpherePair)));
        // Each half is converted on its own: a pair of collider 12 and null is stored as 12 and 0.
        // Unlike the capsule setter, this one does not resolve the IDs first, so a nonzero ID is
        // stored even if it finds no collider.
        list.push_back(ClothSphereColliderPair(PPtr<SphereCollider>(ClothColliderInstanceID(element->first)),
                                               PPtr<SphereCollider>(ClothColliderInstanceID(element->second))));
    }
    // The component gets the complete list in one call, after every element has been converted.
    // The temporary list ends with this function.
    cloth.SetSphereColliders(list);
}
} // namespace

/*
 * Turns physics query results into managed records and arrays, and measures query directions.
 * Single hits and hit arrays share the copying of plain values and differ in how the collider's
 * reference is stored.
 */
#include "artifacts/generated/PhysicsScriptingHits.h"
#include <cmath>
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/Physics/Collider.h"

namespace
{
// Every field but the collider, which needs a wrapper (and, in a managed array, a write barrier).
void CopyHitValues(const RaycastHit& hit, ManagedRaycastHit& managed)
{
    managed.point = hit.point;
    managed.normal = hit.normal;
    managed.faceID = hit.faceID;
    managed.distance = hit.distance;
    managed.uv = hit.uv;
}
} // namespace

void HitToManaged(const RaycastHit& hit, ManagedRaycastHit& managed)
{
    CopyHitValues(hit, managed);
    // A plain assignment suffices because the record is on the caller's stack, not in the managed
    // heap.
    managed.collider = Scripting::ScriptingWrapperFor(hit.collider);
}

MonoArray* HitListToManagedArray(const std::vector<RaycastHit>& hits)
{
    const CommonScriptingClasses* classes = GetCommonScriptingClassesPtr();
    // Checked before allocating; callers get null, not an empty array, while the class is unknown.
    if (classes == nullptr || classes->raycastHit == nullptr)
        return nullptr;
    MonoArray* array = scripting_array_new(classes->raycastHit, hits.size());
    for (size_t i = 0; i < hits.size(); ++i)
    {
        auto* element =
            static_cast<ManagedRaycastHit*>(scripting_array_element_ptr(array, i, sizeof(ManagedRaycastHit)));
        CopyHitValues(hits[i], *element);
        typedef void (*StoreFunction)(void* slot, MonoObject* value);
        // The element lies in the managed heap, so the collector must be told of the stored
        // reference.
        reinterpret_cast<StoreFunction>(MonoApi::mono_gc_wbarrier_generic_store)(
            &element->collider, Scripting::ScriptingWrapperFor(hits[i].collider));
    }
    return array;
}

MonoArray* ColliderListToManagedArray(const std::vector<Collider*>& colliders)
{
    MonoArray* array = scripting_array_new(ClassIDToScriptingClass(ClassID(Collider)), colliders.size());
    // The copy helper takes Object pointers, so the list is converted element by element first.
    std::vector<Object*> objects(colliders.begin(), colliders.end());
    CopyObjectArrayToManaged(array, objects.data(), static_cast<int>(objects.size()), 0);
    return array;
}

float QueryDirectionLength(const Vector3f& d)
{
    // Squaring in double avoids float overflow: a component of 1e30 squares to 1e60, yet the
    // length fits a float again. (3, 4, 0) gives 5.
    return static_cast<float>(std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z));
}

// A NaN length fails the comparison and so counts as no direction.
bool IsQueryDirection(float length) { return length > 0.00001f; }

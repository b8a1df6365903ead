// KavriEngine.Physics2D's queries: rays, lines and circle and box casts as RaycastHit2D records
// (the engine's record with the collider's managed wrapper in its last field), the 3D ray
// intersection, and point, circle and area overlaps as colliders. Every call is static and raises
// nothing: invalid geometry, a null results array and a missing world give no result. The
// "NonAlloc" forms write the first hits (or colliders) into the caller's array and return how many;
// the single-hit ray and line stop at the nearest collider.
#include <algorithm>
#include <vector>
#include "Runtime/Foundation/Math/Ray.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Modules/IPhysics2D.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DQueries.h"
#include "Runtime/Physics2D/QueryFilter2D.h"

namespace
{
// The managed record, field for field the engine's.
struct ManagedRaycastHit2D
{
    // The order and types of the fields must follow the managed struct, because scripts read this
    // memory directly. With two-float vectors on a 64-bit platform, the three vectors take bytes 0
    // to 23, the two floats 24 to 31 and the reference 32 to 39, 40 bytes in all.
    Vector2f centroid;
    Vector2f point;
    Vector2f normal;
    float distance;
    float fraction;
    // Takes the place of the engine record's collider pointer. It holds a managed object, so the
    // native pointer must never be copied into it as it is.
    MonoObject* collider;
};
// Compares the total sizes only. Two fields of the same type could change places without failing
// it, so the order has to be kept by hand.
static_assert(sizeof(ManagedRaycastHit2D) == sizeof(RaycastHit2D), "the managed hit is the engine's record");

// Gathers the three limits that the 2D queries share. They are stored as given: a minimum depth
// above the maximum is neither swapped nor refused here. Members of the filter not named here keep
// the values its construction gives them.
Physics2D::QueryFilter2D Filter(int layerMask, float minDepth, float maxDepth)
{
    Physics2D::QueryFilter2D filter;
    filter.layerMask = layerMask;
    filter.minDepth = minDepth;
    filter.maxDepth = maxDepth;
    return filter;
}

// Every field but the collider, which needs a wrapper (and, in a managed array, a write barrier).
void CopyHitValues(const RaycastHit2D& hit, ManagedRaycastHit2D& managed)
{
    // These five fields are plain values without references, so ordinary assignment is enough even
    // when the record lies inside a managed array.
    managed.centroid = hit.centroid;
    managed.point = hit.point;
    managed.normal = hit.normal;
    managed.distance = hit.distance;
    managed.fraction = hit.fraction;
}

// Stores a reference into managed memory through Mono's write barrier. A generational collector
// has to learn when an older object starts to point at a younger one. With a plain assignment it
// could miss the reference and collect or move the wrapper while the array still points at its old
// place.
void StoreReference(MonoObject** slot, MonoObject* value)
{
    // The entry point is cast to this type before the call, so the type has to match Mono's real
    // signature. The compiler cannot check that through the cast.
    typedef void (*StoreFunction)(void* slot, MonoObject* value);
    reinterpret_cast<StoreFunction>(MonoApi::mono_gc_wbarrier_generic_store)(slot, value);
}

// The first hit into the caller's record on its stack; an empty record without one.
void FirstHit(const std::vector<RaycastHit2D>& hits, ManagedRaycastHit2D& managed)
{
    // Cleared before the test for hits, so a miss leaves no values from an earlier query behind:
    // the collider is null and the distance 0.
    managed = ManagedRaycastHit2D();
    if (hits.empty())
        return;
    // Only element 0 counts, so the order in which the query filled the list decides which hit the
    // script sees.
    CopyHitValues(hits[0], managed);
    // Plain assignment is enough here, because the record is on the caller's stack and not in the
    // managed heap. WriteHits needs the barrier for the same field.
    managed.collider = Scripting::ScriptingWrapperFor(hits[0].collider);
}

// Writes the first hits into the managed array; returns how many.
int WriteHits(const std::vector<RaycastHit2D>& hits, MonoArray* results)
{
    // Bounded by both lengths: 5 hits and an array of 3 write 3, while 2 hits and an array of 10
    // write 2 and leave elements 2 to 9 as they were. The cast gives std::min two arguments of one
    // type.
    const size_t count = std::min(hits.size(), size_t(mono_array_length_safe_wrapper(results)));
    for (size_t i = 0; i < count; ++i)
    {
        // The array holds the records themselves, not references to them, so the address is found
        // by stepping the record's size. A size other than the managed struct's would land in the
        // middle of elements.
        auto* element =
            static_cast<ManagedRaycastHit2D*>(scripting_array_element_ptr(results, i, sizeof(ManagedRaycastHit2D)));
        CopyHitValues(hits[i], *element);
        // The element lies in the managed heap, so its reference goes through the barrier, after
        // the plain values.
        StoreReference(&element->collider, Scripting::ScriptingWrapperFor(hits[i].collider));
    }
    return int(count);
}

// Makes an array exactly as long as the hit list. No hits therefore give an array of length 0,
// while null means that the record's managed class is not available.
MonoArray* NewHitArray(const std::vector<RaycastHit2D>& hits)
{
    const CommonScriptingClasses* classes = GetCommonScriptingClassesPtr();
    if (classes == nullptr || classes->raycastHit2D == nullptr)
        return nullptr;
    MonoArray* array = scripting_array_new(classes->raycastHit2D, hits.size());
    // The returned count is not needed, since the array was made with room for every hit.
    WriteHits(hits, array);
    return array;
}

// Null stands for no collider found. Otherwise the first in the query's order is taken and the
// rest are ignored.
MonoObject* FirstCollider(const std::vector<Collider2D*>& colliders)
{
    return colliders.empty() ? nullptr : Scripting::ScriptingWrapperFor(colliders[0]);
}

MonoArray* NewColliderArray(const std::vector<Collider2D*>& colliders)
{
    MonoArray* array = scripting_array_new(ClassIDToScriptingClass(ClassID(Collider2D)), colliders.size());
    // A vector of Collider2D pointers cannot be passed as an array of Object pointers, even though
    // each pointer converts by itself. This copy converts them one by one and keeps their order.
    const std::vector<Object*> objects(colliders.begin(), colliders.end());
    CopyObjectArrayToManaged(array, objects.data(), int(objects.size()), 0);
    return array;
}

// The first colliders into the managed array (the rest of it left as it is); returns how many.
int WriteColliders(const std::vector<Collider2D*>& colliders, MonoArray* results)
{
    // The same bound as in WriteHits: 4 colliders and an array of 2 give 2.
    const size_t count = std::min(colliders.size(), size_t(mono_array_length_safe_wrapper(results)));
    // The elements are references here, not records, so each is set whole by the array helper and
    // no element address is worked out.
    for (size_t i = 0; i < count; ++i)
        scripting_array_set_ref(results, i, Scripting::ScriptingWrapperFor(colliders[i]));
    return int(count);
}

void Physics2D_CUSTOM_INTERNAL_CALL_Internal_Linecast(const Vector2f& start, const Vector2f& end, int layerMask,
                                                      float minDepth, float maxDepth, ManagedRaycastHit2D& hit)
{
    const Physics2D::QueryFilter2D filter = Filter(layerMask, minDepth, maxDepth);
    std::vector<RaycastHit2D> hits;
    // The last argument asks for one hit at most, which is all FirstHit uses.
    Physics2D::Linecast(start, end, filter, hits, 1);
    FirstHit(hits, hit);
}
MonoArray* Physics2D_CUSTOM_INTERNAL_CALL_LinecastAll(const Vector2f& start, const Vector2f& end, int layerMask,
                                                      float minDepth, float maxDepth)
{
    const Physics2D::QueryFilter2D filter = Filter(layerMask, minDepth, maxDepth);
    std::vector<RaycastHit2D> hits;
    // Called without a limit, so the list holds all the hits that pass the filter.
    Physics2D::Linecast(start, end, filter, hits);
    return NewHitArray(hits);
}
int Physics2D_CUSTOM_INTERNAL_CALL_LinecastNonAlloc(const Vector2f& start, const Vector2f& end, MonoArray* results,
                                                    int layerMask, float minDepth, float maxDepth)
{
    // With no room for a result the query is skipped, as its hits could not be stored. The test
    // also covers a null array, whose length counts as 0 here.
    if (mono_array_length_safe_wrapper(results) == 0)
        return 0;
    const Physics2D::QueryFilter2D filter = Filter(layerMask, minDepth, maxDepth);
    std::vector<RaycastHit2D> hits;
    // The array's length does not limit the query itself. All hits are gathered first and
    // WriteHits cuts the list, so a short array saves no query time.
    Physics2D::Linecast(start, end, filter, hits);
    return WriteHits(hits, results);
}
void Physics2D_CUSTOM_INTERNAL_CALL_Internal_Raycast(const Vector2f& origin, const Vector2f& direction, float distance,
                                                     int layerMask, float minDepth, float maxDepth,
                                                     ManagedRaycastHit2D& hit)
{
    const Physics2D::QueryFilter2D filter = Filter(layerMask, minDepth, maxDepth);
    std::vector<RaycastHit2D> hits;
    // Limited to one hit like the single line. Direction and distance are passed as given, with no
    // normalizing here.
    Physics2D::Raycast(origin, direction, distance, filter, hits, 1);
    FirstHit(hits, hit);
}
MonoArray* Physics2D_CUSTOM_INTERNAL_CALL_RaycastAll(const Vector2f& origin, const Vector2f& direction, float distance,
                                                     int layerMask, float minDepth, float maxDepth)
{
    const Physics2D::QueryFilter2D filter = Filter(layerMask, minDepth, maxDepth);
    std::vector<RaycastHit2D> hits;
    Physics2D::Raycast(origin, direction, distance, filter, hits);
    return NewHitArray(hits);
}
int Physics2D_CUSTOM_INTERNAL_CALL_RaycastNonAlloc(const Vector2f& origin, const Vector2f& direction, float distance,
                                                   MonoArray* results, int layerMask, float minDepth, float maxDepth)
{
    // Answers 0 before any filter or list is made, as in the line form.
    if (mono_array_length_safe_wrapper(results) == 0)
        return 0;
    const Physics2D::QueryFilter2D filter = Filter(layerMask, minDepth, maxDepth);
    std::vector<RaycastHit2D> hits;
    Physics2D::Raycast(origin, direction, distance, filter, hits);
    return WriteHits(hits, results);
}
void Physics2D_CUSTOM_INTERNAL_CALL_Internal_CircleCast(const Vector2f& origin, float radius, const Vector2f& direction,
                                                        float distance, int layerMask, float minDepth, float maxDepth,
                                                        ManagedRaycastHit2D& hit)
{
    const Physics2D::QueryFilter2D filter = Filter(layerMask, minDepth, maxDepth);
    std::vector<RaycastHit2D> hits;
    // No limit is passed, unlike for the single ray and line: the whole list is gathered and
    // FirstHit takes its first entry.
    Physics2D::CircleCast(origin, radius, direction, distance, filter, hits);
    FirstHit(hits, hit);
}
MonoArray* Physics2D_CUSTOM_INTERNAL_CALL_CircleCastAll(const Vector2f& origin, float radius, const Vector2f& direction,
                                                        float distance, int layerMask, float minDepth, float maxDepth)
{
    const Physics2D::QueryFilter2D filter = Filter(layerMask, minDepth, maxDepth);
    std::vector<RaycastHit2D> hits;
    Physics2D::CircleCast(origin, radius, direction, distance, filter, hits);
    return NewHitArray(hits);
}
int Physics2D_CUSTOM_INTERNAL_CALL_CircleCastNonAlloc(const Vector2f& origin, float radius, const Vector2f& direction,
                                                      float distance, MonoArray* results, int layerMask, float minDepth,
                                                      float maxDepth)
{
    if (mono_array_length_safe_wrapper(results) == 0)
        return 0;
    const Physics2D::QueryFilter2D filter = Filter(layerMask, minDepth, maxDepth);
    std::vector<RaycastHit2D> hits;
    // Gathers every hit of the moving circle, then keeps as many as fit. A return value equal to
    // the array's length may therefore mean that more were found.
    Physics2D::CircleCast(origin, radius, direction, distance, filter, hits);
    return WriteHits(hits, results);
}
void Physics2D_CUSTOM_INTERNAL_CALL_Internal_BoxCast(const Vector2f& origin, const Vector2f& size, float angle,
                                                     const Vector2f& direction, float distance, int layerMask,
                                                     float minDepth, float maxDepth, ManagedRaycastHit2D& hit)
{
    const Physics2D::QueryFilter2D filter = Filter(layerMask, minDepth, maxDepth);
    std::vector<RaycastHit2D> hits;
    // The size and the angle go on unchanged, so their meaning and any check of them belong to the
    // query. Origin, size and direction share one type, and their order must be kept.
    Physics2D::BoxCast(origin, size, angle, direction, distance, filter, hits);
    FirstHit(hits, hit);
}
MonoArray* Physics2D_CUSTOM_INTERNAL_CALL_BoxCastAll(const Vector2f& origin, const Vector2f& size, float angle,
                                                     const Vector2f& direction, float distance, int layerMask,
                                                     float minDepth, float maxDepth)
{
    const Physics2D::QueryFilter2D filter = Filter(layerMask, minDepth, maxDepth);
    std::vector<RaycastHit2D> hits;
    Physics2D::BoxCast(origin, size, angle, direction, distance, filter, hits);
    return NewHitArray(hits);
}
int Physics2D_CUSTOM_INTERNAL_CALL_BoxCastNonAlloc(const Vector2f& origin, const Vector2f& size, float angle,
                                                   const Vector2f& direction, float distance, MonoArray* results,
                                                   int layerMask, float minDepth, float maxDepth)
{
    // The three cast families and the ray intersection share this early return for an array
    // without room.
    if (mono_array_length_safe_wrapper(results) == 0)
        return 0;
    const Physics2D::QueryFilter2D filter = Filter(layerMask, minDepth, maxDepth);
    std::vector<RaycastHit2D> hits;
    Physics2D::BoxCast(origin, size, angle, direction, distance, filter, hits);
    return WriteHits(hits, results);
}
void Physics2D_CUSTOM_INTERNAL_CALL_Internal_GetRayIntersection(const Ray& ray, float distance, int layerMask,
                                                                ManagedRaycastHit2D& hit)
{
    std::vector<RaycastHit2D> hits;
    // Takes the layer mask directly instead of a filter, so this query has no depth limits. The
    // ray is split into its origin and direction, and the hits come back in the same 2D record as
    // for the casts.
    Physics2D::GetRayIntersection(ray.GetOrigin(), ray.GetDirection(), distance, layerMask, hits);
    FirstHit(hits, hit);
}
MonoArray* Physics2D_CUSTOM_INTERNAL_CALL_GetRayIntersectionAll(const Ray& ray, float distance, int layerMask)
{
    std::vector<RaycastHit2D> hits;
    Physics2D::GetRayIntersection(ray.GetOrigin(), ray.GetDirection(), distance, layerMask, hits);
    // Shares the array builder with the 2D casts, so a ray without hits also gives an empty array.
    return NewHitArray(hits);
}
int Physics2D_CUSTOM_INTERNAL_CALL_GetRayIntersectionNonAlloc(const Ray& ray, MonoArray* results, float distance,
                                                              int layerMask)
{
    if (mono_array_length_safe_wrapper(results) == 0)
        return 0;
    std::vector<RaycastHit2D> hits;
    Physics2D::GetRayIntersection(ray.GetOrigin(), ray.GetDirection(), distance, layerMask, hits);
    return WriteHits(hits, results);
}
MonoObject* Physics2D_CUSTOM_INTERNAL_CALL_OverlapPoint(const Vector2f& point, int layerMask, float minDepth,
                                                        float maxDepth)
{
    const Physics2D::QueryFilter2D filter = Filter(layerMask, minDepth, maxDepth);
    std::vector<Collider2D*> colliders;
    // Collects every collider at the point although only the first is returned.
    Physics2D::OverlapPoint(point, filter, colliders);
    return FirstCollider(colliders);
}
MonoArray* Physics2D_CUSTOM_INTERNAL_CALL_OverlapPointAll(const Vector2f& point, int layerMask, float minDepth,
                                                          float maxDepth)
{
    const Physics2D::QueryFilter2D filter = Filter(layerMask, minDepth, maxDepth);
    std::vector<Collider2D*> colliders;
    Physics2D::OverlapPoint(point, filter, colliders);
    return NewColliderArray(colliders);
}
// There is no early return for an array without room, unlike in the casts: the query runs anyway
// and WriteColliders then writes nothing and returns 0.
int Physics2D_CUSTOM_INTERNAL_CALL_OverlapPointNonAlloc(const Vector2f& point, MonoArray* results, int layerMask,
                                                        float minDepth, float maxDepth)
{
    const Physics2D::QueryFilter2D filter = Filter(layerMask, minDepth, maxDepth);
    std::vector<Collider2D*> colliders;
    Physics2D::OverlapPoint(point, filter, colliders);
    return WriteColliders(colliders, results);
}
MonoObject* Physics2D_CUSTOM_INTERNAL_CALL_OverlapCircle(const Vector2f& point, float radius, int layerMask,
                                                         float minDepth, float maxDepth)
{
    const Physics2D::QueryFilter2D filter = Filter(layerMask, minDepth, maxDepth);
    std::vector<Collider2D*> colliders;
    // The radius is not checked here. When the query leaves the list empty, the script gets null.
    Physics2D::OverlapCircle(point, radius, filter, colliders);
    return FirstCollider(colliders);
}
MonoArray* Physics2D_CUSTOM_INTERNAL_CALL_OverlapCircleAll(const Vector2f& point, float radius, int layerMask,
                                                           float minDepth, float maxDepth)
{
    const Physics2D::QueryFilter2D filter = Filter(layerMask, minDepth, maxDepth);
    std::vector<Collider2D*> colliders;
    Physics2D::OverlapCircle(point, radius, filter, colliders);
    // The array has one element for each collider found, so its length is the count and no element
    // is left unfilled by a short result.
    return NewColliderArray(colliders);
}
int Physics2D_CUSTOM_INTERNAL_CALL_OverlapCircleNonAlloc(const Vector2f& point, float radius, MonoArray* results,
                                                         int layerMask, float minDepth, float maxDepth)
{
    const Physics2D::QueryFilter2D filter = Filter(layerMask, minDepth, maxDepth);
    std::vector<Collider2D*> colliders;
    Physics2D::OverlapCircle(point, radius, filter, colliders);
    return WriteColliders(colliders, results);
}
MonoObject* Physics2D_CUSTOM_INTERNAL_CALL_OverlapArea(const Vector2f& pointA, const Vector2f& pointB, int layerMask,
                                                       float minDepth, float maxDepth)
{
    const Physics2D::QueryFilter2D filter = Filter(layerMask, minDepth, maxDepth);
    std::vector<Collider2D*> colliders;
    // The two corners are passed in the order given. Nothing here sorts them into a lower and an
    // upper one.
    Physics2D::OverlapArea(pointA, pointB, filter, colliders);
    return FirstCollider(colliders);
}
MonoArray* Physics2D_CUSTOM_INTERNAL_CALL_OverlapAreaAll(const Vector2f& pointA, const Vector2f& pointB, int layerMask,
                                                         float minDepth, float maxDepth)
{
    const Physics2D::QueryFilter2D filter = Filter(layerMask, minDepth, maxDepth);
    std::vector<Collider2D*> colliders;
    Physics2D::OverlapArea(pointA, pointB, filter, colliders);
    return NewColliderArray(colliders);
}
int Physics2D_CUSTOM_INTERNAL_CALL_OverlapAreaNonAlloc(const Vector2f& pointA, const Vector2f& pointB,
                                                       MonoArray* results, int layerMask, float minDepth,
                                                       float maxDepth)
{
    const Physics2D::QueryFilter2D filter = Filter(layerMask, minDepth, maxDepth);
    std::vector<Collider2D*> colliders;
    Physics2D::OverlapArea(pointA, pointB, filter, colliders);
    // Elements past the returned count keep their old references, so a script that reuses its
    // array has to stop at the count.
    return WriteColliders(colliders, results);
}
} // namespace

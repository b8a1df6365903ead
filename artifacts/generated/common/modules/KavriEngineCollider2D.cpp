// KavriEngine.Collider2D with its box, circle, edge and polygon kinds: every call checks self (a null or
// destroyed collider raises a NullReferenceException with an empty message) and goes through the
// component, which refuses values that are not finite with a message and rebuilds its shapes on a
// change. Collider arguments that are null or destroyed reach the component as null and raise
// nothing. Points cross as Vector2 arrays, element by element.
#include <vector>
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace
{
// Turns managed collider objects into engine components and forwards one component call per
// binding, returning a plain value, a filled out reference, a managed wrapper or a new managed
// array. The base-class bindings share this resolver, while the circle, box, edge and polygon
// bindings resolve self straight to their own type. Point lists come in through PathOfArray and go
// out through NewVector2Array, and both copy, so component and script do not share storage.
// CheckPathIndex guards the indexed polygon calls, after self is resolved and before a path is
// read or replaced. No state is kept between calls.
Collider2D& Collider2DSelf(MonoObject* self) { return ScriptingSelf<Collider2D>(self); }

// Points cross as Vector2 arrays; a null array holds no points.
MonoArray* NewVector2Array(const Vector2f* points, size_t count)
{
    // Without a manager a null element class goes to the array call, which is one reason the
    // result is tested before it is filled.
    const ScriptingManager* manager = GetScriptingManagerPtr();
    MonoArray* array = scripting_array_new(manager != nullptr ? manager->GetCommonClasses().vector2 : nullptr, count);
    // Testing array in the loop condition covers a null result: nothing is written and the null
    // goes back to the caller. With a count of 0 the body does not run, so a null points pointer
    // is allowed then; the polygon getter relies on that.
    for (size_t i = 0; array != nullptr && i < count; ++i)
        *static_cast<Vector2f*>(scripting_array_element_ptr(array, i, sizeof(Vector2f))) = points[i];
    return array;
}
// Copies a managed array into a native path under the physics memory label, so what the component
// receives no longer depends on the managed array.
Polygon2D::Path PathOfArray(MonoArray* array)
{
    Polygon2D::Path path(kMemPhysics);
    // The resized elements hold no defined values yet, so the loop must write each one before the
    // path is read. Three points give size 3 and writes at 0, 1 and 2; a length of 0 skips the
    // loop and returns an empty path.
    path.resize_uninitialized(mono_array_length_safe_wrapper(array));
    for (size_t i = 0; i < path.size(); ++i)
        path[i] = *static_cast<const Vector2f*>(scripting_array_element_ptr(array, i, sizeof(Vector2f)));
    return path;
}

bool Collider2D_Get_Custom_PropIsTrigger(MonoObject* self) { return Collider2DSelf(self).GetIsTrigger(); }
void Collider2D_Set_Custom_PropIsTrigger(MonoObject* self, bool value) { Collider2DSelf(self).SetIsTrigger(value); }
bool Collider2D_Get_Custom_PropUsedByEffector(MonoObject* self) { return Collider2DSelf(self).GetUsedByEffector(); }
void Collider2D_Set_Custom_PropUsedByEffector(MonoObject* self, bool value)
{
    Collider2DSelf(self).SetUsedByEffector(value);
}
// If self is refused, the raise comes before the assignment and the caller's value stays as it
// was.
void Collider2D_CUSTOM_INTERNAL_get_offset(MonoObject* self, Vector2f& value)
{
    value = Collider2DSelf(self).GetOffset();
}
void Collider2D_CUSTOM_INTERNAL_set_offset(MonoObject* self, const Vector2f& value)
{
    // The argument is copied to a local before self is resolved, so the component gets a reference
    // to native storage instead of the caller's. The other Vector2 setters and OverlapPoint follow
    // the same order.
    const Vector2f offset = value;
    Collider2DSelf(self).SetOffset(offset);
}
MonoObject* Collider2D_Get_Custom_PropAttachedRigidbody(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(Collider2DSelf(self).GetAttachedRigidbody());
}
int Collider2D_Get_Custom_PropShapeCount(MonoObject* self) { return Collider2DSelf(self).GetShapeCount(); }
void Collider2D_CUSTOM_INTERNAL_get_bounds(MonoObject* self, AABB& value) { value = Collider2DSelf(self).GetBounds(); }
int Collider2D_Get_Custom_PropErrorState(MonoObject* self) { return Collider2DSelf(self).GetErrorState(); }
bool Collider2D_CUSTOM_INTERNAL_CALL_OverlapPoint(MonoObject* self, const Vector2f& point)
{
    const Vector2f value = point;
    return Collider2DSelf(self).OverlapPoint(value);
}
MonoObject* Collider2D_Get_Custom_PropSharedMaterial(MonoObject* self)
{
    PhysicsMaterial2D* material = Collider2DSelf(self).GetSharedMaterial();
    return Scripting::ScriptingWrapperFor(material);
}
void Collider2D_Set_Custom_PropSharedMaterial(MonoObject* self, MonoObject* material)
{
    // Self is resolved before the material is looked at, so a bad collider raises whatever the
    // material argument is.
    Collider2D& collider = Collider2DSelf(self);
    // The material travels as an instance ID inside a PPtr, so its native object is not
    // dereferenced here.
    collider.SetSharedMaterial(PPtr<PhysicsMaterial2D>(GetInstanceIDFromScriptingWrapper(material)));
}
bool Collider2D_CUSTOM_IsTouching(MonoObject* self, MonoObject* other)
{
    const Collider2D& collider = Collider2DSelf(self);
    const Collider2D* touched = ScriptingObjectArgument<Collider2D>(other);
    // The null test has to come first: it answers false for a missing other collider and keeps
    // *touched from dereferencing null.
    return touched != nullptr && collider.IsTouching(*touched);
}
bool Collider2D_CUSTOM_IsTouchingLayers(MonoObject* self, int layerMask)
{
    return Collider2DSelf(self).IsTouchingLayers(layerMask);
}

float CircleCollider2D_Get_Custom_PropRadius(MonoObject* self)
{
    return ScriptingSelf<CircleCollider2D>(self).GetRadius();
}
void CircleCollider2D_Set_Custom_PropRadius(MonoObject* self, float value)
{
    ScriptingSelf<CircleCollider2D>(self).SetRadius(value);
}

void BoxCollider2D_CUSTOM_INTERNAL_get_size(MonoObject* self, Vector2f& value)
{
    value = ScriptingSelf<BoxCollider2D>(self).GetSize();
}
void BoxCollider2D_CUSTOM_INTERNAL_set_size(MonoObject* self, const Vector2f& value)
{
    const Vector2f size = value;
    ScriptingSelf<BoxCollider2D>(self).SetSize(size);
}

// The stored defaults, with the shapes rebuilt from them so that they never keep the old path.
void EdgeCollider2D_CUSTOM_Reset(MonoObject* self)
{
    EdgeCollider2D& edge = ScriptingSelf<EdgeCollider2D>(self);
    edge.Reset();
    // Has to follow Reset: run before it, the rebuild would use the previous points and leave the
    // shapes out of step with the stored defaults.
    edge.RecreateFixtures(true);
}
int EdgeCollider2D_Get_Custom_PropEdgeCount(MonoObject* self)
{
    return ScriptingSelf<EdgeCollider2D>(self).GetEdgeCount();
}
int EdgeCollider2D_Get_Custom_PropPointCount(MonoObject* self)
{
    return ScriptingSelf<EdgeCollider2D>(self).GetPointCount();
}
MonoArray* EdgeCollider2D_Get_Custom_PropPoints(MonoObject* self)
{
    // This refers to the collider's own points, so the copy below is what lets a script edit the
    // array without altering the collider. An edit takes effect once the array is assigned back
    // through the setter.
    const std::vector<Vector2f>& points = ScriptingSelf<EdgeCollider2D>(self).GetPoints();
    return NewVector2Array(points.data(), points.size());
}
// A null array is no points, which the collider refuses with its message.
void EdgeCollider2D_Set_Custom_PropPoints(MonoObject* self, MonoArray* array)
{
    EdgeCollider2D& edge = ScriptingSelf<EdgeCollider2D>(self);
    // The local must outlive the SetPoints call, which is given just a pointer and a count.
    const Polygon2D::Path points = PathOfArray(array);
    edge.SetPoints(points.data(), static_cast<int>(points.size()));
}

// Negative indices and indices beyond the paths raise an argument error before anything changes.
void CheckPathIndex(int index, size_t count, bool beyondAllowed)
{
    // Tested first because size_t(index) below would turn -1 into a huge number, and because that
    // second test is skipped when beyondAllowed is true.
    if (index < 0)
        Scripting::RaiseArgumentException("Path %d does not exist; negative path index is invalid.", index);
    // With two paths, 0 and 1 pass and 2 raises, unless beyondAllowed is true. With no paths even
    // 0 raises.
    if (!beyondAllowed && size_t(index) >= count)
        Scripting::RaiseArgumentException("Path %d does not exist.", index);
}

MonoArray* PolygonCollider2D_Get_Custom_PropPoints(MonoObject* self)
{
    const Polygon2D& polygon = ScriptingSelf<PolygonCollider2D>(self).GetPolygon();
    // Path 0 must not be asked for when there are no paths. The script then gets an empty array,
    // whereas GetPath with index 0 raises.
    if (polygon.GetPathCount() == 0)
        return NewVector2Array(nullptr, 0);
    // This property covers the first path; later ones are read through
    // PolygonCollider2D_CUSTOM_GetPath.
    return NewVector2Array(polygon.GetPath(0).data(), polygon.GetPath(0).size());
}
void PolygonCollider2D_Set_Custom_PropPoints(MonoObject* self, MonoArray* array)
{
    PolygonCollider2D& collider = ScriptingSelf<PolygonCollider2D>(self);
    const Polygon2D::Path path = PathOfArray(array);
    collider.SetPoints(path.data(), path.size());
}
MonoArray* PolygonCollider2D_CUSTOM_GetPath(MonoObject* self, int index)
{
    const Polygon2D& polygon = ScriptingSelf<PolygonCollider2D>(self).GetPolygon();
    // Comes before the index is cast to size_t and used; passing false makes an index equal to the
    // path count an error.
    CheckPathIndex(index, polygon.GetPathCount(), false);
    const Polygon2D::Path& path = polygon.GetPath(size_t(index));
    return NewVector2Array(path.data(), path.size());
}
// An index beyond the paths reaches the collider, which logs it and rebuilds the unchanged paths.
void PolygonCollider2D_CUSTOM_SetPath(MonoObject* self, int index, MonoArray* array)
{
    PolygonCollider2D& collider = ScriptingSelf<PolygonCollider2D>(self);
    CheckPathIndex(index, collider.GetPolygon().GetPathCount(), true);
    // The array is read after the index has passed, and the temporary path lives until SetPath
    // returns.
    collider.SetPath(index, PathOfArray(array));
}
int PolygonCollider2D_Get_Custom_PropPathCount(MonoObject* self)
{
    // The polygon counts in size_t while the managed property is an int, hence the narrowing here
    // and in the total point count.
    return int(ScriptingSelf<PolygonCollider2D>(self).GetPolygon().GetPathCount());
}
void PolygonCollider2D_Set_Custom_PropPathCount(MonoObject* self, int count)
{
    ScriptingSelf<PolygonCollider2D>(self).SetPathCount(count);
}
int PolygonCollider2D_CUSTOM_GetTotalPointCount(MonoObject* self)
{
    return int(ScriptingSelf<PolygonCollider2D>(self).GetPolygon().GetTotalPointCount());
}
void PolygonCollider2D_CUSTOM_INTERNAL_CALL_CreatePrimitive(MonoObject* self, int sides, const Vector2f& scale,
                                                            const Vector2f& offset)
{
    const Vector2f scaleValue = scale, offsetValue = offset;
    ScriptingSelf<PolygonCollider2D>(self).CreatePrimitive(sides, scaleValue, offsetValue, true);
}
} // namespace

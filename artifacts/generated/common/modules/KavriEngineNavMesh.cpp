// KavriEngine.NavMesh and KavriEngine.NavMeshPath: the script queries of the loaded navigation
// mesh through the navigation manager (every area cost 1, the script's area mask as the include
// mask; the failure value without a manager or mesh), and the native path the managed one owns
// (made by its constructor, freed by its finaliser; its corners room for its polygons + 2).
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ICallString.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Navigation/NavMeshAreas.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Navigation/NavMeshScriptQueries.h"
#include "External/NavigationKit/QueryFilter.h"
#include "artifacts/generated/WrappedValueBinding.h"

namespace
{
// Every entry point fetches the manager or the area table afresh and tests it for null, so a call
// made before navigation exists gets a fixed answer. Queries build their filter here from the
// script's mask and write into the caller's result. A path works in two steps:
// CalculatePathInternal fills the native path's polygons, and the corner calls later turn those
// polygons into points, so corners reflect the last calculation kept in that path. The settings
// calls read and write the manager or area table, and nothing is cached between calls.
QueryFilter ScriptFilter(int32_t areaMask)
{
    QueryFilter filter;
    // The cast keeps the bits: a script mask of -1 becomes 0xFFFFFFFF, which includes all 32
    // areas.
    filter.includeFlags = uint32_t(areaMask);
    return filter;
}

bool NavMesh_CUSTOM_INTERNAL_CALL_Raycast(const Vector3f& source, const Vector3f& target, NavMeshQueryResult& hit,
                                          int32_t areaMask)
{
    // Written before the manager is looked up, so the script reads a defined failure result even
    // when the && below stops at a null manager.
    hit = FailedNavMeshQueryResult();
    const NavMeshManager* manager = GetNavMeshManager();
    return manager != nullptr && NavMeshRaycast(*manager, hit, source, target, ScriptFilter(areaMask));
}

bool NavMesh_CUSTOM_INTERNAL_CALL_FindClosestEdge(const Vector3f& source, NavMeshQueryResult& hit, int32_t areaMask)
{
    hit = FailedNavMeshQueryResult();
    const NavMeshManager* manager = GetNavMeshManager();
    return manager != nullptr && NavMeshFindClosestEdge(*manager, hit, source, ScriptFilter(areaMask));
}

// The script passes maxDistance before the mask, while the query takes the filter first and the
// distance last.
bool NavMesh_CUSTOM_INTERNAL_CALL_SamplePosition(const Vector3f& source, NavMeshQueryResult& hit, float maxDistance,
                                                 int32_t areaMask)
{
    hit = FailedNavMeshQueryResult();
    const NavMeshManager* manager = GetNavMeshManager();
    return manager != nullptr && NavMeshSamplePosition(*manager, hit, source, ScriptFilter(areaMask), maxDistance);
}

int32_t NavMesh_CUSTOM_INTERNAL_CALL_CalculatePathInternal(const Vector3f& source, const Vector3f& target,
                                                           int32_t areaMask, MonoObject* path)
{
    // Must come before the native lookup, which needs a real managed object to read from.
    if (path == nullptr)
        Scripting::RaiseNullException("path");
    NavMeshPath& native = WrappedValueSelf<NavMeshPath>(path);
    const NavMeshManager* manager = GetNavMeshManager();
    // Without a manager the answer is 0 and the native path is left untouched, so polygons and
    // status from an earlier calculation stay in it.
    return manager != nullptr ? NavMeshCalculatePolygonPath(*manager, native, source, target, ScriptFilter(areaMask))
                              : 0;
}

void NavMesh_CUSTOM_SetAreaCost(int32_t area, float cost)
{
    // A negative index arrives as a large unsigned number, -1 as 4294967295. ScriptFilter does not
    // read this table, so a cost set here does not enter the filters built above.
    if (NavMeshAreas* areas = GetNavMeshAreasPtr())
        areas->SetAreaCost(unsigned(area), cost);
}

float NavMesh_CUSTOM_GetAreaCost(int32_t area)
{
    const NavMeshAreas* areas = GetNavMeshAreasPtr();
    return areas != nullptr ? areas->GetAreaCost(unsigned(area)) : 0.0f;
}

int32_t NavMesh_CUSTOM_GetAreaFromName(ICallString name)
{
    const NavMeshAreas* areas = GetNavMeshAreasPtr();
    // The UTF-8 text is converted and used within one expression, which keeps the c_str() pointer
    // valid until the lookup returns. -1 stands for no area, as 0 is a usable index.
    return areas != nullptr ? areas->GetAreaFromName(name.AsUTF8().c_str()) : -1;
}

// The mesh's triangles into new arrays, each made only when its out parameter is given.
void TriangulateInto(MonoArray** vertices, MonoArray** indices, MonoArray** areas)
{
    // Stays empty without a manager, so each requested array is still made, with length 0.
    NavMeshTriangulationData triangles;
    if (const NavMeshManager* manager = GetNavMeshManager())
        NavMeshTriangulate(*manager, triangles);
    const CommonScriptingClasses* classes = WrappedValueClasses();
    if (vertices != nullptr)
        *vertices = NewManagedValueArray(classes != nullptr ? classes->vector3 : nullptr, triangles.vertices.data(),
                                         triangles.vertices.size(), sizeof(Vector3f));
    // The element class and the sizeof must describe the same type as the native elements, here
    // 4-byte integers; change them together.
    if (indices != nullptr)
        *indices = NewManagedValueArray(classes != nullptr ? classes->int32 : nullptr, triangles.indices.data(),
                                        triangles.indices.size(), sizeof(int32_t));
    if (areas != nullptr)
        *areas = NewManagedValueArray(classes != nullptr ? classes->int32 : nullptr, triangles.areas.data(),
                                      triangles.areas.size(), sizeof(int32_t));
}

void NavMesh_CUSTOM_TriangulateInternal(MonoArray** vertices, MonoArray** indices, MonoArray** areas)
{
    TriangulateInto(vertices, indices, areas);
}

void NavMesh_CUSTOM_Triangulate(MonoArray** vertices, MonoArray** indices)
{
    TriangulateInto(vertices, indices, nullptr);
}

void NavMesh_CUSTOM_DoNothing() {}

void NavMesh_CUSTOM_SetAvoidancePredictionTime(float time)
{
    // Without a manager the value is dropped: setting 5 and then reading gives 2, the getter's
    // fallback.
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->SetAvoidancePredictionTime(time);
}

float NavMesh_CUSTOM_GetAvoidancePredictionTime()
{
    const NavMeshManager* manager = GetNavMeshManager();
    return manager != nullptr ? manager->GetAvoidancePredictionTime() : 2.0f;
}

void NavMesh_CUSTOM_SetPathfindingIterationsPerFrame(int32_t iterations)
{
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->SetPathfindingIterationsPerFrame(iterations);
}

int32_t NavMesh_CUSTOM_GetPathfindingIterationsPerFrame()
{
    const NavMeshManager* manager = GetNavMeshManager();
    // The fallback of 100 is answered only while there is no manager; it is not stored anywhere.
    return manager != nullptr ? manager->GetPathfindingIterationsPerFrame() : 100;
}

// Has to run before the other calls on the same path object, since they reach the native path
// through WrappedValueSelf.
void NavMeshPath_CUSTOM_InitNavMeshPath(MonoObject* self) { InitWrappedValue<NavMeshPath>(self); }

void NavMeshPath_CUSTOM_DestroyNavMeshPath(MonoObject* self) { CleanupWrappedValue<NavMeshPath>(self); }

MonoArray* NavMeshPath_CUSTOM_CalculateCornersInternal(MonoObject* self)
{
    const NavMeshPath& path = WrappedValueSelf<NavMeshPath>(self);
    // A path of 3 polygons gets 5 slots, and an empty one still gets 2, so corners.data() points
    // at real storage.
    std::vector<Vector3f> corners(path.polygons.size() + 2);
    const NavMeshManager* manager = GetNavMeshManager();
    const int count =
        manager != nullptr ? NavMeshCalculatePathCorners(*manager, corners.data(), int(corners.size()), path) : 0;
    const CommonScriptingClasses* classes = WrappedValueClasses();
    // Only the first count slots are copied: with 5 slots and 2 corners found, the script gets an
    // array of 2. The cast to size_t needs count to be zero or more.
    return NewManagedValueArray(classes != nullptr ? classes->vector3 : nullptr, corners.data(), size_t(count),
                                sizeof(Vector3f));
}

int32_t NavMeshPath_CUSTOM_GetCornersNonAlloc(MonoObject* self, MonoArray* results)
{
    const NavMeshPath& path = WrappedValueSelf<NavMeshPath>(self);
    const uintptr_t length = results != nullptr ? mono_array_length_safe_wrapper(results) : 0;
    const NavMeshManager* manager = GetNavMeshManager();
    // An array under 2 elements has no room for both a start and an end corner, and the upper
    // limit keeps the cast to int exact. A null array counts as length 0 and ends here too, with
    // nothing written.
    if (manager == nullptr || length < 2 || length > uintptr_t(INT32_MAX))
        return 0;
    // Corners are written straight into the script's array, with length as the capacity; the
    // return value tells the script how many leading elements to read.
    return NavMeshCalculatePathCorners(
        *manager, static_cast<Vector3f*>(scripting_array_element_ptr(results, 0, sizeof(Vector3f))), int(length), path);
}

void NavMeshPath_CUSTOM_ClearCornersInternal(MonoObject* self)
{
    NavMeshPath& path = WrappedValueSelf<NavMeshPath>(self);
    // Empties the polygon list only; status keeps its last value.
    path.polygons.clear();
}

int32_t NavMeshPath_Get_Custom_PropStatus(MonoObject* self)
{
    return int32_t(WrappedValueSelf<NavMeshPath>(self).status);
}
} // namespace

// KavriEngine.NavMesh and KavriEngine.NavMeshPath: the script queries of the loaded navigation
// mesh through the navigation manager (every area cost 1, the script's area mask as the include
// mask; the failure value without a manager or mesh), and the native path the managed one owns
// (made by its constructor, freed by its finaliser; its corners room for its polygons + 2).
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Navigation/NavMeshScriptQueries.h"
#include "Runtime/Navigation/QueryFilter.h"
#include "artifacts/generated/WrappedValueBinding.h"

namespace
{
QueryFilter ScriptFilter(int32_t areaMask)
{
    QueryFilter filter;
    filter.includeFlags = uint32_t(areaMask);
    return filter;
}

bool NavMesh_CUSTOM_INTERNAL_CALL_Raycast(const Vector3f& source, const Vector3f& target, NavMeshQueryResult& hit,
                                          int32_t areaMask)
{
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
    if (path == nullptr)
        Scripting::RaiseNullException("path");
    NavMeshPath& native = WrappedValueSelf<NavMeshPath>(path);
    const NavMeshManager* manager = GetNavMeshManager();
    return manager != nullptr ? NavMeshCalculatePolygonPath(*manager, native, source, target, ScriptFilter(areaMask))
                              : 0;
}

void NavMeshPath_CUSTOM_InitNavMeshPath(MonoObject* self) { InitWrappedValue<NavMeshPath>(self); }

void NavMeshPath_CUSTOM_DestroyNavMeshPath(MonoObject* self) { CleanupWrappedValue<NavMeshPath>(self); }

MonoArray* NavMeshPath_CUSTOM_CalculateCornersInternal(MonoObject* self)
{
    const NavMeshPath& path = WrappedValueSelf<NavMeshPath>(self);
    std::vector<Vector3f> corners(path.polygons.size() + 2);
    const NavMeshManager* manager = GetNavMeshManager();
    const int count =
        manager != nullptr ? NavMeshCalculatePathCorners(*manager, corners.data(), int(corners.size()), path) : 0;
    const CommonScriptingClasses* classes = WrappedValueClasses();
    return NewManagedValueArray(classes != nullptr ? classes->vector3 : nullptr, corners.data(), size_t(count),
                                sizeof(Vector3f));
}

void NavMeshPath_CUSTOM_ClearCornersInternal(MonoObject* self)
{
    NavMeshPath& path = WrappedValueSelf<NavMeshPath>(self);
    path.polygons.clear();
}

int32_t NavMeshPath_Get_Custom_PropStatus(MonoObject* self)
{
    return int32_t(WrappedValueSelf<NavMeshPath>(self).status);
}
} // namespace

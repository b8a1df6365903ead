#pragma once
// The point, ray and path questions scripts ask of the loaded navigation mesh, each a thin
// composition of the manager's query: raycast, closest wall edge, nearest position, polygon path
// and its corners. Each answers its failure value (or 0) when no navigation mesh is loaded.
//
// Invariants:
// - A failed query leaves the failure value: position (+inf, +inf, +inf), normal 0, distance
//   +inf, mask 0, no hit.
// - A path keeps its polygons and points until a later calculation succeeds or fails on the
//   mesh; a request with a non-finite point leaves it as it was.
#include <cstdint>
#include <vector>
#include "Runtime/Foundation/Math/Vector3.h"
#include "External/NavigationKit/PolyRef.h"

class NavMeshManager;
struct QueryFilter;

struct NavMeshQueryResult
{
    Vector3f position;
    Vector3f normal;
    float distance;
    int32_t mask;
    int32_t hit;
};
NavMeshQueryResult FailedNavMeshQueryResult();

enum class NavMeshPathStatus : int32_t
{
    kComplete = 0,
    kPartial = 1,
    kInvalid = 2,
};

struct NavMeshPath
{
    uint32_t timestamp = 0;
    NavMeshPathStatus status = NavMeshPathStatus::kInvalid;
    std::vector<PolyRef> polygons;
    Vector3f sourcePosition;
    Vector3f targetPosition;
};

// True when something blocked the way before target.
bool NavMeshRaycast(const NavMeshManager& manager, NavMeshQueryResult& result, const Vector3f& source,
                    const Vector3f& target, const QueryFilter& filter);
// True when a wall was found from the polygon nearest to source.
bool NavMeshFindClosestEdge(const NavMeshManager& manager, NavMeshQueryResult& result, const Vector3f& source,
                            const QueryFilter& filter);
// True when a point of the mesh lies within maxDistance of source.
bool NavMeshSamplePosition(const NavMeshManager& manager, NavMeshQueryResult& result, const Vector3f& source,
                           const QueryFilter& filter, float maxDistance);
// The number of polygons of the path from source to target (0: no path; the status says why).
int NavMeshCalculatePolygonPath(const NavMeshManager& manager, NavMeshPath& path, const Vector3f& source,
                                const Vector3f& target, const QueryFilter& filter);
// The whole loaded mesh as triangles: every polygon's own vertices (at their surface height) cut
// into a fan, one area per triangle; empty without a mesh.
struct NavMeshTriangulationData
{
    std::vector<Vector3f> vertices;
    std::vector<int32_t> indices;
    std::vector<int32_t> areas;
};
void NavMeshTriangulate(const NavMeshManager& manager, NavMeshTriangulationData& out);
// The path's corners (at most maxCorners), from its source to its target; 0 for none.
int NavMeshCalculatePathCorners(const NavMeshManager& manager, Vector3f* corners, int maxCorners,
                                const NavMeshPath& path);

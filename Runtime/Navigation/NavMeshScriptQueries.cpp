/*
 * Answers ray, wall, position and path questions by first snapping the given points to their
 * nearest polygons and then asking the manager's query. The single-point answers begin as the
 * failure value and are filled in only after the steps that can fail. A path takes two calls:
 * NavMeshCalculatePolygonPath stores the polygons and snapped end points, and
 * NavMeshCalculatePathCorners turns them into corners. NavMeshTriangulate instead walks the mesh
 * tiles directly and uses the query just for heights.
 */
#include "Runtime/Navigation/NavMeshScriptQueries.h"
#include <cmath>
#include <limits>
#include "Runtime/Navigation/HeightQuery.h"
#include "External/NavigationKit/NavMesh.h"
#include "Runtime/Navigation/NavMeshAreas.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "External/NavigationKit/NavMeshQuery.h"

namespace
{
constexpr int kPathIterations = 65535;

bool IsFinite(const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Returns 0 when no polygon is found; the caller must test that before reading nearest.
PolyRef Nearest(const NavMeshQuery& query, const Vector3f& position, const Vector3f& extents, const QueryFilter& filter,
                Vector3f& nearest)
{
    PolyRef ref = 0;
    query.FindNearestPoly(position, extents, filter, &ref, &nearest);
    return ref;
}
} // namespace

NavMeshQueryResult FailedNavMeshQueryResult()
{
    const float infinity = std::numeric_limits<float>::infinity();
    return NavMeshQueryResult{Vector3f(infinity, infinity, infinity), Vector3f::zero, infinity, 0, 0};
}

// False has two meanings. After a failure the result holds the infinite failure value; after a
// clear ray it holds the end point and distance with hit 0.
bool NavMeshRaycast(const NavMeshManager& manager, NavMeshQueryResult& result, const Vector3f& source,
                    const Vector3f& target, const QueryFilter& filter)
{
    result = FailedNavMeshQueryResult();
    const NavMeshQuery* query = manager.GetQuery();
    Vector3f start;
    const PolyRef startRef = query ? Nearest(*query, source, manager.GetQueryExtents(), filter, start) : 0;
    if (!startRef)
        return false;
    NavMeshRaycastHit hit;
    if (NavStatusFailed(query->Raycast(startRef, start, target, filter, hit, nullptr, nullptr, 0)))
        return false;
    // Interpolates from the snapped start towards the target: x from 0 to 8 at t = 0.25 gives 2.
    Vector3f point = target * hit.t + start * (1.0f - hit.t);
    float height;
    // The straight line may run above or below the surface, so the polygon's height replaces y; if
    // there is none, the interpolated y stays.
    if (!NavStatusFailed(query->GetPolyHeight(hit.lastPoly, point, height)))
        point.y = height;
    manager.GetHeightQuery()->SampleHeight(point);
    result.position = point;
    result.normal = Vector3f(hit.normalX, 0.0f, hit.normalZ);
    // Measured from the caller's source rather than the snapped start, height difference included.
    result.distance = Magnitude(point - source);
    result.mask = int32_t(manager.GetNavMesh()->PolyFlags(hit.blockingRef));
    result.hit = hit.t < 1.0f;
    return result.hit != 0;
}

bool NavMeshFindClosestEdge(const NavMeshManager& manager, NavMeshQueryResult& result, const Vector3f& source,
                            const QueryFilter& filter)
{
    result = FailedNavMeshQueryResult();
    NavMeshQuery* query = manager.GetQuery();
    Vector3f start;
    const PolyRef startRef = query ? Nearest(*query, source, manager.GetQueryExtents(), filter, start) : 0;
    if (!startRef)
        return false;
    WallHit wall;
    // The search can succeed without meeting a wall, hence the separate test of found.
    if (NavStatusFailed(query->FindDistanceToWall(startRef, start, filter, wall)) || !wall.found)
        return false;
    result.position = wall.position;
    result.normal = wall.normal;
    result.distance = wall.distance;
    result.mask = int32_t(wall.flags);
    result.hit = 1;
    return true;
}

bool NavMeshSamplePosition(const NavMeshManager& manager, NavMeshQueryResult& result, const Vector3f& source,
                           const QueryFilter& filter, float maxDistance)
{
    result = FailedNavMeshQueryResult();
    const NavMeshQuery* query = manager.GetQuery();
    // Written as a negated comparison so that a NaN distance is refused too; maxDistance < 0 would
    // let it pass.
    if (!query || !(maxDistance >= 0.0f) || !IsFinite(source))
        return false;
    Vector3f nearest;
    const PolyRef ref = Nearest(*query, source, Vector3f(maxDistance, maxDistance, maxDistance), filter, nearest);
    if (!ref)
        return false;
    const float distance = Magnitude(nearest - source);
    // The search volume is a box, whose corners lie beyond maxDistance. With maxDistance 1, a
    // point offset by (0.9, 0, 0.9) fits the box but is 1.27 away.
    if (distance > maxDistance)
        return false;
    // Sampled after the distance test, so the distance belongs to the polygon's point and not to
    // the adjusted height.
    manager.GetHeightQuery()->SampleHeight(nearest);
    result.position = nearest;
    result.normal = Vector3f::zero;
    result.distance = distance;
    result.mask = int32_t(manager.GetNavMesh()->PolyFlags(ref));
    result.hit = 1;
    return true;
}

// The early returns, for no query, a non-finite point or an end with no polygon near it, leave
// path untouched, its old status included. Callers should go by the returned 0 there.
int NavMeshCalculatePolygonPath(const NavMeshManager& manager, NavMeshPath& path, const Vector3f& source,
                                const Vector3f& target, const QueryFilter& filter)
{
    NavMeshQuery* query = manager.GetQuery();
    if (!query || !IsFinite(source) || !IsFinite(target))
        return 0;
    Vector3f end, start;
    const PolyRef endRef = Nearest(*query, target, manager.GetQueryExtents(), filter, end);
    const PolyRef startRef = endRef ? Nearest(*query, source, manager.GetQueryExtents(), filter, start) : 0;
    if (!endRef || !startRef)
        return 0;

    // Path costs always come from the project's areas; the caller's mask stays.
    QueryFilter projectFilter = filter;
    CopyNavMeshAreaCosts(projectFilter.areaCosts);
    // The sliced search runs to its end within this call. Init, update and finalize must follow in
    // this order, and each is skipped once status holds a failure.
    NavMeshStatus status = query->InitSlicedFindPath(startRef, endRef, start, end, projectFilter);
    if (!NavStatusFailed(status))
        status = query->UpdateSlicedFindPath(kPathIterations, nullptr);
    int count = 0;
    if (!NavStatusFailed(status))
        status = query->FinalizeSlicedFindPath(count);
    // Rounds the buffer up to a multiple of 32: 33 polygons get 64 entries, 32 get 32 and 0 gets
    // none. The resize below trims it to count.
    path.polygons.assign(size_t((count + 31) / 32 * 32), 0);
    if (!NavStatusFailed(status) && count > 0)
        status = query->GetSlicedPath(path.polygons.data(), count, int(path.polygons.size()));
    path.polygons.resize(size_t(count));
    // Stores the mesh's change counter, against which a later reading can show that the mesh has
    // changed since.
    path.timestamp = manager.GetNavMesh()->ChangeCounter();
    path.sourcePosition = start;
    path.targetPosition = end;
    if (NavStatusFailed(status) || count == 0)
    {
        path.status = NavMeshPathStatus::kInvalid;
        return 0;
    }
    if (!NavStatusHasDetail(status, kStatusPartialResult))
    {
        path.status = NavMeshPathStatus::kComplete;
        return count;
    }
    Vector3f closest;
    // A partial path stops short of the target's polygon. Its end moves to the point of the last
    // polygon closest to the requested target, so that the corners end inside the path. count is
    // above 0 here, so back() is valid.
    if (NavStatusFailed(query->ClosestPointOnPoly(path.polygons.back(), target, closest)))
    {
        path.status = NavMeshPathStatus::kInvalid;
        return 0;
    }
    path.targetPosition = closest;
    path.status = NavMeshPathStatus::kPartial;
    return count;
}

int NavMeshCalculatePathCorners(const NavMeshManager& manager, Vector3f* corners, int maxCorners,
                                const NavMeshPath& path)
{
    const NavMeshQuery* query = manager.GetQuery();
    // A straight path needs room for at least its two end points.
    if (!query || !corners || maxCorners <= 1 || path.polygons.empty())
        return 0;
    int count = 0;
    const NavMeshStatus status =
        query->FindStraightPath(path.sourcePosition, path.targetPosition, path.polygons.data(),
                                int(path.polygons.size()), corners, nullptr, nullptr, count, maxCorners);
    return NavStatusFailed(status) ? 0 : count;
}

void NavMeshTriangulate(const NavMeshManager& manager, NavMeshTriangulationData& out)
{
    out.vertices.clear();
    out.indices.clear();
    out.areas.clear();
    const NavMesh* navMesh = manager.GetNavMesh();
    const NavMeshQuery* query = manager.GetQuery();
    if (navMesh == nullptr || query == nullptr)
        return;
    for (int32_t slot = 0; slot < navMesh->TileSlotCapacity(); ++slot)
    {
        const NavMeshTile& tile = navMesh->TileSlot(slot);
        if (tile.header == nullptr)
            continue;
        const PolyRef tileRef = navMesh->RefOfTile(&tile);
        for (int32_t p = 0; p < tile.header->polyCount; ++p)
        {
            const NavMeshPoly& poly = tile.polys[p];
            if (poly.vertCount <= 2)
                continue;
            // The polygon's index fills the low bits of the tile's reference.
            const PolyRef ref = tileRef | PolyRef(uint32_t(p));
            // Polygons don't share vertices in the output; first is where this one's begin.
            const int32_t first = int32_t(out.vertices.size());
            for (int v = 0; v < poly.vertCount; ++v)
            {
                // Vertices are stored as flat xyz triples, so vertex 5 starts at float 15.
                const float* stored = &tile.verts[size_t(poly.verts[v]) * 3];
                Vector3f vertex(stored[0], stored[1], stored[2]);
                float height;
                // Without a height there the tile's own vertex height stays.
                if (!NavStatusFailed(query->GetPolyHeight(ref, vertex, height)))
                    vertex.y = height;
                out.vertices.push_back(vertex);
            }
            // Cuts the polygon into vertCount - 2 triangles around its first vertex. A quad with
            // first = 10 gives (10, 11, 12) and (10, 12, 13), each with its own area entry.
            for (int v = 2; v < poly.vertCount; ++v)
            {
                out.indices.insert(out.indices.end(), {first, first + v - 1, first + v});
                out.areas.push_back(poly.area);
            }
        }
    }
}

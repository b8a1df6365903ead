/*
 * Keeps an agent's polygon path in step with its movement over a navigation mesh. SetCorridor
 * stores a path, MovePosition walks the position and splices the polygons it went through onto the
 * front, the two optimisers replace leading polygons, and FindCorners turns the rest into steering
 * points. Queries start at m_Path[0] from m_Position, so these two must move together. Mesh
 * changes are noticed by comparing a stamp with the mesh's counter; SetCorridor leaves that stamp
 * alone, so a stale corridor stays stale until it is stamped anew.
 */
#include "External/NavigationKit/PathCorridor.h"
#include <algorithm>
#include <cstring>
#include "External/NavigationKit/NavMesh.h"
#include "External/NavigationKit/NavMeshQuery.h"

namespace
{
constexpr int kCorridorMaxVisited = 16;
constexpr int kVisibilityMaxPolys = 32;
constexpr int kTopologyIterations = 8;
constexpr int kTopologyMaxPolys = 8;
constexpr float kCornerReachedDistanceSqr = 0.01f * 0.01f;

// The furthest path entry that occurs in visited, and the earliest place it has there.
bool FurthestCommon(const PolyRef* path, int count, const PolyRef* visited, int visitedCount, int& outPath,
                    int& outVisited)
{
    for (int i = count - 1; i >= 0; --i)
    {
        for (int j = 0; j < visitedCount; ++j)
        {
            if (path[i] == visited[j])
            {
                outPath = i;
                outVisited = j;
                return true;
            }
        }
    }
    return false;
}

float DistanceSqr2D(const Vector3f& a, const Vector3f& b)
{
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}
} // namespace

// With path A B C D and visited A B E, the common polygon is B: front is 2, kept is 2, and the
// result is E B C D.
int MergeStartMoved(PolyRef* path, int count, int capacity, const PolyRef* visited, int visitedCount)
{
    int common = -1, at = -1;
    if (!FurthestCommon(path, count, visited, visitedCount, common, at))
        return count;
    // The visited polygons from the last back to the common one, then the path after it.
    const int front = visitedCount - at;
    const int kept = std::max(0, std::min(count - common - 1, capacity - front));
    // The tail moves before the front is written, which could otherwise overwrite it; the ranges
    // may overlap, hence memmove.
    std::memmove(path + std::min(front, capacity), path + common + 1, sizeof(PolyRef) * size_t(kept));
    for (int i = 0; i < std::min(front, capacity); ++i)
        path[i] = visited[visitedCount - 1 - i];
    return std::min(front, capacity) + kept;
}

// With path A B C D and visited A E D, at is 2: A E is copied and the path goes on from D, giving
// A E D.
int MergeShortcut(PolyRef* path, int count, int capacity, const PolyRef* visited, int visitedCount)
{
    int common = -1, at = -1;
    if (!FurthestCommon(path, count, visited, visitedCount, common, at) || at == 0)
        return count;
    // visited[0 .. at - 1], then the path from the common polygon on.
    const int front = std::min(at, capacity);
    const int kept = std::max(0, std::min(count - common, capacity - front));
    std::memmove(path + front, path + common, sizeof(PolyRef) * size_t(kept));
    std::copy(visited, visited + front, path);
    return front + kept;
}

// Without a mesh this is 0, which IsStale reads as stale.
uint32_t PathCorridor::CurrentStamp() const { return m_NavMesh != nullptr ? m_NavMesh->ChangeCounter() : 0; }

// The buffer gets at least one entry, since Reset writes entry 0 and SetCorridor divides by the
// growth unit. The corridor starts out valid although it is empty.
bool PathCorridor::Init(const NavMesh* navMesh, int capacity)
{
    m_NavMesh = navMesh;
    m_GrowthUnit = std::max(capacity, 1);
    m_Path.assign(size_t(m_GrowthUnit), 0);
    m_Count = 0;
    m_Flags = kCorridorValid;
    m_Stamp = CurrentStamp();
    return true;
}

void PathCorridor::Reset(PolyRef ref, const Vector3f& position)
{
    if (m_Path.empty())
        m_Path.assign(size_t(m_GrowthUnit), 0);
    m_Path[0] = ref;
    m_Count = 1;
    m_Position = position;
    m_Target = position;
    m_Flags = ref != 0 ? kCorridorValid : 0;
    m_Stamp = CurrentStamp();
}

void PathCorridor::Invalidate()
{
    if (m_Path.empty())
        m_Path.assign(size_t(m_GrowthUnit), 0);
    m_Path[0] = 0;
    m_Count = 1;
    m_Flags = 0;
    m_Stamp = CurrentStamp();
}

void PathCorridor::SnapToEnd()
{
    m_Position = m_Target;
    if (m_Count > 0)
    {
        m_Path[0] = m_Path[size_t(m_Count - 1)];
        m_Count = 1;
    }
}

void PathCorridor::SetCorridor(const Vector3f& target, const PolyRef* path, int count, bool partial,
                               const NavMeshQuery& query)
{
    count = std::max(count, 0);
    // Rounds up to whole growth units: 33 entries with a unit of 32 make 64. Growing may move the
    // buffer, so path must not point into it.
    if (size_t(count) > m_Path.size())
        m_Path.resize(size_t((count + m_GrowthUnit - 1) / m_GrowthUnit * m_GrowthUnit), 0);
    std::copy(path, path + count, m_Path.begin());
    m_Count = count;
    m_Flags = (count > 0 ? kCorridorValid : 0) | (partial ? kCorridorPartial : 0);
    m_Target = target;
    float height;
    // The target takes its height from the last polygon; if that query fails, the given y stays.
    if (count > 0 && !NavStatusFailed(query.GetPolyHeight(path[count - 1], target, height)))
        m_Target.y = height;
}

void PathCorridor::SetValid(bool valid) { m_Flags = valid ? (m_Flags | kCorridorValid) : (m_Flags & ~kCorridorValid); }

void PathCorridor::FlagStale(bool stale) { m_Stamp = stale ? 0 : CurrentStamp(); }

bool PathCorridor::IsStale() const { return m_Stamp == 0 || m_Stamp != CurrentStamp(); }

// The path can stay as it is because it already ends in the target's polygon. After a mesh change
// that is no longer certain, so a stale corridor refuses.
bool PathCorridor::MoveTargetInSamePolygon(PolyRef ref, const Vector3f& position)
{
    if (m_Count == 0 || LastPoly() != ref || IsStale())
        return false;
    m_Target = position;
    return true;
}

// A failed query also returns success with count 0, so callers must check count. Reached corners
// are dropped after the query, so fewer than maxCorners may come back even when more lie ahead.
NavMeshStatus PathCorridor::FindCorners(Vector3f* corners, uint8_t* flags, PolyRef* polys, int& count, int maxCorners,
                                        const NavMeshQuery& query) const
{
    count = 0;
    if (m_Count == 0 || maxCorners <= 0)
        return kStatusSuccess;
    const NavMeshStatus status =
        query.FindStraightPath(m_Position, m_Target, m_Path.data(), m_Count, corners, flags, polys, count, maxCorners);
    if (NavStatusFailed(status) || count == 0)
    {
        count = 0;
        return kStatusSuccess;
    }
    // Corners the position already reached are behind it; an off-mesh corner always stays.
    int first = 0;
    while (first < count && !(flags[first] & kStraightPathOffMesh) &&
           DistanceSqr2D(corners[first], m_Position) < kCornerReachedDistanceSqr)
        ++first;
    int kept = 0;
    for (int i = first; i < count; ++i)
    {
        corners[kept] = corners[i];
        flags[kept] = flags[i];
        if (polys != nullptr)
            polys[kept] = polys[i];
        ++kept;
        if (flags[i] & kStraightPathOffMesh)
            break;
    }
    count = kept;
    return kStatusSuccess | (status & kStatusPartialResult);
}

// Only a change in x or z counts as a move. If the walk fails, the corridor turns invalid but
// keeps its path and position.
void PathCorridor::MovePosition(const Vector3f& position, NavMeshQuery& query, const QueryFilter& filter)
{
    if (m_Count == 0 || (position.x == m_Position.x && position.z == m_Position.z))
        return;
    PolyRef visited[kCorridorMaxVisited];
    int visitedCount = 0;
    Vector3f result;
    if (NavStatusFailed(query.MoveAlongSurface(m_Path[0], m_Position, position, filter, result, visited, visitedCount,
                                               kCorridorMaxVisited)))
    {
        SetValid(false);
        return;
    }
    // Merging comes before the height query, which reads the new front polygon from m_Path[0].
    m_Count = MergeStartMoved(m_Path.data(), m_Count, int(m_Path.size()), visited, visitedCount);
    float height;
    result.y = NavStatusFailed(query.GetPolyHeight(m_Path[0], result, height)) ? m_Position.y : height;
    m_Position = result;
}

bool PathCorridor::OptimizeVisibility(const Vector3f& next, const NavMeshQuery& query, const QueryFilter& filter)
{
    if (m_Count == 0)
        return false;
    NavMeshRaycastHit hit;
    PolyRef crossed[kVisibilityMaxPolys];
    int crossedCount = 0;
    if (NavStatusFailed(
            query.Raycast(m_Path[0], m_Position, next, filter, hit, crossed, &crossedCount, kVisibilityMaxPolys)))
        return false;
    // A ray that stays in one polygon offers nothing to splice, and one stopped before 0.99 of its
    // length did not get close enough to next.
    if (crossedCount <= 1 || !(hit.t > 0.99f))
        return false;
    m_Count = MergeShortcut(m_Path.data(), m_Count, int(m_Path.size()), crossed, crossedCount);
    return true;
}

// Runs a few steps of a fresh search from the position to the target and splices what it found
// into the path. The calls hand the search on through query, so their order matters, and each runs
// only if the one before succeeded.
bool PathCorridor::OptimizeTopology(NavMeshQuery& query, const QueryFilter& filter)
{
    if (m_Count <= 2)
        return false;
    PolyRef found[kTopologyMaxPolys];
    int foundCount = 0;
    NavMeshStatus status =
        query.InitSlicedFindPath(m_Path[0], m_Path[size_t(m_Count - 1)], m_Position, m_Target, filter);
    if (!NavStatusFailed(status))
        status = query.UpdateSlicedFindPath(kTopologyIterations, nullptr);
    if (!NavStatusFailed(status))
        status = query.FinalizeSlicedFindPathPartial(m_Path.data(), m_Count, foundCount);
    if (!NavStatusFailed(status) && foundCount > 0)
        status = query.GetSlicedPath(found, foundCount, kTopologyMaxPolys);
    if (NavStatusFailed(status) || foundCount <= 0)
        return false;
    m_Count = MergeShortcut(m_Path.data(), m_Count, int(m_Path.size()), found, foundCount);
    return true;
}

bool PathCorridor::MoveOverOffMeshConnection(PolyRef connection, PolyRef refs[2], Vector3f& start, Vector3f& end)
{
    if (m_Count == 0 || m_NavMesh == nullptr)
        return false;
    // The loop reads one entry behind its counter: a connection is found at 1 .. count - 2 (or
    // stays in place at 0).
    PolyRef previous = 0, current = m_Path[0];
    int next = 0;
    // With path A B X C and connection X, the loop ends with previous B, current X and next 3,
    // which leaves C as the path.
    while (next < m_Count && current != connection)
    {
        previous = current;
        current = m_Path[size_t(next)];
        ++next;
    }
    // Holds when the connection was not found and also when it is the last entry, as no polygon
    // would remain after it; the path is then unchanged.
    if (next == m_Count)
        return false;
    std::copy(m_Path.begin() + next, m_Path.begin() + m_Count, m_Path.begin());
    m_Count -= next;
    refs[0] = previous;
    refs[1] = current;
    // The path is already cut and refs are filled at this point; a failure here leaves both that
    // way and keeps the old position.
    if (NavStatusFailed(m_NavMesh->OffMeshEndPoints(previous, current, start, end)))
        return false;
    m_Position = end;
    return true;
}

#pragma once
// The path an agent follows: the ordered polygons from the one it stands on to the one holding its
// target, with its position and target. It is shortened as the agent walks (MovePosition),
// straightened where a direct way is visible (OptimizeVisibility, OptimizeTopology), and flagged
// stale when the navigation mesh changed since the path was set.
//
// Invariants:
// - The path holds at least one entry once set (0 for an invalidated corridor); the first
//   polygon is the one the position lies on.
// - Flags: bit 0 valid, bit 1 partial (the path ends short of the target polygon). The change
//   stamp is the navigation mesh's change counter when the path was set; 0 means stale.
// - The buffer grows in steps of the growth unit; a growth that fails keeps the old buffer and
//   cuts the path to it.
#include <cstdint>
#include <vector>
#include "Runtime/Foundation/Math/Vector3.h"
#include "External/NavigationKit/NavMeshStatus.h"
#include "External/NavigationKit/PolyRef.h"

class NavMesh;
class NavMeshQuery;
struct QueryFilter;

constexpr uint32_t kCorridorValid = 1;
constexpr uint32_t kCorridorPartial = 2;

class PathCorridor
{
public:
    bool Init(const NavMesh* navMesh, int capacity);
    void Reset(PolyRef ref, const Vector3f& position);
    void Invalidate();
    void SnapToEnd();
    void SetCorridor(const Vector3f& target, const PolyRef* path, int count, bool partial, const NavMeshQuery& query);
    void SetValid(bool valid);
    void FlagStale(bool stale);
    bool IsStale() const;
    bool IsValid() const { return (m_Flags & kCorridorValid) != 0; }
    bool IsPartial() const { return (m_Flags & kCorridorPartial) != 0; }
    bool MoveTargetInSamePolygon(PolyRef ref, const Vector3f& position);

    // The next corners of the straight path (at most maxCorners), without those the position
    // already reached (closer than 0.01 in x-z) and cut after the first off-mesh corner.
    NavMeshStatus FindCorners(Vector3f* corners, uint8_t* flags, PolyRef* polys, int& count, int maxCorners,
                              const NavMeshQuery& query) const;
    // Walks the position along the surface toward position; the corridor keeps what lies ahead.
    void MovePosition(const Vector3f& position, NavMeshQuery& query, const QueryFilter& filter);
    bool OptimizeVisibility(const Vector3f& next, const NavMeshQuery& query, const QueryFilter& filter);
    bool OptimizeTopology(NavMeshQuery& query, const QueryFilter& filter);
    // Starts the path after the connection; the position becomes the connection's end.
    bool MoveOverOffMeshConnection(PolyRef connection, PolyRef refs[2], Vector3f& start, Vector3f& end);

    // The polygon the position lies on, when the first one no longer serves.
    void ReplaceFirstPoly(PolyRef ref)
    {
        if (m_Count > 0)
            m_Path[0] = ref;
    }
    const Vector3f& GetPosition() const { return m_Position; }
    void SetPosition(const Vector3f& position) { m_Position = position; }
    const Vector3f& GetTarget() const { return m_Target; }
    const PolyRef* GetPath() const { return m_Path.data(); }
    int GetPathCount() const { return m_Count; }
    PolyRef FirstPoly() const { return m_Count > 0 ? m_Path[0] : 0; }
    PolyRef LastPoly() const { return m_Count > 0 ? m_Path[size_t(m_Count - 1)] : 0; }
    uint32_t GetFlags() const { return m_Flags; }
    uint32_t GetStamp() const { return m_Stamp; }
    void SetStamp(uint32_t stamp) { m_Stamp = stamp; }

private:
    uint32_t CurrentStamp() const;

    Vector3f m_Position;
    Vector3f m_Target;
    const NavMesh* m_NavMesh = nullptr;
    std::vector<PolyRef> m_Path;
    int m_Count = 0;
    int m_GrowthUnit = 32;
    uint32_t m_Flags = 0;
    uint32_t m_Stamp = 0;
};

// The path after the agent moved: the visited polygons from the last back to the furthest
// polygon it shares with the path, then the rest of the path (cut to capacity); the new count.
// Without a common polygon the path is unchanged.
int MergeStartMoved(PolyRef* path, int count, int capacity, const PolyRef* visited, int visitedCount);
// The path after a shortcut: visited[0 .. j - 1] then the path from the furthest common polygon
// on, where visited[j] is that polygon; unchanged without one or when j is 0.
int MergeShortcut(PolyRef* path, int count, int capacity, const PolyRef* visited, int visitedCount);

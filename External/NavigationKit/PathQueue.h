#pragma once
// The crowd's path searches, one at a time: a single request slot and its own query, run
// time-sliced under an iteration budget per update, so that planning costs a bounded amount per
// frame however many agents ask.
//
// Invariants:
// - The slot runs free -> requested (status 0) -> in progress -> finished (success or failure)
//   -> collected, or dropped after three further updates. A handle is valid only while its
//   request holds the slot.
// - Result buffers grow in steps of the growth unit and stay allocated.
#include <cstdint>
#include <vector>
#include "Runtime/Foundation/Math/Vector3.h"
#include "External/NavigationKit/NavMeshStatus.h"
#include "External/NavigationKit/PathSearchSnapshot.h"
#include "External/NavigationKit/PolyRef.h"
#include "External/NavigationKit/QueryFilter.h"

class NavMesh;
class NavMeshQuery;

class PathQueue
{
public:
    PathQueue() = default;
    ~PathQueue();
    PathQueue(const PathQueue&) = delete;
    PathQueue& operator=(const PathQueue&) = delete;

    bool Init(int growthUnit, int maxNodes, const NavMesh* navMesh);
    void Destroy();
    void Clear();

    // The handle of the request, 0 when the slot is busy. With snapshotWanted, each update records
    // the search's nodes into the slot's snapshot (GetResult hands it over).
    int32_t Request(PolyRef startRef, PolyRef endRef, const Vector3f& startPos, const Vector3f& endPos,
                    const QueryFilter& filter, bool snapshotWanted = false);
    // Runs the search in the slot for at most maxIterations; the iterations used.
    int Update(int maxIterations);
    NavMeshStatus GetStatus(int32_t handle) const;
    int GetPathCount(int32_t handle) const;
    // The search's path will count as stale (its stamp becomes 0) while it is in progress.
    void ClearStamp(int32_t handle);
    // Copies at most maxPath polygons, the end position and the stamp, moves the search's snapshot
    // into outSnapshot (when given; empty when none was wanted) and frees the slot.
    NavMeshStatus GetResult(int32_t handle, PolyRef* outPath, int& outCount, Vector3f& outEndPos, uint32_t& outStamp,
                            int maxPath, PathSearchSnapshot* outSnapshot = nullptr);
    bool IsBusy() const { return m_Slot.handle != 0; }

private:
    struct Slot
    {
        int32_t handle = 0;
        Vector3f startPos, endPos;
        PolyRef startRef = 0, endRef = 0;
        std::vector<PolyRef> path;
        int pathCount = 0;
        NavMeshStatus status = 0;
        int keepAlive = 0;
        uint32_t stamp = 0;
        QueryFilter filter;
        bool snapshotWanted = false;
        PathSearchSnapshot snapshot;
    };

    Slot m_Slot;
    int32_t m_NextHandle = 1;
    int m_GrowthUnit = 32;
    const NavMesh* m_NavMesh = nullptr;
    NavMeshQuery* m_Query = nullptr;
};

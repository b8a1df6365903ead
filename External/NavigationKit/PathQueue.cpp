/*
 * Serves one path request at a time: Request fills the slot and returns a handle, Update starts
 * and advances the sliced search and turns a finished one into a polygon list, and GetResult
 * copies that list out and frees the slot. A status of 0 marks a request that Update has not
 * started yet. Lookups compare the caller's handle with the slot's, so a handle from an earlier
 * request yields a failure or a count of 0.
 */
#include "External/NavigationKit/PathQueue.h"
#include <algorithm>
#include <utility>
#include "External/NavigationKit/NavMesh.h"
#include "External/NavigationKit/NavMeshQuery.h"

namespace
{
// An unclaimed result is dropped after this many further updates.
constexpr int kResultKeepAlive = 2;
} // namespace

PathQueue::~PathQueue() { Destroy(); }

bool PathQueue::Init(int growthUnit, int maxNodes, const NavMesh* navMesh)
{
    Destroy();
    m_GrowthUnit = std::max(growthUnit, 1);
    m_NavMesh = navMesh;
    m_Query = CreateNavMeshQuery(navMesh, maxNodes);
    m_Slot.path.assign(size_t(m_GrowthUnit), 0);
    return m_Query != nullptr;
}

// Replacing the slot also drops the path buffer, which Clear keeps for reuse. m_NextHandle is left
// as it is, so a request after a new Init does not repeat the last handle.
void PathQueue::Destroy()
{
    DestroyNavMeshQuery(m_Query);
    m_Query = nullptr;
    m_Slot = Slot();
}

void PathQueue::Clear()
{
    m_Slot.handle = 0;
    m_Slot.status = 0;
    m_Slot.snapshot = PathSearchSnapshot();
}

int32_t PathQueue::Request(PolyRef startRef, PolyRef endRef, const Vector3f& startPos, const Vector3f& endPos,
                           const QueryFilter& filter, bool snapshotWanted)
{
    if (m_Slot.handle != 0 || m_Query == nullptr)
        return 0;
    m_Slot.handle = m_NextHandle;
    m_NextHandle = m_NextHandle == -1 ? 1 : m_NextHandle + 1;
    if (m_NextHandle == 0)
        m_NextHandle = 1;
    m_Slot.startRef = startRef;
    m_Slot.endRef = endRef;
    m_Slot.startPos = startPos;
    m_Slot.endPos = endPos;
    m_Slot.status = 0;
    m_Slot.keepAlive = 0;
    m_Slot.pathCount = 0;
    m_Slot.filter = filter;
    m_Slot.snapshotWanted = snapshotWanted;
    m_Slot.snapshot = PathSearchSnapshot();
    return m_Slot.handle;
}

int PathQueue::Update(int maxIterations)
{
    Slot& slot = m_Slot;
    if (slot.handle == 0 || m_Query == nullptr)
        return 0;
    // With a result waiting, the next updates raise keepAlive to 1, 2 and 3; the third clears the
    // slot because 3 is above 2.
    if (NavStatusSucceeded(slot.status) || NavStatusFailed(slot.status))
    {
        // Finished and not collected: kept for a few updates, then dropped.
        if (++slot.keepAlive > kResultKeepAlive)
            Clear();
        return 0;
    }
    int remaining = std::max(maxIterations, 0);
    if (slot.status == 0)
    {
        slot.status = m_Query->InitSlicedFindPath(slot.startRef, slot.endRef, slot.startPos, slot.endPos, slot.filter);
        // Taken as the search starts, so a counter that moves on while the search runs no longer
        // matches the stamp.
        slot.stamp = m_NavMesh != nullptr ? m_NavMesh->ChangeCounter() : 0;
    }
    if (NavStatusInProgress(slot.status))
    {
        int used = 0;
        slot.status = m_Query->UpdateSlicedFindPath(remaining, &used);
        remaining -= used;
    }
    if (NavStatusSucceeded(slot.status))
    {
        int count = 0;
        slot.status = m_Query->FinalizeSlicedFindPath(count);
        if (NavStatusSucceeded(slot.status))
        {
            // Rounds up to whole growth units: 33 polygons with a unit of 32 give (33 + 31) / 32 *
            // 32 = 64 entries.
            if (size_t(count) > slot.path.size())
                slot.path.resize(size_t((count + m_GrowthUnit - 1) / m_GrowthUnit * m_GrowthUnit), 0);
            // GetSlicedPath overwrites the status, so the partial-result bit is saved here and put
            // back after a successful copy.
            const NavMeshStatus finished = slot.status;
            slot.status = m_Query->GetSlicedPath(slot.path.data(), slot.pathCount, int(slot.path.size()));
            if (NavStatusSucceeded(slot.status))
                slot.status |= finished & kStatusPartialResult;
        }
    }
    if (slot.snapshotWanted)
        slot.snapshot.Record(-1, slot.startRef, slot.endRef, slot.startPos, slot.endPos, *m_Query);
    return std::max(maxIterations, 0) - remaining;
}

NavMeshStatus PathQueue::GetStatus(int32_t handle) const
{
    return handle != 0 && handle == m_Slot.handle ? m_Slot.status : kStatusFailure;
}

int PathQueue::GetPathCount(int32_t handle) const
{
    return handle != 0 && handle == m_Slot.handle ? m_Slot.pathCount : 0;
}

void PathQueue::ClearStamp(int32_t handle)
{
    if (handle != 0 && handle == m_Slot.handle && NavStatusInProgress(m_Slot.status))
        m_Slot.stamp = 0;
}

NavMeshStatus PathQueue::GetResult(int32_t handle, PolyRef* outPath, int& outCount, Vector3f& outEndPos,
                                   uint32_t& outStamp, int maxPath, PathSearchSnapshot* outSnapshot)
{
    outCount = 0;
    if (handle == 0 || handle != m_Slot.handle)
        return kStatusFailure;
    // Read before Clear zeroes it. An unfinished request can be collected too: it yields no
    // polygons, since Request set pathCount to 0, and gives up the slot.
    const NavMeshStatus status = m_Slot.status;
    outCount = std::min(m_Slot.pathCount, std::max(maxPath, 0));
    std::copy(m_Slot.path.begin(), m_Slot.path.begin() + outCount, outPath);
    outEndPos = m_Slot.endPos;
    outStamp = m_Slot.stamp;
    if (outSnapshot != nullptr)
        *outSnapshot = std::move(m_Slot.snapshot);
    Clear();
    return status;
}

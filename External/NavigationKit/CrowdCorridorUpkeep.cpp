#include "External/NavigationKit/CrowdManager.h"
#include <algorithm>
#include <cmath>
#include "External/NavigationKit/NavMesh.h"
#include "External/NavigationKit/NavMeshQuery.h"

// Phase 1 of the crowd update: the corridor's validity and repair, and the triggers of a new path.

namespace
{
constexpr int kCheckedPolys = 8;
constexpr int kRepairWindow = 20;
constexpr int kRepairIterations = 128;
constexpr int kRepairMaxPolys = 128;
} // namespace

void CrowdManager::ResetToStart(CrowdAgent& agent, PolyRef start)
{
    if (start != 0)
        agent.corridor.Reset(start, agent.position);
    else
        agent.corridor.Invalidate();
    agent.flags |= kCrowdAgentWantsRepath;
    agent.flags &= uint8_t(~kCrowdAgentOnRequestList);
    agent.remainingDistance = -1.0f;
    agent.cornerCount = 0;
    agent.neighbourCount = 0;
    agent.boundary.Reset();
    agent.targetRef = 0;
    agent.state = kCrowdAgentIdle;
    agent.desiredVelocity = Vector3f::zero;
    // The request list and the path queue are shared: the agent leaves them after the phase.
    const size_t handle = size_t(&agent - m_Agents.data());
    if (handle < m_LeavePending.size())
        m_LeavePending[handle] = agent.targetState == kCrowdTargetWaitingForQueue ? 2 : 1;
    agent.targetState = kCrowdTargetNone;
}

void CrowdManager::LeavePendingRequestLists(const std::vector<int>& active)
{
    for (int handle : active)
    {
        const uint8_t pending = m_LeavePending[size_t(handle)];
        if (pending == 0)
            continue;
        m_LeavePending[size_t(handle)] = 0;
        m_RequestList.erase(std::remove(m_RequestList.begin(), m_RequestList.end(), handle), m_RequestList.end());
        if (pending == 2)
        {
            m_PathQueue.Clear();
            m_RequestHandle = 0;
        }
    }
}

void CrowdManager::CheckPathValidity(CrowdAgent& agent, NavMeshQuery& query)
{
    if (agent.state == kCrowdAgentOnOffMesh || agent.corridor.GetPathCount() == 0)
        return;
    const QueryFilter& filter = m_Filters[size_t(&agent - m_Agents.data())];
    // 1. The polygon the agent stands on must still serve it.
    if (!filter.Passes(m_NavMesh->PolyFlags(agent.corridor.FirstPoly())))
    {
        PolyRef nearest = 0;
        Vector3f point;
        query.FindNearestPoly(agent.position, m_Extents, filter, &nearest, &point);
        if (nearest == 0)
        {
            ResetToStart(agent, 0);
            return;
        }
        agent.corridor.ReplaceFirstPoly(nearest);
        agent.position = point;
        agent.corridor.SetPosition(point);
    }
    // 2. The next polygons ahead.
    const PolyRef* path = agent.corridor.GetPath();
    const int count = agent.corridor.GetPathCount();
    int broken = -1;
    for (int i = 0; i < std::min(count, kCheckedPolys) && broken < 0; ++i)
    {
        if (!filter.Passes(m_NavMesh->PolyFlags(path[i])))
            broken = i;
    }
    if (broken < 0)
        return;
    // 3. Where the repair ends: the next serving polygon, or near the target at the path's end.
    const int from = std::max(broken - 1, 0);
    int end = -1;
    for (int i = broken + 1; i <= std::min(broken + kRepairWindow, count - 1) && end < 0; ++i)
    {
        if (filter.Passes(m_NavMesh->PolyFlags(path[i])))
            end = i;
    }
    PolyRef endRef = end >= 0 ? path[end] : 0;
    Vector3f endPos = agent.corridor.GetTarget();
    if (end < 0)
    {
        if (broken + kRepairWindow < count - 1)
        {
            // The path goes on past the window: wait for a later frame unless the agent is stuck.
            if (from == 0)
                ResetToStart(agent, agent.corridor.FirstPoly());
            return;
        }
        Vector3f point;
        query.FindNearestPoly(agent.corridor.GetTarget(), m_Extents, filter, &endRef, &point);
        if (endRef == 0)
        {
            if (from == 0)
                ResetToStart(agent, agent.corridor.FirstPoly());
            return;
        }
        endPos = point;
        end = count - 1;
    }
    else
        query.ClosestPointOnPoly(endRef, agent.corridor.GetTarget(), endPos);
    // 4. Search from the last serving polygon before the break to the end of the repair.
    const PolyRef startRef = path[from];
    Vector3f startPos = agent.position;
    if (from > 0)
        query.ClosestPointOnPoly(startRef, agent.position, startPos);
    PolyRef found[kRepairMaxPolys];
    int foundCount = 0;
    NavMeshStatus status = query.InitSlicedFindPath(startRef, endRef, startPos, endPos, filter);
    if (!NavStatusFailed(status))
        status = query.UpdateSlicedFindPath(kRepairIterations, nullptr);
    if (!NavStatusFailed(status))
        status = query.FinalizeSlicedFindPath(foundCount);
    if (!NavStatusFailed(status) && foundCount > 0)
        status = query.GetSlicedPath(found, foundCount, kRepairMaxPolys);
    if (NavStatusFailed(status) || foundCount == 0 || NavStatusHasDetail(status, kStatusPartialResult) ||
        found[foundCount - 1] != endRef)
    {
        // 5. No way round: the agent stops and asks for a new path.
        ResetToStart(agent, agent.corridor.FirstPoly());
        return;
    }
    std::vector<PolyRef> repaired(path, path + from + 1);
    repaired.insert(repaired.end(), found + 1, found + foundCount);
    repaired.insert(repaired.end(), path + end + 1, path + count);
    const PolyRef oldLast = agent.corridor.LastPoly();
    if (repaired.size() < size_t(kCheckedPolys) && (agent.params.updateFlags & kCrowdAutoRepath) &&
        repaired.back() != oldLast)
        agent.flags |= kCrowdAgentWantsRepath;
    agent.corridor.SetCorridor(agent.corridor.GetTarget(), repaired.data(), int(repaired.size()),
                               agent.corridor.IsPartial(), query);
}

/*
 * Moves a crowd of agents over a navigation mesh and answers questions about their paths. A handle
 * is an index shared by the agent, filter and off-mesh arrays, and slots are reused rather than
 * erased. Move requests wait in one list and go through a single path queue, a few search
 * iterations per frame, until the result is installed in the agent's corridor. Update runs the
 * frame as a chain of phases split over jobs, each job with its own query, and changes the shared
 * lists between the phases. Init must have succeeded before agents can be added or updated.
 */
#include "External/NavigationKit/CrowdManager.h"
#include <algorithm>
#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/Foundation/Jobs/JobScheduling.h"
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include "External/NavigationKit/AgentHeights.h"
#include "External/NavigationKit/NavMesh.h"
#include "External/NavigationKit/NavMeshQuery.h"
#include "External/NavigationKit/ObstacleShape.h"

namespace
{
constexpr int kCorridorGrowth = 32;

// Both NaN and infinity fail, so callers can refuse a bad vector before it reaches a corridor or a
// search.
bool FiniteVector(const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
} // namespace

CrowdManager::CrowdManager() = default;

// The manager owns its main query and the job queries; the mesh and the height sampler are not
// released here.
CrowdManager::~CrowdManager()
{
    DestroyNavMeshQuery(m_Query);
    for (NavMeshQuery* query : m_JobQueries)
        DestroyNavMeshQuery(query);
}

// May be called again. The job queries were created for the former mesh, so they are destroyed
// here and Update creates new ones as it needs them.
bool CrowdManager::Init(const NavMesh* navMesh, const AgentHeights* heights, float maxAgentRadius, int maxNodes)
{
    DestroyNavMeshQuery(m_Query);
    for (NavMeshQuery* query : m_JobQueries)
        DestroyNavMeshQuery(query);
    m_JobQueries.clear();
    m_NavMesh = navMesh;
    m_Heights = heights;
    // The search extents for nearest-polygon lookups of agents and targets: a largest radius of
    // 0.5 gives (1, 0.75, 1).
    m_Extents = Vector3f(2.0f * maxAgentRadius, 1.5f * maxAgentRadius, 2.0f * maxAgentRadius);
    m_Query = CreateNavMeshQuery(navMesh, maxNodes);
    m_RequestHandle = 0;
    // Without a main query the path queue is not initialised either; the null query then makes
    // AddAgent and Update return early.
    return m_Query != nullptr && m_PathQueue.Init(kCorridorGrowth, maxNodes, navMesh);
}

// The gate for handles coming from outside: a negative, too large or inactive one gives null. The
// pointer goes into m_Agents, so do not keep it across AddAgent, which may grow the array and move
// the agents.
CrowdAgent* CrowdManager::Active(int handle)
{
    return handle >= 0 && size_t(handle) < m_Agents.size() && (m_Agents[size_t(handle)].flags & kCrowdAgentActive)
               ? &m_Agents[size_t(handle)]
               : nullptr;
}

// The cast only shares the lookup; nothing is written through it.
const CrowdAgent* CrowdManager::Active(int handle) const { return const_cast<CrowdManager*>(this)->Active(handle); }

const CrowdAgent* CrowdManager::GetAgent(int handle) const { return Active(handle); }

const QueryFilter* CrowdManager::GetAgentFilter(int handle) const
{
    return Active(handle) ? &m_Filters[size_t(handle)] : nullptr;
}

const CrowdOffMeshState* CrowdManager::GetOffMeshState(int handle) const
{
    return Active(handle) ? &m_OffMesh[size_t(handle)] : nullptr;
}

int CrowdManager::ActiveAgentCount() const
{
    return int(std::count_if(m_Agents.begin(), m_Agents.end(),
                             [](const CrowdAgent& agent) { return (agent.flags & kCrowdAgentActive) != 0; }));
}

// Fails with outHandle -1 when there is no query, the position is not finite or no polygon lies
// near it. Otherwise the agent starts on the found point, not on the position passed in.
bool CrowdManager::AddAgent(const Vector3f& position, const CrowdAgentParams& params, int& outHandle)
{
    outHandle = -1;
    if (m_Query == nullptr || !FiniteVector(position))
        return false;
    PolyRef ref = 0;
    Vector3f nearest;
    // The agent has no filter of its own yet, so the default one decides which polygon it lands
    // on; params.includeFlags plays no part here.
    m_Query->FindNearestPoly(position, m_Extents, m_DefaultFilter, &ref, &nearest);
    if (ref == 0)
        return false;
    if (m_Heights != nullptr)
        m_Heights->SampleHeight(nearest);
    size_t slot = 0;
    while (slot < m_Agents.size() && (m_Agents[slot].flags & kCrowdAgentActive))
        ++slot;
    // The three arrays grow together, as one handle indexes them all.
    if (slot == m_Agents.size())
    {
        m_Agents.emplace_back();
        m_Filters.emplace_back();
        m_OffMesh.emplace_back();
    }
    // The whole slot is overwritten so that nothing of an earlier agent with this handle survives.
    CrowdAgent& agent = m_Agents[slot] = CrowdAgent();
    m_OffMesh[slot] = CrowdOffMeshState();
    // Area costs are inherited from the default filter at this moment; later changes arrive
    // through SetAreaCost.
    m_Filters[slot] = m_DefaultFilter;
    m_Filters[slot].includeFlags = params.includeFlags;
    agent.params = params;
    agent.corridor.Init(m_NavMesh, kCorridorGrowth);
    agent.corridor.Reset(ref, nearest);
    agent.position = nearest;
    agent.requestedTarget = nearest;
    agent.flags = kCrowdAgentActive;
    outHandle = int(slot);
    return true;
}

// The slot is cleared, not erased, so the handles of the other agents stay valid. The caller's
// handle becomes -1 even when it was already invalid.
void CrowdManager::RemoveAgent(int& handle)
{
    if (CrowdAgent* agent = Active(handle))
    {
        // Must come before the slot is cleared: it finds the agent through Active and stops the
        // shared search only if this agent is waiting for it.
        LeaveRequestList(handle);
        DropSearchSnapshot(handle);
        *agent = CrowdAgent();
        m_OffMesh[size_t(handle)] = CrowdOffMeshState();
    }
    handle = -1;
}

void CrowdManager::UpdateAgentParameters(int handle, const CrowdAgentParams& params)
{
    CrowdAgent* agent = Active(handle);
    if (agent == nullptr)
        return;
    agent->params = params;
    // Only a change of the include flags affects planned paths; other parameters leave the
    // corridor's stale mark alone.
    if (m_Filters[size_t(handle)].includeFlags != params.includeFlags)
    {
        m_Filters[size_t(handle)].includeFlags = params.includeFlags;
        FilterChanged(*agent, handle);
    }
}

// A corridor of one polygon that has no corners and is not partial holds no planned path, so it is
// not marked.
void CrowdManager::FilterChanged(CrowdAgent& agent, int handle)
{
    // A path planned with the old filter is stale; a search under way will deliver a stale one.
    if (agent.cornerCount > 0 || agent.corridor.GetPathCount() > 1 || agent.corridor.IsPartial())
        agent.corridor.FlagStale(true);
    // The queue runs one agent's search at a time, so for a waiting agent m_RequestHandle is its
    // own request.
    if (agent.targetState == kCrowdTargetWaitingForQueue)
        m_PathQueue.ClearStamp(m_RequestHandle);
    (void)handle;
}

void CrowdManager::SetAgentAreaCosts(int handle, const float* costs, int count)
{
    if (!Active(handle))
        return;
    // Areas past count keep their cost, and a count of zero or less writes nothing.
    for (int i = 0; i < std::min(count, int(kMaxAreas)); ++i)
        m_Filters[size_t(handle)].areaCosts[i] = costs[i];
}

void CrowdManager::SetAgentAreaCost(int handle, int area, float cost)
{
    CrowdAgent* agent = Active(handle);
    // An unchanged cost returns early, so setting the same value again does not mark the path
    // stale.
    if (agent == nullptr || area < 0 || area >= int(kMaxAreas) || m_Filters[size_t(handle)].areaCosts[area] == cost)
        return;
    m_Filters[size_t(handle)].areaCosts[area] = cost;
    FilterChanged(*agent, handle);
}

// Sets the default for agents added later and replaces the cost in every active agent's filter,
// including one set for that agent alone.
void CrowdManager::SetAreaCost(int area, float cost)
{
    if (area < 0 || area >= int(kMaxAreas))
        return;
    m_DefaultFilter.areaCosts[area] = cost;
    for (size_t i = 0; i < m_Agents.size(); ++i)
    {
        if (m_Agents[i].flags & kCrowdAgentActive)
            SetAgentAreaCost(int(i), area, cost);
    }
}

// Queues a search rather than running it; ServeRequests does the work later. False means that the
// handle or target is bad or that no polygon the agent's filter accepts was found near the target.
bool CrowdManager::RequestMoveTarget(int handle, const Vector3f& target)
{
    CrowdAgent* agent = Active(handle);
    if (agent == nullptr || !FiniteVector(target))
        return false;
    // Stored before the lookup can fail, so the repath in Update can try the same target again
    // later.
    agent->requestedTarget = target;
    agent->flags |= kCrowdAgentHasMoveTarget;
    PolyRef ref = 0;
    Vector3f nearest;
    m_Query->FindNearestPoly(target, m_Extents, m_Filters[size_t(handle)], &ref, &nearest);
    agent->targetRef = ref;
    if (ref == 0)
        return false;
    agent->moveTarget = nearest;
    if (agent->targetState == kCrowdTargetWaitingForQueue)
    {
        // Another target while the search runs: it starts again for the new one.
        m_PathQueue.Clear();
        m_RequestHandle = 0;
    }
    agent->targetState = kCrowdTargetRequesting;
    // The flag keeps a handle from entering the list twice; a repeated request keeps its place in
    // the line.
    if (!(agent->flags & kCrowdAgentOnRequestList))
    {
        m_RequestList.push_back(handle);
        agent->flags |= kCrowdAgentOnRequestList;
    }
    // An agent on an off-mesh connection keeps that state until FinishOffMesh sets it walking.
    if (agent->state != kCrowdAgentOnOffMesh)
        agent->state = kCrowdAgentWalking;
    return true;
}

// Cuts the corridor down to the polygon it starts on. The corners belonged to the dropped path, so
// they go as well.
void CrowdManager::ResetCorridor(CrowdAgent& agent)
{
    agent.corridor.Reset(agent.corridor.FirstPoly(), agent.position);
    agent.cornerCount = 0;
}

// Only the agent that is waiting for the queue may clear it; otherwise another agent's search
// would be lost. The list entry is erased even when the handle is no longer active.
void CrowdManager::LeaveRequestList(int handle)
{
    if (CrowdAgent* agent = Active(handle))
    {
        if (agent->targetState == kCrowdTargetWaitingForQueue)
        {
            m_PathQueue.Clear();
            m_RequestHandle = 0;
        }
        agent->targetState = kCrowdTargetNone;
        agent->flags &= uint8_t(~kCrowdAgentOnRequestList);
    }
    m_RequestList.erase(std::remove(m_RequestList.begin(), m_RequestList.end(), handle), m_RequestList.end());
}

void CrowdManager::ResetPath(int handle)
{
    CrowdAgent* agent = Active(handle);
    if (agent == nullptr)
        return;
    // First, because finishing the connection moves the agent, sets it walking and computes
    // corners, all of which the steps below reset.
    if (agent->state == kCrowdAgentOnOffMesh)
        FinishOffMesh(*agent, handle);
    LeaveRequestList(handle);
    ResetCorridor(*agent);
    agent->remainingDistance = -1.0f;
    agent->state = kCrowdAgentIdle;
    agent->desiredVelocity = Vector3f::zero;
    agent->flags &= uint8_t(~(kCrowdAgentOnRequestList | kCrowdAgentStopped | kCrowdAgentHasMoveTarget | 32));
    agent->targetRef = 0;
    agent->requestedTarget = agent->position;
}

// Only the flag changes: path, target and state stay, so clearing it needs no new request.
void CrowdManager::Stop(int handle, bool stopped)
{
    if (CrowdAgent* agent = Active(handle))
        agent->flags =
            stopped ? uint8_t(agent->flags | kCrowdAgentStopped) : uint8_t(agent->flags & ~kCrowdAgentStopped);
}

// Installs a path computed elsewhere. A bad handle, null path or empty count returns false and
// leaves the agent alone; a later refusal has already dropped its request and also resets its path
// and makes it idle.
bool CrowdManager::SetPath(int handle, const Vector3f& start, const Vector3f& target, const PolyRef* path, int count,
                           bool partial)
{
    CrowdAgent* agent = Active(handle);
    if (agent == nullptr || path == nullptr || count <= 0)
        return false;
    if (agent->state == kCrowdAgentOnOffMesh)
        FinishOffMesh(*agent, handle);
    LeaveRequestList(handle);
    const QueryFilter& filter = m_Filters[size_t(handle)];
    const PolyRef former = agent->corridor.FirstPoly();
    // Polygons before the agent's own are already behind it. With the agent on B, the path A, B,
    // C, D is installed as B, C, D, and only those three must pass the filter.
    const PolyRef* from = std::find(path, path + count, former);
    const bool contains = from != path + count;
    if (!contains)
        from = path;
    bool stays = std::all_of(from, path + count, [&](PolyRef ref) { return filter.Passes(m_NavMesh->PolyFlags(ref)); });
    if (stays && !contains && FiniteVector(start))
    {
        // A path from elsewhere: installed whole from its start, then walked back over the surface
        // to where the agent stands. It stays when that walk ends on the agent's polygon.
        const Vector3f standing = agent->position;
        agent->corridor.Reset(path[0], start);
        agent->corridor.SetCorridor(target, path, count, partial, *m_Query);
        agent->corridor.MovePosition(standing, *m_Query, filter);
        // If the walk ended on another polygon, the given path does not connect to where the agent
        // stands, so the corridor goes back to its former polygon.
        stays = agent->corridor.FirstPoly() == former;
        if (!stays)
            agent->corridor.Reset(former, standing);
    }
    else if (stays && contains)
        agent->corridor.SetCorridor(target, from, int(path + count - from), partial, *m_Query);
    else
        stays = false;
    // A negative distance means unknown and makes GetRemainingDistance compute it again.
    agent->remainingDistance = -1.0f;
    if (!stays)
    {
        ResetCorridor(*agent);
        agent->state = kCrowdAgentIdle;
        return false;
    }
    agent->state = kCrowdAgentWalking;
    UpdateCorners(*agent, *m_Query);
    return true;
}

// The filter is found from the agent's place in m_Agents, so the argument must be an element of
// that array and never a copy.
void CrowdManager::MoveAlong(CrowdAgent& agent, const Vector3f& point)
{
    if (agent.corridor.GetPathCount() == 0 || !FiniteVector(point))
        return;
    // The walk starts from the corridor's own position, which must first match the agent's.
    agent.corridor.SetPosition(agent.position);
    agent.corridor.MovePosition(point, *m_Query, m_Filters[size_t(&agent - m_Agents.data())]);
    Vector3f result = agent.corridor.GetPosition();
    // Sampled after the walk, so the agent gets the finer height while the corridor keeps the
    // position its walk gave.
    if (m_Heights != nullptr)
        m_Heights->SampleHeight(result);
    agent.position = result;
}

void CrowdManager::MoveAgent(int handle, const Vector3f& position)
{
    if (CrowdAgent* agent = Active(handle))
    {
        MoveAlong(*agent, position);
        agent->remainingDistance = -1.0f;
    }
}

// An idle agent is walked over the surface towards the position and may stop short of it. Any
// other agent takes the position as given.
void CrowdManager::SetAgentPosition(int handle, const Vector3f& position)
{
    CrowdAgent* agent = Active(handle);
    if (agent == nullptr || !FiniteVector(position))
        return;
    agent->remainingDistance = -1.0f;
    // The corridor is not touched here; UpdateCorners and MoveAlong copy the agent's position into
    // it before they use it.
    if (agent->state != kCrowdAgentIdle)
    {
        agent->position = position;
        return;
    }
    MoveAlong(*agent, position);
    // Makes the corridor start and end at the new spot, so the agent has no leftover path to its
    // old one.
    agent->corridor.Reset(agent->corridor.FirstPoly(), agent->position);
    agent->cornerCount = 0;
}

void CrowdManager::SetAgentVelocity(int handle, const Vector3f& velocity)
{
    if (CrowdAgent* agent = Active(handle))
        agent->velocity = velocity;
}

// Only stores the reference; m_Occupied takes it in at the next CollectOccupiedConnections.
void CrowdManager::SetOffMeshReference(int handle, PolyRef ref)
{
    if (Active(handle))
        m_OffMesh[size_t(handle)].ref = ref;
}

void CrowdManager::SetObstacleAvoidanceParams(int index, const ObstacleAvoidanceParams& params)
{
    if (index >= 0 && index < kAvoidanceSets)
        m_AvoidanceParams[index] = params;
}

const ObstacleAvoidanceParams* CrowdManager::GetObstacleAvoidanceParams(int index) const
{
    return index >= 0 && index < kAvoidanceSets ? &m_AvoidanceParams[index] : nullptr;
}

// Kind 0 marks a free slot, and the first one is used again, so the array grows only when all
// slots are live.
bool CrowdManager::AddObstacle(int& outHandle)
{
    size_t slot = 0;
    while (slot < m_Obstacles.size() && m_Obstacles[slot].kind != 0)
        ++slot;
    if (slot == m_Obstacles.size())
        m_Obstacles.emplace_back();
    m_Obstacles[slot] = CrowdObstacle();
    // A new slot is live (a box of no size) until its shape is set.
    m_Obstacles[slot].kind = 2;
    outHandle = int(slot);
    return true;
}

// The array never shrinks here, so the other obstacles keep their handles.
void CrowdManager::RemoveObstacle(int& handle)
{
    if (handle >= 0 && size_t(handle) < m_Obstacles.size())
        m_Obstacles[size_t(handle)] = CrowdObstacle();
    handle = -1;
}

const CrowdObstacle* CrowdManager::GetObstacle(int handle) const
{
    return handle >= 0 && size_t(handle) < m_Obstacles.size() && m_Obstacles[size_t(handle)].kind != 0
               ? &m_Obstacles[size_t(handle)]
               : nullptr;
}

// Position and velocity are taken together or not at all: one value that is not finite rejects
// both.
void CrowdManager::SetObstacleMotion(int handle, const Vector3f& position, const Vector3f& velocity)
{
    if (GetObstacle(handle) == nullptr || !FiniteVector(position) || !FiniteVector(velocity))
        return;
    m_Obstacles[size_t(handle)].position = position;
    m_Obstacles[size_t(handle)].velocity = velocity;
}

// Shape 0 becomes kind 1, a capsule, and any other value kind 2, a box. The axes must hold three
// vectors; call this again after a rotation, since worldExtents is computed from them here.
void CrowdManager::SetObstacleShape(int handle, int shape, const Vector3f& extents, const Vector3f axes[3])
{
    if (GetObstacle(handle) == nullptr || !FiniteVector(extents))
        return;
    CrowdObstacle& obstacle = m_Obstacles[size_t(handle)];
    obstacle.kind = shape == 0 ? 1 : 2;
    obstacle.extents = extents;
    for (int i = 0; i < 3; ++i)
        obstacle.axes[i] = axes[i];
    obstacle.worldExtents =
        obstacle.kind == 1 ? CapsuleHalfSize(extents, axes[1]) : BoxHalfSize(extents, axes[0], axes[1], axes[2]);
}

// An unknown handle gives infinity in all three components, which cannot be mistaken for a real
// point.
Vector3f CrowdManager::GetDestination(int handle) const
{
    const CrowdAgent* agent = Active(handle);
    if (agent == nullptr)
    {
        const float infinity = std::numeric_limits<float>::infinity();
        return Vector3f(infinity, infinity, infinity);
    }
    // While a request is pending, the corridor ends at an older target or, once the search runs,
    // at the agent itself, so the requested point is returned instead.
    return (agent->flags & kCrowdAgentOnRequestList) ? agent->moveTarget : agent->corridor.GetTarget();
}

// On a connection the agent heads for its far end, otherwise for the first corner, or for the
// corridor's target when there are no corners.
Vector3f CrowdManager::GetSteeringTarget(int handle) const
{
    const CrowdAgent* agent = Active(handle);
    if (agent == nullptr)
        return Vector3f::zero;
    if (agent->state == kCrowdAgentOnOffMesh)
        return m_OffMesh[size_t(handle)].connectionEnd;
    return agent->cornerCount == 0 ? agent->corridor.GetTarget() : agent->corners[0];
}

// A target on the agent's own polygon leaves one polygon in the corridor, so the corners are
// checked as well.
bool CrowdManager::HasPath(int handle) const
{
    const CrowdAgent* agent = Active(handle);
    return agent != nullptr && (agent->cornerCount > 0 || agent->corridor.GetPathCount() > 1);
}

// Not const, because an unknown distance refreshes the corners. The computed value is returned but
// not stored; Update stores it for walking agents.
float CrowdManager::GetRemainingDistance(int handle)
{
    CrowdAgent* agent = Active(handle);
    if (agent == nullptr)
        return std::numeric_limits<float>::infinity();
    if (agent->remainingDistance >= 0.0f)
        return agent->remainingDistance;
    if (agent->state == kCrowdAgentOnOffMesh)
        return std::numeric_limits<float>::infinity();
    UpdateCorners(*agent, *m_Query);
    return PathLength(MeshPosition(*agent, *m_Query), *agent);
}

// Walks the list in order until the iteration budget is spent. An entry goes from requesting to
// waiting for the queue to none, and leaves the list at none; the index moves on only past entries
// that stay.
void CrowdManager::ServeRequests(int budget)
{
    std::vector<PolyRef> result;
    for (size_t i = 0; i < m_RequestList.size() && budget > 0;)
    {
        const int handle = m_RequestList[i];
        CrowdAgent* agent = Active(handle);
        // Entries of agents that are gone or have dropped their request are removed without using
        // up budget.
        if (agent == nullptr || !(agent->flags & kCrowdAgentOnRequestList))
        {
            m_RequestList.erase(m_RequestList.begin() + std::ptrdiff_t(i));
            continue;
        }
        const QueryFilter& filter = m_Filters[size_t(handle)];
        if (agent->targetState == kCrowdTargetRequesting)
        {
            if (m_PathQueue.IsBusy())
            {
                ++i; // the slot serves another agent; this one waits its turn
                continue;
            }
            Vector3f nearest;
            PolyRef target = 0;
            // Looked up again instead of taking the point from RequestMoveTarget, as the mesh or
            // the filter may have changed since.
            m_Query->FindNearestPoly(agent->requestedTarget, m_Extents, filter, &target, &nearest);
            agent->targetRef = target;
            const PolyRef start = agent->corridor.FirstPoly();
            // Handle 0 means that no search started: the target or start polygon is missing, or
            // the queue refused. The agent then leaves the list with its corridor unchanged.
            m_RequestHandle = target != 0 && start != 0 ? m_PathQueue.Request(start, target, agent->position, nearest,
                                                                              filter, m_KeepSearchSnapshots)
                                                        : 0;
            if (m_RequestHandle != 0)
            {
                agent->moveTarget = nearest;
                agent->targetState = kCrowdTargetWaitingForQueue;
                // The agent holds still on its polygon while it waits.
                agent->corridor.SetCorridor(agent->position, &start, 1, false, *m_Query);
                agent->cornerCount = 0;
            }
            else
                agent->targetState = kCrowdTargetNone;
        }
        // Not an else branch: a request started just above gets its first iterations in the same
        // call.
        if (agent->targetState == kCrowdTargetWaitingForQueue)
        {
            budget -= m_PathQueue.Update(budget);
            const NavMeshStatus status = m_PathQueue.GetStatus(m_RequestHandle);
            if (NavStatusFailed(status))
            {
                // An invalid corridor makes the next Update ask again for an agent with a move
                // target and automatic repathing.
                agent->corridor.SetValid(false);
                agent->targetState = kCrowdTargetNone;
            }
            else if (NavStatusSucceeded(status))
            {
                // Rounds up to a multiple of 32 and adds 32 more: a count of 40 gives 96, and 0
                // still gives 32, so the buffer is never empty.
                result.resize(size_t((m_PathQueue.GetPathCount(m_RequestHandle) + 31) / 32 * 32 + 32));
                int count = 0;
                Vector3f end;
                uint32_t stamp = 0;
                std::unique_ptr<PathSearchSnapshot> snapshot =
                    m_KeepSearchSnapshots ? std::make_unique<PathSearchSnapshot>() : nullptr;
                m_PathQueue.GetResult(m_RequestHandle, result.data(), count, end, stamp, int(result.size()),
                                      snapshot.get());
                // The result has been taken, so the handle must not be used for this search again.
                m_RequestHandle = 0;
                if (snapshot)
                {
                    snapshot->owner = handle;
                    KeepSearchSnapshot(std::move(snapshot));
                }
                if (count > 0)
                {
                    Vector3f target = agent->moveTarget;
                    bool set = true;
                    // A path that ends on another polygon did not reach the target, so the
                    // corridor aims at the point of its last polygon closest to it.
                    if (result[size_t(count - 1)] != agent->targetRef)
                        set = !NavStatusFailed(
                            m_Query->ClosestPointOnPoly(result[size_t(count - 1)], agent->moveTarget, target));
                    if (set)
                    {
                        agent->corridor.SetCorridor(target, result.data(), count,
                                                    NavStatusHasDetail(status, kStatusPartialResult), *m_Query);
                        agent->corridor.SetStamp(stamp);
                        agent->remainingDistance = -1.0f;
                        // Corners are computed at once, so path questions asked before the next
                        // steering phase see the new path.
                        UpdateCorners(*agent, *m_Query);
                    }
                }
                agent->targetState = kCrowdTargetNone;
            }
        }
        // The next entry moves into index i, so the loop goes on without advancing.
        if (agent->targetState == kCrowdTargetNone)
        {
            agent->flags &= uint8_t(~kCrowdAgentOnRequestList);
            m_RequestList.erase(m_RequestList.begin() + std::ptrdiff_t(i));
            continue;
        }
        ++i;
    }
}

// Turning it off discards the kept snapshots, so pointers from GetSearchSnapshot become invalid.
void CrowdManager::SetKeepSearchSnapshots(bool keep)
{
    m_KeepSearchSnapshots = keep;
    if (!keep)
        m_Snapshots.clear();
}

// Null when the agent has no kept snapshot. The manager keeps ownership, and the agent's next
// finished search or its removal ends the pointer's life.
const PathSearchSnapshot* CrowdManager::GetSearchSnapshot(int handle) const
{
    for (const std::unique_ptr<PathSearchSnapshot>& snapshot : m_Snapshots)
        if (snapshot->owner == handle)
            return snapshot.get();
    return nullptr;
}

// Holds at most one snapshot per agent: a newer one replaces the older in place.
void CrowdManager::KeepSearchSnapshot(std::unique_ptr<PathSearchSnapshot> snapshot)
{
    for (std::unique_ptr<PathSearchSnapshot>& kept : m_Snapshots)
        if (kept->owner == snapshot->owner)
        {
            kept = std::move(snapshot);
            return;
        }
    m_Snapshots.push_back(std::move(snapshot));
}

// Run on removal, since the handle is reused and a new agent must not show the old one's search.
void CrowdManager::DropSearchSnapshot(int handle)
{
    std::erase_if(m_Snapshots,
                  [handle](const std::unique_ptr<PathSearchSnapshot>& snapshot) { return snapshot->owner == handle; });
}

// Corners are laid out from the corridor's position, so it is matched to the agent first.
void CrowdManager::UpdateCorners(CrowdAgent& agent, NavMeshQuery& query)
{
    agent.corridor.SetPosition(agent.position);
    agent.corridor.FindCorners(agent.corners, agent.cornerFlags, agent.cornerRefs, agent.cornerCount, kCrowdMaxCorners,
                               query);
}

// Puts the agent at the far end of its connection at once, however far it had come, and sets it
// walking again.
void CrowdManager::FinishOffMesh(CrowdAgent& agent, int handle)
{
    CrowdOffMeshState& offMesh = m_OffMesh[size_t(handle)];
    agent.position = offMesh.connectionEnd;
    float height;
    // When the height lookup fails, the connection end's own y stays.
    if (agent.corridor.FirstPoly() != 0 &&
        !NavStatusFailed(m_Query->GetPolyHeight(agent.corridor.FirstPoly(), agent.position, height)))
        agent.position.y = height;
    agent.corridor.SetPosition(agent.position);
    // Must come before the state is reset, which would lose the reference.
    m_Occupied.erase(offMesh.ref);
    offMesh = CrowdOffMeshState();
    agent.state = kCrowdAgentWalking;
    agent.remainingDistance = -1.0f;
    UpdateCorners(agent, *m_Query);
}

void CrowdManager::CompleteOffMeshLink(int handle)
{
    CrowdAgent* agent = Active(handle);
    if (agent != nullptr && agent->state == kCrowdAgentOnOffMesh)
        FinishOffMesh(*agent, handle);
}

// Rebuilt from the agents' states each time, so references that were set or dropped since the last
// call are accounted for.
void CrowdManager::CollectOccupiedConnections()
{
    m_Occupied.clear();
    for (size_t i = 0; i < m_Agents.size(); ++i)
    {
        if ((m_Agents[i].flags & kCrowdAgentActive) && m_OffMesh[i].ref != 0)
            m_Occupied.insert(m_OffMesh[i].ref);
    }
}

namespace
{
// One record is shared by all jobs of a phase: job j handles the agents from starts[j] up to but
// not including starts[j + 1], hence one entry more than jobs.
template<class F> struct CrowdPhaseJobs
{
    F* perAgent;
    NavMeshQuery* const* queries;
    int starts[kMaxCrowdJobs + 1];
};

template<class F> void RunCrowdPhaseJob(void* userData, unsigned job)
{
    CrowdPhaseJobs<F>& jobs = *static_cast<CrowdPhaseJobs<F>*>(userData);
    // Query and job share an index, so no two jobs of a phase use the same query.
    for (int k = jobs.starts[job]; k < jobs.starts[job + 1]; ++k)
        (*jobs.perAgent)(k, *jobs.queries[job]);
}
} // namespace

// Runs perAgent for each k below agentCount and returns when all jobs are done. The calls run side
// by side in no fixed order, so a call must not write what another one reads or writes.
template<class F> void CrowdManager::RunPhase(int agentCount, F& perAgent)
{
    // Capped by the number of job queries, since each job takes its own.
    const int jobCount =
        std::min(CrowdJobCount(agentCount, GetJobQueueThreadCount()), std::max(int(m_JobQueries.size()), 1));
    CrowdPhaseJobs<F> jobs{&perAgent, m_JobQueries.data(), {}};
    int remaining = agentCount;
    jobs.starts[0] = 0;
    for (int k = 0; k < jobCount; ++k)
    {
        // Dividing what is left by the jobs left spreads the remainder: 10 agents in 3 jobs give
        // 3, 3 and 4, with starts 0, 3, 6, 10.
        const int size = remaining / (jobCount - k);
        jobs.starts[k + 1] = jobs.starts[k] + size;
        remaining -= size;
    }
    JobGroupID group;
    ScheduleJobForEach(group, &RunCrowdPhaseJob<F>, &jobs, unsigned(jobCount), nullptr);
    // The record and the caller's lambda live on the stack, so the jobs must finish before this
    // returns.
    SyncJobGroup(group);
}

// The order of the phases matters: each reads what the earlier ones finished for all agents.
// Inside a phase k is a place in the active list, not a handle.
void CrowdManager::Update(float dt)
{
    CollectOccupiedConnections();
    // Written so that NaN fails too; dt is a divisor in the last phase.
    if (m_Query == nullptr || !(dt > 0.0f))
        return;
    std::vector<int> active;
    for (size_t i = 0; i < m_Agents.size(); ++i)
    {
        if (m_Agents[i].flags & kCrowdAgentActive)
            active.push_back(int(i));
    }
    std::vector<int> obstacles;
    for (size_t i = 0; i < m_Obstacles.size(); ++i)
    {
        if (m_Obstacles[i].kind != 0)
            obstacles.push_back(int(i));
    }
    // Each job of a phase has its own query; without them the update cannot run.
    const size_t jobCount = size_t(CrowdJobCount(int(active.size()), GetJobQueueThreadCount()));
    while (m_JobQueries.size() < jobCount)
    {
        NavMeshQuery* query = CreateNavMeshQuery(m_NavMesh, kCrowdJobQueryNodes);
        // Returns before any agent has been changed; the queries created so far are kept for the
        // next call.
        if (query == nullptr)
            return;
        m_JobQueries.push_back(query);
    }
    // One element per agent, so ResetToStart can note its request from a job without touching the
    // shared list.
    m_LeavePending.assign(m_Agents.size(), 0);
    const int count = int(active.size());
    // Taken before the repairs of phase 1, so a shift made there counts as motion in the measured
    // velocity.
    std::vector<Vector3f> before(active.size());
    for (size_t k = 0; k < active.size(); ++k)
        before[k] = m_Agents[size_t(active[k])].position;

    // Phase 1: corridors checked and repaired; agents that need a new path ask for one.
    auto validity = [&](int k, NavMeshQuery& query) {
        CrowdAgent& agent = m_Agents[size_t(active[size_t(k)])];
        CheckPathValidity(agent, query);
        if (!(agent.flags & kCrowdAgentHasMoveTarget) || !(agent.params.updateFlags & kCrowdAutoRepath))
            return;
        if (!agent.corridor.IsValid())
            agent.flags |= kCrowdAgentWantsRepath;
        else if (agent.corridor.IsPartial() && agent.corridor.IsStale() && agent.cornerCount > 0 &&
                 (agent.cornerFlags[0] & kStraightPathEnd))
        {
            // Near the end of a partial path planned on an older mesh: the target may be reachable now.
            const float dx = agent.corners[0].x - agent.position.x, dz = agent.corners[0].z - agent.position.z;
            // Squared on both sides: with radius 0.5 the path's end must lie closer than 0.5 on
            // the ground plane.
            if (dx * dx + dz * dz < agent.params.radius * agent.params.radius)
                agent.flags |= kCrowdAgentWantsRepath;
        }
    };
    RunPhase(count, validity);
    // Must run before the requests below, or it would erase entries they have just added.
    LeavePendingRequestLists(active);
    // Done one by one outside the jobs, because RequestMoveTarget uses the main query and the
    // shared request list.
    for (int handle : active)
    {
        CrowdAgent& agent = m_Agents[size_t(handle)];
        if (!(agent.flags & kCrowdAgentWantsRepath))
            continue;
        agent.flags &= uint8_t(~kCrowdAgentWantsRepath);
        RequestMoveTarget(handle, agent.requestedTarget);
    }
    // After the new requests, so they can start searching in this same frame.
    ServeRequests(m_IterationsPerFrame);
    OptimizeTopology(active, dt);
    // Phase 1 may have moved agents onto other polygons, so the grid is built only now.
    RebuildProximityGrid(active, obstacles);

    // Phase 2: neighbours from the grid and the walls around each agent.
    auto neighbourhood = [&](int k, NavMeshQuery& query) {
        GatherNeighbours(active, obstacles, k);
        RefreshBoundary(m_Agents[size_t(active[size_t(k)])], query);
    };
    RunPhase(count, neighbourhood);

    // Phase 3: corners, shortcuts and steering; separation reads the others' steered positions
    // (braking may snap an agent to its end), so it waits for all of them.
    auto steering = [&](int k, NavMeshQuery& query) {
        CrowdAgent& agent = m_Agents[size_t(active[size_t(k)])];
        // A waiting agent has just a one-polygon corridor to hold it in place, so there are no
        // corners to compute; it still goes through Steer.
        if (agent.state == kCrowdAgentWalking && agent.targetState != kCrowdTargetWaitingForQueue)
        {
            UpdateCorners(agent, query);
            OptimizeVisibility(agent, query);
            agent.remainingDistance = PathLength(MeshPosition(agent, query), agent);
        }
        Steer(agent, dt);
    };
    RunPhase(count, steering);
    auto separation = [&](int k, NavMeshQuery&) { Separate(active, m_Agents[size_t(active[size_t(k)])]); };
    RunPhase(count, separation);

    // Phase 4: avoidance, then integration once every agent chose its velocity (avoidance reads
    // the others' positions and velocities).
    AvoidInJobs(active, obstacles);
    auto integration = [&](int k, NavMeshQuery&) {
        CrowdAgent& agent = m_Agents[size_t(active[size_t(k)])];
        // Agents on a connection are left out here and handled by TraverseOffMesh below.
        if (agent.state != kCrowdAgentOnOffMesh)
            Integrate(agent, dt);
    };
    RunPhase(count, integration);
    ResolveCollisions(active, obstacles);

    // Phase 5: corridors follow the agents; heights from the height query.
    auto followUp = [&](int k, NavMeshQuery& query) { FollowUp(m_Agents[size_t(active[size_t(k)])], query); };
    RunPhase(count, followUp);
    StartOffMeshConnections(active, dt);
    for (int handle : active)
    {
        CrowdAgent& agent = m_Agents[size_t(handle)];
        if (agent.state == kCrowdAgentOnOffMesh)
            TraverseOffMesh(agent, handle, dt);
    }

    // Phase 6: the velocity the agents really had.
    auto measure = [&](int k, NavMeshQuery&) {
        CrowdAgent& agent = m_Agents[size_t(active[size_t(k)])];
        // Measured over the whole update, with collisions and connections included: 0.1 units in a
        // dt of 0.02 give a speed of 5.
        agent.measuredVelocity = (agent.position - before[size_t(k)]) / dt;
    };
    RunPhase(count, measure);
    // Scripts asking after the update see the connections taken in it.
    CollectOccupiedConnections();
}

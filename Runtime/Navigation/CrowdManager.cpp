/*
 * Moves agents over a navigation mesh: each holds a corridor of polygons towards its target and
 * walks the corners of the straight path through it. The agents, their filters and their off-mesh
 * states are parallel vectors indexed by the handle, and the slot of a removed agent is used
 * again. AddAgent gives out no handle until Init has made a query. RequestMoveTarget only queues a
 * handle; the next Update plans the queued paths first and then advances the active agents, on
 * foot or across an off-mesh connection. Agents do not react to one another here.
 */
#include "Runtime/Navigation/CrowdManager.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include "Runtime/Navigation/HeightQuery.h"
#include "Runtime/Navigation/NavMesh.h"
#include "Runtime/Navigation/NavMeshQuery.h"

namespace
{
// PlanPath spends this budget in one call and finalizes straight after, so a search is not carried
// over into a later Update.
constexpr int kCrowdPathIterations = 65535;
constexpr int kMaxVisited = 16;
// Straight path points nearer than this to the agent are behind it.
constexpr float kCornerReachedSqr = 1e-8f;
// Bounds the corners passed in one Walk, so the loop ends even if corners at zero distance keep
// coming and use up none of the step.
constexpr int kMaxWalkSteps = 32;

bool FiniteVector(const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
} // namespace

// Adds up the straight segments from the position through the corners, height included. From
// (0,0,0) through (3,0,0) and (3,0,4) it gives 3 + 4 = 7; without corners it gives 0.
float PathLength(const Vector3f& position, const Vector3f* corners, int count)
{
    float length = 0.0f;
    Vector3f from = position;
    for (int i = 0; i < count; ++i)
    {
        length += Magnitude(corners[i] - from);
        from = corners[i];
    }
    return length;
}

CrowdManager::CrowdManager() = default;

CrowdManager::~CrowdManager() { DestroyNavMeshQuery(m_Query); }

// May be called again: the earlier query is destroyed before a new one is made. The mesh and the
// height query are only pointed to, never destroyed here, so they must outlive their use by this
// object.
bool CrowdManager::Init(const NavMesh* navMesh, const HeightQuery* heightQuery, float maxAgentRadius, int maxNodes)
{
    DestroyNavMeshQuery(m_Query);
    m_NavMesh = navMesh;
    m_HeightQuery = heightQuery;
    // The search box for snapping points to the mesh grows with the largest agent: a radius of 0.5
    // gives (1, 0.75, 1).
    m_Extents = Vector3f(2.0f * maxAgentRadius, 1.5f * maxAgentRadius, 2.0f * maxAgentRadius);
    m_Query = CreateNavMeshQuery(navMesh, maxNodes);
    return m_Query != nullptr;
}

// The gate for handles: negative, out-of-range and inactive ones give null. The sign is tested
// before the conversion to size_t, which would turn -1 into a huge index. The pointer leads into
// m_Agents, so do not keep it across AddAgent, which may move the vector's storage.
CrowdAgent* CrowdManager::Active(int handle)
{
    return handle >= 0 && size_t(handle) < m_Agents.size() && (m_Agents[size_t(handle)].flags & kCrowdAgentActive)
               ? &m_Agents[size_t(handle)]
               : nullptr;
}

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

// Snaps the position to the nearest polygon and starts the agent there; without a polygon in reach
// nothing is added and the handle stays -1.
bool CrowdManager::AddAgent(const Vector3f& position, const CrowdAgentParams& params, int& outHandle)
{
    outHandle = -1;
    if (m_Query == nullptr || !FiniteVector(position))
        return false;
    PolyRef ref = 0;
    Vector3f nearest;
    m_Query->FindNearestPoly(position, m_Extents, m_DefaultFilter, &ref, &nearest);
    if (ref == 0)
        return false;
    if (m_HeightQuery != nullptr)
        m_HeightQuery->SampleHeight(nearest);
    size_t slot = 0;
    // Takes the lowest free slot: with slots 0 and 2 active, the new agent gets 1.
    while (slot < m_Agents.size() && (m_Agents[slot].flags & kCrowdAgentActive))
        ++slot;
    if (slot == m_Agents.size())
    {
        // The three vectors must grow together, as one handle indexes them all.
        m_Agents.emplace_back();
        m_Filters.emplace_back();
        m_OffMesh.emplace_back();
    }
    // The reference is taken after the vectors have grown, since growth would leave an earlier one
    // dangling. Assigning a fresh agent clears whatever the slot's last owner left.
    CrowdAgent& agent = m_Agents[slot] = CrowdAgent();
    m_OffMesh[slot] = CrowdOffMeshState();
    // The copy brings the area costs set so far through SetAreaCost; only the include flags are
    // the agent's own.
    m_Filters[slot] = m_DefaultFilter;
    m_Filters[slot].includeFlags = params.includeFlags;
    agent.params = params;
    // An active agent's corridor always holds at least one polygon. The planning and moving code
    // reads its front and relies on that.
    agent.corridor.assign(1, ref);
    agent.corridorTarget = nearest;
    agent.pathValid = true;
    agent.position = nearest;
    agent.requestedTarget = nearest;
    agent.flags = kCrowdAgentActive;
    outHandle = int(slot);
    return true;
}

void CrowdManager::RemoveAgent(int& handle)
{
    if (CrowdAgent* agent = Active(handle))
    {
        // A handle left in the list would make the next Update plan a path for whichever agent
        // takes the slot next.
        m_RequestList.erase(std::remove(m_RequestList.begin(), m_RequestList.end(), handle), m_RequestList.end());
        *agent = CrowdAgent();
        m_OffMesh[size_t(handle)] = CrowdOffMeshState();
    }
    // The caller's handle is cleared even if it named no active agent.
    handle = -1;
}

void CrowdManager::UpdateAgentParameters(int handle, const CrowdAgentParams& params)
{
    CrowdAgent* agent = Active(handle);
    if (agent == nullptr)
        return;
    agent->params = params;
    // The filter has its own copy of the flags, so both must change together. A corridor already
    // planned is kept.
    m_Filters[size_t(handle)].includeFlags = params.includeFlags;
}

void CrowdManager::SetAgentAreaCosts(int handle, const float* costs, int count)
{
    if (!Active(handle))
        return;
    // Costs beyond kMaxAreas are ignored, and areas beyond count keep their present cost.
    for (int i = 0; i < std::min(count, int(kMaxAreas)); ++i)
        m_Filters[size_t(handle)].areaCosts[i] = costs[i];
}

void CrowdManager::SetAgentAreaCost(int handle, int area, float cost)
{
    if (Active(handle) && area >= 0 && area < int(kMaxAreas))
        m_Filters[size_t(handle)].areaCosts[area] = cost;
}

void CrowdManager::SetAreaCost(int area, float cost)
{
    if (area < 0 || area >= int(kMaxAreas))
        return;
    m_DefaultFilter.areaCosts[area] = cost;
    // This also overwrites costs set for single agents; the default filter above covers agents
    // added later.
    for (size_t i = 0; i < m_Agents.size(); ++i)
    {
        if (m_Agents[i].flags & kCrowdAgentActive)
            m_Filters[i].areaCosts[area] = cost;
    }
}

// Snaps the target to the mesh and queues the agent; the path itself is planned in the next
// Update. A target with no polygon in reach returns false, yet it is still remembered as the
// requested one.
bool CrowdManager::RequestMoveTarget(int handle, const Vector3f& target)
{
    CrowdAgent* agent = Active(handle);
    if (agent == nullptr || !FiniteVector(target))
        return false;
    agent->requestedTarget = target;
    agent->flags |= kCrowdAgentHasMoveTarget;
    PolyRef ref = 0;
    Vector3f nearest;
    m_Query->FindNearestPoly(target, m_Extents, m_Filters[size_t(handle)], &ref, &nearest);
    agent->targetRef = ref;
    if (ref == 0)
        return false;
    agent->moveTarget = nearest;
    // The flag keeps a handle in the list once. A second request before the next Update only
    // replaces the target.
    if (!(agent->flags & kCrowdAgentOnRequestList))
    {
        m_RequestList.push_back(handle);
        agent->flags |= kCrowdAgentOnRequestList;
    }
    // An agent on a connection keeps that state, so a new target does not break off its crossing.
    if (agent->state != kCrowdAgentOnOffMesh)
        agent->state = kCrowdAgentWalking;
    return true;
}

// Cuts the corridor down to its first polygon and makes the agent's own position the target, so
// nothing is left to walk.
void CrowdManager::ResetCorridor(CrowdAgent& agent)
{
    agent.corridor.resize(agent.corridor.empty() ? 0 : 1);
    agent.corridorTarget = agent.position;
    agent.pathValid = !agent.corridor.empty();
    agent.pathPartial = false;
    agent.cornerCount = 0;
}

void CrowdManager::ResetPath(int handle)
{
    CrowdAgent* agent = Active(handle);
    if (agent == nullptr)
        return;
    // Has to come first: finishing the connection moves the agent to its end, sets it walking and
    // rebuilds the corners, all of which the lines below then undo or overwrite.
    if (agent->state == kCrowdAgentOnOffMesh)
        FinishOffMesh(*agent, handle);
    m_RequestList.erase(std::remove(m_RequestList.begin(), m_RequestList.end(), handle), m_RequestList.end());
    ResetCorridor(*agent);
    agent->remainingDistance = -1.0f;
    agent->state = kCrowdAgentIdle;
    agent->desiredVelocity = Vector3f::zero;
    agent->flags &= uint8_t(~(kCrowdAgentOnRequestList | kCrowdAgentStopped | kCrowdAgentHasMoveTarget | 32));
    agent->targetRef = 0;
    agent->requestedTarget = agent->position;
}

// Only sets or clears a flag. The path stays, so the agent goes on from where it stood once the
// flag is cleared.
void CrowdManager::Stop(int handle, bool stopped)
{
    if (CrowdAgent* agent = Active(handle))
        agent->flags =
            stopped ? uint8_t(agent->flags | kCrowdAgentStopped) : uint8_t(agent->flags & ~kCrowdAgentStopped);
}

// Takes a path planned elsewhere in place of a queued request. The path need not start at the
// agent: with the agent on polygon 7, the path 5, 7, 9 becomes the corridor 7, 9. On failure the
// old path is gone as well and the agent is idle.
bool CrowdManager::SetPath(int handle, const Vector3f& target, const PolyRef* path, int count, bool partial)
{
    CrowdAgent* agent = Active(handle);
    if (agent == nullptr || path == nullptr || count <= 0)
        return false;
    if (agent->state == kCrowdAgentOnOffMesh)
        FinishOffMesh(*agent, handle);
    m_RequestList.erase(std::remove(m_RequestList.begin(), m_RequestList.end(), handle), m_RequestList.end());
    agent->flags &= uint8_t(~kCrowdAgentOnRequestList);
    const QueryFilter& filter = m_Filters[size_t(handle)];
    const PolyRef* from = std::find(path, path + count, agent->corridor.front());
    const bool passes =
        std::all_of(from, path + count, [&](PolyRef ref) { return filter.Passes(m_NavMesh->PolyFlags(ref)); });
    // The agent's polygon missing from the path needs its own test, because all_of is true for the
    // empty range that remains then.
    if (from == path + count || !passes)
    {
        ResetCorridor(*agent);
        agent->state = kCrowdAgentIdle;
        agent->remainingDistance = -1.0f;
        return false;
    }
    agent->corridor.assign(from, path + count);
    agent->corridorTarget = target;
    agent->pathValid = true;
    agent->pathPartial = partial;
    agent->pathStamp = m_NavMesh->ChangeCounter();
    agent->state = kCrowdAgentWalking;
    agent->remainingDistance = -1.0f;
    UpdateCorners(*agent);
    return true;
}

// Slides the agent over the mesh towards the point and repairs the corridor so that its front is
// again the polygon it stands on. If the query fails, position and corridor stay unchanged.
void CrowdManager::MoveAlong(CrowdAgent& agent, const Vector3f& point)
{
    if (agent.corridor.empty() || !FiniteVector(point))
        return;
    PolyRef visited[kMaxVisited];
    int visitedCount = 0;
    Vector3f result;
    // The filter is found from the agent's address, so the agent must be an element of m_Agents,
    // never a copy.
    if (NavStatusFailed(m_Query->MoveAlongSurface(agent.corridor.front(), agent.position, point,
                                                  m_Filters[size_t(&agent - m_Agents.data())], result, visited,
                                                  visitedCount, kMaxVisited)) ||
        visitedCount == 0)
        return;
    // The corridor keeps its polygons from the furthest one the move visited; polygons visited
    // beyond that lead back to it, last visited first.
    int furthestVisited = -1;
    size_t furthestPath = 0;
    // Searches from the last visited polygon backwards. With corridor 1, 2, 3, 4 and visited 1, 2,
    // 3 it meets 3 at index 2, and the corridor becomes 3, 4.
    for (int i = visitedCount - 1; i >= 0 && furthestVisited < 0; --i)
    {
        for (size_t j = agent.corridor.size(); j-- > 0;)
        {
            if (agent.corridor[j] == visited[i])
            {
                furthestVisited = i;
                furthestPath = j;
                break;
            }
        }
    }
    std::vector<PolyRef> corridor;
    // The move has left the corridor altogether: only the polygon it ended on is kept, and the
    // rest of the path is dropped.
    if (furthestVisited < 0)
        corridor.assign(1, visited[visitedCount - 1]);
    else
    {
        // With corridor 1, 2, 3 and visited 1, 8, 9 this puts 9, 8 in front, giving 9, 8, 1, 2, 3:
        // the way back to the corridor, then the corridor itself.
        for (int i = visitedCount - 1; i > furthestVisited; --i)
            corridor.push_back(visited[i]);
        corridor.insert(corridor.end(), agent.corridor.begin() + std::ptrdiff_t(furthestPath), agent.corridor.end());
    }
    agent.corridor.swap(corridor);
    float height;
    // Works only after the swap, when the front is the polygon under the new position.
    if (!NavStatusFailed(m_Query->GetPolyHeight(agent.corridor.front(), result, height)))
        result.y = height;
    if (m_HeightQuery != nullptr)
        m_HeightQuery->SampleHeight(result);
    agent.position = result;
}

void CrowdManager::MoveAgent(int handle, const Vector3f& position)
{
    if (CrowdAgent* agent = Active(handle))
    {
        MoveAlong(*agent, position);
        // A negative value marks the cached distance as unknown, so GetRemainingDistance measures
        // it anew.
        agent->remainingDistance = -1.0f;
    }
}

void CrowdManager::SetAgentPosition(int handle, const Vector3f& position)
{
    CrowdAgent* agent = Active(handle);
    if (agent == nullptr || !FiniteVector(position))
        return;
    agent->remainingDistance = -1.0f;
    // An agent that is not idle takes the position as it is, and its corridor is left alone. An
    // idle one is moved along the mesh and then holds just the polygon it stands on.
    if (agent->state != kCrowdAgentIdle)
    {
        agent->position = position;
        return;
    }
    MoveAlong(*agent, position);
    agent->corridor.resize(std::min<size_t>(agent->corridor.size(), 1));
    agent->corridorTarget = agent->position;
    agent->cornerCount = 0;
}

void CrowdManager::SetAgentVelocity(int handle, const Vector3f& velocity)
{
    if (CrowdAgent* agent = Active(handle))
        agent->velocity = velocity;
}

void CrowdManager::SetOffMeshReference(int handle, PolyRef ref)
{
    // A reference other than 0 counts the connection as occupied from the next collection on,
    // whatever state the agent is in.
    if (Active(handle))
        m_OffMesh[size_t(handle)].ref = ref;
}

Vector3f CrowdManager::GetDestination(int handle) const
{
    const CrowdAgent* agent = Active(handle);
    if (agent == nullptr)
    {
        const float infinity = std::numeric_limits<float>::infinity();
        return Vector3f(infinity, infinity, infinity);
    }
    // While a request waits for planning, corridorTarget still belongs to the old path, so the new
    // snapped target is reported instead.
    return (agent->flags & kCrowdAgentOnRequestList) ? agent->moveTarget : agent->corridorTarget;
}

Vector3f CrowdManager::GetSteeringTarget(int handle) const
{
    const CrowdAgent* agent = Active(handle);
    if (agent == nullptr)
        return Vector3f::zero;
    if (agent->state == kCrowdAgentOnOffMesh)
        return m_OffMesh[size_t(handle)].connectionEnd;
    return agent->cornerCount == 0 ? agent->corridorTarget : agent->corners[0];
}

bool CrowdManager::HasPath(int handle) const
{
    const CrowdAgent* agent = Active(handle);
    return agent != nullptr && (agent->cornerCount > 0 || agent->corridor.size() > 1);
}

float CrowdManager::GetRemainingDistance(int handle)
{
    CrowdAgent* agent = Active(handle);
    if (agent == nullptr)
        return std::numeric_limits<float>::infinity();
    if (agent->remainingDistance >= 0.0f)
        return agent->remainingDistance;
    if (agent->state == kCrowdAgentOnOffMesh)
        return std::numeric_limits<float>::infinity();
    // Without a cached value the length is measured along the corners kept, at most
    // kCrowdMaxCorners of them, and it is not stored.
    UpdateCorners(*agent);
    return PathLength(agent->position, agent->corners, agent->cornerCount);
}

// Runs the sliced search from start to end in one go; each stage runs only if the one before did
// not fail. Failure leaves the agent idle on its present polygon.
void CrowdManager::PlanPath(CrowdAgent& agent, int handle)
{
    const QueryFilter& filter = m_Filters[size_t(handle)];
    int count = 0;
    NavMeshStatus status =
        m_Query->InitSlicedFindPath(agent.corridor.front(), agent.targetRef, agent.position, agent.moveTarget, filter);
    if (!NavStatusFailed(status))
        status = m_Query->UpdateSlicedFindPath(kCrowdPathIterations, nullptr);
    if (!NavStatusFailed(status))
        status = m_Query->FinalizeSlicedFindPath(count);
    std::vector<PolyRef> corridor(size_t(std::max(count, 1)), 0);
    if (!NavStatusFailed(status) && count > 0)
        status = m_Query->GetSlicedPath(corridor.data(), count, int(corridor.size()));
    if (NavStatusFailed(status) || count == 0)
    {
        ResetCorridor(agent);
        // Must follow ResetCorridor, which marks the path valid again.
        agent.pathValid = false;
        agent.state = kCrowdAgentIdle;
        return;
    }
    corridor.resize(size_t(count));
    Vector3f target = agent.moveTarget;
    // A partial path ends short of the target, so the target is pulled back to the closest point
    // on the last polygon reached.
    const bool partial = NavStatusHasDetail(status, kStatusPartialResult);
    if (partial)
        m_Query->ClosestPointOnPoly(corridor.back(), agent.moveTarget, target);
    agent.corridor.swap(corridor);
    agent.corridorTarget = target;
    agent.pathValid = true;
    agent.pathPartial = partial;
    agent.pathStamp = m_NavMesh->ChangeCounter();
    agent.remainingDistance = -1.0f;
    UpdateCorners(agent);
}

// Rebuilds the next corners from the agent's position to the corridor's target. It must run again
// whenever either changes; on failure the agent is left without corners.
void CrowdManager::UpdateCorners(CrowdAgent& agent)
{
    agent.cornerCount = 0;
    if (agent.corridor.empty())
        return;
    // Leaves room for four points more than are kept, as points the agent already stands on are
    // skipped below.
    constexpr int kMaxPoints = kCrowdMaxCorners + 4;
    Vector3f points[kMaxPoints];
    uint8_t flags[kMaxPoints];
    PolyRef refs[kMaxPoints];
    int count = 0;
    if (NavStatusFailed(m_Query->FindStraightPath(agent.position, agent.corridorTarget, agent.corridor.data(),
                                                  int(agent.corridor.size()), points, flags, refs, count, kMaxPoints)))
        return;
    for (int i = 0; i < count && agent.cornerCount < kCrowdMaxCorners; ++i)
    {
        const Vector3f d = points[i] - agent.position;
        // Compares in the ground plane only, within 0.0001 units. The start of a connection is
        // kept even at zero distance, or an agent standing on it would never enter the connection.
        if (!(flags[i] & kStraightPathOffMesh) && d.x * d.x + d.z * d.z < kCornerReachedSqr)
            continue;
        agent.corners[agent.cornerCount] = points[i];
        agent.cornerFlags[agent.cornerCount] = flags[i];
        agent.cornerRefs[agent.cornerCount] = refs[i];
        ++agent.cornerCount;
        // Nothing beyond a connection can be walked to before it is crossed, so such a corner is
        // always the last one.
        if (flags[i] & kStraightPathOffMesh)
            break;
    }
}

void CrowdManager::StartOffMesh(CrowdAgent& agent, int handle)
{
    CrowdOffMeshState& offMesh = m_OffMesh[size_t(handle)];
    const PolyRef connection = agent.cornerRefs[0];
    const auto at = std::find(agent.corridor.begin(), agent.corridor.end(), connection);
    if (at == agent.corridor.end())
        return;
    // Must be read before the erase below, which invalidates the iterator. A corridor that begins
    // with the connection has no polygon before it, hence 0.
    const PolyRef from = at == agent.corridor.begin() ? 0 : *(at - 1);
    Vector3f start, end;
    if (NavStatusFailed(m_NavMesh->OffMeshEndPoints(from, connection, start, end)))
        return;
    // From here the connection is the corridor's front, which FinishOffMesh relies on when it
    // drops it. The failures above return before this and leave the corridor and state untouched.
    agent.corridor.erase(agent.corridor.begin(), at);
    offMesh.startPos = agent.position;
    offMesh.connectionStart = start;
    offMesh.connectionEnd = end;
    offMesh.travelled = 0.0f;
    offMesh.ref = connection;
    offMesh.length = Magnitude(end - start);
    agent.state = kCrowdAgentOnOffMesh;
    agent.cornerCount = 0;
}

// Puts the agent at the connection's end, however far it had got, and sets it walking again with
// the connection taken off the corridor.
void CrowdManager::FinishOffMesh(CrowdAgent& agent, int handle)
{
    CrowdOffMeshState& offMesh = m_OffMesh[size_t(handle)];
    agent.position = offMesh.connectionEnd;
    if (agent.corridor.size() > 1)
        agent.corridor.erase(agent.corridor.begin());
    float height;
    if (!agent.corridor.empty() &&
        !NavStatusFailed(m_Query->GetPolyHeight(agent.corridor.front(), agent.position, height)))
        agent.position.y = height;
    // Clearing the state also clears the reference, so the next collection no longer counts the
    // connection as occupied.
    offMesh = CrowdOffMeshState();
    agent.state = kCrowdAgentWalking;
    agent.remainingDistance = -1.0f;
    UpdateCorners(agent);
}

// An agent without automatic traversal waits on its connection until this call, or until ResetPath
// or SetPath, finishes it.
void CrowdManager::CompleteOffMeshLink(int handle)
{
    CrowdAgent* agent = Active(handle);
    if (agent != nullptr && agent->state == kCrowdAgentOnOffMesh)
        FinishOffMesh(*agent, handle);
}

void CrowdManager::TraverseOffMesh(CrowdAgent& agent, int handle, float dt)
{
    CrowdOffMeshState& offMesh = m_OffMesh[size_t(handle)];
    if (!(agent.params.updateFlags & kCrowdAutoTraverseOffMesh) || (agent.flags & kCrowdAgentStopped))
        return;
    // Progress is kept as distance: at speed 2 a step of 0.5 adds 1, so a connection of length 4
    // is a quarter done.
    offMesh.travelled += agent.params.maxSpeed * dt;
    if (offMesh.travelled >= offMesh.length)
    {
        FinishOffMesh(agent, handle);
        return;
    }
    const float t = offMesh.length > 0.0f ? offMesh.travelled / offMesh.length : 1.0f;
    agent.position = offMesh.connectionStart + (offMesh.connectionEnd - offMesh.connectionStart) * t;
}

void CrowdManager::Walk(CrowdAgent& agent, int handle, float dt)
{
    if (agent.state != kCrowdAgentWalking || !agent.pathValid || (agent.flags & kCrowdAgentStopped))
        return;
    UpdateCorners(agent);
    if (agent.cornerCount == 0)
        return;
    // The distance this step may cover; each corner passed below uses up a part of it.
    float step = agent.params.maxSpeed * dt;
    if (agent.cornerFlags[agent.cornerCount - 1] & kStraightPathEnd)
    {
        // Stop the stopping distance short of the end.
        const float left = PathLength(agent.position, agent.corners, agent.cornerCount);
        // With 3 left and a stopping distance of 2, a step of 2 is cut to 1. The inner max keeps
        // it from going negative when the agent is already within the stopping distance.
        step = std::min(step, std::max(0.0f, left - agent.params.stoppingDistance));
    }
    agent.desiredVelocity = NormalizeSafe(agent.corners[0] - agent.position) * agent.params.maxSpeed;
    for (int i = 0; i < kMaxWalkSteps && step > 0.0f && agent.cornerCount > 0; ++i)
    {
        const Vector3f corner = agent.corners[0];
        const uint8_t flags = agent.cornerFlags[0];
        const float distance = Magnitude(corner - agent.position);
        if (distance > step)
        {
            // The corner is out of reach, so the agent goes the matching part of the way: a step
            // of 1 towards a corner 4 away covers a quarter.
            MoveAlong(agent, agent.position + (corner - agent.position) * (step / distance));
            break;
        }
        MoveAlong(agent, corner);
        // MoveAlong may end elsewhere or change the height. Setting the exact corner makes
        // UpdateCorners treat it as reached, and the next one moves up.
        agent.position = corner;
        step -= distance;
        if (flags & kStraightPathOffMesh)
        {
            StartOffMesh(agent, handle);
            // StartOffMesh can fail and leave the agent walking, hence the test. The distance left
            // is turned back into time: 0.5 at speed 2 gives 0.25. The lower bound avoids dividing
            // by zero.
            if (agent.state == kCrowdAgentOnOffMesh)
                TraverseOffMesh(agent, handle, step / std::max(agent.params.maxSpeed, 1e-6f));
            return;
        }
        if (flags & kStraightPathEnd)
            break;
        UpdateCorners(agent);
    }
    UpdateCorners(agent);
    // Caches the distance that GetRemainingDistance returns until something resets it to -1.
    agent.remainingDistance = PathLength(agent.position, agent.corners, agent.cornerCount);
}

void CrowdManager::CollectOccupiedConnections()
{
    m_Occupied.clear();
    for (size_t i = 0; i < m_Agents.size(); ++i)
    {
        if ((m_Agents[i].flags & kCrowdAgentActive) && m_OffMesh[i].ref != 0)
            m_Occupied.insert(m_OffMesh[i].ref);
    }
}

void CrowdManager::Update(float dt)
{
    CollectOccupiedConnections();
    // The negated test also turns away a NaN step. The collection above has run by then, so the
    // occupied connections are fresh even when no time passes.
    if (m_Query == nullptr || !(dt > 0.0f))
        return;
    std::vector<int> requests;
    // The list is emptied before planning, and each flag is cleared with it, so the agents can be
    // queued again for the next Update.
    requests.swap(m_RequestList);
    for (int handle : requests)
    {
        if (CrowdAgent* agent = Active(handle))
        {
            agent->flags &= uint8_t(~kCrowdAgentOnRequestList);
            PlanPath(*agent, handle);
        }
    }
    for (size_t i = 0; i < m_Agents.size(); ++i)
    {
        CrowdAgent& agent = m_Agents[i];
        if (!(agent.flags & kCrowdAgentActive))
            continue;
        const Vector3f before = agent.position;
        if (agent.state == kCrowdAgentOnOffMesh)
            TraverseOffMesh(agent, int(i), dt);
        else
            Walk(agent, int(i), dt);
        // Measured from the change in position, so a jump to the end of a connection counts too.
        // It also replaces a velocity given through SetAgentVelocity, which therefore lasts only
        // until the next step.
        agent.measuredVelocity = (agent.position - before) / dt;
        agent.velocity = agent.measuredVelocity;
    }
    // Scripts asking after the update see the connections taken in it.
    CollectOccupiedConnections();
}

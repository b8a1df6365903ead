#pragma once
// The crowd: the agents walking on the navigation mesh. Each agent has a slot (a handle), a
// corridor of polygons from the polygon it stands on to its target (PathCorridor.h), the next
// corners of the straight path along it and its traversal of an off-mesh connection. Requested
// targets wait on the request list and are planned one at a time through the path queue under the
// iteration budget of each update (PathQueue.h). Each update then gathers every agent's neighbours
// (ProximityGrid.h), steers it toward its next corner (braking at the end of its path, kept apart
// from its neighbours), integrates its velocity within its acceleration, pushes overlapping agents
// apart, keeps it on the polygons it crosses and carries it over off-mesh connections. Agents with
// avoidance choose their velocity by sampling around the desired one (ObstacleAvoidance.h) among
// their neighbours and the crowd's obstacles. Called on the main thread; the per-agent work of an
// update runs in rounds of jobs of consecutive agents (CrowdJobCount), each job with its own query
// and writing only its own agents, each round finished before the next.
//
// Invariants:
// - An active agent stands on the first polygon of its corridor; its position lies on that
//   polygon. An agent waiting for its search holds still on it.
// - Handles index the slot array; a freed slot is reused by the next agent added.
// - Remaining distance -1 means not yet measured.
#include <cstdint>
#include <memory>
#include <set>
#include <vector>
#include "Runtime/Foundation/Math/Vector3.h"
#include "External/NavigationKit/LocalBoundary.h"
#include "External/NavigationKit/ObstacleAvoidance.h"
#include "External/NavigationKit/PathCorridor.h"
#include "External/NavigationKit/PathQueue.h"
#include "External/NavigationKit/ProximityGrid.h"
#include "External/NavigationKit/PolyRef.h"
#include "External/NavigationKit/QueryFilter.h"

class NavMesh;
class NavMeshQuery;
class AgentHeights;

// Update flag bits of CrowdAgentParams.
constexpr uint8_t kCrowdObstacleAvoidance = 1;
constexpr uint8_t kCrowdAutoTraverseOffMesh = 2;
constexpr uint8_t kCrowdAutoBraking = 4;
constexpr uint8_t kCrowdAutoRepath = 8;

struct CrowdAgentParams
{
    float radius = 0.5f;
    float height = 2.0f;
    float maxAcceleration = 8.0f;
    float maxSpeed = 3.5f;
    float stoppingDistance = 0.0f;
    uint32_t includeFlags = 0xFFFFFFFFu;
    uint8_t avoidancePriority = 49;
    uint8_t updateFlags = kCrowdObstacleAvoidance | kCrowdAutoTraverseOffMesh | kCrowdAutoBraking | kCrowdAutoRepath;
    uint8_t obstacleAvoidanceType = 0;
};

enum CrowdMotionState : uint8_t
{
    kCrowdAgentIdle = 0,
    kCrowdAgentWalking = 1,
    kCrowdAgentOnOffMesh = 2,
    kCrowdAgentAtOffMeshStart = 3,
};

// Agent flag bits.
constexpr uint8_t kCrowdAgentActive = 1;
constexpr uint8_t kCrowdAgentBraking = 2;
constexpr uint8_t kCrowdAgentOnRequestList = 4;
constexpr uint8_t kCrowdAgentStopped = 8;
constexpr uint8_t kCrowdAgentHasMoveTarget = 16;
constexpr uint8_t kCrowdAgentWantsRepath = 32;

struct CrowdOffMeshState
{
    Vector3f startPos;
    Vector3f connectionStart, connectionEnd;
    float travelled = 0.0f;
    PolyRef ref = 0;
    float length = 0.0f;
};

constexpr int kCrowdMaxCorners = 4;
constexpr int kCrowdMaxNeighbours = 8;

// A neighbour: its index in the update's combined list (the active agents first) and the time
// until the two would touch.
struct CrowdNeighbour
{
    int index = 0;
    float timeToContact = 0.0f;
};

// Target states: no target, a target waiting on the request list, its search in the path queue.
enum CrowdTargetState : uint8_t
{
    kCrowdTargetNone = 0,
    kCrowdTargetRequesting = 1,
    kCrowdTargetWaitingForQueue = 2,
};

struct CrowdAgent
{
    CrowdAgentParams params;
    PathCorridor corridor;
    LocalBoundary boundary;
    Vector3f corners[kCrowdMaxCorners];
    uint8_t cornerFlags[kCrowdMaxCorners] = {};
    PolyRef cornerRefs[kCrowdMaxCorners] = {};
    int cornerCount = 0;
    Vector3f position, velocity, desiredVelocity, newVelocity, measuredVelocity, displacement;
    float desiredSpeed = 0.0f;
    float topologyTime = 0.0f;
    CrowdNeighbour neighbours[kCrowdMaxNeighbours];
    int neighbourCount = 0;
    float remainingDistance = -1.0f;
    Vector3f requestedTarget, moveTarget;
    PolyRef targetRef = 0;
    uint8_t targetState = kCrowdTargetNone;
    uint8_t state = kCrowdAgentIdle;
    uint8_t flags = 0;
};

// An obstacle the crowd keeps its agents out of: kind 0 free, 1 capsule, 2 oriented box.
struct CrowdObstacle
{
    Vector3f position, velocity;
    Vector3f extents;      // as the obstacle component gives them (scaled)
    Vector3f worldExtents; // world half size
    Vector3f axes[3] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    int32_t kind = 0;
};

class CrowdManager
{
public:
    CrowdManager();
    ~CrowdManager();
    CrowdManager(const CrowdManager&) = delete;
    CrowdManager& operator=(const CrowdManager&) = delete;

    // A query of maxNodes over the mesh; points are matched to polygons within (2x, 1.5x, 2x).
    bool Init(const NavMesh* navMesh, const AgentHeights* heights, float maxAgentRadius, int maxNodes);

    bool AddAgent(const Vector3f& position, const CrowdAgentParams& params, int& outHandle);
    void RemoveAgent(int& handle);
    const CrowdAgent* GetAgent(int handle) const;
    const QueryFilter* GetAgentFilter(int handle) const;
    const CrowdOffMeshState* GetOffMeshState(int handle) const;
    int ActiveAgentCount() const;

    void UpdateAgentParameters(int handle, const CrowdAgentParams& params);
    void SetAgentAreaCosts(int handle, const float* costs, int count);
    void SetAgentAreaCost(int handle, int area, float cost);
    void SetAreaCost(int area, float cost);

    // The nearest polygon to target within the extents becomes the agent's move target; false when
    // there is none. The path is planned in the next update.
    bool RequestMoveTarget(int handle, const Vector3f& target);
    void ResetPath(int handle);
    void Stop(int handle, bool stopped);
    // Installs a path found elsewhere, from the polygon the agent stands on; false when it does
    // not lead on from there. A path from script. One that does not hold the agent's polygon is laid from start and
    // kept when walking it back to the agent reaches the agent's polygon over the surface.
    bool SetPath(int handle, const Vector3f& start, const Vector3f& target, const PolyRef* path, int count,
                 bool partial);
    // Walks the agent along the surface toward position.
    void MoveAgent(int handle, const Vector3f& position);
    // Places the agent at position (its transform moved); an idle agent's corridor follows.
    void SetAgentPosition(int handle, const Vector3f& position);
    void SetAgentVelocity(int handle, const Vector3f& velocity);
    void SetOffMeshReference(int handle, PolyRef ref);
    void CompleteOffMeshLink(int handle);

    // Obstacles: slots from a pool; the obstacle component's shape 0 (capsule) gives kind 1, any
    // other kind 2.
    bool AddObstacle(int& outHandle);
    void RemoveObstacle(int& handle);
    void SetObstacleMotion(int handle, const Vector3f& position, const Vector3f& velocity);
    void SetObstacleShape(int handle, int shape, const Vector3f& extents, const Vector3f axes[3]);
    const CrowdObstacle* GetObstacle(int handle) const;

    Vector3f GetDestination(int handle) const;
    Vector3f GetSteeringTarget(int handle) const;
    bool HasPath(int handle) const;
    float GetRemainingDistance(int handle);
    bool IsConnectionOccupied(PolyRef ref) const { return m_Occupied.count(ref) != 0; }

    // The five avoidance quality sets an agent's avoidance type chooses among.
    static constexpr int kAvoidanceSets = 5;
    void SetObstacleAvoidanceParams(int index, const ObstacleAvoidanceParams& params);
    const ObstacleAvoidanceParams* GetObstacleAvoidanceParams(int index) const;
    void SetAvoidancePredictionTime(float time) { m_PredictionTime = time; }
    void SetPathfindingIterationsPerFrame(int iterations) { m_IterationsPerFrame = iterations; }

    // Search snapshots: while on, each agent's last path search (a planned path, or the short
    // search of a topology shortcut) leaves its nodes in a snapshot the crowd keeps for it until
    // the next search replaces it or the agent leaves. Turning them off releases every snapshot.
    void SetKeepSearchSnapshots(bool keep);
    bool KeepsSearchSnapshots() const { return m_KeepSearchSnapshots; }
    // The agent's snapshot; null when it has none.
    const PathSearchSnapshot* GetSearchSnapshot(int handle) const;
    int SearchSnapshotCount() const { return int(m_Snapshots.size()); }

    void Update(float dt);

private:
    CrowdAgent* Active(int handle);
    const CrowdAgent* Active(int handle) const;
    // Plans the waiting agents' paths, one search at a time, within the iteration budget.
    void ServeRequests(int budget);
    void LeaveRequestList(int handle);
    void UpdateCorners(CrowdAgent& agent, NavMeshQuery& query);
    // The phases of an update over the active agents (CrowdSteering.cpp).
    void RebuildProximityGrid(const std::vector<int>& active, const std::vector<int>& obstacles);
    void GatherNeighbours(const std::vector<int>& active, const std::vector<int>& obstacles, int k);
    void RefreshBoundary(CrowdAgent& agent, NavMeshQuery& query);
    void Steer(CrowdAgent& agent, float dt);
    void Separate(const std::vector<int>& active, CrowdAgent& agent);
    // The new velocity that avoids the agent's neighbours and obstacles (ObstacleAvoidance.h).
    void Avoid(const std::vector<int>& active, const std::vector<int>& obstacles, int k, ObstacleAvoidanceQuery& query);
    // Avoidance for every active agent, in jobs of consecutive agents, each with its own query.
    void AvoidInJobs(const std::vector<int>& active, const std::vector<int>& obstacles);
    // perAgent(k, query) for every active agent k, in the phase's jobs of consecutive agents, each
    // job with its own query; returns after all of them.
    template<class F> void RunPhase(int agentCount, F& perAgent);
    void Integrate(CrowdAgent& agent, float dt);
    void ResolveCollisions(const std::vector<int>& active, const std::vector<int>& obstacles);
    void FollowUp(CrowdAgent& agent, NavMeshQuery& query);
    // Keeps the corridor usable: polygons that no longer pass the agent's filter are searched
    // around, or the agent stops and asks for a new path (CrowdCorridorUpkeep.cpp).
    void CheckPathValidity(CrowdAgent& agent, NavMeshQuery& query);
    void FilterChanged(CrowdAgent& agent, int handle);
    // Agent-local; its leaving the request list waits for `LeavePendingRequestLists` (phase 1
    // runs in jobs).
    void ResetToStart(CrowdAgent& agent, PolyRef start);
    void LeavePendingRequestLists(const std::vector<int>& active);
    // Shortcuts of the corridor: where the next corners can be seen directly, and a short search
    // for the agent that waited longest (at most one a frame).
    void OptimizeVisibility(CrowdAgent& agent, NavMeshQuery& query);
    void OptimizeTopology(const std::vector<int>& active, float dt);
    void StartOffMeshConnections(const std::vector<int>& active, float dt);
    void TraverseOffMesh(CrowdAgent& agent, int handle, float dt);
    void FinishOffMesh(CrowdAgent& agent, int handle);
    // Moves the agent along the surface to point; the corridor keeps the polygons still ahead.
    void MoveAlong(CrowdAgent& agent, const Vector3f& point);
    void ResetCorridor(CrowdAgent& agent);
    void CollectOccupiedConnections();
    // Puts the snapshot in the agent's place in the list (replacing its previous one).
    void KeepSearchSnapshot(std::unique_ptr<PathSearchSnapshot> snapshot);
    void DropSearchSnapshot(int handle);

    const NavMesh* m_NavMesh = nullptr;
    const AgentHeights* m_Heights = nullptr;
    NavMeshQuery* m_Query = nullptr;
    // One query per job of a phase (kCrowdJobQueryNodes nodes each).
    std::vector<NavMeshQuery*> m_JobQueries;
    // Per agent: 1 to leave the request list after phase 1, 2 to free the path queue as well.
    std::vector<uint8_t> m_LeavePending;
    Vector3f m_Extents;
    QueryFilter m_DefaultFilter;
    std::vector<CrowdAgent> m_Agents;
    std::vector<QueryFilter> m_Filters;
    std::vector<CrowdOffMeshState> m_OffMesh;
    std::vector<int> m_RequestList;
    PathQueue m_PathQueue;
    int32_t m_RequestHandle = 0;
    std::set<PolyRef> m_Occupied;
    ProximityGrid m_Grid;
    std::vector<CrowdObstacle> m_Obstacles;
    ObstacleAvoidanceParams m_AvoidanceParams[kAvoidanceSets];
    std::vector<ObstacleAvoidanceQuery> m_AvoidanceQueries;
    float m_PredictionTime = 2.0f;
    int m_IterationsPerFrame = 100;
    bool m_KeepSearchSnapshots = false;
    std::vector<std::unique_ptr<PathSearchSnapshot>> m_Snapshots;
};

// The crowd's jobs of one phase: min(16, 4 x (workers + 1), agents / 50), at least 1, and 1
// without workers. The agents are split like the transforms (earlier jobs never larger).
constexpr int kMaxCrowdJobs = 16;
constexpr int kCrowdJobQueryNodes = 500;
int CrowdJobCount(int activeAgents, int workerThreads);

// The length of the agent's way to its path's end: through the corners when the last one is the
// end; straight to the corridor target on a path of one polygon; +inf otherwise.
float PathLength(const Vector3f& position, const CrowdAgent& agent);
// The agent's point on the mesh: its corridor position at its first polygon's height. Its way
// left is measured from here, not from where the height query set it on the ground: the gap
// between the two (a terrain above the coarser mesh) is no way left to walk.
Vector3f MeshPosition(const CrowdAgent& agent, const NavMeshQuery& query);

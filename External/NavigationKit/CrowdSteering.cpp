/*
 * Moves crowd agents by passing a velocity through their shared records. Steer sets
 * desiredVelocity, Separate bends it, Avoid turns it into newVelocity, and Integrate moves the
 * position and brings velocity toward newVelocity. ResolveCollisions then shifts positions, and
 * FollowUp puts them back on the corridor and refreshes the corners and remainingDistance that
 * Steer reads. RebuildProximityGrid has to run before GatherNeighbours with the same active and
 * obstacle lists, because neighbour indices are places in those lists and not handles. Agents on
 * an off-mesh connection sit out the steering phases and are moved by TraverseOffMesh.
 */
#include "External/NavigationKit/CrowdManager.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/Foundation/Jobs/JobScheduling.h"
#include "External/NavigationKit/AgentHeights.h"
#include "External/NavigationKit/NavMesh.h"
#include "External/NavigationKit/NavGeometry.h"
#include "External/NavigationKit/NavMeshQuery.h"
#include "External/NavigationKit/ObstacleShape.h"

// The kinematic phases of the crowd update: neighbours from the proximity grid, steering with
// arrival braking and separation, integration within the acceleration, collision resolution
// between agents, the follow-up of the corridor, and off-mesh connections.

namespace
{
// Size of the stack buffer that receives grid ids, so one agent weighs at most this many
// candidates, its own id included.
constexpr int kMaxGridQueryIds = 64;
// Rounds of overlap removal per call. A push can move an agent into another neighbour, and later
// rounds work on the shifted positions.
constexpr int kCollisionIterations = 4;

// Length in the ground plane; y is ignored, so height differences don't count as distance.
float Length2D(const Vector3f& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

float Distance2D(const Vector3f& a, const Vector3f& b) { return Length2D(a - b); }

// The share of a push an agent takes from a neighbour: all when it is more important (a lower
// priority value), none when less, half on equal priorities.
float PushShare(const CrowdAgent& agent, const CrowdAgent& other)
{
    if (agent.params.avoidancePriority == other.params.avoidancePriority)
        return 0.5f;
    return agent.params.avoidancePriority < other.params.avoidancePriority ? 1.0f : 0.0f;
}

// Unit direction in the ground plane to the first corner, or to the corridor target while no
// corners are known. It returns zero when not walking, without a path, or exactly on the goal,
// which also avoids a division by zero.
Vector3f CalcSteerDirection(const CrowdAgent& agent)
{
    if (agent.state != kCrowdAgentWalking)
        return Vector3f::zero;
    Vector3f toward;
    if (agent.cornerCount > 0)
        toward = agent.corners[0] - agent.position;
    else if (agent.corridor.GetPathCount() > 0)
        toward = agent.corridor.GetTarget() - agent.position;
    else
        return Vector3f::zero;
    toward.y = 0.0f;
    const float length = Length2D(toward);
    return length > 0.0f ? toward / length : Vector3f::zero;
}

// Ground distance to the path end, capped at range. When the last known corner isn't the path end,
// the true end is still unknown and range itself is returned, so a caller testing "less than
// range" sees the end as not reached.
float DistanceToEndClamped(const CrowdAgent& agent, float range)
{
    if (agent.cornerCount > 0)
    {
        if (!(agent.cornerFlags[agent.cornerCount - 1] & kStraightPathEnd))
            return range;
        return std::min(range, Distance2D(agent.corners[agent.cornerCount - 1], agent.position));
    }
    return std::min(range, Distance2D(agent.corridor.GetTarget(), agent.position));
}
} // namespace

// The corridor position with its height taken from the first polygon. If there is no path or the
// height query fails, the corridor's own y is kept.
Vector3f MeshPosition(const CrowdAgent& agent, const NavMeshQuery& query)
{
    Vector3f position = agent.corridor.GetPosition();
    float height = 0.0f;
    if (agent.corridor.GetPathCount() > 0 &&
        NavStatusSucceeded(query.GetPolyHeight(agent.corridor.FirstPoly(), position, height)))
        position.y = height;
    return position;
}

// Sums the straight pieces from position through the corners, in 3D. The result is a real length
// only when the last corner is the path end; otherwise infinity means "not known yet". Without
// corners, a corridor of one polygon is crossed in a straight line. For example, corners at 3 and
// then 4 units further give 7.
float PathLength(const Vector3f& position, const CrowdAgent& agent)
{
    if (agent.cornerCount > 0)
    {
        if (!(agent.cornerFlags[agent.cornerCount - 1] & kStraightPathEnd))
            return std::numeric_limits<float>::infinity();
        float length = 0.0f;
        Vector3f from = position;
        for (int i = 0; i < agent.cornerCount; ++i)
        {
            length += Magnitude(agent.corners[i] - from);
            from = agent.corners[i];
        }
        return length;
    }
    return agent.corridor.GetPathCount() == 1 ? Magnitude(agent.corridor.GetTarget() - position)
                                              : std::numeric_limits<float>::infinity();
}

// Fills the grid with boxes covering where agents and obstacles are and where their velocity takes
// them within m_PredictionTime. Ids number the active agents first and the obstacles after them,
// an order that GatherNeighbours decodes.
void CrowdManager::RebuildProximityGrid(const std::vector<int>& active, const std::vector<int>& obstacles)
{
    // Capacity follows the sizes of the stored arrays, not the active lists, and the grid is
    // initialised again only when it has to grow.
    const size_t wanted = std::min<size_t>(8 * (m_Agents.size() + m_Obstacles.size()), 65535);
    if (m_Grid.Capacity() < int(wanted))
        m_Grid.Init(int(wanted));
    // Ids are stored as uint16_t, so agents and obstacles share 65535 places. Agents are served
    // first and obstacles get what is left; entries past the limit stay out of the grid.
    const size_t agents = std::min<size_t>(active.size(), 65535);
    const size_t blocks = std::min<size_t>(obstacles.size(), 65535 - agents);
    if (agents + blocks == 0)
    {
        // An empty crowd still clears the grid, so no ids from an earlier rebuild can be found.
        m_Grid.Clear(1.0f, 1.0f);
        return;
    }
    // The cell size is the average swept extent of the items on each axis. With a prediction time
    // of 2, an agent of radius 0.5 moving at 3 along x adds 2 * 3 + 1 = 7 to sizeX and 1 to sizeZ.
    float sizeX = 0.0f, sizeZ = 0.0f;
    for (size_t k = 0; k < agents; ++k)
    {
        const CrowdAgent& agent = m_Agents[size_t(active[k])];
        sizeX += m_PredictionTime * std::fabs(agent.velocity.x) + 2.0f * agent.params.radius;
        sizeZ += m_PredictionTime * std::fabs(agent.velocity.z) + 2.0f * agent.params.radius;
    }
    for (size_t j = 0; j < blocks; ++j)
    {
        const CrowdObstacle& obstacle = m_Obstacles[size_t(obstacles[j])];
        sizeX += m_PredictionTime * std::fabs(obstacle.velocity.x) + 2.0f * obstacle.worldExtents.x;
        sizeZ += m_PredictionTime * std::fabs(obstacle.velocity.z) + 2.0f * obstacle.worldExtents.z;
    }
    sizeX /= float(agents + blocks);
    sizeZ /= float(agents + blocks);
    // Items with no extent and no motion would give cells of size zero, so 1 is used instead.
    m_Grid.Clear(sizeX > 0.0f ? sizeX : 1.0f, sizeZ > 0.0f ? sizeZ : 1.0f);
    // The box spans both the present and the predicted position. Taking min and max per axis keeps
    // it well formed for negative velocities too.
    const auto add = [&](size_t id, const Vector3f& position, const Vector3f& velocity, float growX, float growZ) {
        const Vector3f swept = position + velocity * m_PredictionTime;
        m_Grid.AddItem(uint16_t(id), std::min(position.x, swept.x) - growX, std::min(position.z, swept.z) - growZ,
                       std::max(position.x, swept.x) + growX, std::max(position.z, swept.z) + growZ);
    };
    for (size_t k = 0; k < agents; ++k)
    {
        const CrowdAgent& agent = m_Agents[size_t(active[k])];
        add(k, agent.position, agent.velocity, agent.params.radius, agent.params.radius);
    }
    for (size_t j = 0; j < blocks; ++j)
    {
        const CrowdObstacle& obstacle = m_Obstacles[size_t(obstacles[j])];
        add(agents + j, obstacle.position, obstacle.velocity, obstacle.worldExtents.x, obstacle.worldExtents.z);
    }
}

// Selects the neighbours of the agent at place k in active and keeps them sorted by estimated time
// to contact. Separate, Avoid and ResolveCollisions all work from this list, so whatever is
// dropped here is ignored by them as well.
void CrowdManager::GatherNeighbours(const std::vector<int>& active, const std::vector<int>& obstacles, int k)
{
    CrowdAgent& agent = m_Agents[size_t(active[size_t(k)])];
    // Cleared before the early return, so an agent that stops avoiding doesn't keep an old list.
    agent.neighbourCount = 0;
    if (agent.state == kCrowdAgentOnOffMesh || !(agent.params.updateFlags & kCrowdObstacleAvoidance))
        return;
    // The agent's own reach at full speed within the prediction time. The motion of the others is
    // already in their swept boxes.
    const float range = agent.params.maxSpeed * m_PredictionTime + agent.params.radius;
    uint16_t ids[kMaxGridQueryIds];
    const int count = m_Grid.QueryItems(agent.position.x - range, agent.position.z - range, agent.position.x + range,
                                        agent.position.z + range, ids, kMaxGridQueryIds);
    Vector3f ahead = Vector3f::zero;
    const float desired = Magnitude(agent.desiredVelocity);
    // At near-zero desired velocity the direction is meaningless, so nothing is rejected for being
    // behind.
    const bool hasAhead = desired > 0.01f;
    if (hasAhead)
        ahead = agent.desiredVelocity / desired;
    for (int i = 0; i < count; ++i)
    {
        const int index = ids[i];
        // Skips the agent itself, and ids outside the two lists, which would index past their
        // ends.
        if (index == k || size_t(index) >= active.size() + obstacles.size())
            continue;
        Vector3f position, velocity;
        float radius, bottom, top;
        if (size_t(index) < active.size())
        {
            const CrowdAgent& other = m_Agents[size_t(active[size_t(index)])];
            if (other.params.avoidancePriority < agent.params.avoidancePriority)
                continue;
            position = other.position;
            velocity = other.velocity;
            radius = other.params.radius;
            bottom = other.position.y;
            top = other.position.y + other.params.height;
        }
        else
        {
            const CrowdObstacle& obstacle = m_Obstacles[size_t(obstacles[size_t(index) - active.size()])];
            position = obstacle.position;
            velocity = obstacle.velocity;
            // An obstacle counts as a circle around its ground extents, which reaches its corners.
            // Extents of 3 by 4 give a radius of 5. The exact shape is used later, in Avoid and
            // ResolveCollisions.
            radius = Length2D(obstacle.worldExtents);
            bottom = obstacle.position.y - obstacle.worldExtents.y;
            top = obstacle.position.y + obstacle.worldExtents.y;
        }
        const Vector3f d = position - agent.position;
        // Rejects what lies behind the desired direction by more than both radii; something that
        // still overlaps the agent from behind is kept.
        if (hasAhead && d.x * ahead.x + d.z * ahead.z < -(radius + agent.params.radius))
            continue;
        // The two height ranges must touch, so agents on different floors don't react to each
        // other.
        if (bottom > agent.position.y + agent.params.height || agent.position.y > top)
            continue;
        // An early estimate of the contact time, as if both closed the gap head-on with the agent
        // at full speed. A centre distance of 5, radii of 0.5, a neighbour speed of 1 and a
        // maxSpeed of 3 give 4 / 4 = 1 second. Overlapping pairs come out negative and sort to the
        // front.
        const float contact =
            (Length2D(d) - radius - agent.params.radius) / (Magnitude(velocity) + agent.params.maxSpeed);
        if (contact > m_PredictionTime)
            continue;
        // Keep the nearest in time to contact, in ascending order.
        int at = agent.neighbourCount;
        while (at > 0 && agent.neighbours[at - 1].timeToContact > contact)
            --at;
        // The list is full and the candidate is later than all its entries.
        if (at >= kCrowdMaxNeighbours)
            continue;
        // Shifts later entries back by one. In a full list the last entry is overwritten, which
        // drops the one with the latest contact.
        const int last = std::min(agent.neighbourCount, kCrowdMaxNeighbours - 1);
        for (int j = last; j > at; --j)
            agent.neighbours[j] = agent.neighbours[j - 1];
        agent.neighbours[at] = CrowdNeighbour{index, contact};
        agent.neighbourCount = std::min(agent.neighbourCount + 1, kCrowdMaxNeighbours);
    }
}

// Keeps the nearby walls of the agent up to date for Avoid. The agent must be an element of
// m_Agents, since its filter is found from its address; a copy would give a wrong index.
void CrowdManager::RefreshBoundary(CrowdAgent& agent, NavMeshQuery& query)
{
    if (agent.state == kCrowdAgentOnOffMesh || !(agent.params.updateFlags & kCrowdObstacleAvoidance))
        return;
    // Near the goal or an off-mesh start, and within a single polygon, the walls are dropped, so
    // they can't push the agent away from the point it has to reach.
    const bool atEnd = agent.cornerCount > 0 && (agent.cornerFlags[0] & (kStraightPathEnd | kStraightPathOffMesh));
    if (agent.corridor.FirstPoly() == agent.corridor.LastPoly() || atEnd)
    {
        agent.boundary.Reset();
        return;
    }
    const float range = Magnitude(agent.velocity) * m_PredictionTime + agent.params.radius;
    // The cached walls stay in use until the agent has moved a quarter of the range from where
    // they were gathered, which saves a mesh query on most small steps. With a range of 4 that is
    // 1 unit.
    if (agent.boundary.IsSet() && Distance2D(agent.boundary.GetCenter(), agent.position) < range * 0.25f)
        return;
    agent.boundary.Update(agent.corridor.FirstPoly(), agent.position, range, query,
                          m_Filters[size_t(&agent - m_Agents.data())]);
}

// Sets desiredSpeed and desiredVelocity from the path, and brakes before the path end. It starts
// by clearing the braking flag, which Integrate reads later to choose how velocity changes, so the
// flag always belongs to the latest call.
void CrowdManager::Steer(CrowdAgent& agent, float dt)
{
    agent.flags &= uint8_t(~kCrowdAgentBraking);
    if (agent.state == kCrowdAgentOnOffMesh || agent.state == kCrowdAgentIdle)
    {
        agent.desiredSpeed = 0.0f;
        agent.desiredVelocity = Vector3f::zero;
        return;
    }
    const Vector3f direction = CalcSteerDirection(agent);
    float speed = agent.params.maxSpeed;
    if ((agent.flags & kCrowdAgentStopped) || agent.state == kCrowdAgentAtOffMeshStart)
        speed = 0.0f;
    // An unknown path length is stored as infinity, so this stop can't trigger until the end of
    // the path is known. remainingDistance is the value left by the last FollowUp.
    if (agent.params.stoppingDistance > agent.remainingDistance &&
        (agent.cornerCount > 0 || agent.corridor.GetPathCount() > 1))
        speed = 0.0f;
    if (agent.params.updateFlags & kCrowdAutoBraking)
    {
        // Braking takes place within one agent diameter of the end. When the last corner isn't the
        // path end, l equals g, and both l < g tests below fail.
        const float g = 2.0f * agent.params.radius;
        float l;
        if (agent.cornerCount > 0)
            l = (agent.cornerFlags[agent.cornerCount - 1] & kStraightPathEnd)
                    ? Distance2D(agent.corners[agent.cornerCount - 1], agent.position)
                    : g;
        else
            l = Distance2D(agent.corridor.GetTarget(), agent.position);
        l = std::min(l, g);
        const float velocity = Magnitude(agent.velocity);
        const float step = velocity * dt;
        // Arrival: the coming step would reach the end. The second test is for fast agents whose
        // step is longer than g, where l is already capped. With g = 1, a step of 1.5 and the end
        // 1.2 away, l is 1 and the first test fails, but 1.2 < 1.5 snaps the agent instead of
        // letting it overshoot.
        if ((l < step + 0.0001f && l < g) || (g < step && DistanceToEndClamped(agent, step) < step))
        {
            speed = 0.0f;
            agent.corridor.SnapToEnd();
            agent.position = agent.corridor.GetPosition();
            agent.velocity = Vector3f::zero;
            // The corners lead from the old position, so they are dropped together with the walls
            // once the agent is placed on the end.
            agent.cornerCount = 0;
            agent.boundary.Reset();
            agent.flags |= kCrowdAgentBraking;
        }
        else if (l < g && velocity * g > agent.params.maxSpeed * l)
        {
            // Constant deceleration that brings the speed v to zero over the distance l is v * v /
            // (2 * l). With v = 3, l = 0.5 and dt = 0.02 the speed drops by 9 * 0.02 / 1 = 0.18 to
            // 2.82.
            speed = std::min(speed, velocity - velocity * velocity * dt / (2.0f * l));
            agent.boundary.Reset();
            agent.flags |= kCrowdAgentBraking;
        }
    }
    // A long dt can make the braking formula negative, which would send the agent backwards.
    agent.desiredSpeed = std::max(speed, 0.0f);
    agent.desiredVelocity = direction * agent.desiredSpeed;
}

// Adds a push away from close agents to desiredVelocity, so it has to run after Steer and before
// Avoid. The walls and obstacles are left to Avoid.
void CrowdManager::Separate(const std::vector<int>& active, CrowdAgent& agent)
{
    if (agent.neighbourCount == 0 || agent.state != kCrowdAgentWalking)
        return;
    const float w = 2.5f * agent.params.radius;
    Vector3f push = Vector3f::zero;
    float counted = 0.0f;
    for (int i = 0; i < agent.neighbourCount; ++i)
    {
        if (size_t(agent.neighbours[i].index) >= active.size())
            continue; // obstacles do not take part in separation
        const CrowdAgent& other = m_Agents[size_t(active[size_t(agent.neighbours[i].index)])];
        Vector3f d = agent.position - other.position;
        d.y = 0.0f;
        const float distanceSqr = d.x * d.x + d.z * d.z;
        // Nearly coincident agents have no usable direction and are left to ResolveCollisions;
        // those beyond w are too far away to matter.
        if (distanceSqr < 0.00001f || distanceSqr > w * w)
            continue;
        const float distance = std::sqrt(distanceSqr);
        // The weight falls from 0.7 at contact of the centres to 0 at the distance w. At half of w
        // it is 0.7 * (1 - 0.25) = 0.525.
        const float weight = 0.7f * (1.0f - distanceSqr / (w * w));
        push += d * (2.0f * PushShare(agent, other) * weight / distance);
        counted += 1.0f;
    }
    if (counted <= 0.0001f)
        return;
    // The average and not the sum, so a dense group doesn't push harder just because it has more
    // members.
    agent.desiredVelocity += push / counted;
    const float speedSqr = SqrMagnitude(agent.desiredVelocity);
    const float desiredSqr = agent.desiredSpeed * agent.desiredSpeed;
    if (speedSqr > desiredSqr)
        agent.desiredVelocity *= desiredSqr / speedSqr;
}

// Gives each job about 50 agents or more, and no more than four jobs per thread, counting the
// calling one. With 7 workers and 500 agents the limits are 32 and 10, so 10 jobs unless
// kMaxCrowdJobs is lower. Without workers, or with few agents, it is one job.
int CrowdJobCount(int activeAgents, int workerThreads)
{
    if (workerThreads <= 0)
        return 1;
    return std::max(1, std::min({kMaxCrowdJobs, 4 * (workerThreads + 1), activeAgents / 50}));
}

namespace
{
// What the avoidance jobs share. It lives on the stack of AvoidInJobs and holds pointers to that
// call's lists, so it is valid only until that call returns.
struct AvoidanceJobs
{
    CrowdManager* crowd;
    const std::vector<int>* active;
    const std::vector<int>* obstacles;
    ObstacleAvoidanceQuery* queries;
    // Job j handles the places starts[j] up to, but not including, starts[j + 1], which is why
    // there is one entry more than there are jobs.
    int starts[kMaxCrowdJobs + 1];
    void (*run)(AvoidanceJobs& jobs, int k, ObstacleAvoidanceQuery& query);
};

void RunAvoidanceJob(void* userData, unsigned job)
{
    AvoidanceJobs& jobs = *static_cast<AvoidanceJobs*>(userData);
    // Ranges don't overlap and the query belongs to this job index, so jobs share neither agents
    // to write nor scratch data.
    for (int k = jobs.starts[job]; k < jobs.starts[job + 1]; ++k)
        jobs.run(jobs, k, jobs.queries[job]);
}
} // namespace

// Runs Avoid for the active agents across the job queue and returns when they are done.
// Neighbours, walls and desired velocities have to be final before the call.
void CrowdManager::AvoidInJobs(const std::vector<int>& active, const std::vector<int>& obstacles)
{
    const int jobCount = CrowdJobCount(int(active.size()), GetJobQueueThreadCount());
    // Grown before data() is taken below, since a resize may move the elements. The vector never
    // shrinks here, so the queries are reused by later calls.
    if (m_AvoidanceQueries.size() < size_t(jobCount))
        m_AvoidanceQueries.resize(size_t(jobCount));
    AvoidanceJobs jobs{this, &active, &obstacles, m_AvoidanceQueries.data(), {}, nullptr};
    // Captures nothing, so it converts to the plain function pointer that RunAvoidanceJob calls.
    jobs.run = [](AvoidanceJobs& j, int k, ObstacleAvoidanceQuery& query) {
        j.crowd->Avoid(*j.active, *j.obstacles, k, query);
    };
    int remaining = int(active.size());
    jobs.starts[0] = 0;
    for (int k = 0; k < jobCount; ++k)
    {
        // Dividing what is left by the jobs left spreads the remainder and always ends at the last
        // agent. Ten agents in three jobs become 3, 3 and 4.
        const int size = remaining / (jobCount - k);
        jobs.starts[k + 1] = jobs.starts[k] + size;
        remaining -= size;
    }
    // Each job writes only its own agents' new velocities and reads what earlier phases wrote.
    JobGroupID group;
    ScheduleJobForEach(group, &RunAvoidanceJob, &jobs, unsigned(jobCount), nullptr);
    // The jobs use the local jobs struct, so the function must not return before they finish.
    SyncJobGroup(group);
}

// Describes the neighbours and walls to the query as circles and segments, then samples for a
// newVelocity close to desiredVelocity. It writes nothing but this agent's newVelocity and the
// passed query, which is what lets AvoidInJobs run it in parallel.
void CrowdManager::Avoid(const std::vector<int>& active, const std::vector<int>& obstacles, int k,
                         ObstacleAvoidanceQuery& query)
{
    CrowdAgent& agent = m_Agents[size_t(active[size_t(k)])];
    if (agent.state == kCrowdAgentOnOffMesh)
        return;
    if (!(agent.params.updateFlags & kCrowdObstacleAvoidance))
    {
        // Without avoidance the desired velocity is taken as it is, because Integrate reads
        // newVelocity in either case.
        agent.newVelocity = agent.desiredVelocity;
        return;
    }
    const float radius = agent.params.radius;
    const float ymin = agent.position.y, ymax = agent.position.y + agent.params.height;
    query.Reset(agent.position, radius, agent.params.height);
    for (int i = 0; i < agent.neighbourCount; ++i)
    {
        const size_t index = size_t(agent.neighbours[i].index);
        if (index < active.size())
        {
            const CrowdAgent& other = m_Agents[size_t(active[index])];
            // The share assumes that the other agent dodges too. If this agent is missing from its
            // list, it won't, so this one takes the whole weight.
            float weight = PushShare(agent, other);
            bool seesAgent = false;
            for (int j = 0; j < other.neighbourCount && !seesAgent; ++j)
                seesAgent = other.neighbours[j].index == k;
            if (!seesAgent)
                weight = 1.0f;
            query.AddCircle(other.position, other.params.radius, weight, other.velocity);
            continue;
        }
        const CrowdObstacle& obstacle = m_Obstacles[size_t(obstacles[index - active.size()])];
        if (obstacle.kind == 2)
        {
            Vector3f corners[8];
            OrientedBoxCorners(obstacle.position, obstacle.extents, obstacle.axes, corners);
            std::vector<Vector3f> starts, ends, hull;
            // Cuts the box down to its outline within the agent's height band. With no overlap
            // count is 0, and the loops below, with their modulo by count, don't run.
            const int count = BoxFootprintSegments(corners, 8, ymin, ymax, radius, starts, ends, hull);
            std::vector<bool> facing(size_t(count), false);
            for (int e = 0; e < count; ++e)
            {
                const Vector3f& g = hull[size_t(e)];
                const Vector3f& h = hull[size_t((e + 1) % count)];
                float t;
                // An edge counts when the agent is on its outer side or within 0.05 of it (0.05
                // squared is 0.0025). Edges on the far side are hidden behind the near ones.
                facing[size_t(e)] =
                    TriArea2D(g, h, agent.position) <= 0.0f || DistPointSegSqr2D(agent.position, g, h, t) < 0.0025f;
                if (facing[size_t(e)])
                    query.AddMovingSegment(g, h, obstacle.velocity, radius, 1.0f);
            }
            for (int e = 0; e < count; ++e)
            {
                // Vertex e joins edge e and the edge before it, so it is added when either faces
                // the agent. In a square where only edge 0 faces it, these are vertices 0 and 1.
                // The circles have no radius and close the outline at its ends.
                if (facing[size_t(e)] || facing[size_t((e + count - 1) % count)])
                    query.AddCircle(hull[size_t(e)], 0.0f, 1.0f, obstacle.velocity);
            }
        }
        else
        {
            const CapsuleFootprint footprint =
                CapsuleSlabFootprint(obstacle.position, obstacle.extents, obstacle.axes[1], ymin, ymax);
            if (footprint.kind >= 1)
                query.AddCircle(footprint.p0, footprint.radius, 1.0f, obstacle.velocity);
            // A lying or slanted capsule leaves two round ends joined by a strip; the segment is
            // widened by the footprint radius to cover that strip.
            if (footprint.kind == 2)
            {
                query.AddCircle(footprint.p1, footprint.radius, 1.0f, obstacle.velocity);
                query.AddMovingSegment(footprint.p0, footprint.p1, obstacle.velocity, radius + footprint.radius, 1.0f);
            }
        }
    }
    for (int i = 0; i < agent.boundary.GetSegmentCount(); ++i)
    {
        const LocalBoundary::Segment& wall = agent.boundary.GetSegment(i);
        float t;
        const bool touching = DistPointSegSqr2D(agent.position, wall.start, wall.end, t) < 0.0025f;
        // Skips walls seen from behind, judged by the sign of the 2D cross product. A wall within
        // 0.05 is kept whatever its side, as the sign is unreliable when the agent stands on it.
        if (!touching && (agent.position.x - wall.start.x) * (wall.end.z - wall.start.z) -
                                 (wall.end.x - wall.start.x) * (agent.position.z - wall.start.z) <
                             0.0f)
            continue;
        query.AddWall(wall.start, wall.end, touching);
    }
    // The type comes from the agent's parameters and is clamped, so an out-of-range value can't
    // index past m_AvoidanceParams.
    const int set = std::clamp(int(agent.params.obstacleAvoidanceType), 0, kAvoidanceSets - 1);
    query.SampleVelocityAdaptive(agent.velocity, agent.desiredVelocity, agent.desiredSpeed, agent.newVelocity,
                                 m_PredictionTime, m_AvoidanceParams[set]);
}

// Advances the position with the velocity from before this call, then changes the velocity for the
// next one.
void CrowdManager::Integrate(CrowdAgent& agent, float dt)
{
    agent.position += agent.velocity * dt;
    const float maxDelta = agent.params.maxAcceleration * dt;
    // Moves from toward to by at most maxDelta. With 5 units of difference and a maxDelta of 0.5,
    // a tenth of the change is applied. A zero difference returns early and is never divided by.
    const auto approach = [maxDelta](const Vector3f& from, const Vector3f& to) {
        const Vector3f change = to - from;
        const float length = Magnitude(change);
        return length <= maxDelta || length == 0.0f ? to : from + change * (maxDelta / length);
    };
    if (!(agent.flags & kCrowdAgentBraking))
        agent.velocity = approach(agent.velocity, agent.newVelocity);
    else if (SqrMagnitude(agent.desiredVelocity) <= SqrMagnitude(agent.velocity))
        agent.velocity = agent.newVelocity = agent.desiredVelocity;
    else
        agent.velocity = agent.newVelocity = agent.desiredVelocity = approach(agent.velocity, agent.desiredVelocity);
}

// Pushes overlapping agents apart and out of obstacles over several rounds. Displacements are
// first computed for the whole list and then applied, so within a round no agent reacts to a
// position already moved and the list order doesn't favour anyone.
void CrowdManager::ResolveCollisions(const std::vector<int>& active, const std::vector<int>& obstacles)
{
    for (int iteration = 0; iteration < kCollisionIterations; ++iteration)
    {
        for (size_t k = 0; k < active.size(); ++k)
        {
            CrowdAgent& agent = m_Agents[size_t(active[k])];
            // Reset before the off-mesh check, since the loop below adds the displacement for
            // those agents too.
            agent.displacement = Vector3f::zero;
            if (agent.state == kCrowdAgentOnOffMesh)
                continue;
            float counted = 0.0f;
            for (int i = 0; i < agent.neighbourCount; ++i)
            {
                const size_t index = size_t(agent.neighbours[i].index);
                if (index >= active.size())
                {
                    // Out of the obstacle's footprint in the agent's height band.
                    const CrowdObstacle& obstacle = m_Obstacles[size_t(obstacles[index - active.size()])];
                    float depth = 0.0f;
                    const float ymin = agent.position.y, ymax = agent.position.y + agent.params.height;
                    bool inside;
                    if (obstacle.kind == 1)
                        inside = CapsuleFootprintPenetration(obstacle.position, obstacle.extents, obstacle.axes[1],
                                                             agent.position, agent.params.radius, ymin, ymax, depth);
                    else
                    {
                        Vector3f corners[8];
                        OrientedBoxCorners(obstacle.position, obstacle.extents, obstacle.axes, corners);
                        inside =
                            BoxFootprintPenetration(corners, 8, agent.position, agent.params.radius, ymin, ymax, depth);
                    }
                    if (!inside)
                        continue;
                    Vector3f away = agent.position - obstacle.position;
                    away.y = 0.0f;
                    const float length = Length2D(away);
                    // On the obstacle's centre there is no outward direction, so +x is chosen
                    // rather than dividing by zero.
                    away = length < 0.0001f ? Vector3f(1, 0, 0) : away / length;
                    // Obstacles don't give way, so the share is not halved. The factor 0.7 removes
                    // part of the depth in each round and leaves the rest to the next.
                    agent.displacement += away * (0.7f * depth);
                    counted += 1.0f;
                    continue;
                }
                const CrowdAgent& other = m_Agents[size_t(active[index])];
                Vector3f d = agent.position - other.position;
                d.y = 0.0f;
                const float distance = Length2D(d);
                const float radii = agent.params.radius + other.params.radius;
                if (distance > radii)
                    continue;
                if (distance < 0.0001f)
                {
                    // On the same spot: sideways, the two in opposite directions.
                    const Vector3f v = agent.desiredVelocity;
                    agent.displacement += index < k ? Vector3f(-v.z, 0, v.x) * 0.01f : Vector3f(v.z, 0, -v.x) * 0.01f;
                }
                else
                    agent.displacement += d * (PushShare(agent, other) * (radii - distance) * 0.7f / distance);
                counted += 1.0f;
            }
            if (counted > 0.0001f)
                agent.displacement /= counted;
        }
        for (int handle : active)
            m_Agents[size_t(handle)].position += m_Agents[size_t(handle)].displacement;
    }
}

// Tries to shorten the corridor by a direct line toward a corner. The 0.01 limits skip corners the
// agent is practically standing on, where a shortcut gains nothing. The agent must be an element
// of m_Agents, as for RefreshBoundary.
void CrowdManager::OptimizeVisibility(CrowdAgent& agent, NavMeshQuery& query)
{
    const QueryFilter& filter = m_Filters[size_t(&agent - m_Agents.data())];
    const PolyRef first = agent.corridor.FirstPoly();
    bool shortened = false;
    if (agent.cornerCount == 1)
    {
        if (Distance2D(agent.position, agent.corners[0]) >= 0.01f)
            shortened = agent.corridor.OptimizeVisibility(agent.corners[0], query, filter);
    }
    else if (agent.cornerCount >= 2 && Distance2D(agent.position, agent.corners[1]) >= 0.01f)
    {
        // Worth a shortcut when going straight to the second corner costs less than by the first.
        NavMeshRaycastHit direct, toFirst, onward;
        query.Raycast(first, agent.position, agent.corners[1], filter, direct, nullptr, nullptr, 0);
        query.Raycast(first, agent.position, agent.corners[0], filter, toFirst, nullptr, nullptr, 0);
        query.Raycast(agent.cornerRefs[0], agent.corners[0], agent.corners[1], filter, onward, nullptr, nullptr, 0);
        if (direct.pathCost >= 1.0f && direct.pathCost < toFirst.pathCost + onward.pathCost)
            shortened = agent.corridor.OptimizeVisibility(agent.corners[1], query, filter);
    }
    if (shortened)
        UpdateCorners(agent, query);
}

// Improves the corridor of at most one agent per call, which bounds the cost of the search. The
// one waiting longest past 0.5 seconds is chosen and its clock restarts, so the others move up in
// turn.
void CrowdManager::OptimizeTopology(const std::vector<int>& active, float dt)
{
    CrowdAgent* chosen = nullptr;
    for (int handle : active)
    {
        CrowdAgent& agent = m_Agents[size_t(handle)];
        if (agent.state != kCrowdAgentWalking || agent.corridor.GetPathCount() < 3 ||
            agent.targetState == kCrowdTargetWaitingForQueue)
            continue;
        agent.topologyTime += dt;
        if (agent.topologyTime > 0.5f && (chosen == nullptr || agent.topologyTime > chosen->topologyTime))
            chosen = &agent;
    }
    if (chosen == nullptr)
        return;
    const int handle = int(chosen - m_Agents.data());
    // The corridor has to start where the agent is now, before its first polygon is read and the
    // search begins.
    chosen->corridor.SetPosition(chosen->position);
    // Both ends are noted before the search, which may change the corridor, so the snapshot
    // records the request as it was made.
    const PolyRef first = chosen->corridor.FirstPoly();
    const PolyRef last = chosen->corridor.LastPoly();
    chosen->corridor.OptimizeTopology(*m_Query, m_Filters[size_t(handle)]);
    chosen->topologyTime = 0.0f;
    if (m_KeepSearchSnapshots)
    {
        auto snapshot = std::make_unique<PathSearchSnapshot>();
        snapshot->Record(handle, first, last, chosen->position, chosen->corridor.GetTarget(), *m_Query);
        KeepSearchSnapshot(std::move(snapshot));
    }
}

// Moves the corridor to the integrated position and takes back the position it allows, which keeps
// the agent on the mesh. Corners come before remainingDistance, because PathLength adds them up.
void CrowdManager::FollowUp(CrowdAgent& agent, NavMeshQuery& query)
{
    if (agent.state == kCrowdAgentOnOffMesh)
    {
        // The corners are empty during a crossing, so the length of the path is reported as
        // unknown.
        agent.remainingDistance = std::numeric_limits<float>::infinity();
        return;
    }
    agent.corridor.MovePosition(agent.position, query, m_Filters[size_t(&agent - m_Agents.data())]);
    Vector3f position = agent.corridor.GetPosition();
    // Detailed heights are optional; without them the height from the corridor remains.
    if (m_Heights != nullptr)
        m_Heights->SampleHeight(position);
    agent.position = position;
    if (agent.state == kCrowdAgentIdle)
        agent.corridor.Reset(agent.corridor.FirstPoly(), agent.corridor.GetPosition());
    UpdateCorners(agent, query);
    agent.remainingDistance = PathLength(MeshPosition(agent, query), agent);
}

// Finds agents that have reached an off-mesh connection and switches them to crossing it. The
// state is decided anew on each call, so a waiting agent that is moved away goes back to walking.
void CrowdManager::StartOffMeshConnections(const std::vector<int>& active, float dt)
{
    for (int handle : active)
    {
        CrowdAgent& agent = m_Agents[size_t(handle)];
        if (agent.state != kCrowdAgentWalking && agent.state != kCrowdAgentAtOffMeshStart)
            continue;
        const int last = agent.cornerCount - 1;
        // Close means within 2.25 radii, or within the distance covered in one step, so that a
        // fast agent doesn't run past the start. For a radius of 0.5 the first limit is 1.125.
        const bool near = last >= 0 && (agent.cornerFlags[last] & kStraightPathOffMesh) &&
                          (Distance2D(agent.corners[last], agent.position) < 2.25f * agent.params.radius ||
                           Distance2D(agent.corners[last], agent.position) < Magnitude(agent.velocity) * dt);
        agent.state = near ? kCrowdAgentAtOffMeshStart : kCrowdAgentWalking;
        if (!near)
            continue;
        const PolyRef connection = agent.cornerRefs[last];
        if (m_Occupied.count(connection) != 0)
            continue; // another agent crosses it; wait at its start
        PolyRef refs[2] = {};
        Vector3f start, end;
        agent.corridor.SetPosition(agent.position);
        if (!agent.corridor.MoveOverOffMeshConnection(connection, refs, start, end))
        {
            // The corridor can't be carried over the connection, so it is marked invalid and the
            // connection is not occupied.
            agent.corridor.SetValid(false);
            continue;
        }
        // Marked at once, so an agent later in this same loop already finds the connection taken.
        m_Occupied.insert(connection);
        CrowdOffMeshState& offMesh = m_OffMesh[size_t(handle)];
        // The agent may begin a little off the connection's start; TraverseOffMesh blends from
        // here to there first.
        offMesh.startPos = agent.position;
        offMesh.connectionStart = start;
        offMesh.connectionEnd = end;
        offMesh.travelled = 0.0f;
        offMesh.ref = connection;
        offMesh.length = Distance2D(start, end);
        agent.state = kCrowdAgentOnOffMesh;
        // Corners and neighbours belong to walking and would be stale during the crossing.
        agent.cornerCount = 0;
        agent.neighbourCount = 0;
    }
}

// Moves an agent along its connection in two parts: from where it stood to the connection's start,
// then along to the end. It does nothing while the agent is stopped or has automatic traversal
// off, so progress is kept in travelled.
void CrowdManager::TraverseOffMesh(CrowdAgent& agent, int handle, float dt)
{
    CrowdOffMeshState& offMesh = m_OffMesh[size_t(handle)];
    if (!(agent.params.updateFlags & kCrowdAutoTraverseOffMesh) || (agent.flags & kCrowdAgentStopped))
        return;
    offMesh.travelled += 2.0f * agent.params.maxSpeed * dt;
    // The first part takes 15 percent of the length, but at most 2.25 radii. With a length of 4
    // and a radius of 0.5 it is 0.6, leaving 3.4 for the crossing; travelled = 2.3 is then (2.3 -
    // 0.6) / 3.4, halfway along.
    const float approach = std::min(0.15f * offMesh.length, 2.25f * agent.params.radius);
    const auto along = [&](float t) {
        return offMesh.connectionStart + (offMesh.connectionEnd - offMesh.connectionStart) * t;
    };
    const float crossing = offMesh.length - approach;
    Vector3f heading;
    if (offMesh.travelled < approach)
    {
        const float t = approach > 0.0f ? offMesh.travelled / approach : 1.0f;
        agent.position = offMesh.startPos + (offMesh.connectionStart - offMesh.startPos) * t;
        heading = offMesh.connectionStart - offMesh.startPos;
    }
    else if (offMesh.travelled < offMesh.length)
    {
        agent.position = along(crossing > 0.0f ? (offMesh.travelled - approach) / crossing : 1.0f);
        heading = offMesh.connectionEnd - offMesh.connectionStart;
    }
    else
    {
        // Both points are copied out before FinishOffMesh, so the lines after it don't depend on
        // what it leaves in offMesh.
        const Vector3f end = offMesh.connectionEnd;
        // Here the fraction may exceed 1, so movement left over from the step continues beyond the
        // end. MovePosition then limits it to the mesh.
        const Vector3f past = along(crossing > 0.0f ? (offMesh.travelled - approach) / crossing : 1.0f);
        FinishOffMesh(agent, handle);
        agent.corridor.SetPosition(end);
        agent.corridor.MovePosition(past, *m_Query, m_Filters[size_t(handle)]);
        agent.position = agent.corridor.GetPosition();
        heading = agent.position - end;
    }
    heading.y = 0.0f;
    const float length = Length2D(heading);
    // The position was set directly, so the velocity is given to match the heading at maxSpeed. A
    // zero heading stays zero instead of being divided by its length.
    agent.velocity = agent.newVelocity = length > 0.0f ? heading * (agent.params.maxSpeed / length) : heading;
}

// The crowd's single-agent walking: planning a requested target, walking the straight path at the
// agent's speed (around corners, over off-mesh connections, short of the stopping distance),
// stopping, and agents refused away from the mesh.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <limits>
#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "External/NavigationKit/CrowdManager.h"
#include "Runtime/Navigation/HeightQuery.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "External/NavigationKit/NavMeshQuery.h"
#include "External/NavigationKit/Tests/NavMeshTestSupport.h"

using namespace NavTest;

namespace
{
// What one run of an agent showed: the path length summed over frames, so detours count, the
// highest speed while walking, and the place where it stopped.
struct Walked
{
    float length = 0.0f;
    float topSpeed = 0.0f;
    int frames = 0;
    bool crossedConnection = false;
    Vector3f end;
};

// A crowd with its own mesh and height query. The crowd is given pointers to both, and later
// changes to them reach it, so they are declared before it and are destroyed after it.
class CrowdWalk
{
public:
    explicit CrowdWalk(const std::vector<TileSpec>& tiles)
    {
        for (const TileSpec& tile : tiles)
            mesh.Add(tile);
        heights.Init(0.5f, 0.2f);
        crowd.Init(&mesh.mesh, &heights, 5.0f, 4096);
    }

    // Runs frames of dt until the agent, once moving, stands still again (at most maxFrames).
    Walked Run(int handle, float dt = 0.1f, int maxFrames = 400)
    {
        Walked walked;
        Vector3f last = crowd.GetAgent(handle)->position;
        bool walkedBefore = false;
        for (; walked.frames < maxFrames; ++walked.frames)
        {
            crowd.Update(dt);
            const CrowdAgent* agent = crowd.GetAgent(handle);
            const float step = Magnitude(agent->position - last);
            walked.length += step;
            walked.crossedConnection |= agent->state == kCrowdAgentOnOffMesh;
            // Off-mesh connections are crossed at twice the speed: only frames walked throughout.
            if (agent->state == kCrowdAgentWalking && walkedBefore)
                walked.topSpeed = std::max(walked.topSpeed, Magnitude(agent->measuredVelocity));
            walkedBefore = agent->state == kCrowdAgentWalking;
            last = agent->position;
            // Zero movement ends the run only once some way has been covered, since an agent may
            // hold still while its path is planned. A pause on a connection does not count as
            // arrival.
            if (step == 0.0f && walked.length > 0.0f && agent->state != kCrowdAgentOnOffMesh)
                break;
        }
        walked.end = last;
        return walked;
    }

    TestNavMesh mesh;
    HeightQuery heights;
    CrowdManager crowd;
};

// The polygon under (x, z) of a flat mesh.
PolyRef PolyAt(const NavMeshQuery& query, float x, float z)
{
    // Stays 0 when no polygon lies within the search box around the point.
    PolyRef ref = 0;
    Vector3f point;
    query.FindNearestPoly(Vector3f(x, 0, z), Vector3f(1, 2, 1), QueryFilter(), &ref, &point);
    return ref;
}
} // namespace

TEST(CrowdManager, AnAgentWalksItsStraightPathToTheTarget)
{
    // One walk on a fresh crowd: where it starts and heads, whether a connection is laid across
    // the gap, and how far it should go.
    struct Case
    {
        const char* name;
        std::vector<TileSpec> tiles;
        Vector3f start, target;
        float stoppingDistance;
        bool link;
        float length;
        Vector3f end;
    };
    // An L of three tiles: the way from (5, 2) to (18, 15) turns at the inner corner (10, 10).
    const float leg = std::sqrt(25.0f + 64.0f);
    // Tiles are 10 m wide. The straight walk is 18 - 2 = 16 m. Around the corner each leg covers 5
    // m one way and 8 m the other, so sqrt(25 + 64) = 9.43 and twice that is 18.87. Over the gap
    // it is 25 - 5 = 20.
    const Case cases[] = {
        {"straight",
         {GridTile(0, 0), GridTile(1, 0)},
         Vector3f(2, 0, 5),
         Vector3f(18, 0, 5),
         0.0f,
         false,
         16.0f,
         Vector3f(18, 0, 5)},
        {"around a corner",
         {GridTile(0, 0), GridTile(0, 1), GridTile(1, 1)},
         Vector3f(5, 0, 2),
         Vector3f(18, 0, 15),
         0.0f,
         false,
         2 * leg,
         Vector3f(18, 0, 15)},
        {"short of the stopping distance",
         {GridTile(0, 0), GridTile(1, 0)},
         Vector3f(2, 0, 5),
         Vector3f(18, 0, 5),
         3.0f,
         false,
         13.0f,
         Vector3f(15, 0, 5)},
        {"over an off-mesh connection",
         {GridTile(0, 0), GridTile(2, 0)},
         Vector3f(5, 0, 5),
         Vector3f(25, 0, 5),
         0.0f,
         true,
         20.0f,
         Vector3f(25, 0, 5)},
    };
    for (const Case& c : cases)
    {
        CrowdWalk walk(c.tiles);
        if (c.link)
        {
            // The tile between x 10 and 20 is absent, so this connection is the only way across.
            OffMeshConnectionParams jump;
            jump.start = Vector3f(9, 0, 5);
            jump.end = Vector3f(21, 0, 5);
            jump.radius = 0.5f;
            jump.flags = 1;
            ASSERT_NE(walk.mesh.mesh.AddOffMeshConnection(jump), 0u) << c.name;
        }
        CrowdAgentParams params;
        params.stoppingDistance = c.stoppingDistance;
        int handle = -1;
        ASSERT_TRUE(walk.crowd.AddAgent(c.start, params, handle)) << c.name;
        ASSERT_TRUE(walk.crowd.RequestMoveTarget(handle, c.target)) << c.name;
        EXPECT_EQ(walk.crowd.GetDestination(handle), c.target) << c.name << ": the request waits for the update";
        const Walked walked = walk.Run(handle);
        EXPECT_EQ(walked.crossedConnection, c.link) << c.name;
        // Frames on the connection are left out of the top speed, so the same limit holds for all
        // four cases.
        EXPECT_NEAR(walked.topSpeed, 3.5f, 1e-3f) << c.name << ": up to its speed and no faster";
        if (c.stoppingDistance == 0.0f)
        {
            // The length may be off by one per cent, 0.16 m for the straight walk, while the end
            // point must match to a millimetre.
            EXPECT_NEAR(walked.length, c.length, c.length * 0.01f) << c.name;
            EXPECT_NEAR(Magnitude(walked.end - c.end), 0.0f, 1e-3f) << c.name << ": snapped to the end";
            EXPECT_FALSE(walk.crowd.HasPath(handle)) << c.name;
        }
        else
        {
            // It stops steering inside the stopping distance and slows at 8 m/s2: 3.5^2 / 16 on.
            const float left = walk.crowd.GetRemainingDistance(handle);
            EXPECT_LE(left, c.stoppingDistance) << c.name;
            // The lower bound subtracts the braking way, 12.25 / 16 = 0.77 m, and one more frame
            // at full speed, 3.5 * 0.1 = 0.35 m: for a stopping distance of 3 at least 1.88 m must
            // be left.
            EXPECT_GE(left, c.stoppingDistance - 0.77f - 0.35f) << c.name;
        }
    }
}

TEST(CrowdManager, AnAgentLiftedOntoTheGroundArrivesWithNothingLeftToWalk)
{
    // Ground 0.3 above the mesh (within the height query's raise): the agent walks on it, and once
    // at its target the lift is no way left to walk.
    CrowdWalk walk({GridTile(0, 0), GridTile(1, 0)});
    // One flat rectangle over both tiles, x 0 to 20 and z 0 to 10, made of two triangles. The
    // bounds give centre and half size, so (10, 0, 5) reaches each edge and the height is zero.
    std::vector<HeightMeshData> ground(1);
    ground[0].m_Vertices = {Vector3f(0, 0.3f, 0), Vector3f(0, 0.3f, 10), Vector3f(20, 0.3f, 10), Vector3f(20, 0.3f, 0)};
    ground[0].m_Indices = {0, 1, 2, 0, 2, 3};
    ground[0].m_Bounds = AABB(Vector3f(10, 0.3f, 5), Vector3f(10, 0, 5));
    walk.heights.SetData(1, &ground, nullptr);
    int handle = -1;
    ASSERT_TRUE(walk.crowd.AddAgent(Vector3f(2, 0, 5), CrowdAgentParams(), handle));
    ASSERT_TRUE(walk.crowd.RequestMoveTarget(handle, Vector3f(18, 0, 5)));
    const Walked walked = walk.Run(handle);
    EXPECT_NEAR(walked.end.y, 0.3f, 1e-4f) << "on the ground";
    EXPECT_NEAR(walked.end.x, 18.0f, 1e-3f);
    // Counting the height would leave 0.3 m here, well above the bound, so this shows that the
    // lift is not counted.
    EXPECT_LT(walk.crowd.GetRemainingDistance(handle), 0.01f);
    EXPECT_FALSE(walk.crowd.HasPath(handle));
}

TEST(CrowdManager, StoppedAgentsAndAgentsAwayFromTheMesh)
{
    CrowdWalk walk({GridTile(0, 0)});
    // Starts at a value no failed call should leave, so the -1 below is known to be written by the
    // refused call.
    int away = 7;
    EXPECT_FALSE(walk.crowd.AddAgent(Vector3f(50, 0, 50), CrowdAgentParams(), away));
    EXPECT_EQ(away, -1);

    int handle = -1;
    ASSERT_TRUE(walk.crowd.AddAgent(Vector3f(2, 0, 2), CrowdAgentParams(), handle));
    EXPECT_FALSE(walk.crowd.RequestMoveTarget(handle, Vector3f(50, 0, 50))) << "no polygon near the target";
    const float nan = std::nanf("");
    EXPECT_FALSE(walk.crowd.RequestMoveTarget(handle, Vector3f(nan, 0, 5))) << "a target that is not a number";
    // One component that is not finite is enough to have the whole position ignored.
    walk.crowd.MoveAgent(handle, Vector3f(std::numeric_limits<float>::infinity(), 0, 2));
    walk.crowd.SetAgentPosition(handle, Vector3f(nan, nan, nan));
    EXPECT_EQ(walk.crowd.GetAgent(handle)->position, Vector3f(2, 0, 2)) << "positions that are not finite are ignored";
    ASSERT_TRUE(walk.crowd.RequestMoveTarget(handle, Vector3f(8, 0, 8)));
    // The agent is stopped after the request, so the next update may plan the path but not walk
    // it.
    walk.crowd.Stop(handle, true);
    walk.crowd.Update(0.5f);
    EXPECT_EQ(walk.crowd.GetAgent(handle)->position, Vector3f(2, 0, 2)) << "a stopped agent keeps its place";
    EXPECT_TRUE(walk.crowd.HasPath(handle)) << "but its path is planned";
    walk.crowd.Stop(handle, false);
    // The speed gained is 8 * 0.1 = 0.8 a frame, 2.4 after three, still below the limit of 3.5
    // that would hide the rate.
    for (int frame = 0; frame < 3; ++frame)
        walk.crowd.Update(0.1f);
    EXPECT_NEAR(Magnitude(walk.crowd.GetAgent(handle)->velocity), 2.4f, 1e-4f) << "8 m/s2 for three frames";

    walk.crowd.ResetPath(handle);
    EXPECT_FALSE(walk.crowd.HasPath(handle));
    EXPECT_EQ(walk.crowd.GetDestination(handle), walk.crowd.GetAgent(handle)->position);

    // RemoveAgent sets the variable it is given to -1. Passing a copy keeps the old number in
    // handle, which is then used to show that lookups fail and that the slot is given out again.
    int removed = handle;
    walk.crowd.RemoveAgent(removed);
    EXPECT_EQ(removed, -1);
    EXPECT_EQ(walk.crowd.GetAgent(handle), nullptr);
    // Without an agent the remaining distance is infinite rather than zero, so it cannot be taken
    // for an arrival.
    EXPECT_TRUE(std::isinf(walk.crowd.GetRemainingDistance(handle)));
    int again = -1;
    ASSERT_TRUE(walk.crowd.AddAgent(Vector3f(5, 0, 5), CrowdAgentParams(), again));
    EXPECT_EQ(again, handle) << "a freed slot is reused";
}

TEST(CrowdManager, SearchesShareTheIterationBudgetOneAtATime)
{
    // Four tiles of 3 squares each way make twelve squares along x, from 0 to 40.
    CrowdWalk walk({GridTile(0, 0, 3), GridTile(1, 0, 3), GridTile(2, 0, 3), GridTile(3, 0, 3)});
    walk.crowd.SetPathfindingIterationsPerFrame(3);
    int first = -1, second = -1;
    ASSERT_TRUE(walk.crowd.AddAgent(Vector3f(1, 0, 5), CrowdAgentParams(), first));
    ASSERT_TRUE(walk.crowd.AddAgent(Vector3f(1, 0, 2), CrowdAgentParams(), second));
    ASSERT_TRUE(walk.crowd.RequestMoveTarget(first, Vector3f(39, 0, 5)));
    ASSERT_TRUE(walk.crowd.RequestMoveTarget(second, Vector3f(39, 0, 2)));
    int updates = 0;
    // Runs until the first agent has left the request list. The second must still be on it even
    // after the update that finishes the first, so what is left of that update's budget does not
    // complete another search.
    while (walk.crowd.GetAgent(first)->flags & kCrowdAgentOnRequestList)
    {
        walk.crowd.Update(0.1f);
        ASSERT_LT(++updates, 50);
        EXPECT_TRUE(walk.crowd.GetAgent(second)->flags & kCrowdAgentOnRequestList) << "the second waits its turn";
        if (walk.crowd.GetAgent(first)->flags & kCrowdAgentOnRequestList)
            EXPECT_EQ(walk.crowd.GetAgent(first)->position, Vector3f(1, 0, 5)) << "holding still while planned";
    }
    EXPECT_GT(updates, 2) << "twelve squares take several budgets of 3";
    // Ending on the target's own polygon shows a full path, not one cut short by the budget.
    EXPECT_EQ(walk.crowd.GetAgent(first)->corridor.LastPoly(), walk.crowd.GetAgent(first)->targetRef);
    walk.crowd.SetPathfindingIterationsPerFrame(100);
    walk.crowd.Update(0.1f);
    EXPECT_FALSE(walk.crowd.GetAgent(second)->flags & kCrowdAgentOnRequestList) << "then the second is served";
    EXPECT_TRUE(walk.crowd.HasPath(second));
}

TEST(CrowdManager, SearchSnapshotsKeepEachAgentsLastSearchWhileTheyAreOn)
{
    CrowdWalk walk({GridTile(0, 0, 3), GridTile(1, 0, 3), GridTile(2, 0, 3), GridTile(3, 0, 3)});
    CrowdManager& crowd = walk.crowd;
    // Requests a target and updates until the search is done. The step of 0.01 s keeps the agent
    // near its start meanwhile. A failed assertion inside leaves only this lambda, and the test
    // goes on.
    const auto plan = [&](int handle, const Vector3f& target) {
        ASSERT_TRUE(crowd.RequestMoveTarget(handle, target));
        for (int updates = 0; crowd.GetAgent(handle)->flags & kCrowdAgentOnRequestList; ++updates)
        {
            ASSERT_LT(updates, 10);
            crowd.Update(0.01f);
        }
    };
    int first = -1, second = -1;
    ASSERT_TRUE(crowd.AddAgent(Vector3f(1, 0, 5), CrowdAgentParams(), first));
    ASSERT_TRUE(crowd.AddAgent(Vector3f(1, 0, 2), CrowdAgentParams(), second));
    plan(first, Vector3f(39, 0, 5));
    EXPECT_EQ(crowd.SearchSnapshotCount(), 0) << "off unless asked for";

    crowd.SetKeepSearchSnapshots(true);
    // Taken before planning, because the corridor's first polygon changes as the agent walks.
    const PolyRef firstStart = crowd.GetAgent(first)->corridor.FirstPoly();
    plan(first, Vector3f(39, 0, 5));
    plan(second, Vector3f(39, 0, 2));
    ASSERT_EQ(crowd.SearchSnapshotCount(), 2);
    const PathSearchSnapshot* snapshot = crowd.GetSearchSnapshot(first);
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(snapshot->owner, first);
    EXPECT_EQ(snapshot->startRef, firstStart);
    EXPECT_EQ(snapshot->endRef, crowd.GetAgent(first)->targetRef);
    EXPECT_EQ(snapshot->endPos, crowd.GetAgent(first)->moveTarget);
    // Each polygon of the path was reached by the search, so there are at least as many nodes as
    // path polygons; the search may have visited others.
    EXPECT_GE(snapshot->nodeCount, crowd.GetAgent(first)->corridor.GetPathCount());
    ASSERT_NE(crowd.GetSearchSnapshot(second), nullptr);
    EXPECT_EQ(crowd.GetSearchSnapshot(second)->owner, second);

    plan(first, Vector3f(20, 0, 8));
    EXPECT_EQ(crowd.SearchSnapshotCount(), 2) << "a new search replaces the agent's snapshot";
    EXPECT_EQ(crowd.GetSearchSnapshot(first)->endRef, crowd.GetAgent(first)->targetRef);
    EXPECT_EQ(crowd.GetSearchSnapshot(first)->endPos, Vector3f(20, 0, 8));

    const int removed = second;
    crowd.RemoveAgent(second);
    EXPECT_EQ(crowd.GetSearchSnapshot(removed), nullptr) << "it leaves with its agent";
    EXPECT_EQ(crowd.SearchSnapshotCount(), 1);
    crowd.SetKeepSearchSnapshots(false);
    EXPECT_EQ(crowd.SearchSnapshotCount(), 0);
}

TEST(CrowdManager, ATopologyShortcutRefreshesTheAgentsSnapshot)
{
    CrowdWalk walk({GridTile(0, 0, 3)});
    NavMeshQuery query;
    // This query is separate from the crowd's and serves only to look polygons up by position.
    ASSERT_EQ(query.Init(&walk.mesh.mesh, 512), kStatusSuccess);
    const auto nearest = [&](float x, float z) { return PolyAt(query, x, z); };
    // A path given from elsewhere (no search of the crowd's) the long way round the tile.
    const std::vector<PolyRef> around = {nearest(1, 1), nearest(1, 5), nearest(1, 9), nearest(5, 9), nearest(9, 9)};
    int handle = -1;
    ASSERT_TRUE(walk.crowd.AddAgent(Vector3f(1, 0, 1), CrowdAgentParams(), handle));
    walk.crowd.SetKeepSearchSnapshots(true);
    ASSERT_TRUE(
        walk.crowd.SetPath(handle, Vector3f(1, 0, 1), Vector3f(9, 0, 9), around.data(), int(around.size()), false));
    // A path handed over leaves no snapshot, so one that appears later can only come from a search
    // the crowd made itself.
    EXPECT_EQ(walk.crowd.GetSearchSnapshot(handle), nullptr);
    // Eight updates of 0.1 s give 0.8 s, enough for the search expected after half a second; the
    // loop stops at the first snapshot.
    for (int i = 0; i < 8 && walk.crowd.GetSearchSnapshot(handle) == nullptr; ++i)
        walk.crowd.Update(0.1f);
    const PathSearchSnapshot* snapshot = walk.crowd.GetSearchSnapshot(handle);
    ASSERT_NE(snapshot, nullptr) << "the shortcut's search, half a second on";
    EXPECT_EQ(snapshot->endRef, around.back());
    EXPECT_GT(snapshot->nodeCount, 0);
}

TEST(CrowdManager, ArrivingAgentsBrakeInsideTwoRadii)
{
    CrowdWalk walk({GridTile(0, 0), GridTile(1, 0)});
    int handle = -1;
    ASSERT_TRUE(walk.crowd.AddAgent(Vector3f(2, 0, 5), CrowdAgentParams(), handle));
    ASSERT_TRUE(walk.crowd.RequestMoveTarget(handle, Vector3f(18, 0, 5)));
    const float dt = 0.05f;
    int braked = 0;
    for (int frame = 0; frame < 200; ++frame)
    {
        // The reference shows the agent's state after the update too, so speed and distance are
        // copied out before it.
        const CrowdAgent& agent = *walk.crowd.GetAgent(handle);
        const float v = Magnitude(agent.velocity);
        const float l = 18.0f - agent.position.x;
        walk.crowd.Update(dt);
        // Inside two radii (1 m), an agent too fast for the distance left slows as v - v^2 dt / 2l.
        if (l < 1.0f && v * 1.0f > 3.5f * l && l > v * dt + 0.0001f)
        {
            // Braking at v^2 / 2l stops exactly over the distance l. With v = 3.5 and l = 0.9 the
            // step is 12.25 * 0.05 / 1.8 = 0.34, so the desired speed is 3.16. The last condition
            // leaves out the frame in which the agent would reach the end.
            EXPECT_NEAR(walk.crowd.GetAgent(handle)->desiredSpeed, v - v * v * dt / (2.0f * l), 1e-4f) << frame;
            ++braked;
        }
    }
    // Makes sure that the check above ran; with no braking frame it would pass unseen.
    EXPECT_GT(braked, 1);
    EXPECT_EQ(walk.crowd.GetAgent(handle)->position, Vector3f(18, 0, 5)) << "snapped to the end on arrival";
    EXPECT_EQ(walk.crowd.GetAgent(handle)->velocity, Vector3f::zero);
}

TEST(CrowdManager, OverlappingAgentsArePushedApartByPriority)
{
    // Two agents with no targets, so any movement in the single update comes from the push.
    struct Case
    {
        const char* name;
        uint8_t firstPriority, secondPriority;
        Vector3f first, second;
        bool firstMoves, secondMoves;
    };
    // The radii are 0.5 each, so centres 0.5 m apart overlap by 0.5 m, while 7 - 3 = 4 m is clear.
    // With priorities 0 and 50 only the first is moved.
    const Case cases[] = {
        {"equal priorities share", 49, 49, Vector3f(5, 0, 5), Vector3f(5.5f, 0, 5), true, true},
        {"the more important takes the whole push", 0, 50, Vector3f(5, 0, 5), Vector3f(5.5f, 0, 5), true, false},
        {"apart already", 49, 49, Vector3f(3, 0, 5), Vector3f(7, 0, 5), false, false},
    };
    for (const Case& c : cases)
    {
        CrowdWalk walk({GridTile(0, 0)});
        CrowdAgentParams params;
        int first = -1, second = -1;
        params.avoidancePriority = c.firstPriority;
        ASSERT_TRUE(walk.crowd.AddAgent(c.first, params, first));
        params.avoidancePriority = c.secondPriority;
        ASSERT_TRUE(walk.crowd.AddAgent(c.second, params, second));
        walk.crowd.Update(0.1f);
        EXPECT_EQ(walk.crowd.GetAgent(first)->position != c.first, c.firstMoves) << c.name;
        EXPECT_EQ(walk.crowd.GetAgent(second)->position != c.second, c.secondMoves) << c.name;
        if (c.firstMoves)
            EXPECT_LT(walk.crowd.GetAgent(first)->position.x, c.first.x) << c.name << ": away from the other";
    }
}

TEST(CrowdManager, AnOccupiedConnectionMakesTheNextAgentWait)
{
    CrowdWalk walk({GridTile(0, 0), GridTile(2, 0)});
    OffMeshConnectionParams jump;
    jump.start = Vector3f(9, 0, 5);
    jump.end = Vector3f(21, 0, 5);
    jump.radius = 0.5f;
    jump.flags = 1;
    const PolyRef connection = walk.mesh.mesh.AddOffMeshConnection(jump);
    ASSERT_NE(connection, 0u);
    CrowdAgentParams params;
    params.updateFlags &= uint8_t(~kCrowdObstacleAvoidance); // no pushing: each walks its own way
    int first = -1, second = -1;
    // The first starts 2 m from the connection's start and the second sqrt(4 + 4) = 2.83 m from
    // it, so they reach it at different times, close enough for the later one to find it taken.
    ASSERT_TRUE(walk.crowd.AddAgent(Vector3f(7, 0, 5), params, first));
    ASSERT_TRUE(walk.crowd.AddAgent(Vector3f(7, 0, 3), params, second));
    ASSERT_TRUE(walk.crowd.RequestMoveTarget(first, Vector3f(25, 0, 5)));
    ASSERT_TRUE(walk.crowd.RequestMoveTarget(second, Vector3f(25, 0, 3)));
    bool waited = false;
    for (int frame = 0; frame < 100; ++frame)
    {
        walk.crowd.Update(0.05f);
        const CrowdAgent& a = *walk.crowd.GetAgent(first);
        const CrowdAgent& b = *walk.crowd.GetAgent(second);
        EXPECT_FALSE(a.state == kCrowdAgentOnOffMesh && b.state == kCrowdAgentOnOffMesh) << frame;
        // Either order is accepted; what matters is that one was seen at the start while the other
        // was crossing.
        waited |= (a.state == kCrowdAgentOnOffMesh && b.state == kCrowdAgentAtOffMeshStart) ||
                  (b.state == kCrowdAgentOnOffMesh && a.state == kCrowdAgentAtOffMeshStart);
        if (a.state == kCrowdAgentOnOffMesh || b.state == kCrowdAgentOnOffMesh)
            EXPECT_TRUE(walk.crowd.IsConnectionOccupied(connection));
    }
    EXPECT_TRUE(waited);
    EXPECT_GT(walk.crowd.GetAgent(first)->position.x, 20.0f);
    EXPECT_GT(walk.crowd.GetAgent(second)->position.x, 20.0f);
}

TEST(CrowdManager, ObstaclesPushAgentsOutOfTheirFootprints)
{
    struct Case
    {
        const char* name;
        int shape;
        Vector3f extents;
        Vector3f worldExtents;
    };
    // The local x axis points along world -z and the local z axis along world x, so a box's side
    // half sizes trade places: (0.5, 1, 0.25) becomes (0.25, 1, 0.5). The capsule has equal ones
    // and stays as it is.
    const Vector3f axes[3] = {Vector3f(0, 0, -1), Vector3f(0, 1, 0), Vector3f(1, 0, 0)}; // a quarter turn
    const Case cases[] = {
        {"capsule", 0, Vector3f(0.5f, 1, 0.5f), Vector3f(0.5f, 1, 0.5f)},
        {"box", 1, Vector3f(0.5f, 1, 0.25f), Vector3f(0.25f, 1, 0.5f)},
    };
    for (const Case& c : cases)
    {
        CrowdWalk walk({GridTile(0, 0)});
        int agent = -1, obstacle = -1;
        ASSERT_TRUE(walk.crowd.AddAgent(Vector3f(5, 0, 5), CrowdAgentParams(), agent));
        ASSERT_TRUE(walk.crowd.AddObstacle(obstacle));
        walk.crowd.SetObstacleShape(obstacle, c.shape, c.extents, axes);
        // The centres are 0.6 m apart. The agent's radius of 0.5 plus the half width toward it,
        // 0.5 or 0.25, exceeds that, so both shapes overlap the agent.
        walk.crowd.SetObstacleMotion(obstacle, Vector3f(5.6f, 0.5f, 5), Vector3f::zero);
        EXPECT_EQ(walk.crowd.GetObstacle(obstacle)->kind, c.shape == 0 ? 1 : 2) << c.name;
        EXPECT_EQ(walk.crowd.GetObstacle(obstacle)->worldExtents, c.worldExtents) << c.name;
        walk.crowd.Update(0.1f);
        EXPECT_LT(walk.crowd.GetAgent(agent)->position.x, 5.0f) << c.name << ": pushed away from the obstacle";
        EXPECT_FLOAT_EQ(walk.crowd.GetAgent(agent)->position.z, 5.0f) << c.name;

        walk.crowd.RemoveObstacle(obstacle);
        EXPECT_EQ(obstacle, -1);
        const Vector3f rested = walk.crowd.GetAgent(agent)->position;
        walk.crowd.Update(0.1f);
        EXPECT_EQ(walk.crowd.GetAgent(agent)->position, rested) << c.name << ": nothing pushes any more";
    }
}

TEST(CrowdManager, CrossingAgentsReachTheirTargetsWithoutRunningThroughEachOther)
{
    // Two rows of agents swap sides across two tiles of 3 x 3 squares (x 0 to 20, z 0 to 10).
    CrowdWalk walk({GridTile(0, 0, 3), GridTile(1, 0, 3)});
    struct Walker
    {
        int handle;
        Vector3f target;
    };
    std::vector<Walker> walkers;
    for (int i = 0; i < 3; ++i)
    {
        const float z = 3.0f + 2.0f * float(i);
        // Each row gets one agent from either end with the other's start as its target, so the two
        // meet head on. Rows lie at z = 3, 5 and 7.
        for (const auto& [from, to] : {std::pair<float, float>{2, 18}, std::pair<float, float>{18, 2}})
        {
            Walker walker{-1, Vector3f(to, 0, z)};
            ASSERT_TRUE(walk.crowd.AddAgent(Vector3f(from, 0, z), CrowdAgentParams(), walker.handle));
            ASSERT_TRUE(walk.crowd.RequestMoveTarget(walker.handle, walker.target));
            walkers.push_back(walker);
        }
    }
    float closest = 1e9f;
    for (int frame = 0; frame < 400; ++frame)
    {
        walk.crowd.Update(0.05f);
        // Every pair is measured once each frame, by starting b after a; height is dropped so that
        // only the ground distance counts.
        for (size_t a = 0; a < walkers.size(); ++a)
        {
            for (size_t b = a + 1; b < walkers.size(); ++b)
            {
                Vector3f d =
                    walk.crowd.GetAgent(walkers[a].handle)->position - walk.crowd.GetAgent(walkers[b].handle)->position;
                d.y = 0.0f;
                closest = std::min(closest, Magnitude(d));
            }
        }
    }
    // Radii 0.5: centres 1 apart touch.
    EXPECT_GT(closest, 0.95f) << "avoidance keeps them apart; pushes resolve the rest";
    // Arrival puts an agent on its target, so exact equality can be asked for; 400 frames of 0.05
    // s allow 20 s for about 16 m.
    for (const Walker& walker : walkers)
        EXPECT_EQ(walk.crowd.GetAgent(walker.handle)->position, walker.target) << walker.handle << ": arrived";
}

TEST(CrowdManager, AgentsTakeTheShortcutsTheyCanSee)
{
    // A detour through the middle row of a tile of 3 x 3 squares, where the bottom row is open.
    CrowdWalk walk({GridTile(0, 0, 3)});
    NavMeshQuery query;
    ASSERT_EQ(query.Init(&walk.mesh.mesh, 512), kStatusSuccess);
    const auto nearest = [&](float x, float z) { return PolyAt(query, x, z); };
    // Up, across and down again into the square right of the start.
    const std::vector<PolyRef> detour = {nearest(1, 1), nearest(1, 5), nearest(5, 5), nearest(5, 1)};
    int handle = -1;
    ASSERT_TRUE(walk.crowd.AddAgent(Vector3f(1, 0, 1), CrowdAgentParams(), handle));
    ASSERT_TRUE(
        walk.crowd.SetPath(handle, Vector3f(1, 0, 1), Vector3f(5, 0, 1), detour.data(), int(detour.size()), false));
    EXPECT_EQ(walk.crowd.GetAgent(handle)->corridor.GetPathCount(), 4);
    walk.crowd.Update(0.1f);
    // The start and goal squares share an edge at x = 3.33, so two polygons are enough.
    EXPECT_EQ(walk.crowd.GetAgent(handle)->corridor.GetPathCount(), 2) << "straight along the bottom row";
    EXPECT_EQ(walk.crowd.GetAgent(handle)->corridor.LastPoly(), detour.back());
}

TEST(CrowdManager, CorridorsAreRepairedAroundPolygonsTheAgentMayNoLongerUse)
{
    // A cheap off-mesh connection along the middle row; the ground way is longer in cost only.
    CrowdWalk walk({GridTile(0, 0, 3), GridTile(1, 0, 3)});
    OffMeshConnectionParams shortcut;
    shortcut.start = Vector3f(6, 0, 5);
    shortcut.end = Vector3f(18, 0, 5);
    shortcut.radius = 0.5f;
    // The flag bit 2 is what lets the filter exclude this connection later: an include mask of 1
    // shares no bit with it.
    shortcut.flags = 2;
    shortcut.costOverride = 0.1f;
    const PolyRef connection = walk.mesh.mesh.AddOffMeshConnection(shortcut);
    ASSERT_NE(connection, 0u);
    int handle = -1;
    CrowdAgentParams params;
    ASSERT_TRUE(walk.crowd.AddAgent(Vector3f(1, 0, 5), params, handle));
    ASSERT_TRUE(walk.crowd.RequestMoveTarget(handle, Vector3f(19, 0, 5)));
    walk.crowd.Update(0.05f);
    // Searches the corridor for the connection's reference; the path counts as using it even when
    // the agent has not reached it.
    const auto usesConnection = [&] {
        const PathCorridor& corridor = walk.crowd.GetAgent(handle)->corridor;
        return std::find(corridor.GetPath(), corridor.GetPath() + corridor.GetPathCount(), connection) !=
               corridor.GetPath() + corridor.GetPathCount();
    };
    ASSERT_TRUE(usesConnection()) << "planned over the cheap connection";

    walk.crowd.SetAgentAreaCost(handle, 0, 1.0f);
    EXPECT_FALSE(walk.crowd.GetAgent(handle)->corridor.IsStale()) << "the same cost changes nothing";
    params.includeFlags = 1; // the agent may no longer take connections of flags 2
    walk.crowd.UpdateAgentParameters(handle, params);
    // The change of filter marks the corridor at once; the repair itself waits for the next
    // update.
    EXPECT_TRUE(walk.crowd.GetAgent(handle)->corridor.IsStale()) << "planned with another filter";
    walk.crowd.Update(0.05f);
    EXPECT_FALSE(usesConnection()) << "repaired over the ground";
    EXPECT_EQ(walk.crowd.GetAgent(handle)->state, kCrowdAgentWalking);
    // The whole walk is watched, since a later replan must not return to the connection either.
    for (int frame = 0; frame < 200; ++frame)
    {
        walk.crowd.Update(0.05f);
        EXPECT_NE(walk.crowd.GetAgent(handle)->state, kCrowdAgentOnOffMesh) << frame;
    }
    EXPECT_EQ(walk.crowd.GetAgent(handle)->position, Vector3f(19, 0, 5));
}

TEST(CrowdManager, PhasesSplitIntoJobsOfAtLeastFiftyAgents)
{
    struct Case
    {
        int agents, workers, jobs;
    };
    // With at least 50 agents a job, 49 agents give one job and 100 give two; no workers or no
    // agents still gives one. Size alone would allow 1000 / 50 = 20, but 16 and 8 are expected, so
    // a further limit applies, and it differs with the worker count.
    const Case cases[] = {
        {49, 7, 1}, {100, 3, 2}, {100, 0, 1}, {1000, 7, 16}, {1000, 1, 8}, {0, 7, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CrowdJobCount(c.agents, c.workers), c.jobs) << c.agents << " agents, " << c.workers << " workers";
}

TEST(CrowdManager, AvoidanceInJobsChoosesWhatOneThreadChooses)
{
    // 120 agents in two facing columns on four tiles: three jobs with two workers.
    const auto run = [](bool withWorkers) {
        // The queue is made before the crowd is used and removed only after the last update, so
        // the runs differ in nothing but the workers.
        if (withWorkers)
            CreateJobQueue(2);
        CrowdWalk walk({GridTile(0, 0, 3), GridTile(1, 0, 3), GridTile(0, 1, 3), GridTile(1, 1, 3)});
        std::vector<int> handles;
        for (int i = 0; i < 120; ++i)
        {
            // i / 2 is whole-number division, so agents 0 and 1 face each other at the same z. The
            // 60 rows run from 0.5 to 19.5, about 0.32 m apart, closer than the 1 m two agents
            // need, so avoidance has much to do.
            const float z = 0.5f + 19.0f * float(i / 2) / 59.0f;
            const bool left = i % 2 == 0;
            int handle = -1;
            if (walk.crowd.AddAgent(Vector3f(left ? 2.0f : 18.0f, 0, z), CrowdAgentParams(), handle))
            {
                walk.crowd.RequestMoveTarget(handle, Vector3f(left ? 18.0f : 2.0f, 0, z));
                handles.push_back(handle);
            }
        }
        for (int frame = 0; frame < 20; ++frame)
            walk.crowd.Update(0.05f);
        std::vector<Vector3f> positions;
        for (int handle : handles)
            positions.push_back(walk.crowd.GetAgent(handle)->position);
        if (withWorkers)
            DestroyJobQueue();
        return positions;
    };
    const std::vector<Vector3f> alone = run(false);
    // Agents that could not be added are skipped, so the count shows that the comparison covers
    // them all.
    ASSERT_EQ(alone.size(), 120u);
    EXPECT_EQ(run(true), alone) << "each job chooses for its own agents from the same inputs";
}

TEST(CrowdManager, AStoppedAgentWaitsOnItsConnection)
{
    CrowdWalk walk({GridTile(0, 0), GridTile(2, 0)});
    OffMeshConnectionParams jump;
    jump.start = Vector3f(9, 0, 5);
    jump.end = Vector3f(21, 0, 5);
    jump.radius = 0.5f;
    jump.flags = 1;
    ASSERT_NE(walk.mesh.mesh.AddOffMeshConnection(jump), 0u);
    int handle = -1;
    ASSERT_TRUE(walk.crowd.AddAgent(Vector3f(5, 0, 5), CrowdAgentParams(), handle));
    ASSERT_TRUE(walk.crowd.RequestMoveTarget(handle, Vector3f(25, 0, 5)));
    // Ends as soon as the crossing starts; the update after it carries the agent some way along,
    // so the stop happens in the middle.
    for (int frame = 0; frame < 100 && walk.crowd.GetAgent(handle)->state != kCrowdAgentOnOffMesh; ++frame)
        walk.crowd.Update(0.05f);
    ASSERT_EQ(walk.crowd.GetAgent(handle)->state, kCrowdAgentOnOffMesh);
    walk.crowd.Update(0.05f);
    walk.crowd.Stop(handle, true);
    const Vector3f held = walk.crowd.GetAgent(handle)->position;
    walk.crowd.Update(0.05f);
    EXPECT_EQ(walk.crowd.GetAgent(handle)->position, held) << "no further along the connection";
    walk.crowd.Stop(handle, false);
    walk.crowd.Update(0.05f);
    EXPECT_GT(walk.crowd.GetAgent(handle)->position.x, held.x);
}

TEST(CrowdManager, EveryPhaseInJobsMatchesOneThread)
{
    // 150 agents crossing four tiles, one tile replaced under them halfway (their corridors through
    // it go stale and are repaired or planned again): three jobs per phase with three workers.
    struct State
    {
        // Beside the places, the speeds, corners and remaining distances are compared, so a
        // difference shows even where it has not yet moved an agent.
        std::vector<Vector3f> positions, velocities, measured;
        std::vector<int> corners;
        std::vector<float> remaining;
        bool operator==(const State& o) const
        {
            return positions == o.positions && velocities == o.velocities && measured == o.measured &&
                   corners == o.corners && remaining == o.remaining;
        }
    };
    const auto run = [](bool withWorkers) {
        if (withWorkers)
            CreateJobQueue(3);
        CrowdWalk walk({GridTile(0, 0, 3), GridTile(1, 0, 3), GridTile(0, 1, 3), GridTile(1, 1, 3)});
        walk.crowd.SetPathfindingIterationsPerFrame(100000);
        std::vector<int> handles;
        for (int i = 0; i < 150; ++i)
        {
            // Ten columns 2 m apart and fifteen rows about 1.29 m apart. The target is the start
            // mirrored through the centre (10, 10): agent 0 goes from (1, 1) to (19, 19), agent
            // 149 the other way.
            const float x = 1.0f + 18.0f * float(i % 10) / 9.0f, z = 1.0f + 18.0f * float(i / 10) / 14.0f;
            int handle = -1;
            CrowdAgentParams params;
            params.radius = 0.3f;
            // Gives priorities 0, 1 and 2 in turn, so that pushes between unequal agents can occur
            // too.
            params.avoidancePriority = uint8_t(i % 3);
            if (walk.crowd.AddAgent(Vector3f(x, 0, z), params, handle))
            {
                walk.crowd.RequestMoveTarget(handle, Vector3f(20.0f - x, 0, 20.0f - z));
                handles.push_back(handle);
            }
        }
        for (int frame = 0; frame < 30; ++frame)
        {
            // Twelve frames have run and eighteen follow, so corridors exist when the tile goes
            // and there is time to mend them.
            if (frame == 12)
            {
                walk.mesh.mesh.RemoveTile(walk.mesh.mesh.TileRefAt(1, 1, 1), nullptr, nullptr);
                walk.mesh.Add(GridTile(1, 1, 3));
            }
            walk.crowd.Update(0.05f);
        }
        State state;
        for (int handle : handles)
        {
            const CrowdAgent& agent = *walk.crowd.GetAgent(handle);
            state.positions.push_back(agent.position);
            state.velocities.push_back(agent.velocity);
            state.measured.push_back(agent.measuredVelocity);
            state.corners.push_back(agent.cornerCount);
            state.remaining.push_back(agent.remainingDistance);
        }
        if (withWorkers)
            DestroyJobQueue();
        return state;
    };
    const State alone = run(false);
    ASSERT_EQ(alone.positions.size(), 150u);
    EXPECT_TRUE(run(true) == alone) << "each job works on its own agents from the same inputs";
    // The square 0.01 stands for 0.1 m/s. Without this check two crowds that both stood still
    // would pass as equal.
    EXPECT_GT(std::count_if(alone.velocities.begin(), alone.velocities.end(),
                            [](const Vector3f& v) { return SqrMagnitude(v) > 0.01f; }),
              100)
        << "the crowd still walks after the tile changed";
}

TEST(CrowdManager, PathsFromElsewhereAreWalkedBackToTheAgent)
{
    // Squares of 3.33 m; an island tile apart from the others.
    CrowdWalk walk({GridTile(0, 0, 3), GridTile(3, 0, 3)});
    NavMeshQuery query;
    ASSERT_EQ(query.Init(&walk.mesh.mesh, 512), kStatusSuccess);
    const auto nearest = [&](float x, float z) { return PolyAt(query, x, z); };
    struct Case
    {
        const char* name;
        Vector3f start, target;
        std::vector<PolyRef> path;
        bool stays;
        int corridor;
    };
    // The first path lacks the agent's square, which is put in front: 1 + 2 = 3 polygons. The
    // second has it in second place, so what comes before is dropped: 4 - 1 = 3. The island cannot
    // be reached from the agent, so the call fails and the corridor keeps one polygon, the agent's
    // own.
    const Case cases[] = {
        {"starting in the next square", Vector3f(5, 0, 1), Vector3f(9, 0, 1), {nearest(5, 1), nearest(9, 1)}, true, 3},
        {"holding the agent's square",
         Vector3f(1, 0, 1),
         Vector3f(9, 0, 1),
         {nearest(1, 5), nearest(1, 1), nearest(5, 1), nearest(9, 1)},
         true,
         3},
        {"on the island", Vector3f(35, 0, 5), Vector3f(38, 0, 5), {nearest(35, 5), nearest(38, 5)}, false, 1},
    };
    for (const Case& c : cases)
    {
        int handle = -1;
        ASSERT_TRUE(walk.crowd.AddAgent(Vector3f(1, 0, 1), CrowdAgentParams(), handle)) << c.name;
        EXPECT_EQ(walk.crowd.SetPath(handle, c.start, c.target, c.path.data(), int(c.path.size()), false), c.stays)
            << c.name;
        const CrowdAgent& agent = *walk.crowd.GetAgent(handle);
        EXPECT_EQ(agent.corridor.GetPathCount(), c.corridor) << c.name;
        EXPECT_EQ(agent.corridor.FirstPoly(), nearest(1, 1)) << c.name;
        EXPECT_EQ(agent.position, Vector3f(1, 0, 1)) << c.name << ": the agent stays where it stands";
        EXPECT_EQ(agent.state, c.stays ? kCrowdAgentWalking : kCrowdAgentIdle) << c.name;
        if (c.stays)
        {
            walk.Run(handle);
            EXPECT_EQ(walk.crowd.GetAgent(handle)->position, c.target) << c.name;
        }
        walk.crowd.RemoveAgent(handle);
    }
}

// The crowd's single-agent walking: planning a requested target, walking the straight path at the
// agent's speed (around corners, over off-mesh connections, short of the stopping distance),
// stopping, and agents refused away from the mesh.
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/Navigation/CrowdManager.h"
#include "Runtime/Navigation/HeightQuery.h"
#include "Runtime/Navigation/Tests/NavMeshTestSupport.h"

using namespace NavTest;

namespace
{
struct Walked
{
    float length = 0.0f;
    int frames = 0;
    bool crossedConnection = false;
    Vector3f end;
};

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

    // Runs frames of dt until a frame moves the agent no more (at most maxFrames); the frames
    // counted are those that moved it.
    Walked Run(int handle, float dt = 0.1f, int maxFrames = 400)
    {
        Walked walked;
        Vector3f last = crowd.GetAgent(handle)->position;
        for (; walked.frames < maxFrames; ++walked.frames)
        {
            crowd.Update(dt);
            const CrowdAgent* agent = crowd.GetAgent(handle);
            const float step = Magnitude(agent->position - last);
            walked.length += step;
            walked.crossedConnection |= agent->state == kCrowdAgentOnOffMesh;
            last = agent->position;
            if (step == 0.0f)
                break;
        }
        walked.end = last;
        return walked;
    }

    TestNavMesh mesh;
    HeightQuery heights;
    CrowdManager crowd;
};
} // namespace

TEST(CrowdManager, AnAgentWalksItsStraightPathToTheTarget)
{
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
        EXPECT_NEAR(walked.length, c.length, 0.01f) << c.name;
        EXPECT_NEAR(Magnitude(walked.end - c.end), 0.0f, 1e-3f) << c.name;
        EXPECT_EQ(walked.crossedConnection, c.link) << c.name;
        EXPECT_NEAR(walk.crowd.GetRemainingDistance(handle), c.stoppingDistance, 1e-3f) << c.name;
        // At 3.5 m/s and 10 frames a second the walk takes length / 0.35 frames, the last one short.
        EXPECT_EQ(walked.frames, int(std::ceil(c.length / 0.35f - 1e-3f))) << c.name;
    }
}

TEST(CrowdManager, StoppedAgentsAndAgentsAwayFromTheMesh)
{
    CrowdWalk walk({GridTile(0, 0)});
    int away = 7;
    EXPECT_FALSE(walk.crowd.AddAgent(Vector3f(50, 0, 50), CrowdAgentParams(), away));
    EXPECT_EQ(away, -1);

    int handle = -1;
    ASSERT_TRUE(walk.crowd.AddAgent(Vector3f(2, 0, 2), CrowdAgentParams(), handle));
    EXPECT_FALSE(walk.crowd.RequestMoveTarget(handle, Vector3f(50, 0, 50))) << "no polygon near the target";
    ASSERT_TRUE(walk.crowd.RequestMoveTarget(handle, Vector3f(8, 0, 8)));
    walk.crowd.Stop(handle, true);
    walk.crowd.Update(0.5f);
    EXPECT_EQ(walk.crowd.GetAgent(handle)->position, Vector3f(2, 0, 2)) << "a stopped agent keeps its place";
    EXPECT_TRUE(walk.crowd.HasPath(handle)) << "but its path is planned";
    walk.crowd.Stop(handle, false);
    walk.crowd.Update(0.5f);
    EXPECT_NEAR(Magnitude(walk.crowd.GetAgent(handle)->measuredVelocity), 3.5f, 1e-4f);

    walk.crowd.ResetPath(handle);
    EXPECT_FALSE(walk.crowd.HasPath(handle));
    EXPECT_EQ(walk.crowd.GetDestination(handle), walk.crowd.GetAgent(handle)->position);

    int removed = handle;
    walk.crowd.RemoveAgent(removed);
    EXPECT_EQ(removed, -1);
    EXPECT_EQ(walk.crowd.GetAgent(handle), nullptr);
    EXPECT_TRUE(std::isinf(walk.crowd.GetRemainingDistance(handle)));
    int again = -1;
    ASSERT_TRUE(walk.crowd.AddAgent(Vector3f(5, 0, 5), CrowdAgentParams(), again));
    EXPECT_EQ(again, handle) << "a freed slot is reused";
}

TEST(CrowdManager, SearchesShareTheIterationBudgetOneAtATime)
{
    CrowdWalk walk({GridTile(0, 0, 3), GridTile(1, 0, 3), GridTile(2, 0, 3), GridTile(3, 0, 3)});
    walk.crowd.SetPathfindingIterationsPerFrame(3);
    int first = -1, second = -1;
    ASSERT_TRUE(walk.crowd.AddAgent(Vector3f(1, 0, 5), CrowdAgentParams(), first));
    ASSERT_TRUE(walk.crowd.AddAgent(Vector3f(1, 0, 2), CrowdAgentParams(), second));
    ASSERT_TRUE(walk.crowd.RequestMoveTarget(first, Vector3f(39, 0, 5)));
    ASSERT_TRUE(walk.crowd.RequestMoveTarget(second, Vector3f(39, 0, 2)));
    int updates = 0;
    while (walk.crowd.GetAgent(first)->flags & kCrowdAgentOnRequestList)
    {
        walk.crowd.Update(0.1f);
        ASSERT_LT(++updates, 50);
        EXPECT_TRUE(walk.crowd.GetAgent(second)->flags & kCrowdAgentOnRequestList) << "the second waits its turn";
        if (walk.crowd.GetAgent(first)->flags & kCrowdAgentOnRequestList)
            EXPECT_EQ(walk.crowd.GetAgent(first)->position, Vector3f(1, 0, 5)) << "holding still while planned";
    }
    EXPECT_GT(updates, 2) << "twelve squares take several budgets of 3";
    EXPECT_EQ(walk.crowd.GetAgent(first)->corridor.LastPoly(), walk.crowd.GetAgent(first)->targetRef);
    walk.crowd.SetPathfindingIterationsPerFrame(100);
    walk.crowd.Update(0.1f);
    EXPECT_FALSE(walk.crowd.GetAgent(second)->flags & kCrowdAgentOnRequestList) << "then the second is served";
    EXPECT_TRUE(walk.crowd.HasPath(second));
}

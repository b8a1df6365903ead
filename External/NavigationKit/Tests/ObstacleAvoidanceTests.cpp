// Obstacle avoidance by velocity sampling: the desired velocity kept when nothing is near, the
// number of candidates a parameter set scores, a neighbour ahead turning the velocity aside,
// overlaps counted as contact, and a touched wall forbidding the way into it.
#include <gtest/gtest.h>
#include "External/NavigationKit/ObstacleAvoidance.h"

TEST(ObstacleAvoidance, NothingNearKeepsTheDesiredVelocity)
{
    ObstacleAvoidanceQuery query;
    query.Reset(Vector3f(0, 0, 0), 0.5f, 2.0f);
    Vector3f result;
    EXPECT_EQ(query.SampleVelocityAdaptive(Vector3f(1, 0, 0), Vector3f(2, 0, 0), 2.0f, result, 2.0f,
                                           ObstacleAvoidanceParams()),
              0);
    EXPECT_EQ(result, Vector3f(2, 0, 0));
}

TEST(ObstacleAvoidance, ParameterSetsScoreTheirCandidates)
{
    struct Case
    {
        uint8_t divisions, rings, depth;
        int atMost;
    };
    const Case cases[] = {{5, 2, 1, 11}, {5, 2, 2, 22}, {7, 3, 3, 66}, {9, 4, 1, 22}};
    for (const Case& c : cases)
    {
        ObstacleAvoidanceQuery query;
        query.Reset(Vector3f(0, 0, 0), 0.5f, 2.0f);
        query.AddCircle(Vector3f(50, 0, 50), 0.5f, 0.5f, Vector3f::zero); // far away: every candidate counts
        ObstacleAvoidanceParams params;
        params.divisions = c.divisions;
        params.rings = c.rings;
        params.depth = c.depth;
        Vector3f result;
        const int scored = query.SampleVelocityAdaptive(Vector3f::zero, Vector3f(2, 0, 0), 2.0f, result, 2.0f, params);
        EXPECT_LE(scored, c.atMost) << int(c.divisions) << " " << int(c.rings) << " " << int(c.depth);
        EXPECT_GT(scored, c.atMost / 2) << "most lie within the desired speed";
    }
}

TEST(ObstacleAvoidance, ANeighbourAheadTurnsTheVelocityAside)
{
    ObstacleAvoidanceQuery query;
    query.Reset(Vector3f(0, 0, 0), 0.5f, 2.0f);
    query.AddCircle(Vector3f(2, 0, 0), 0.5f, 1.0f, Vector3f::zero); // standing in the way
    Vector3f result;
    query.SampleVelocityAdaptive(Vector3f(2, 0, 0), Vector3f(2, 0, 0), 2.0f, result, 2.0f, ObstacleAvoidanceParams());
    EXPECT_GT(std::fabs(result.z), 0.3f) << "aside";
    EXPECT_LE(Magnitude(result), 2.001f) << "within the desired speed";

    // Already overlapping: still a contact, so moving away wins over moving on.
    query.Reset(Vector3f(0, 0, 0), 0.5f, 2.0f);
    query.AddCircle(Vector3f(0.5f, 0, 0), 0.5f, 1.0f, Vector3f::zero);
    query.SampleVelocityAdaptive(Vector3f::zero, Vector3f(2, 0, 0), 2.0f, result, 2.0f, ObstacleAvoidanceParams());
    EXPECT_LT(result.x, 1.9f);
}

TEST(ObstacleAvoidance, ATouchedWallForbidsTheWayIntoIt)
{
    ObstacleAvoidanceQuery query;
    query.Reset(Vector3f(0, 0, 0), 0.5f, 2.0f);
    // A wall along x just ahead in +z, touched by the agent; the free side is -z.
    query.AddWall(Vector3f(-5, 0, 0.01f), Vector3f(5, 0, 0.01f), true);
    Vector3f result;
    // Desired: along the wall and a little into it; the samples reach both sides.
    const Vector3f desired(2, 0, 0.5f);
    query.SampleVelocityAdaptive(Vector3f::zero, desired, Magnitude(desired), result, 2.0f, ObstacleAvoidanceParams());
    EXPECT_LE(result.z, 0.0f) << "nothing into the wall";
    EXPECT_GT(result.x, 1.0f) << "still along it";
}

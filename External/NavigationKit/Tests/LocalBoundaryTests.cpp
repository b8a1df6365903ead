// An agent's local boundary: at most 8 walls, nearest first, taken from the polygons around it;
// and the neighbourhood of polygons it comes from, bounded by the radius.
#include <gtest/gtest.h>
#include <vector>
#include "External/NavigationKit/LocalBoundary.h"
#include "External/NavigationKit/NavMeshQuery.h"
#include "External/NavigationKit/Tests/NavMeshTestSupport.h"

using namespace NavTest;

// Feeds bare distances to AddSegment and reads the kept ones back in order. Comparing whole
// vectors checks the count as well: nine added must leave exactly eight.
TEST(LocalBoundary, KeepsTheEightNearestSegmentsInOrder)
{
    struct Case
    {
        const char* name;
        std::vector<float> added;
        std::vector<float> kept;
    };
    const Case cases[] = {
        {"sorted as they come", {3, 1, 2}, {1, 2, 3}},
        {"equal distances keep their order of arrival", {2, 2, 1}, {1, 2, 2}},
        {"farther ones past eight are dropped", {1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"a nearer one pushes the farthest out", {2, 3, 4, 5, 6, 7, 8, 9, 1}, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases)
    {
        LocalBoundary boundary;
        // The x coordinate records the order of arrival and plays no part in the expected
        // distances.
        for (size_t i = 0; i < c.added.size(); ++i)
            boundary.AddSegment(c.added[i], Vector3f(float(i), 0, 0), Vector3f(float(i), 0, 1));
        std::vector<float> kept;
        for (int i = 0; i < boundary.GetSegmentCount(); ++i)
            kept.push_back(boundary.GetSegment(i).distanceSqr);
        EXPECT_EQ(kept, c.kept) << c.name;
    }
    // The table compares distances only and can't tell equal ones apart, so here the start point
    // shows which segment came first.
    LocalBoundary equal;
    equal.AddSegment(2, Vector3f(0, 0, 0), Vector3f(0, 0, 1));
    equal.AddSegment(2, Vector3f(5, 0, 0), Vector3f(5, 0, 1));
    EXPECT_EQ(equal.GetSegment(1).start.x, 5.0f) << "the later of two equals comes after";
}

TEST(LocalBoundary, WallsAroundTheAgentWithinTheRange)
{
    TestNavMesh mesh;
    mesh.Add(GridTile(0, 0, 3)); // x and z 0 to 10, squares of 3.33
    NavMeshQuery query;
    ASSERT_EQ(query.Init(&mesh.mesh, 512), kStatusSuccess);
    const QueryFilter filter;
    PolyRef corner = 0;
    Vector3f point;
    query.FindNearestPoly(Vector3f(1, 0, 1), Vector3f(1, 2, 1), filter, &corner, &point);
    ASSERT_NE(corner, 0u);

    // From (1, 0, 1) the portals at x = 3.33 and z = 3.33 are 2.33 away: beyond a radius of 1 but
    // within 3.
    PolyRef refs[16];
    int count = 0;
    EXPECT_EQ(query.FindLocalNeighbourhood(corner, Vector3f(1, 0, 1), 1.0f, filter, refs, nullptr, count, 16),
              kStatusSuccess);
    EXPECT_EQ(count, 1) << "the portals lie more than 1 away";
    query.FindLocalNeighbourhood(corner, Vector3f(1, 0, 1), 3.0f, filter, refs, nullptr, count, 16);
    EXPECT_EQ(count, 3) << "the square and its two neighbours; the diagonal one lies 3.3 away";
    // Three polygons are in range but there is room for two. The search still succeeds, adds the
    // flag for a short buffer and keeps count within the limit.
    EXPECT_EQ(query.FindLocalNeighbourhood(corner, Vector3f(1, 0, 1), 3.0f, filter, refs, nullptr, count, 2),
              kStatusSuccess | kStatusBufferTooSmall);
    EXPECT_EQ(count, 2);

    LocalBoundary boundary;
    EXPECT_FALSE(boundary.IsSet());
    // The walls at x = 0 and z = 0 are 1 away. The next nearest outer edges start at 3.33 along
    // those walls, about 2.54 away, so a range of 1.5 leaves them out.
    boundary.Update(corner, Vector3f(1, 0, 1), 1.5f, query, filter);
    EXPECT_TRUE(boundary.IsSet());
    ASSERT_EQ(boundary.GetSegmentCount(), 2) << "the tile's two outer edges at the corner";
    EXPECT_FLOAT_EQ(boundary.GetSegment(0).distanceSqr, 1.0f);
    EXPECT_FLOAT_EQ(boundary.GetSegment(1).distanceSqr, 1.0f);
    // This comes after a successful update on purpose: the boundary was set just before, so a
    // false answer here comes from the reset and not from the initial state.
    boundary.Update(0, Vector3f(1, 0, 1), 1.5f, query, filter);
    EXPECT_FALSE(boundary.IsSet()) << "no polygon: reset";
}

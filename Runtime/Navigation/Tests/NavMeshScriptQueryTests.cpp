// The script queries on a loaded asset: raycasts that arrive or hit, the closest edge, positions
// sampled within a distance, paths complete, partial or refused, and their corners; and the
// failure values without a navigation mesh.
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Navigation/NavMeshScriptQueries.h"
#include "External/NavigationKit/QueryFilter.h"
#include "Runtime/Navigation/Tests/NavigationObjectsSupport.h"

using namespace NavTest;

namespace
{
// Two tiles side by side (x 0 to 20, z 0 to 10), three squares a side each.
class NavMeshScriptQueryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureNavigationClassesRegistered();
        ASSERT_NE(Manager().LoadData(*m_Data), 0);
    }
    void TearDown() override { Manager().CleanupNavMesh(); }
    static NavMeshManager& Manager() { return *GetNavMeshManager(); }

    // As a member the asset outlives TearDown, so the mesh is cleaned up before the data it was
    // loaded from is destroyed.
    ScopedNavMeshData m_Data{{GridTile(0, 0, 3), GridTile(1, 0, 3)}};
    QueryFilter m_Filter;
};
} // namespace

TEST_F(NavMeshScriptQueryTest, RaycastsArriveOrReportTheWall)
{
    NavMeshQueryResult result;
    // False means the ray arrived. It crosses the seam between the tiles at x = 10, so it also
    // shows that they are joined; the distance is 19 - 1 = 18.
    EXPECT_FALSE(NavMeshRaycast(Manager(), result, Vector3f(1, 0, 5), Vector3f(19, 0, 5), m_Filter));
    EXPECT_EQ(result.position, Vector3f(19, 0, 5));
    EXPECT_FLOAT_EQ(result.distance, 18.0f);
    EXPECT_EQ(result.normal, Vector3f::zero);

    // The mesh ends at z = 10, so the ray stops after 10 - 5 = 5 units, and the normal points back
    // into the mesh.
    EXPECT_TRUE(NavMeshRaycast(Manager(), result, Vector3f(5, 0, 5), Vector3f(5, 0, 15), m_Filter));
    EXPECT_NEAR(result.position.z, 10.0f, 1e-4f);
    EXPECT_NEAR(result.distance, 5.0f, 1e-4f);
    EXPECT_EQ(result.normal, Vector3f(0, 0, -1));
    EXPECT_EQ(result.mask, 0) << "no neighbour blocked the way: a wall";
    EXPECT_EQ(result.hit, 1);
}

TEST_F(NavMeshScriptQueryTest, ClosestEdgeAndSampledPositions)
{
    NavMeshQueryResult result;
    // The border at z = 10 is 10 - 8.5 = 1.5 away. The line between two squares at x = 13.33 is
    // nearer (1.33), but a side shared by two polygons is not an edge here.
    ASSERT_TRUE(NavMeshFindClosestEdge(Manager(), result, Vector3f(12, 0, 8.5f), m_Filter));
    EXPECT_NEAR(result.distance, 1.5f, 1e-4f);
    EXPECT_NEAR(result.position.z, 10.0f, 1e-4f);
    EXPECT_EQ(result.normal, Vector3f(0, 0, -1));
    EXPECT_EQ(result.mask, 1);

    struct Case
    {
        Vector3f source;
        float maxDistance;
        bool found;
    };
    // The limit is inclusive. (-1, 0, 5) is 1 from the border at x = 0 and within 1.5, (-3, 0, 5)
    // is 3 away, and a negative distance finds nothing even for a point on the mesh.
    const Case cases[] = {
        {Vector3f(4, 2, 4), 2.0f, true}, // exactly the distance above the mesh
        {Vector3f(4, 2.01f, 4), 2.0f, false}, {Vector3f(-1, 0, 5), 1.5f, true},
        {Vector3f(-3, 0, 5), 1.5f, false},    {Vector3f(4, 0, 4), -1.0f, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(NavMeshSamplePosition(Manager(), result, c.source, m_Filter, c.maxDistance), c.found)
            << c.source.x << "," << c.source.y;
        if (c.found)
            EXPECT_LE(result.distance, c.maxDistance);
        else
            EXPECT_EQ(result.mask, 0);
    }
}

TEST_F(NavMeshScriptQueryTest, PathsAreCompletePartialOrLeftAsTheyWere)
{
    NavMeshPath path;
    const int count = NavMeshCalculatePolygonPath(Manager(), path, Vector3f(1, 0, 1), Vector3f(19, 0, 9), m_Filter);
    // Three squares a side make six columns across both tiles. The path runs from the first to the
    // last, so it needs six polygons or more.
    EXPECT_GE(count, 6);
    EXPECT_EQ(path.status, NavMeshPathStatus::kComplete);
    EXPECT_EQ(path.targetPosition, Vector3f(19, 0, 9));
    Vector3f corners[8];
    const int cornerCount = NavMeshCalculatePathCorners(Manager(), corners, 8, path);
    ASSERT_GE(cornerCount, 2);
    EXPECT_EQ(corners[0], Vector3f(1, 0, 1));
    EXPECT_EQ(corners[cornerCount - 1], Vector3f(19, 0, 9));
    // One slot cannot hold both the start and the end corner, so the call gives 0 instead of a
    // cut-off list.
    EXPECT_EQ(NavMeshCalculatePathCorners(Manager(), corners, 1, path), 0);

    const NavMeshPath before = path;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(NavMeshCalculatePolygonPath(Manager(), path, Vector3f(1, 0, 1), Vector3f(nan, 0, 1), m_Filter), 0);
    EXPECT_EQ(path.polygons, before.polygons);
    EXPECT_EQ(path.status, NavMeshPathStatus::kComplete);

    // A target just off the mesh (within the query box) is snapped onto the nearest polygon.
    ASSERT_GT(NavMeshCalculatePolygonPath(Manager(), path, Vector3f(1, 0, 1), Vector3f(20.4f, 0, 5), m_Filter), 0);
    EXPECT_EQ(path.status, NavMeshPathStatus::kComplete);
    // 20.4 is 0.4 past the border and the query box reaches 0.5 along x, so the target moves to x
    // = 20. At x = 30 it is 10 away and out of reach.
    EXPECT_NEAR(path.targetPosition.x, 20.0f, 1e-4f);
    EXPECT_EQ(NavMeshCalculatePolygonPath(Manager(), path, Vector3f(1, 0, 1), Vector3f(30, 0, 5), m_Filter), 0)
        << "a target beyond the query box has no polygon";

    Manager().CleanupNavMesh();
    NavMeshQueryResult result;
    EXPECT_FALSE(NavMeshSamplePosition(Manager(), result, Vector3f(4, 0, 4), m_Filter, 5.0f));
    EXPECT_TRUE(std::isinf(result.distance));
    EXPECT_EQ(NavMeshCalculatePolygonPath(Manager(), path, Vector3f(1, 0, 1), Vector3f(19, 0, 9), m_Filter), 0);
}

TEST_F(NavMeshScriptQueryTest, TheMeshAsTriangles)
{
    NavMeshTriangulationData triangles;
    NavMeshTriangulate(Manager(), triangles);
    // Two tiles of 3 x 3 squares: 18 quads, each 4 vertices of its own and 2 triangles.
    EXPECT_EQ(triangles.vertices.size(), 72u);
    // 18 quads x 2 triangles x 3 corners = 108 indices, and one area per triangle makes 36.
    EXPECT_EQ(triangles.indices.size(), 108u);
    EXPECT_EQ(triangles.areas.size(), 36u);
    EXPECT_EQ(std::vector<int32_t>(triangles.indices.begin(), triangles.indices.begin() + 6),
              (std::vector<int32_t>{0, 1, 2, 0, 2, 3}));

    Manager().CleanupNavMesh();
    // The arrays still hold the first result, so the call has to empty them even when there is no
    // mesh.
    NavMeshTriangulate(Manager(), triangles);
    EXPECT_TRUE(triangles.vertices.empty() && triangles.indices.empty() && triangles.areas.empty());
    ASSERT_NE(Manager().LoadData(*m_Data), 0);
}

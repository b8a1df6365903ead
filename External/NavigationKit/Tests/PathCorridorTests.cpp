// The path corridor: merging the polygons a move or a shortcut visited, corners that drop what the
// position reached, following a moved position, shortcuts where the way is open, moving over an
// off-mesh connection, and staleness after the mesh changed.
#include <gtest/gtest.h>
#include <vector>
#include "External/NavigationKit/NavMeshQuery.h"
#include "External/NavigationKit/PathCorridor.h"
#include "External/NavigationKit/Tests/NavMeshTestSupport.h"

using namespace NavTest;

// Both merges work in place: the buffer goes in holding the path, comes back holding the merged
// one, and the returned count says how much of it is valid. Each row runs one of the two, picked
// by its shortcut field.
TEST(PathCorridorMerge, VisitedPolygonsJoinThePathAtTheFurthestCommonOne)
{
    struct Case
    {
        const char* name;
        bool shortcut;
        std::vector<PolyRef> path, visited;
        int capacity;
        std::vector<PolyRef> expected;
    };
    // Worked through for a moved start: {1, 2, 3} with {2, 5, 2} meets at 2, and the earliest
    // visited 2 counts, so the later 5, 2 go in front in reverse, giving {2, 5} and then {2, 3}. A
    // shortcut keeps the visited order instead: {1, 8, 4} meets {1, 2, 3, 4, 5} at 4, so 1, 8
    // replace 1, 2, 3. A shortcut that meets only the path's first polygon gains nothing and
    // leaves the path alone.
    const Case cases[] = {
        {"moved into the next polygon", false, {1, 2, 3, 4}, {1, 2}, 8, {2, 3, 4}},
        {"moved two ahead", false, {1, 2, 3, 4}, {1, 2, 3}, 8, {3, 4}},
        {"moved off the path", false, {1, 2, 3}, {1, 9}, 8, {9, 1, 2, 3}},
        {"no common polygon", false, {1, 2, 3}, {7, 8}, 8, {1, 2, 3}},
        {"the earliest visited match counts", false, {1, 2, 3}, {2, 5, 2}, 8, {2, 5, 2, 3}},
        {"cut to the capacity", false, {1, 2, 3, 4, 5}, {1, 9}, 3, {9, 1, 2}},
        {"shortcut past two polygons", true, {1, 2, 3, 4, 5}, {1, 8, 4}, 8, {1, 8, 4, 5}},
        {"shortcut meeting the first polygon", true, {1, 2, 3}, {1, 7}, 8, {1, 2, 3}},
        {"shortcut with no common polygon", true, {1, 2, 3}, {6, 7}, 8, {1, 2, 3}},
    };
    for (const Case& c : cases)
    {
        std::vector<PolyRef> path = c.path;
        // The buffer needs room for the larger of the two sizes. In the capacity row the path has
        // 5 polygons and the capacity is 3, and shrinking to 3 would cut off input that the call
        // is told to read.
        path.resize(size_t(std::max(c.capacity, int(path.size()))), 0);
        const int count =
            c.shortcut
                ? MergeShortcut(path.data(), int(c.path.size()), c.capacity, c.visited.data(), int(c.visited.size()))
                : MergeStartMoved(path.data(), int(c.path.size()), c.capacity, c.visited.data(), int(c.visited.size()));
        // Entries past count are padding or leftovers of the old path, so they are left out of the
        // comparison.
        EXPECT_EQ(std::vector<PolyRef>(path.begin(), path.begin() + count), c.expected) << c.name;
    }
}

namespace
{
// Two tiles of 3 x 3 squares (x 0 to 20, z 0 to 10) with a path along z 5.
class PathCorridorTest : public ::testing::Test
{
protected:
    // The tiles go in first, so the query and the corridor start on the finished mesh. The
    // corridor's 4 is smaller than the six-polygon path across both tiles, which makes the tests
    // cover its growth too.
    void SetUp() override
    {
        m_Mesh.Add(GridTile(0, 0, 3));
        m_Mesh.Add(GridTile(1, 0, 3));
        ASSERT_EQ(m_Query.Init(&m_Mesh.mesh, 2048), kStatusSuccess);
        ASSERT_TRUE(m_Corridor.Init(&m_Mesh.mesh, 4));
    }
    // The status is not looked at. Since ref starts at 0, a point for which the query writes no
    // polygon gives 0.
    PolyRef Nearest(const Vector3f& point)
    {
        PolyRef ref = 0;
        Vector3f nearest;
        m_Query.FindNearestPoly(point, Vector3f(1, 2, 1), m_Filter, &ref, &nearest);
        return ref;
    }
    // Runs a sliced search to its end in one go. The order is fixed: the search is set up,
    // stepped, finalized for its length and only then copied out. Room for 64 is ample, as the two
    // tiles have 18 squares between them.
    std::vector<PolyRef> FindPath(const Vector3f& from, const Vector3f& to)
    {
        m_Query.InitSlicedFindPath(Nearest(from), Nearest(to), from, to, m_Filter);
        m_Query.UpdateSlicedFindPath(1000, nullptr);
        int count = 0;
        m_Query.FinalizeSlicedFindPath(count);
        std::vector<PolyRef> path(64);
        m_Query.GetSlicedPath(path.data(), count, 64);
        path.resize(size_t(count));
        return path;
    }
    // Puts the corridor at from with the searched path to the target. Reset comes first because it
    // sets the position, and SetCorridor then supplies the target and the whole path. The search
    // must have found something, since front() needs a non-empty path.
    void Walk(const Vector3f& from, const Vector3f& to)
    {
        const std::vector<PolyRef> path = FindPath(from, to);
        m_Corridor.Reset(path.front(), from);
        m_Corridor.SetCorridor(to, path.data(), int(path.size()), false, m_Query);
    }

    TestNavMesh m_Mesh;
    NavMeshQuery m_Query;
    QueryFilter m_Filter;
    PathCorridor m_Corridor;
};
} // namespace

TEST_F(PathCorridorTest, CornersDropWhatThePositionReached)
{
    Walk(Vector3f(1, 0, 5), Vector3f(19, 0, 5));
    EXPECT_EQ(m_Corridor.GetPathCount(), 6) << "the growth unit of 4 grew to hold it";
    Vector3f corners[4];
    uint8_t flags[4];
    PolyRef polys[4];
    int count = 0;
    ASSERT_EQ(m_Corridor.FindCorners(corners, flags, polys, count, 4, m_Query), kStatusSuccess);
    ASSERT_EQ(count, 1) << "the way along the middle row is straight: only the end, the start dropped";
    EXPECT_EQ(corners[0], Vector3f(19, 0, 5));
    EXPECT_EQ(flags[0], kStraightPathEnd);

    // This lands 0.005 from the target at x 19, close enough for the end corner to be dropped like
    // any other reached one.
    m_Corridor.MovePosition(Vector3f(19.005f, 0, 5), m_Query, m_Filter);
    ASSERT_EQ(m_Corridor.FindCorners(corners, flags, polys, count, 4, m_Query), kStatusSuccess);
    EXPECT_EQ(count, 0) << "an end within 0.01 is reached";
}

TEST_F(PathCorridorTest, MovingThePositionShortensThePath)
{
    Walk(Vector3f(1, 0, 5), Vector3f(19, 0, 5));
    const int before = m_Corridor.GetPathCount();
    // The squares are 10 / 3 wide, so x 8 lies in the third one, from about 6.67 to 10. The two
    // squares behind it leave the front of the path, taking it from 6 polygons to 4.
    m_Corridor.MovePosition(Vector3f(8, 0, 5), m_Query, m_Filter);
    EXPECT_EQ(m_Corridor.GetPosition(), Vector3f(8, 0, 5));
    EXPECT_EQ(m_Corridor.FirstPoly(), Nearest(Vector3f(8, 0, 5)));
    EXPECT_EQ(m_Corridor.GetPathCount(), before - 2);
    EXPECT_TRUE(m_Corridor.IsValid());

    // A move past the mesh's edge stops at the edge.
    m_Corridor.MovePosition(Vector3f(8, 0, -5), m_Query, m_Filter);
    EXPECT_FLOAT_EQ(m_Corridor.GetPosition().z, 0.0f);
}

TEST_F(PathCorridorTest, AnOpenWayBecomesAShortcut)
{
    // A detour through the top row: the straight way along z 1 is open.
    const std::vector<PolyRef> detour = {Nearest(Vector3f(1, 0, 1)), Nearest(Vector3f(1, 0, 5)),
                                         Nearest(Vector3f(5, 0, 5)), Nearest(Vector3f(9, 0, 5)),
                                         Nearest(Vector3f(9, 0, 1))};
    m_Corridor.Reset(detour.front(), Vector3f(1, 0, 1));
    m_Corridor.SetCorridor(Vector3f(9, 0, 1), detour.data(), int(detour.size()), false, m_Query);
    // The five-polygon detour leaves the row at z 1 and comes back to it. The straight line from x
    // 1 to x 9 crosses just three squares, and the last of them is also the end of the detour, so
    // the new way can join the path there.
    EXPECT_TRUE(m_Corridor.OptimizeVisibility(Vector3f(9, 0, 1), m_Query, m_Filter));
    EXPECT_EQ(m_Corridor.GetPathCount(), 3) << "straight through the bottom row";
    EXPECT_EQ(m_Corridor.LastPoly(), detour.back());
    m_Corridor.OptimizeVisibility(Vector3f(9, 0, 1), m_Query, m_Filter);
    EXPECT_EQ(m_Corridor.GetPathCount(), 3) << "nothing left to shorten";
}

TEST_F(PathCorridorTest, StaleAfterTheMeshChangedAndTargetsInTheSamePolygon)
{
    Walk(Vector3f(1, 0, 5), Vector3f(19, 0, 5));
    EXPECT_FALSE(m_Corridor.IsStale());
    // The last polygon spans x 16.67 to 20 and z 3.33 to 6.67, so the new target stays inside it
    // and the path needs no change. The first polygon is refused below, as the path does not end
    // there.
    EXPECT_TRUE(m_Corridor.MoveTargetInSamePolygon(m_Corridor.LastPoly(), Vector3f(18, 0, 6)));
    EXPECT_EQ(m_Corridor.GetTarget(), Vector3f(18, 0, 6));
    EXPECT_FALSE(m_Corridor.MoveTargetInSamePolygon(m_Corridor.FirstPoly(), Vector3f(2, 0, 2)));

    OffMeshConnectionParams jump;
    jump.start = Vector3f(2, 0, 2);
    jump.end = Vector3f(12, 0, 2);
    jump.radius = 0.5f;
    jump.flags = 1;
    ASSERT_NE(m_Mesh.mesh.AddOffMeshConnection(jump), 0u);
    EXPECT_TRUE(m_Corridor.IsStale()) << "a connection was added since";
    // This point lies in the last polygon just as (18, 0, 6) did, so the refusal comes from the
    // corridor being stale and not from the target.
    EXPECT_FALSE(m_Corridor.MoveTargetInSamePolygon(m_Corridor.LastPoly(), Vector3f(18, 0, 4)));
    // Clearing the flag accepts the mesh as it is now: the connection is still there, yet the
    // corridor counts as current. Setting it makes the corridor stale with no further change to
    // the mesh.
    m_Corridor.FlagStale(false);
    EXPECT_FALSE(m_Corridor.IsStale());
    m_Corridor.FlagStale(true);
    EXPECT_TRUE(m_Corridor.IsStale());

    // An invalidated corridor keeps one entry, the zero reference, so its path count is 1 and not
    // 0. An empty path is therefore no test for validity.
    m_Corridor.Invalidate();
    EXPECT_FALSE(m_Corridor.IsValid());
    EXPECT_EQ(m_Corridor.GetPathCount(), 1);
    EXPECT_EQ(m_Corridor.FirstPoly(), 0u);
}

TEST_F(PathCorridorTest, MovingOverAnOffMeshConnection)
{
    OffMeshConnectionParams jump;
    jump.start = Vector3f(5, 0, 5);
    jump.end = Vector3f(15, 0, 5);
    jump.radius = 0.5f;
    jump.flags = 1;
    const PolyRef connection = m_Mesh.mesh.AddOffMeshConnection(jump);
    ASSERT_NE(connection, 0u);
    const PolyRef from = Nearest(Vector3f(5, 0, 5)), to = Nearest(Vector3f(15, 0, 5));
    struct Case
    {
        const char* name;
        std::vector<PolyRef> path;
        bool moved;
        std::vector<PolyRef> after;
    };
    // The move needs a polygon on either side of the connection: one it was reached from and one
    // to land on. When it succeeds, everything up to and including the connection is dropped, so
    // {from, connection, to} becomes {to}. In the other rows the path has to stay as it was.
    const Case cases[] = {
        {"in the middle", {from, connection, to}, true, {to}},
        {"at the end", {from, connection}, false, {from, connection}},
        {"at the start", {connection, to}, false, {connection, to}},
        {"not in the path", {from, to}, false, {from, to}},
    };
    for (const Case& c : cases)
    {
        // A successful move shortens the path and shifts the position, so every row sets up the
        // corridor afresh.
        m_Corridor.Reset(c.path.front(), Vector3f(5, 0, 5));
        m_Corridor.SetCorridor(Vector3f(15, 0, 5), c.path.data(), int(c.path.size()), false, m_Query);
        PolyRef refs[2] = {};
        Vector3f start, end;
        EXPECT_EQ(m_Corridor.MoveOverOffMeshConnection(connection, refs, start, end), c.moved) << c.name;
        EXPECT_EQ(std::vector<PolyRef>(m_Corridor.GetPath(), m_Corridor.GetPath() + m_Corridor.GetPathCount()), c.after)
            << c.name;
        // The outputs are looked at only after a move that succeeded; a refused one promises
        // nothing about them here.
        if (c.moved)
        {
            EXPECT_EQ(refs[0], from) << c.name;
            EXPECT_EQ(end, Vector3f(15, 0, 5)) << c.name;
            EXPECT_EQ(m_Corridor.GetPosition(), end) << c.name;
        }
    }
}

TEST_F(PathCorridorTest, AShortSearchFindsAShorterWayRound)
{
    // Up, across and down again into the square right of the start; the way along the bottom is
    // open.
    const std::vector<PolyRef> detour = {Nearest(Vector3f(1, 0, 1)), Nearest(Vector3f(1, 0, 5)),
                                         Nearest(Vector3f(5, 0, 5)), Nearest(Vector3f(5, 0, 1))};
    m_Corridor.Reset(detour.front(), Vector3f(1, 0, 1));
    m_Corridor.SetCorridor(Vector3f(5, 0, 1), detour.data(), int(detour.size()), false, m_Query);
    // The first and last squares share the edge at x 3.33, so a search between them needs neither
    // of the two squares in the upper row, and four polygons become two.
    EXPECT_TRUE(m_Corridor.OptimizeTopology(m_Query, m_Filter));
    EXPECT_EQ(std::vector<PolyRef>(m_Corridor.GetPath(), m_Corridor.GetPath() + m_Corridor.GetPathCount()),
              (std::vector<PolyRef>{detour.front(), detour.back()}));

    m_Corridor.Reset(detour.front(), Vector3f(1, 0, 1));
    // Passing a length of 2 uses just the first two squares of the detour, which are neighbours
    // already.
    m_Corridor.SetCorridor(Vector3f(1, 0, 5), detour.data(), 2, false, m_Query);
    EXPECT_FALSE(m_Corridor.OptimizeTopology(m_Query, m_Filter)) << "two polygons leave nothing to shorten";
}

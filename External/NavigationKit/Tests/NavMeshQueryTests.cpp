// The query on small hand-made tiles, where its own rules decide: the sliced search's states,
// partial paths, full buffers and exhausted pools; straight paths through an off-mesh connection;
// raycasts that arrive or hit a wall; walking along the surface; wall segments of a half-covered
// border; heights outside every triangle; the distance to a wall the search never reaches.
#include <cfloat>
#include <gtest/gtest.h>
#include "External/NavigationKit/NavMeshQuery.h"
#include "External/NavigationKit/Tests/NavMeshTestSupport.h"

using namespace NavTest;

namespace
{
// The path stays empty when the search could not be finalized; status then tells why the search
// itself stopped.
struct PathResult
{
    NavMeshStatus status = 0;
    std::vector<PolyRef> path;
};

// Drives a whole sliced search: start it, update it a few iterations at a time while it is in
// progress, finalize it, then copy the path out. The small default of 3 iterations makes longer
// searches resume over several updates.
PathResult FindPath(NavMeshQuery& query, PolyRef start, PolyRef end, const Vector3f& from, const Vector3f& to,
                    int maxPath = 256, int iterationsPerUpdate = 3)
{
    PathResult result;
    const QueryFilter filter;
    result.status = query.InitSlicedFindPath(start, end, from, to, filter);
    // A search that fails at once, or whose start and end are the same polygon, never enters this
    // loop.
    while (NavStatusInProgress(result.status))
        result.status = query.UpdateSlicedFindPath(iterationsPerUpdate, nullptr);
    int count = 0;
    if (NavStatusFailed(query.FinalizeSlicedFindPath(count)))
        return result;
    // The query writes straight into the vector, so it needs its full size first and is cut to the
    // real count afterwards.
    result.path.resize(size_t(maxPath));
    result.status = query.GetSlicedPath(result.path.data(), count, maxPath);
    result.path.resize(size_t(count));
    return result;
}

// A tile whose north row of corners is raised, so its squares slope up towards +z.
std::vector<unsigned char> SlopedTile(float rise)
{
    // With two squares a side the corners lie at z 0, 5 and 10, and just the last row is raised.
    // Squares 0 and 1 stay flat, while 2 and 3 climb from 0 at z = 5 to rise at z = 10.
    TileParts parts = MakeGridTile(GridTile(0, 0, 2));
    for (Vector3f& v : parts.verts)
        v.y = v.z >= 10.0f ? rise : 0.0f;
    return PackTile(parts);
}
} // namespace

TEST(NavMeshQuery, SlicedSearchHandlesTheSamePolygonAndBadStarts)
{
    TestNavMesh nav;
    const PolyRef base = nav.Add(GridTile(0, 0, 3));
    NavMeshQuery query;
    ASSERT_EQ(query.Init(&nav.mesh, 256), kStatusSuccess);
    const QueryFilter filter;
    // Square 4 is the centre of the 3 by 3 grid. With start and end in it the search is complete
    // without any update, and finalizing yields that one polygon.
    EXPECT_EQ(query.InitSlicedFindPath(base | 4, base | 4, Vector3f(5, 0, 5), Vector3f(5.5f, 0, 5), filter),
              kStatusSuccess);
    int count = 0;
    EXPECT_EQ(query.FinalizeSlicedFindPath(count), kStatusSuccess);
    EXPECT_EQ(count, 1);
    PolyRef path[4];
    EXPECT_EQ(query.GetSlicedPath(path, count, 4), kStatusSuccess);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(path[0], base | 4);

    EXPECT_EQ(query.InitSlicedFindPath(0, base, Vector3f(), Vector3f(), filter), kStatusFailure | kStatusInvalidParam);
    // The tile's polygons are numbered 0 to 8, so 9 names none and is refused just like the null
    // reference.
    EXPECT_EQ(query.InitSlicedFindPath(base | 9, base, Vector3f(), Vector3f(), filter),
              kStatusFailure | kStatusInvalidParam);
    // The grid's polygons carry flag 1, so this filter rejects them. The references themselves are
    // valid, which is why the failure comes without the invalid-parameter detail.
    QueryFilter excluding;
    excluding.includeFlags = 2;
    EXPECT_EQ(query.InitSlicedFindPath(base, base | 8, Vector3f(), Vector3f(), excluding), kStatusFailure);
    EXPECT_EQ(query.FinalizeSlicedFindPath(count), kStatusFailure);
}

TEST(NavMeshQuery, AnUnreachableEndGivesAPartialPathToTheNearestPolygon)
{
    TestNavMesh nav;
    const PolyRef west = nav.Add(GridTile(0, 0, 3));
    // Grid column 1 stays empty, leaving a gap from x = 10 to x = 20 that no link crosses.
    const PolyRef east = nav.Add(GridTile(2, 0, 1));
    NavMeshQuery query;
    query.Init(&nav.mesh, 256);
    const PathResult result = FindPath(query, west | 0, east, Vector3f(1, 0, 1), Vector3f(25, 0, 8));
    EXPECT_TRUE(NavStatusSucceeded(result.status));
    // Success and the partial detail are bits of one status, so a caller has to test for the
    // detail to learn that the end was not reached.
    EXPECT_TRUE(NavStatusHasDetail(result.status, kStatusPartialResult));
    ASSERT_FALSE(result.path.empty());
    EXPECT_EQ(result.path.front(), west | 0);
    EXPECT_EQ(result.path.back(), west | 8) << "the north-east square lies nearest the end";
}

TEST(NavMeshQuery, PathsThatFillTheBufferOrExhaustThePoolSaySo)
{
    TestNavMesh nav;
    // Squares are numbered along x first and are 10 / 12 = 0.83 wide, so 0.4 falls in the first
    // square of a row and 9.6 in the last; 11 ends the south row and 143 is the north-east corner.
    const PolyRef base = nav.Add(GridTile(0, 0, 12));
    NavMeshQuery query;
    query.Init(&nav.mesh, 2048);
    // Along the south row: 12 squares.
    const Vector3f from(0.4f, 0, 0.4f), to(9.6f, 0, 0.4f);
    // The 12 squares fit exactly, yet the status still reports a small buffer: a full buffer is
    // not told apart from a cut path. One spare entry, as in the next call, clears the detail.
    const PathResult exact = FindPath(query, base | 0, base | 11, from, to, 12);
    EXPECT_EQ(exact.path.size(), 12u);
    EXPECT_TRUE(NavStatusHasDetail(exact.status, kStatusBufferTooSmall)) << "a path that fills the buffer";
    const PathResult roomy = FindPath(query, base | 0, base | 11, from, to, 13);
    EXPECT_EQ(roomy.path.size(), 12u);
    EXPECT_FALSE(NavStatusHasDetail(roomy.status, kStatusBufferTooSmall));

    NavMeshQuery small;
    // 64 nodes cannot hold the 144 squares that lie between opposite corners. Running out is no
    // failure: the search still succeeds and adds a detail.
    small.Init(&nav.mesh, 64);
    const PathResult exhausted = FindPath(small, base | 0, base | 143, from, Vector3f(9.6f, 0, 9.6f));
    EXPECT_TRUE(NavStatusSucceeded(exhausted.status));
    EXPECT_TRUE(NavStatusHasDetail(exhausted.status, kStatusOutOfNodes));
}

TEST(NavMeshQuery, ASearchWhoseTileGoesFails)
{
    TestNavMesh nav;
    const PolyRef west = nav.Add(GridTile(0, 0, 4));
    const PolyRef east = nav.Add(GridTile(1, 0, 4));
    NavMeshQuery query;
    query.Init(&nav.mesh, 256);
    const QueryFilter filter;
    ASSERT_EQ(query.InitSlicedFindPath(west, east | 15, Vector3f(1, 0, 1), Vector3f(19, 0, 9), filter),
              kStatusInProgress);
    // One iteration is too few to reach the far corner of the east tile, so the search is still
    // open when that tile is removed.
    EXPECT_EQ(query.UpdateSlicedFindPath(1, nullptr), kStatusInProgress);
    ASSERT_EQ(nav.mesh.RemoveTile(east, nullptr, nullptr), kStatusSuccess);
    // Starts at -1 so that the 0 checked below must have been written by the update: it fails
    // before doing any iteration, because the end reference went stale with its tile.
    int done = -1;
    EXPECT_EQ(query.UpdateSlicedFindPath(10, &done), kStatusFailure);
    EXPECT_EQ(done, 0);
}

TEST(NavMeshQuery, StraightPathsMarkOffMeshEntriesAndFullBuffers)
{
    TestNavMesh nav;
    const PolyRef west = nav.Add(GridTile(0, 0));
    const PolyRef east = nav.Add(GridTile(2, 0));
    // The two tiles do not touch, so this connection is the one way across; it shows up in the
    // path as a polygon of its own between them.
    OffMeshConnectionParams params;
    params.start = Vector3f(5, 0, 5);
    params.end = Vector3f(25, 0, 5);
    params.flags = 1;
    const PolyRef jump = nav.mesh.AddOffMeshConnection(params);
    NavMeshQuery query;
    query.Init(&nav.mesh, 64);

    // The start lies half a millimetre from the connection's entry. The two stay separate points:
    // the first is flagged as the start, and the entry follows with its own flag and reference.
    const PathResult found = FindPath(query, west, east, Vector3f(5.0005f, 0, 5), Vector3f(27, 0, 5));
    ASSERT_EQ(found.path, (std::vector<PolyRef>{west, jump, east}));
    Vector3f points[8];
    uint8_t flags[8];
    PolyRef refs[8];
    int count = 0;
    EXPECT_EQ(query.FindStraightPath(Vector3f(5.0005f, 0, 5), Vector3f(27, 0, 5), found.path.data(), 3, points, flags,
                                     refs, count, 8),
              kStatusSuccess);
    // The number of points after the connection is left open, so the end is looked up from the
    // back.
    ASSERT_GE(count, 3);
    EXPECT_EQ(flags[0], kStraightPathStart);
    EXPECT_EQ(flags[1], kStraightPathOffMesh);
    EXPECT_EQ(refs[1], jump);
    EXPECT_EQ(points[1], Vector3f(5, 0, 5));
    EXPECT_EQ(flags[count - 1], kStraightPathEnd);
    EXPECT_EQ(points[count - 1], Vector3f(27, 0, 5));

    // Around a corner: start, the corner, the end; three points fill a buffer of three.
    TestNavMesh corner;
    TileParts parts = MakeGridTile(GridTile(0, 0, 2));
    parts.polys[3].flags = 0; // the north-east square is a hole for the filter
    const PolyRef base = corner.Add(PackTile(parts));
    NavMeshQuery cornerQuery;
    cornerQuery.Init(&corner.mesh, 64);
    // With square 3 closed the way leads from 2 through 0 to 1. The line from (2, 8) to (8, 2)
    // runs exactly through the hole's corner at (5, 5), and that corner is still reported as a
    // point.
    const PathResult around = FindPath(cornerQuery, base | 2, base | 1, Vector3f(2, 0, 8), Vector3f(8, 0, 2));
    ASSERT_EQ(around.path.size(), 3u);
    // As with polygon paths, a buffer that is exactly filled is reported as too small, although
    // the end point is in it; room for a fourth point clears the detail.
    EXPECT_EQ(cornerQuery.FindStraightPath(Vector3f(2, 0, 8), Vector3f(8, 0, 2), around.path.data(), 3, points, flags,
                                           nullptr, count, 3),
              kStatusSuccess | kStatusBufferTooSmall);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(points[1], Vector3f(5, 0, 5));
    EXPECT_EQ(cornerQuery.FindStraightPath(Vector3f(2, 0, 8), Vector3f(8, 0, 2), around.path.data(), 3, points, flags,
                                           nullptr, count, 4),
              kStatusSuccess);
    // A path whose first entry is the null reference is refused.
    PolyRef none = 0;
    EXPECT_EQ(cornerQuery.FindStraightPath(Vector3f(), Vector3f(), &none, 1, points, flags, nullptr, count, 4),
              kStatusFailure | kStatusInvalidParam);
}

TEST(NavMeshQuery, RaycastsArriveWithTOneOrStopAtAWall)
{
    TestNavMesh nav;
    TileParts parts = MakeGridTile(GridTile(0, 0, 2));
    parts.polys[3].flags = 2;
    const PolyRef base = nav.Add(PackTile(parts));
    NavMeshQuery query;
    query.Init(&nav.mesh, 64);
    QueryFilter filter;
    filter.includeFlags = 1;
    struct Case
    {
        const char* name;
        Vector3f start, end;
        float t, normalX, normalZ;
        std::vector<PolyRef> path;
        PolyRef blocking;
    };
    // Going north from z = 2 to 12 the wall at z = 10 is met after 8 of 10 units, t = 0.8, and the
    // normal points back inside. The filtered square is met at x = 5 after 3 of 6 units. The
    // blocking reference is 0 at a solid wall, the refused polygon at a filtered one, and the last
    // polygon of the path on arrival.
    const Case cases[] = {
        {"inside one square", Vector3f(1, 0, 1), Vector3f(4, 0, 4), 1.0f, 0, 0, {base | 0}, base | 0},
        {"across into the next", Vector3f(1, 0, 1), Vector3f(1, 0, 9), 1.0f, 0, 0, {base | 0, base | 2}, base | 2},
        {"through the north wall", Vector3f(2, 0, 2), Vector3f(2, 0, 12), 0.8f, 0, -1, {base | 0, base | 2}, 0},
        {"into a filtered square", Vector3f(2, 0, 7), Vector3f(8, 0, 7), 0.5f, -1, 0, {base | 2}, base | 3},
    };
    for (const Case& c : cases)
    {
        NavMeshRaycastHit hit;
        PolyRef path[8];
        int count = 0;
        // The starts all have x below 5, so z alone decides between the south-west square 0 and
        // the north-west square 2.
        ASSERT_EQ(query.Raycast(base | (c.start.z < 5 ? 0 : 2), c.start, c.end, filter, hit, path, &count, 8),
                  kStatusSuccess)
            << c.name;
        EXPECT_NEAR(hit.t, c.t, 1e-5f) << c.name;
        EXPECT_NEAR(hit.normalX, c.normalX, 1e-5f) << c.name;
        EXPECT_NEAR(hit.normalZ, c.normalZ, 1e-5f) << c.name;
        EXPECT_EQ(std::vector<PolyRef>(path, path + count), c.path) << c.name;
        EXPECT_EQ(hit.blockingRef, c.blocking) << c.name;
        // On this flat mesh with the default area costs, the cost equals the distance travelled up
        // to the hit.
        EXPECT_NEAR(hit.pathCost, c.t * Magnitude(c.end - c.start), 1e-4f) << c.name;
    }
}

TEST(NavMeshQuery, MoveAlongSurfaceArrivesOrSlidesAlongTheWall)
{
    TestNavMesh nav;
    const PolyRef base = nav.Add(SlopedTile(1.0f));
    NavMeshQuery query;
    query.Init(&nav.mesh, 64);
    const QueryFilter filter;
    Vector3f out;
    PolyRef visited[8];
    int count = 0;
    // The target lies in the start square, so it is returned as it is and just that square is
    // visited.
    EXPECT_EQ(query.MoveAlongSurface(base, Vector3f(1, 0, 1), Vector3f(3, 0, 2), filter, out, visited, count, 8),
              kStatusSuccess);
    EXPECT_EQ(out, Vector3f(3, 0, 2));
    EXPECT_EQ(std::vector<PolyRef>(visited, visited + count), std::vector<PolyRef>{base});

    // The target lies 3 beyond the north wall. The move ends at the wall point nearest to it, (3,
    // 10), after crossing from square 0 into square 2.
    EXPECT_EQ(query.MoveAlongSurface(base, Vector3f(2, 0, 2), Vector3f(3, 0, 13), filter, out, visited, count, 8),
              kStatusSuccess);
    EXPECT_NEAR(out.x, 3.0f, 1e-4f);
    EXPECT_NEAR(out.z, 10.0f, 1e-4f);
    EXPECT_NEAR(out.y, 1.0f, 1e-4f) << "the height of the wall edge";
    EXPECT_EQ(std::vector<PolyRef>(visited, visited + count), (std::vector<PolyRef>{base, base | 2}));
    // One entry holds just the start square; the status tells that the visited list was cut.
    EXPECT_EQ(query.MoveAlongSurface(base, Vector3f(2, 0, 2), Vector3f(3, 0, 13), filter, out, visited, count, 1),
              kStatusSuccess | kStatusBufferTooSmall);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(query.MoveAlongSurface(0, Vector3f(), Vector3f(), filter, out, visited, count, 8),
              kStatusFailure | kStatusInvalidParam);
}

TEST(NavMeshQuery, WallSegmentsOfAHalfCoveredBorder)
{
    TestNavMesh nav;
    const PolyRef west = nav.Add(GridTile(0, 0, 1));
    TileParts eastParts = MakeGridTile(GridTile(1, 0, 2));
    eastParts.polys[2].flags = 2; // the northern half of the shared edge fails the filter
    const PolyRef east = nav.Add(PackTile(eastParts));
    NavMeshQuery query;
    query.Init(&nav.mesh, 64);
    QueryFilter filter;
    filter.includeFlags = 1;

    // A segment takes six floats, its start and then its end, so for segment k the start's z is at
    // 6k + 2 and the end's z at 6k + 5.
    float segments[6 * 8];
    PolyRef refs[8];
    int count = 0;
    ASSERT_EQ(query.GetPolyWallSegments(west, filter, segments, refs, count, 8), kStatusSuccess);
    ASSERT_EQ(count, 5);
    // The east edge runs from (10, 10) to (10, 0): a portal over its southern half, then a wall.
    const float z = 10.0f - 10.0f * 127.0f / 255.0f;
    EXPECT_EQ(refs[3], east | 0);
    EXPECT_NEAR(segments[6 * 3 + 2], z, 1e-4f);
    EXPECT_NEAR(segments[6 * 3 + 5], 0.0f, 1e-4f);
    // The neighbour that fails the filter is treated like solid border: its part of the edge
    // becomes a wall with reference 0.
    EXPECT_EQ(refs[4], 0u);
    EXPECT_NEAR(segments[6 * 4 + 2], 10.0f, 1e-4f);
    EXPECT_NEAR(segments[6 * 4 + 5], z, 1e-4f);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(refs[k], 0u) << "the three outer edges are walls";

    // The portal is left out when there is nowhere to store its reference, leaving the three outer
    // walls and the filtered half.
    ASSERT_EQ(query.GetPolyWallSegments(west, filter, segments, nullptr, count, 8), kStatusSuccess);
    EXPECT_EQ(count, 4) << "without references only the walls";
    // Five segments do not fit in two: the first two are kept and the status says so.
    EXPECT_EQ(query.GetPolyWallSegments(west, filter, segments, refs, count, 2),
              kStatusSuccess | kStatusBufferTooSmall);
    EXPECT_EQ(count, 2);
}

TEST(NavMeshQuery, HeightsComeFromTheDetailSurfaceOrItsNearestEdge)
{
    TestNavMesh nav;
    const PolyRef base = nav.Add(SlopedTile(2.0f));
    NavMeshQuery query;
    query.Init(&nav.mesh, 64);
    struct Case
    {
        PolyRef poly;
        Vector3f position;
        float height;
    };
    // The y of 9 has no influence. At z = 7.5 the slope is halfway between 0 and 2, so the height
    // is 1. A point outside takes the height of the nearest edge point: 2 along the north edge,
    // and 1 at (0, 7.5) on the west edge.
    const Case cases[] = {
        {base | 2, Vector3f(2, 9, 7.5f), 1.0f},  // inside the sloped square
        {base | 0, Vector3f(2, 9, 1), 0.0f},     // inside a flat one
        {base | 2, Vector3f(2, 9, 12), 2.0f},    // beyond the north edge
        {base | 2, Vector3f(-3, 9, 7.5f), 1.0f}, // beyond the west edge, halfway up
    };
    for (const Case& c : cases)
    {
        float height = -1.0f;
        ASSERT_EQ(query.GetPolyHeight(c.poly, c.position, height), kStatusSuccess);
        EXPECT_NEAR(height, c.height, 1e-4f) << c.position.x << "," << c.position.z;
    }
    float height;
    // The tile has four polygons, so index 7 is refused.
    EXPECT_EQ(query.GetPolyHeight(base | 7, Vector3f(), height), kStatusFailure | kStatusInvalidParam);

    Vector3f closest;
    // From outside, the point is brought back to the edge x = 0 and takes the surface height
    // there, not the y of 9.
    EXPECT_EQ(query.ClosestPointOnPoly(base | 2, Vector3f(-3, 9, 7.5f), closest), kStatusSuccess);
    EXPECT_NEAR(closest.x, 0.0f, 1e-5f);
    EXPECT_NEAR(closest.y, 1.0f, 1e-4f);
    PolyRef nearest = 0;
    // The box spans y from -1 to 7 and so reaches the slope below its centre. The result lies on
    // the surface at y = 1, not at the query's y of 3.
    EXPECT_EQ(query.FindNearestPoly(Vector3f(7, 3, 7.5f), Vector3f(1, 4, 1), QueryFilter(), &nearest, &closest),
              kStatusSuccess);
    EXPECT_EQ(nearest, base | 3);
    EXPECT_NEAR(closest.y, 1.0f, 1e-4f);
    // Finding nothing is still a success, so callers have to check the reference; both outputs are
    // reset to zero, replacing the values from the call above.
    EXPECT_EQ(query.FindNearestPoly(Vector3f(50, 0, 50), Vector3f(1, 1, 1), QueryFilter(), &nearest, &closest),
              kStatusSuccess);
    EXPECT_EQ(nearest, 0u);
    EXPECT_EQ(closest, Vector3f::zero);
}

TEST(NavMeshQuery, DistanceToWallReportsNoHitWhenTheSearchReachesNone)
{
    TestNavMesh nav;
    const PolyRef base = nav.Add(GridTile(0, 0, 3));
    const QueryFilter filter;
    NavMeshQuery query;
    query.Init(&nav.mesh, 64);
    WallHit hit;
    // From (5, 4) the south wall is 4 away, the side walls 5 and the north wall 6. The normal
    // points from the wall into the mesh.
    EXPECT_EQ(query.FindDistanceToWall(base | 4, Vector3f(5, 0, 4), filter, hit), kStatusSuccess);
    ASSERT_TRUE(hit.found);
    EXPECT_NEAR(hit.distance, 4.0f, 1e-4f);
    EXPECT_NEAR(hit.position.z, 0.0f, 1e-4f);
    EXPECT_EQ(hit.normal, Vector3f(0, 0, 1));
    EXPECT_EQ(hit.flags, 1u);

    // One node: the centre square's four neighbours cannot be searched, and it has no wall itself.
    NavMeshQuery tiny;
    tiny.Init(&nav.mesh, 1);
    // The hit still holds the result of the first search, so found turning false and the distance
    // becoming FLT_MAX show that each field is written anew. Running out of nodes remains a
    // success with a detail.
    EXPECT_EQ(tiny.FindDistanceToWall(base | 4, Vector3f(5, 0, 4), filter, hit), kStatusSuccess | kStatusOutOfNodes);
    EXPECT_FALSE(hit.found);
    EXPECT_EQ(hit.distance, FLT_MAX);
    EXPECT_EQ(tiny.FindDistanceToWall(0, Vector3f(), filter, hit), kStatusFailure | kStatusInvalidParam);
}

TEST(NavMeshQuery, ARaycastOverPolygonsThatHandItRoundEnds)
{
    // Two copies of one square, each the other's neighbour on every edge: the ray leaves one into
    // the other without moving on.
    TileParts parts = MakeGridTile(GridTile(0, 0, 1));
    // The nodes were made for a single polygon and would not cover the copy added next.
    parts.nodes.clear();
    parts.polys.push_back(parts.polys[0]);
    parts.detailMeshes.push_back(parts.detailMeshes[0]);
    for (int k = 0; k < 4; ++k)
    {
        // Neighbours are stored as index plus one, with 0 for none: 2 names polygon 1, and 1 names
        // polygon 0.
        parts.polys[0].neighbours[k] = 2;
        parts.polys[1].neighbours[k] = 1;
    }
    TestNavMesh nav;
    const PolyRef base = nav.Add(PackTile(parts));
    ASSERT_EQ(nav.status, kStatusSuccess);
    NavMeshQuery query;
    query.Init(&nav.mesh, 64);
    NavMeshRaycastHit hit;
    PolyRef path[8];
    int count = 0;
    const NavMeshStatus status =
        query.Raycast(base, Vector3f(5, 0, 5), Vector3f(15, 0, 5), QueryFilter(), hit, path, &count, 8);
    EXPECT_TRUE(NavStatusSucceeded(status));
    // The ray runs from x = 5 to 15 and leaves both squares at x = 10, halfway, so t stays at 0.5
    // however often it is handed over.
    EXPECT_NEAR(hit.t, 0.5f, 1e-5f);
    // The path holds as many entries as its buffer takes and is not written past them.
    EXPECT_EQ(count, 8);
}

// The pieces of carving on their own: obstacle volumes and the 2D helpers that build them, weld
// sets and their buckets, the tile surface index with its trees and height sampling, plane
// clipping, the carve polygon set's clean-up and cutting polygons by a region's prism.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>
#include "External/NavigationKit/CarvePolySet.h"
#include "External/NavigationKit/CarveRegions.h"
#include "External/NavigationKit/CarveVolume.h"
#include "External/NavigationKit/NavGeometry.h"
#include "External/NavigationKit/ObstacleShape.h"
#include "External/NavigationKit/PolygonCarving.h"
#include "External/NavigationKit/TileSurface.h"
#include "External/NavigationKit/Tests/NavTileFixture.h"

namespace
{
// Builds a box obstacle whose bounds follow from its axes, so a tilted box gets bounds that fit
// the tilt. The capsule case below reuses it and changes the shape number to 0.
CarveShape BoxShape(const Vector3f& center, const Vector3f& extents, const Vector3f& ax = Vector3f(1, 0, 0),
                    const Vector3f& ay = Vector3f(0, 1, 0), const Vector3f& az = Vector3f(0, 0, 1))
{
    CarveShape shape;
    shape.shape = 1;
    shape.center = center;
    shape.extents = extents;
    shape.axisX = ax;
    shape.axisY = ay;
    shape.axisZ = az;
    const Vector3f half = BoxHalfSize(extents, ax, ay, az);
    shape.boundsMin = center - half;
    shape.boundsMax = center + half;
    return shape;
}

// Sums a fan from corner 0. TriArea2D gives twice a triangle's area, so the sum is halved once: a
// 4 x 4 square adds 16 + 16 and yields 16. The result is signed, and a polygon wound the other way
// comes out negative.
float PolygonArea2D(const std::vector<Vector3f>& polygon)
{
    float area = 0.0f;
    for (size_t i = 2; i < polygon.size(); ++i)
        area += TriArea2D(polygon[0], polygon[i - 1], polygon[i]);
    return area * 0.5f;
}

// One polygon (a k x 1 strip from x 0 to k) whose detail mesh is k triangles over detail vertices.
std::vector<unsigned char> StripTile(int triangles)
{
    NavTest::TileParts parts = NavTest::MakeGridTile(NavTest::GridTile(0, 0));
    parts.nodes.clear();
    // Two triangles fill a column, and an odd count leaves the last column half filled: 7
    // triangles need 4 columns and 5 vertex pairs.
    const int columns = (triangles + 1) / 2;
    for (int i = 0; i <= columns; ++i)
    {
        // The height rises by 0.1 per unit of x, which gives the height checks their expected
        // values.
        parts.detailVerts.push_back(Vector3f(float(i), float(i) * 0.1f, 0));
        parts.detailVerts.push_back(Vector3f(float(i), float(i) * 0.1f, 1));
    }
    parts.detailTris.clear();
    for (int t = 0; t < triangles; ++t)
    {
        // Detail vertices are numbered from 4, two per column line. Triangle 3 gets a = 6, b = 7,
        // c = 8 and d = 9 and, being odd, takes 6, 9, 8.
        const uint16_t a = uint16_t(4 + 2 * (t / 2)), b = uint16_t(a + 1), c = uint16_t(a + 2), d = uint16_t(a + 3);
        parts.detailTris.push_back(t % 2 == 0 ? NavMeshDetailTri{{a, b, d}, 0} : NavMeshDetailTri{{a, d, c}, 0});
    }
    parts.detailMeshes[0] = NavMeshDetailMesh{0, 0, uint16_t(parts.detailVerts.size()), uint16_t(triangles)};
    return NavTest::PackTile(parts);
}

// Gathers the triangle numbers of all batches in a set, so a test can compare what a query handed
// over without depending on order or batch borders.
class TriangleList : public SurfaceTriangleCollector
{
public:
    void Process(const TileSurface&, const SurfacePoly&, const int* triangles, int count) override
    {
        EXPECT_LE(count, kSurfaceTriangleBatch);
        handed.insert(triangles, triangles + count);
    }
    std::set<int> handed;
};
} // namespace

// Checks the planes built around obstacles by their count, their order and their distance from
// known points. The indices used below rely on the sides coming first, then bottom and top, then
// any level planes.
TEST(CarveVolume, BoxesAndCapsulesBecomePlanes)
{
    const float H = 2.0f, R = 0.5f;
    CarveVolume volume;
    // The second argument equals the box centre, and the distances checked below are measured from
    // there: sides at 1 + 0.5, bottom at -1 - 2 = -3, top at 1.
    ASSERT_TRUE(BuildBoxCarveVolume(BoxShape(Vector3f(5, 0, 5), Vector3f(1, 1, 1)), Vector3f(5, 0, 5), H, R, volume));
    ASSERT_EQ(volume.size(), 6u) << "four sides, bottom and top; upright: no level planes";
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(volume[size_t(i)].d, -1.5f, 1e-5f) << "side " << i << " at 1 + R";
        EXPECT_EQ(volume[size_t(i)].ny, 0.0f);
    }
    EXPECT_NEAR(volume[4].Distance(Vector3f(0, -1 - H, 0)), 0.0f, 1e-5f) << "bottom lowered by H";
    EXPECT_EQ(volume[4].ny, -1.0f);
    EXPECT_NEAR(volume[5].Distance(Vector3f(0, 1, 0)), 0.0f, 1e-5f) << "top at the box";

    struct Tilted
    {
        const char* name;
        Vector3f extents;
        size_t planes;
    };
    // The angle is 45 degrees in radians. The slab and the cube share this tilt and differ in
    // their extents, so the plane counts of 8 and 6 come from the shape.
    const float c = std::cos(0.78539816f), s = std::sin(0.78539816f);
    const Tilted tilted[] = {{"flat slab tilted 45 degrees about x", Vector3f(1, 0.1f, 2), 8},
                             {"cube tilted 45 degrees keeps up", Vector3f(1, 1, 1), 6}};
    for (const Tilted& t : tilted)
    {
        const CarveShape shape =
            BoxShape(Vector3f(0, 0, 0), t.extents, Vector3f(1, 0, 0), Vector3f(0, c, s), Vector3f(0, -s, c));
        ASSERT_TRUE(BuildBoxCarveVolume(shape, Vector3f::zero, H, R, volume)) << t.name;
        EXPECT_EQ(volume.size(), t.planes) << t.name;
    }
    // The slab's up direction (0, 0.949, 0.316) is the top plane's normal.
    BuildBoxCarveVolume(
        BoxShape(Vector3f::zero, Vector3f(1, 0.1f, 2), Vector3f(1, 0, 0), Vector3f(0, c, s), Vector3f(0, -s, c)),
        Vector3f::zero, H, R, volume);
    // With 8 planes this is index 5, the top, because the two level planes follow it.
    const CarvePlane& top = volume[volume.size() - 3];
    // The expected normal leans less than the box's own y axis, which is (0, 0.707, 0.707) at this
    // tilt.
    EXPECT_NEAR(top.ny, 0.9487f, 1e-3f);
    EXPECT_NEAR(top.nz, 0.3162f, 1e-3f);
    EXPECT_EQ(volume.back().ny, 1.0f) << "the level roof";

    // The volume still holds the slab's planes at this point, so the check after this one also
    // shows that a refused build empties it.
    EXPECT_FALSE(BuildBoxCarveVolume(BoxShape(Vector3f::zero, Vector3f::zero), Vector3f::zero, H, R, volume));
    EXPECT_TRUE(volume.empty()) << "a point footprint is degenerate";

    CarveShape capsule = BoxShape(Vector3f(0, 1, 0), Vector3f(0.5f, 1, 0.5f));
    capsule.shape = 0;
    ASSERT_TRUE(BuildCapsuleCarveVolume(capsule, Vector3f::zero, H, R, volume));
    // The angle is 22.5 degrees, and 0.5 / cos(22.5 degrees) = 0.541 is how far the corners of an
    // octagon around a circle of radius 0.5 reach. The pole is thus 1.041 from the centre, which
    // puts the top at 2.041 and the bottom, lowered by H, at -2.041.
    const float pole = 0.5f + 0.5f / std::cos(0.39269909f);
    EXPECT_NEAR(volume[volume.size() - 1].Distance(Vector3f(0, 1 + pole, 0)), 0.0f, 1e-5f) << "top at the upper pole";
    EXPECT_NEAR(volume[volume.size() - 2].Distance(Vector3f(0, 1 - pole - H, 0)), 0.0f, 1e-5f);
}

// Follows one outline through simplifying and growing. The simplified square is the input of the
// first growing check, so a change in its corner order would show up there.
TEST(CarveVolume, OutlineHelpers)
{
    // The third corner stands 0.005 off the line between its neighbours, below the tolerance of
    // 0.01 used next.
    std::vector<Vector3f> square = {Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(0.5f, 0, 1.005f), Vector3f(1, 0, 1),
                                    Vector3f(1, 0, 0)};
    SimplifyPolygon2D(square, 0.01f);
    EXPECT_EQ(square.size(), 4u) << "the nearly straight corner goes";
    std::vector<Vector3f> tiny = {Vector3f(0, 0, 0), Vector3f(0, 0, 0.001f), Vector3f(0.001f, 0, 0)};
    SimplifyPolygon2D(tiny, 1.0f);
    EXPECT_EQ(tiny.size(), 2u) << "simplification stops at 2 corners; the volume then refuses it";

    const std::vector<Vector3f> grown = OffsetPolygon2D(square, 0.5f);
    ASSERT_EQ(grown.size(), 4u) << "right angles take the miter point";
    EXPECT_NEAR(grown[0].x, -0.5f, 1e-5f);
    EXPECT_NEAR(grown[0].z, -0.5f, 1e-5f);
    // Corners turning by more than 90 degrees get two points: a right triangle with corners of
    // 30 and 60 degrees has two of them.
    const std::vector<Vector3f> sharp = {Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(std::sqrt(3.0f), 0, 0)};
    ASSERT_GT(TriArea2D(sharp[0], sharp[1], sharp[2]), 0.0f);
    const std::vector<Vector3f> grownSharp = OffsetPolygon2D(sharp, 0.1f);
    EXPECT_EQ(grownSharp.size(), 5u);
    // Each run of three neighbouring corners must have positive area, which shows that the grown
    // outline is convex and keeps its winding.
    for (size_t i = 0; i < grownSharp.size(); ++i)
        EXPECT_GT(TriArea2D(grownSharp[i], grownSharp[(i + 1) % 5], grownSharp[(i + 2) % 5]), 0.0f) << i;
}

TEST(CarveWeld, BucketsAndTolerances)
{
    struct Bucket
    {
        int ix, iy, iz, region, polySet;
    };
    // The rows with a single 1 give the weight of each axis, the negative row shows how the mask
    // wraps (-3 & 63 = 61 and -835 & 2047 = 1213), and the last row checks the sum: 166 & 63 = 38
    // and 6630 & 2047 = 486.
    const Bucket buckets[] = {{0, 0, 0, 0, 0},      {1, 0, 0, 3, 835},
                              {0, 1, 0, 1, 65},     {0, 0, 1, 31, 799},
                              {-1, 0, 0, 61, 1213}, {3, 2, 5, (155 + 9 + 2) & 63, (2505 + 130 + 3995) & 2047}};
    for (const Bucket& b : buckets)
    {
        EXPECT_EQ(PointWeldSet::Bucket(b.ix, b.iy, b.iz), b.region) << b.ix << b.iy << b.iz;
        EXPECT_EQ(CarvePolySet::Bucket(b.ix, b.iy, b.iz), b.polySet) << b.ix << b.iy << b.iz;
    }

    PointWeldSet points(0.01f);
    // The added points lie on one line, so each expected index follows from one distance: 0.101 is
    // 0.002 from the first point, 0.003 is 0.008 from the second, and 0.02 is farther than 0.01
    // from both.
    EXPECT_EQ(points.Add(Vector3f(0.099f, 0, 0)), 0);
    EXPECT_EQ(points.Add(Vector3f(0.101f, 0, 0)), 0) << "welded across a cell boundary";
    EXPECT_EQ(points.Add(Vector3f(-0.005f, 0, 0)), 1);
    EXPECT_EQ(points.Add(Vector3f(0.003f, 0, 0)), 1) << "welded across zero";
    EXPECT_EQ(points.Add(Vector3f(0.02f, 0, 0)), 2);

    CarvePolySet set;
    set.Init(1.0f); // tile size 16384
    EXPECT_EQ(set.WeldVertex(Vector3f(0, 0, 0)), 0);
    EXPECT_EQ(set.WeldVertex(Vector3f(1, 0, 0)), 1) << "exactly the tolerance away: not welded";
    // This point is 0.707 from vertex 0 and about 1.58 from vertex 1, so one candidate remains.
    // The next point is 0.707 from both, and there the search order decides.
    EXPECT_EQ(set.WeldVertex(Vector3f(-0.5f, 0, -0.5f)), 0);
    EXPECT_EQ(set.WeldVertex(Vector3f(0.5f, 0, 0.5f)), 1) << "the bucket chain's first: the later vertex";
    EXPECT_EQ(set.WeldVertex(Vector3f(-9.5f, 0, 0)), 2);
    EXPECT_EQ(set.WeldVertex(Vector3f(-10.2f, 0, 0)), 2) << "neighbouring cells are searched";
}

TEST(TileSurfaceIndex, TreesQueriesAndHeights)
{
    // The counts stand on both sides of the limit for a tree: 6 triangles get none, while 7 and 12
    // get one leaf per triangle and 2n - 1 nodes, so 13 and 23.
    for (int triangles : {6, 7, 12})
    {
        const std::vector<unsigned char> blob = StripTile(triangles);
        ParsedTile tile;
        ASSERT_TRUE(ParseTileBlob(blob.data(), int64_t(blob.size()), tile));
        TileSurface surface;
        BuildTileSurface(surface, tile, Vector3f::zero);
        ASSERT_EQ(surface.polys.size(), 1u);
        const SurfacePoly& poly = surface.polys[0];
        EXPECT_EQ(poly.nodeCount, triangles > 6 ? 2 * triangles - 1 : 0) << triangles;
        if (triangles == 7)
            EXPECT_EQ(surface.nodes[0].index, -12) << "the root stands for 12 nodes below it";
        // Whatever the tree, a query hands exactly the triangles whose boxes reach the query box.
        const float starts[] = {-1.0f, 0.5f, 1.0f, 2.25f, 3.0f, 5.9f};
        for (float x : starts)
        {
            TriangleList list;
            QuerySurfaceTriangles(surface, poly, Vector3f(x, -5, 0.2f), Vector3f(x + 0.5f, 5, 0.4f), list);
            std::set<int> expected;
            // Works out the expected triangles without the tree. Comparing x is enough, because
            // the query box covers the strip's heights and its z range of 0.2 to 0.4 meets the
            // bounds of each triangle.
            for (int t = 0; t < triangles; ++t)
            {
                float lo = 1e9f, hi = -1e9f;
                for (int c = 0; c < 3; ++c)
                {
                    lo = std::min(lo, surface.TriangleVertex(poly, t, c).x);
                    hi = std::max(hi, surface.TriangleVertex(poly, t, c).x);
                }
                if (!(x > hi || lo > x + 0.5f))
                    expected.insert(t);
            }
            // Without a tree the polygon's triangles are handed over together, even those whose
            // boxes the query misses.
            if (poly.nodeCount == 0)
            {
                expected.clear();
                for (int t = 0; t < triangles; ++t)
                    expected.insert(t);
            }
            EXPECT_EQ(list.handed, expected) << triangles << " triangles, box at " << x;
        }
        // Heights: on the slope inside, and from the nearest edge outside.
        SurfaceHeightSampler inside(Vector3f(1.5f, 9, 0.5f), 9, 3.4028235e38f);
        QuerySurfaceTriangles(surface, poly, Vector3f(1.4f, 0, 0.4f), Vector3f(1.6f, 0, 0.6f), inside);
        EXPECT_NEAR(inside.Height(), 0.15f, 1e-5f);
        // The point lies at z = 1.5, past the strip's edge at z = 1. The nearest surface point is
        // at x = 1, where the height is 0.1.
        SurfaceHeightSampler outside(Vector3f(1.0f, 9, 1.5f), 9, 3.4028235e38f);
        QuerySurfaceTriangles(surface, poly, Vector3f(-10, 0, -10), Vector3f(10, 0, 10), outside);
        EXPECT_NEAR(outside.Height(), 0.1f, 1e-5f) << "beyond the strip's far edge";
        SurfaceHeightSampler none(Vector3f(1.0f, 9, 1.5f), 9, 3.4028235e38f);
        EXPECT_EQ(none.Height(), 9.0f) << "no triangle: the point keeps its height";
    }
}

TEST(CarveClip, PolygonsAgainstPlanes)
{
    const Vector3f triangle[3] = {Vector3f(0, 0, 0), Vector3f(0, 0, 2), Vector3f(2, 0, 0)};
    CarvePlane minusX; // inside where x <= 1
    minusX.nx = 1;
    minusX.d = -1;
    Vector3f out[kMaxClipVertices];
    int count = 0;
    EXPECT_EQ(ClipPolygonByPlane(triangle, 3, minusX, out, count), 0);
    // The corner at x = 2 is cut off, and the two edges that met there each gain a point at x = 1:
    // 3 - 1 + 2 = 4.
    EXPECT_EQ(count, 4);
    CarvePlane far = minusX;
    // With d = -5 the inside reaches to x = 5 and holds the whole triangle; with d = 5 it ends at
    // x = -5 and holds none of it.
    far.d = -5;
    EXPECT_EQ(ClipPolygonByPlane(triangle, 3, far, out, count), -1);
    far.d = 5;
    EXPECT_EQ(ClipPolygonByPlane(triangle, 3, far, out, count), 1);
    CarvePlane up; // the triangle lies on the plane: inside
    up.ny = 1;
    EXPECT_EQ(ClipPolygonByPlane(triangle, 3, up, out, count), -1);

    Vector3f polygon[kMaxClipVertices] = {triangle[0], triangle[1], triangle[2]};
    Vector3f scratch[kMaxClipVertices];
    int n = 3;
    far.d = 5;
    // The first plane leaves four vertices and the second rejects them, so the count must drop to
    // 0 after a clip that succeeded.
    ClipPolygonByPlanes(polygon, n, {minusX, far}, scratch);
    EXPECT_EQ(n, 0) << "outside any plane empties it";
}

TEST(CarvePolygonSet, CleanUpWeldsSliversAndLinksNeighbours)
{
    CarvePolySet set;
    set.Init(0.01f);
    // Two squares side by side, a sliver along the right one's top edge, a triangle wound the
    // wrong way and an unused vertex.
    const Vector3f points[] = {Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 1), Vector3f(1, 0, 0),
                               Vector3f(2, 0, 1), Vector3f(2, 0, 0), Vector3f(5, 0, 5), Vector3f(1.9f, 0, 1.0000001f),
                               Vector3f(7, 0, 7), Vector3f(8, 0, 7), Vector3f(7, 0, 8)};
    for (const Vector3f& p : points)
        set.AddVertex(p);
    // The squares share vertices 2 and 3 and list that edge in opposite directions, which is what
    // links them as neighbours. The sliver uses two corners of the right square and vertex 7,
    // which lies barely above the edge between them.
    const uint16_t left[] = {0, 1, 2, 3}, right[] = {3, 2, 4, 5}, sliver[] = {2, 7, 4};
    const uint16_t backwards[] = {8, 9, 10};
    set.AddPoly(left, 4, 0);
    set.AddPoly(backwards, 3, 1);
    set.AddPoly(right, 4, 2);
    set.AddPoly(sliver, 3, 3);
    EXPECT_TRUE(set.IsDegeneratePoly(set.polys[1])) << "wrong winding";
    EXPECT_TRUE(set.IsDegeneratePoly(set.polys[3])) << "a sliver";
    EXPECT_FALSE(set.IsDegeneratePoly(set.polys[0]));
    set.CleanUp();
    ASSERT_EQ(set.polys.size(), 2u);
    EXPECT_EQ(set.vertices.size(), 6u) << "the unused vertices and the sliver's own vertex are gone";
    // Vertices follow first use: the left square's corners are 0 to 3.
    EXPECT_EQ(set.vertices[0], Vector3f(0, 0, 0));
    EXPECT_EQ(set.vertices[2], Vector3f(1, 0, 1));
    for (size_t i = 0; i < set.polys.size(); ++i)
    {
        const CarvePoly& poly = set.polys[i];
        for (int k = 0; k < poly.vertCount; ++k)
        {
            if (poly.neis[k] == 0)
                continue;
            // Neighbour entries hold the polygon index plus 1, with 0 for none. A link counts as
            // sound if the other polygon has an edge with the same two vertices in reverse order
            // that points back.
            const CarvePoly& other = set.polys[poly.neis[k] - 1u];
            bool back = false;
            for (int e = 0; e < other.vertCount; ++e)
                back |= other.neis[e] == i + 1 && other.verts[e] == poly.verts[(k + 1) % poly.vertCount] &&
                        other.verts[(e + 1) % other.vertCount] == poly.verts[k];
            EXPECT_TRUE(back) << "polygon " << i << " edge " << k;
        }
    }
    // The left square touches its neighbour along one edge, so exactly one of its entries is set.
    EXPECT_EQ(
        std::count_if(std::begin(set.polys[0].neis), std::end(set.polys[0].neis), [](uint16_t n) { return n != 0; }),
        1);
}

// Checks cutting by area, which does not depend on how the remainder is split into pieces. Each
// piece must also be convex, have 3 to 6 corners and keep the source index of the square.
TEST(PolygonCarvingCuts, RegionsCutSquares)
{
    const auto makeSet = [](CarvePolySet& set) {
        set.Init(0.001f);
        for (const Vector3f& p : {Vector3f(0, 0, 0), Vector3f(0, 0, 4), Vector3f(4, 0, 4), Vector3f(4, 0, 0)})
            set.AddVertex(p);
        const uint16_t square[] = {0, 1, 2, 3};
        set.AddPoly(square, 4, 0);
    };
    const auto region = [](const std::vector<Vector3f>& outline) {
        CarveRegion r;
        AppendOutlinePlanes(outline, r.planes);
        // The list names source polygons, and the square was added with source 0, so its pieces
        // still match when a second region comes along.
        r.polys = {0};
        return r;
    };
    const auto square = [](float x0, float z0, float x1, float z1) {
        return std::vector<Vector3f>{Vector3f(x0, 0, z0), Vector3f(x0, 0, z1), Vector3f(x1, 0, z1),
                                     Vector3f(x1, 0, z0)};
    };
    struct Case
    {
        const char* name;
        std::vector<Vector3f> prism;
        bool cut;
        float remainingArea;
    };
    // The areas are 16 minus the overlap: the hole takes 2 x 2, the corner 1 x 1 and the strip 4 x
    // 1. Touching one corner removes no area but still counts as a cut, because the inside part is
    // a single point and the square is split into triangles around it.
    const Case cases[] = {
        {"a hole in the middle", square(1, 1, 3, 3), true, 12.0f},
        {"the whole square", square(-1, -1, 5, 5), true, 0.0f},
        {"a corner bitten off", square(3, 3, 6, 6), true, 15.0f},
        {"a strip across", square(-1, 1, 5, 2), true, 12.0f},
        {"touching one corner only", square(4, 4, 6, 6), true, 16.0f},
        {"missing the square", square(5, 5, 6, 6), false, 16.0f},
    };
    for (const Case& c : cases)
    {
        CarvePolySet set;
        makeSet(set);
        EXPECT_EQ(CarvePolys(set, {region(c.prism)}), c.cut) << c.name;
        float area = 0.0f;
        for (size_t i = 0; i < set.polys.size(); ++i)
        {
            const std::vector<Vector3f> piece = set.GetPolyVertices(int(i));
            EXPECT_GE(piece.size(), 3u) << c.name;
            EXPECT_LE(piece.size(), 6u) << c.name;
            EXPECT_TRUE(IsConvexPolygon(piece)) << c.name << " piece " << i;
            EXPECT_EQ(set.sourcePoly[i], 0);
            area += PolygonArea2D(piece);
        }
        EXPECT_NEAR(area, c.remainingArea, 1e-3f) << c.name;
    }

    // A piece of the first cut is cut again by the second region.
    CarvePolySet twice;
    makeSet(twice);
    // The regions remove x from 0 to 1 and from 3 to 4, leaving a 2 x 4 strip of area 8. The
    // second region reaches its target only through pieces the first one made.
    EXPECT_TRUE(CarvePolys(twice, {region(square(-1, -1, 1, 5)), region(square(3, -1, 5, 5))}));
    float area = 0.0f;
    for (size_t i = 0; i < twice.polys.size(); ++i)
        area += PolygonArea2D(twice.GetPolyVertices(int(i)));
    EXPECT_NEAR(area, 8.0f, 1e-3f);

    // Triangles merge into a square only when the merged corners stay convex.
    const CarvePiece a = {Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 1)};
    const CarvePiece b = {Vector3f(0, 0, 0), Vector3f(1, 0, 1), Vector3f(1, 0, 0)};
    CarvePiece merged;
    ASSERT_TRUE(TryMergePolygons(a, b, merged));
    EXPECT_EQ(merged.size(), 4u);
    // The corner at (1, 1) would remain in the merged outline with a doubled area of about
    // 0.00001, far below the 0.01 that IsConvexPolygon asks for.
    const CarvePiece flat = {Vector3f(0, 0, 0), Vector3f(1, 0, 1), Vector3f(2, 0, 2.00001f)};
    const CarvePiece under = {Vector3f(0, 0, 0), Vector3f(2, 0, 2.00001f), Vector3f(2, 0, 0)};
    EXPECT_FALSE(TryMergePolygons(under, flat, merged)) << "a corner of area at most 0.01 stays split";
    EXPECT_TRUE(IsDegenerateTriangle(Vector3f(0, 0, 0), Vector3f(1, 1, 1), Vector3f(2, 2, 2)));
}

TEST(PolygonCarvingCuts, CutsPastTheLimitsAreRefused)
{
    // A 30-sided prism over a square: 4 vertices + 30 planes would pass the 32-entry clip buffers.
    CarvePolySet set;
    set.Init(0.001f);
    for (const Vector3f& p : {Vector3f(0, 0, 0), Vector3f(0, 0, 4), Vector3f(4, 0, 4), Vector3f(4, 0, 0)})
        set.AddVertex(p);
    const uint16_t square[] = {0, 1, 2, 3};
    set.AddPoly(square, 4, 0);
    CarveRegion many;
    std::vector<Vector3f> outline;
    for (int i = 0; i < 30; ++i)
    {
        // The negative angle winds the outline the same way as the square's corners. The circle
        // has radius 1 around the square's centre, so the prism does overlap the polygon and the
        // refusal comes from the vertex limit.
        const float angle = -6.2831853f * float(i) / 30.0f;
        outline.push_back(Vector3f(2 + std::cos(angle), 0, 2 + std::sin(angle)));
    }
    AppendOutlinePlanes(outline, many.planes);
    many.polys = {0};
    EXPECT_FALSE(CarvePolys(set, {many}));
    EXPECT_TRUE(set.Overflowed());
    EXPECT_EQ(set.polys.size(), 1u) << "the polygon is left whole";

    // Vertex numbers are 16-bit.
    CarvePolySet full;
    full.Init(0.001f);
    // Fills the set with points one unit apart, 256 to a row, so none coincide and the returned
    // index must equal the loop counter.
    for (int i = 0; i < kMaxCarveVertices; ++i)
        ASSERT_EQ(full.AddVertex(Vector3f(float(i % 256), 0, float(i / 256))), i);
    EXPECT_FALSE(full.Overflowed());
    EXPECT_EQ(full.AddVertex(Vector3f(-5, 0, -5)), -1);
    EXPECT_EQ(full.WeldVertex(Vector3f(-7, 0, -7)), -1);
    EXPECT_TRUE(full.Overflowed());
    // The point (3, 2) was added in row 2 at column 3, which is index 515. Finding it needs no new
    // vertex, so the full set still answers.
    EXPECT_EQ(full.WeldVertex(Vector3f(3, 0, 2)), 2 * 256 + 3) << "existing vertices are still found";
}

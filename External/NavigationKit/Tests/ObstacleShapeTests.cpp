// Obstacle shape geometry: half sizes of boxes and capsules whatever their rotation, hulls in the
// x-z plane, a box's footprint inside an agent's height band, capsule footprints above, inside and
// below the band, and how deep an agent's circle reaches into a footprint.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "External/NavigationKit/NavGeometry.h"
#include "External/NavigationKit/ObstacleShape.h"

namespace
{
// Uses the world axes, so the box is unrotated and its corners are simply the centre plus or minus
// the extents.
void Corners(const Vector3f& center, const Vector3f& extents, Vector3f out[8])
{
    const Vector3f axes[3] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    OrientedBoxCorners(center, extents, axes, out);
}
} // namespace

TEST(ObstacleShape, HalfSizesFollowTheRotation)
{
    // The y extent is half the whole height, caps included. Here it is 0.5, less than the radius
    // of 1, so the radius wins and the shape is a sphere of half size 1 on each axis.
    EXPECT_EQ(CapsuleHalfSize(Vector3f(1, 0.5f, 1), Vector3f(0, 1, 0)), Vector3f(1, 1, 1)) << "a sphere";
    EXPECT_EQ(CapsuleHalfSize(Vector3f(1, 0.5f, 1), Vector3f(1, 0, 0)), Vector3f(1, 1, 1)) << "whatever its rotation";
    EXPECT_EQ(CapsuleHalfSize(Vector3f(0.5f, 2, 0.5f), Vector3f(0, 1, 0)), Vector3f(0.5f, 2, 0.5f));
    // The long half of 2 moves to the x axis, and the radius of 0.5 is left for the other two.
    EXPECT_EQ(CapsuleHalfSize(Vector3f(0.5f, 2, 0.5f), Vector3f(1, 0, 0)), Vector3f(2, 0.5f, 0.5f)) << "lying down";
    const Vector3f extents(1, 2, 3);
    EXPECT_EQ(BoxHalfSize(extents, Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)), Vector3f(1, 2, 3));
    // The box's x axis points along -z and its z axis along +x, so extent 1 lands on z and extent
    // 3 on x. The sign of an axis must not matter, or the half size would turn negative.
    EXPECT_EQ(BoxHalfSize(extents, Vector3f(0, 0, -1), Vector3f(0, 1, 0), Vector3f(1, 0, 0)), Vector3f(3, 2, 1))
        << "turned a quarter about y";
}

TEST(ObstacleShape, HullsKeepTheOutlineInTheWinding)
{
    // The input is unsorted: four corners of a unit square, its centre and the middle of one edge.
    const std::vector<Vector3f> hull = ConvexHull2D({Vector3f(1, 0, 1), Vector3f(0, 0, 0), Vector3f(0.5f, 0, 0.5f),
                                                     Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0.5f, 0, 0)});
    // This has to stop the test on failure, because the loop below indexes modulo 4.
    ASSERT_EQ(hull.size(), 4u) << "the centre and the collinear edge point are dropped";
    EXPECT_EQ(hull[0], Vector3f(0, 0, 0)) << "starting at the smallest (x, z)";
    // A strictly positive area at each corner proves both the winding and that no three
    // neighbouring points lie on a line.
    for (size_t i = 0; i < hull.size(); ++i)
        EXPECT_GT(TriArea2D(hull[i], hull[(i + 1) % 4], hull[(i + 2) % 4]), 0.0f) << i;
    EXPECT_TRUE(ConvexHull2D({}).empty());
}

TEST(ObstacleShape, BoxFootprintsInsideTheBand)
{
    Vector3f corners[8];
    Corners(Vector3f(0, 1, 0), Vector3f(1, 1, 1), corners); // y from 0 to 2
    struct Case
    {
        const char* name;
        float ymin, ymax;
        size_t points;
        int segments;
    };
    // The middle band cuts the four upright edges at two heights, which gives 8 points; the band
    // around the box gives its 8 corners. In both cases pairs of points share x and z, so the
    // outline has 4 sides. A band that merely touches the top or bottom face gives nothing.
    const Case cases[] = {
        {"band through the middle", 0.5f, 1.5f, 8, 4},
        {"band around the whole box", -1, 3, 8, 4},
        {"band above the box", 3, 5, 0, 0},
        {"band ending at the top: the corners are not inside", 2, 4, 0, 0},
        {"band starting at the bottom", -2, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(BoxSlabFootprint(corners, 8, c.ymin, c.ymax).size(), c.points) << c.name;
        std::vector<Vector3f> starts, ends, hull;
        EXPECT_EQ(BoxFootprintSegments(corners, 8, c.ymin, c.ymax, 0.5f, starts, ends, hull), c.segments) << c.name;
        // The outline starts at (-1, -1) and its first side runs along x = -1. Pushing it out by
        // 0.5 moves x to -1.5 and leaves z alone, so sides are shifted but not lengthened.
        if (c.segments == 4)
            EXPECT_EQ(starts[0], Vector3f(-1.5f, 0, -1)) << c.name << ": the edge at x -1 pushed outward";
    }
    EXPECT_TRUE(BoxSlabFootprint(corners, 7, 0, 2).empty()) << "only a box of 8 corners";
}

TEST(ObstacleShape, AgentsReachIntoFootprints)
{
    // The corners go round in the winding that gives a positive area, the same one the hull
    // function produces; the assertion below confirms it.
    const std::vector<Vector3f> square = {Vector3f(-1, 0, -1), Vector3f(-1, 0, 1), Vector3f(1, 0, 1),
                                          Vector3f(1, 0, -1)};
    ASSERT_GT(TriArea2D(square[0], square[1], square[2]), 0.0f);
    struct Case
    {
        const char* name;
        Vector3f p;
        bool inside;
        float depth;
    };
    // Depth is the agent's radius plus the distance to the nearest edge when inside, or minus it
    // when outside. At x = 0.8 that is 0.5 + 0.2 = 0.7, at x = 1.3 it is 0.5 - 0.3 = 0.2, and at
    // the centre 0.5 + 1 = 1.5.
    const Case cases[] = {
        {"inside, near the +x edge", Vector3f(0.8f, 0, 0), true, 0.2f + 0.5f},
        {"outside, within the radius", Vector3f(1.3f, 0, 0), true, 0.2f},
        {"outside, beyond the radius", Vector3f(2, 0, 0), false, 0.0f},
        {"at the centroid: the edge from the last vertex", Vector3f(0, 0, 0), true, 1.5f},
    };
    for (const Case& c : cases)
    {
        // Starts at a value no case expects, so the function has to write the depth even when it
        // returns false.
        float depth = -1.0f;
        EXPECT_EQ(ConvexPolygonPenetration(square, c.p, 0.5f, depth), c.inside) << c.name;
        EXPECT_NEAR(depth, c.depth, 1e-5f) << c.name;
    }
}

TEST(ObstacleShape, CapsuleFootprintsAboveInsideAndBelowTheBand)
{
    const Vector3f upright(0, 1, 0), lying(1, 0, 0);
    struct Case
    {
        const char* name;
        Vector3f center, extents, axis;
        float ymin, ymax;
        int kind;
        float radius;
    };
    // Kind 2 is a capsule whose core reaches the band, kind 1 one that dips in with a round cap
    // only, and kind 0 one that misses it. For kind 1 the radius is that of the cap's circle at
    // the band's edge. In the second row the cap's centre is at 2.2 - 0.5 = 1.7, 0.2 above the
    // band, giving sqrt(0.25 - 0.04). In the fourth it is 0.3 below, giving sqrt(0.25 - 0.09) =
    // 0.4.
    const Case cases[] = {
        {"upright through the band", Vector3f(0, 1, 0), Vector3f(0.5f, 1, 0.5f), upright, 0, 2, 2, 0.5f},
        {"upright, above the band by less than r", Vector3f(0, 2.2f, 0), Vector3f(0.5f, 1, 0.5f), upright, 0, 1.5f, 1,
         std::sqrt(0.25f - 0.04f)},
        {"upright, far above", Vector3f(0, 5, 0), Vector3f(0.5f, 1, 0.5f), upright, 0, 1.5f, 0, 0.0f},
        {"upright, below by less than r", Vector3f(0, -1, 0), Vector3f(0.5f, 1, 0.5f), upright, -0.2f, 2, 1, 0.4f},
        {"lying on its side in the band", Vector3f(0, 0.5f, 0), Vector3f(0.5f, 2, 0.5f), lying, 0, 2, 2, 0.5f},
    };
    for (const Case& c : cases)
    {
        const CapsuleFootprint footprint = CapsuleSlabFootprint(c.center, c.extents, c.axis, c.ymin, c.ymax);
        EXPECT_EQ(footprint.kind, c.kind) << c.name;
        // For kind 0 the radius is compared with itself, which leaves it unchecked.
        EXPECT_NEAR(footprint.radius, c.kind == 0 ? footprint.radius : c.radius, 1e-5f) << c.name;
    }
    float depth = 0.0f;
    EXPECT_TRUE(CapsuleFootprintPenetration(Vector3f(0, 1, 0), Vector3f(0.5f, 1, 0.5f), upright, Vector3f(0.8f, 0, 0),
                                            0.5f, 0, 2, depth));
    // The two radii add up to 1.0 and the centres are 0.8 apart, so they overlap by 0.2.
    EXPECT_NEAR(depth, 0.2f, 1e-5f);
    EXPECT_FALSE(CapsuleFootprintPenetration(Vector3f(0, 1, 0), Vector3f(0.5f, 1, 0.5f), upright, Vector3f(2, 0, 0),
                                             0.5f, 0, 2, depth));
    // The variable still held 0.2 from the call before, so this shows that a miss resets it to
    // zero.
    EXPECT_EQ(depth, 0.0f);
}

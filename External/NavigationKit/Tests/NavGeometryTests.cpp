// The navigation geometry helpers at their tolerances: triangle heights, segment distances,
// clipping, polygon overlap, border profiles, equal points and interval lists.
#include <gtest/gtest.h>
#include "Runtime/Foundation/Math/Vector2.h"
#include "External/NavigationKit/NavGeometry.h"

namespace
{
// Edge k runs from corner k to the next: 0 is west (x = 0), 1 north, 2 east, and 3 south, closing
// back to corner 0. The edge numbers and array indices expected below depend on this order.
const Vector3f kSquare[] = {Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 1), Vector3f(1, 0, 0)};
}

TEST(NavGeometry, HeightOnTriangleKeepsItsTolerance)
{
    // The plane through these corners has height 1 + 2x + z, from which the expected heights
    // follow.
    const Vector3f a(0, 1, 0), b(0, 2, 1), c(1, 3, 0);
    struct Case
    {
        Vector3f p;
        bool inside;
        float height;
    };
    // The first point gives 1 + 0.25 + 0.5 = 1.75. The second lies 0.00005 outside the edge x = 0
    // and still counts, at 1 + 0.5 - 0.0001 = 1.4999; 0.001 outside is too far. The last has x + z
    // = 1.2, beyond the slanted edge.
    const Case cases[] = {
        {Vector3f(0.25f, 0, 0.25f), true, 1.0f + 0.25f * 1.0f + 0.25f * 2.0f},
        {Vector3f(-0.00005f, 0, 0.5f), true, 1.4999f},
        {Vector3f(-0.001f, 0, 0.5f), false, 0.0f},
        {Vector3f(0.6f, 0, 0.6f), false, 0.0f},
    };
    for (const Case& c2 : cases)
    {
        float height = 0.0f;
        EXPECT_EQ(HeightOnTriangle(c2.p, a, b, c, height), c2.inside) << c2.p.x << "," << c2.p.z;
        if (c2.inside)
            EXPECT_NEAR(height, c2.height, 1e-4f);
    }
}

TEST(NavGeometry, SegmentDistancesClampTheirParameter)
{
    struct Case
    {
        bool threeD;
        Vector3f p, a, b;
        float distanceSqr, t;
    };
    // Third row: t = (2 + 12 + 2) / 24 = 2/3, so the nearest point is (4/3, 8/3, 4/3), off by 1/3
    // on each axis, and the squared distance is 3/9. The 2D rows ignore y. In the fifth the
    // unclamped t would be -1.5; held at 0, it leaves 3 squared = 9.
    const Case cases[] = {
        {true, Vector3f(0, 1, 0), Vector3f(0, 0, 0), Vector3f(0, 2, 0), 0.0f, 0.5f},
        {true, Vector3f(1, 2, 1), Vector3f(0, 0, 0), Vector3f(2, 4, 2), 0.0f, 0.5f},
        {true, Vector3f(1, 3, 1), Vector3f(0, 0, 0), Vector3f(2, 4, 2), 1.0f / 3.0f, 2.0f / 3.0f},
        {false, Vector3f(1, 9, 1), Vector3f(0, 0, 0), Vector3f(2, 4, 0), 1.0f, 0.5f},
        {false, Vector3f(-3, 0, 0), Vector3f(0, 0, 0), Vector3f(2, 0, 0), 9.0f, 0.0f},
        {false, Vector3f(1, 0, 1), Vector3f(0, 0, 0), Vector3f(0, 5, 0), 2.0f, 0.0f}, // zero length in 2D
    };
    for (const Case& c : cases)
    {
        // Starts outside the 0 to 1 range, so a t that was never written fails the comparison.
        float t = -1.0f;
        const float d = c.threeD ? DistPointSegSqr(c.p, c.a, c.b, t) : DistPointSegSqr2D(c.p, c.a, c.b, t);
        EXPECT_NEAR(d, c.distanceSqr, 1e-5f);
        EXPECT_NEAR(t, c.t, 1e-5f);
    }
}

TEST(NavGeometry, ClipSegmentToPolyReportsEntryAndExitEdges)
{
    struct Case
    {
        const char* name;
        Vector3f p0, p1;
        bool hit;
        float tmin, tmax;
        int entry, exit;
    };
    // The crossing segment is 3 long and meets x = 0 after 1 and x = 1 after 2, hence 1/3 and 2/3,
    // entering by edge 0 and leaving by edge 2. An edge of -1 means that end lies inside the
    // polygon.
    const Case cases[] = {
        {"inside", Vector3f(0.2f, 0, 0.2f), Vector3f(0.8f, 0, 0.7f), true, 0.0f, 1.0f, -1, -1},
        {"across west to east", Vector3f(-1, 0, 0.5f), Vector3f(2, 0, 0.5f), true, 1.0f / 3, 2.0f / 3, 0, 2},
        {"misses", Vector3f(-1, 0, 2), Vector3f(2, 0, 2), false, 0, 0, 0, 0},
        {"parallel outside", Vector3f(-1, 0, 0.5f), Vector3f(-1, 0, 0.9f), false, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SegmentClip clip;
        ASSERT_EQ(ClipSegmentToPoly(c.p0, c.p1, kSquare, 4, clip), c.hit) << c.name;
        if (!c.hit)
            continue;
        EXPECT_NEAR(clip.tmin, c.tmin, 1e-5f) << c.name;
        EXPECT_NEAR(clip.tmax, c.tmax, 1e-5f) << c.name;
        EXPECT_EQ(clip.entryEdge, c.entry) << c.name;
        EXPECT_EQ(clip.exitEdge, c.exit) << c.name;
    }
}

TEST(NavGeometry, PolygonTestsAndOverlapMargins)
{
    EXPECT_TRUE(PointInConvexPoly(Vector3f(0.5f, 7, 0.5f), kSquare, 4));
    EXPECT_FALSE(PointInConvexPoly(Vector3f(1.5f, 0, 0.5f), kSquare, 4));
    // With no vertices there is no edge to be outside of, so the answer is true.
    EXPECT_TRUE(PointInConvexPoly(Vector3f(9, 9, 9), kSquare, 0));
    EXPECT_GT(TriArea2D(kSquare[0], kSquare[1], kSquare[2]), 0.0f);

    // This square shares just the line x = 1 with kSquare, which is no overlap; the next one
    // reaches 0.1 into it.
    const Vector3f touching[] = {Vector3f(1, 0, 0), Vector3f(1, 0, 1), Vector3f(2, 0, 1), Vector3f(2, 0, 0)};
    const Vector3f overlapping[] = {Vector3f(0.9f, 0, 0), Vector3f(0.9f, 0, 1), Vector3f(2, 0, 1), Vector3f(2, 0, 0)};
    EXPECT_FALSE(OverlapConvexPolys2D(kSquare, 4, touching, 4));
    EXPECT_TRUE(OverlapConvexPolys2D(kSquare, 4, overlapping, 4));

    float distances[4], ts[4];
    EXPECT_TRUE(DistPointPolyEdgesSqr(Vector3f(0.5f, 0, 0.25f), kSquare, 4, distances, ts));
    EXPECT_NEAR(distances[3], 0.0625f, 1e-6f); // the south edge, from corner 3 to corner 0
    // The distances are filled in for an outside point too: it is 1 from the east edge, halfway
    // along it.
    EXPECT_FALSE(DistPointPolyEdgesSqr(Vector3f(2, 0, 0.5f), kSquare, 4, distances, ts));
    EXPECT_NEAR(distances[2], 1.0f, 1e-6f);
    EXPECT_NEAR(ts[2], 0.5f, 1e-6f);

    EXPECT_TRUE(PointsEqual(Vector3f(1, 1, 1), Vector3f(1, 1, 1.00005f)));
    EXPECT_FALSE(PointsEqual(Vector3f(1, 1, 1), Vector3f(1, 1, 1.0001f)));
}

TEST(NavGeometry, ProfilesOverlapWhenTheirHeightsMeetOnACommonStretch)
{
    const Vector2f flat[] = {Vector2f(0, 0), Vector2f(10, 0)};
    struct Case
    {
        const char* name;
        std::vector<Vector2f> other;
        bool overlap;
    };
    // The last argument, 0.1, applies to both profiles, so heights up to 0.2 apart meet: 0.19 does
    // and 0.21 does not. The crossing profile is 1 away at both its ends but passes height 0 at x
    // = 3. A shared end point or a single point gives no common stretch.
    const Case cases[] = {
        {"same height", {Vector2f(2, 0), Vector2f(4, 0)}, true},
        {"within twice the tolerance", {Vector2f(2, 0.19f), Vector2f(4, 0.19f)}, true},
        {"above it", {Vector2f(2, 0.21f), Vector2f(4, 0.21f)}, false},
        {"crossing", {Vector2f(2, -1), Vector2f(4, 1)}, true},
        {"touching at an end only", {Vector2f(10, 0), Vector2f(12, 0)}, false},
        {"one point", {Vector2f(2, 0)}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OverlapProfiles(flat, 2, c.other.data(), int(c.other.size()), 0.01f, 0.1f), c.overlap) << c.name;
}

TEST(NavGeometry, IntervalsStayOrderedAndBounded)
{
    NavInterval intervals[kMaxIntervals];
    int count = 0;
    InsertInterval(intervals, count, 50, 60, 1);
    InsertInterval(intervals, count, 0, 10, 2);
    InsertInterval(intervals, count, 20, 30, 3);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(intervals[0].ref, 2u);
    EXPECT_EQ(intervals[1].ref, 3u);
    EXPECT_EQ(intervals[2].ref, 1u);
    while (count < kMaxIntervals)
        InsertInterval(intervals, count, 100, 110, 9);
    // A full array drops the new interval, even one that would sort near the front.
    InsertInterval(intervals, count, 0, 1, 10);
    EXPECT_EQ(count, kMaxIntervals);
    EXPECT_EQ(intervals[0].ref, 2u);

    const Vector3f axes[3] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    Vector3f corners[8];
    // The checked corners read the index as bits for +x, +y and +z: 5 is binary 101, so x = 1 + 1,
    // y = 2 - 2 and z = 3 + 3.
    OrientedBoxCorners(Vector3f(1, 2, 3), Vector3f(1, 2, 3), axes, corners);
    EXPECT_EQ(corners[0], Vector3f(0, 0, 0));
    EXPECT_EQ(corners[5], Vector3f(2, 0, 6));
    EXPECT_EQ(corners[7], Vector3f(2, 4, 6));
}

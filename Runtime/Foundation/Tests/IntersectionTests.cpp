// Point, box, sphere, ray, segment and triangle tests, with their hit and miss conventions at
// the boundaries.
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/Foundation/Math/Intersection.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Tests/MathTestUtility.h"

using MathTest::Near;

namespace
{
// The box from (-1, -1, -1) to (1, 1, 1).
const AABB kUnitBox(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
// Put into out parameters before a call, so that a test can tell a value the call wrote from one
// it left alone. None of the expected results equals it.
const float kUntouched = -12345.0f;
}

TEST(Intersection, ClosestPointAndSquaredDistanceToABox)
{
    // The second argument is the half size, so this box spans (0, -1, -2) to (2, 3, 4), with a
    // different length on each axis.
    const AABB box(Vector3f(1, 1, 1), Vector3f(1, 2, 3));
    struct Case
    {
        Vector3f point;
        Vector3f closest;
        float sqrDistance;
    };
    // The closest point is the point clamped to the box on each axis. (-1, -3, 1) goes to (0, -1,
    // 1), which is off by 1 and 2, so the squared distance is 1 + 4 = 5; (3, 4, -4) is off by 1, 1
    // and 2, which gives 6.
    const Case cases[] = {
        {{1.5f, 0.5f, 2}, {1.5f, 0.5f, 2}, 0}, // inside: the point itself
        {{2, 3, 4}, {2, 3, 4}, 0},             // on a corner
        {{5, 1, 1}, {2, 1, 1}, 9},             // beyond one face
        {{-1, -3, 1}, {0, -1, 1}, 5},          // beyond an edge
        {{3, 4, -4}, {2, 3, -2}, 6},           // beyond a corner
    };
    for (const Case& c : cases)
    {
        Vector3f closest(kUntouched, 0, 0);
        float sqrDistance = kUntouched;
        CalculateClosestPoint(c.point, box, closest, sqrDistance);
        EXPECT_EQ(closest, c.closest) << c.point.x << " " << c.point.y << " " << c.point.z;
        EXPECT_EQ(sqrDistance, c.sqrDistance);
        EXPECT_EQ(CalculateSqrDistancePointAABB(c.point, box), c.sqrDistance);
    }
}

TEST(Intersection, ContainmentIncludesTheFaces)
{
    struct PointCase
    {
        Vector3f point;
        bool contained;
    };
    const PointCase points[] = {
        {{0, 0, 0}, true},        {{1, 0, 0}, true},         {{-1, -1, 1}, true},
        {{1.0001f, 0, 0}, false}, {{0, -1.0001f, 0}, false}, {{0, 0, 2}, false},
    };
    for (const PointCase& c : points)
        EXPECT_EQ(kUnitBox.ContainsPoint(c.point), c.contained) << c.point.x << " " << c.point.y << " " << c.point.z;

    struct BoxCase
    {
        AABB inner;
        bool inside;
    };
    // Equal faces count as inside. The two near misses stick out by 0.1 on one axis each, one
    // upwards (0.5 + 0.6 = 1.1 on x) and one downwards (-0.5 - 0.6 = -1.1 on z), so both ends of
    // the range are checked.
    const BoxCase boxes[] = {
        {kUnitBox, true},
        {AABB(Vector3f(0.5f, 0, 0), Vector3f(0.5f, 1, 1)), true}, // shares three faces
        {AABB(Vector3f(0.5f, 0, 0), Vector3f(0.6f, 0.1f, 0.1f)), false},
        {AABB(Vector3f(0, 0, -0.5f), Vector3f(0.1f, 0.1f, 0.6f)), false},
        {AABB(Vector3f(0, 0, 0), Vector3f(2, 2, 2)), false}, // the outer box inside the inner
    };
    for (const BoxCase& c : boxes)
        EXPECT_EQ(IsAABBInsideAABB(c.inner, kUnitBox), c.inside) << c.inner.m_Center.x << " " << c.inner.m_Extent.x;
}

TEST(Intersection, BoxAgainstBoxTouchingCountsOnlyWhenInclusive)
{
    struct Case
    {
        const char* name;
        AABB other;
        bool strict, inclusive;
    };
    // Two boxes touch on an axis when their centres are as far apart as their half sizes add up
    // to, here 1 + 1 = 2. The strict test wants less than that on all three axes, the inclusive
    // one accepts equality. A gap on one axis is enough for a miss, as with 2.5 on z.
    const Case cases[] = {
        {"overlapping", AABB(Vector3f(1.5f, 0.5f, 0), Vector3f(1, 1, 1)), true, true},
        {"touching a face", AABB(Vector3f(2, 0, 0), Vector3f(1, 1, 1)), false, true},
        {"touching an edge", AABB(Vector3f(2, 2, 0), Vector3f(1, 1, 1)), false, true},
        {"apart on x", AABB(Vector3f(3, 0, 0), Vector3f(0.5f, 1, 1)), false, false},
        {"apart on z only", AABB(Vector3f(0, 0, -2.5f), Vector3f(1, 1, 1)), false, false},
        {"contained", AABB(Vector3f(0.2f, 0, 0), Vector3f(0.1f, 0.1f, 0.1f)), true, true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IntersectAABBAABB(kUnitBox, c.other), c.strict) << c.name;
        EXPECT_EQ(IntersectAABBAABB(c.other, kUnitBox), c.strict) << c.name;
        EXPECT_EQ(IntersectAABBAABBInclusive(kUnitBox, c.other), c.inclusive) << c.name;
        // The min/max form counts touching boxes as intersecting.
        EXPECT_EQ(IntersectMinMaxAABB(MinMaxAABB(kUnitBox), MinMaxAABB(c.other)), c.inclusive) << c.name;
    }
}

TEST(Intersection, MinMaxIntersectionBoxIsWrittenOnlyOnAHit)
{
    const MinMaxAABB a(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    const MinMaxAABB b(Vector3f(1, -1, 2), Vector3f(3, 1, 5));
    MinMaxAABB overlap;
    ASSERT_TRUE(IntersectMinMaxAABB(a, b, &overlap));
    EXPECT_EQ(overlap, MinMaxAABB(Vector3f(1, 0, 2), Vector3f(2, 1, 2))); // flat: they touch in z

    const MinMaxAABB apart(Vector3f(5, 5, 5), Vector3f(6, 6, 6));
    const MinMaxAABB before = overlap;
    EXPECT_FALSE(IntersectMinMaxAABB(a, apart, &overlap));
    EXPECT_EQ(overlap, before);
}

TEST(Intersection, SphereThatOnlyTouchesABoxMisses)
{
    struct Case
    {
        const char* name;
        Sphere sphere;
        bool hit;
    };
    // The distance from the centre to the box must be less than the radius. At (3, 0, 0) it is 2,
    // so radius 2 misses and 2.001 hits; at the corner 1.73 and 1.74 lie on either side of 1.732.
    // A zero radius on the face compares 0 with 0 and misses.
    const Case cases[] = {
        {"centre inside", Sphere(Vector3f(0.5f, 0, 0), 0.1f), true},
        {"touching a face", Sphere(Vector3f(3, 0, 0), 2), false},
        {"reaching over a face", Sphere(Vector3f(3, 0, 0), 2.001f), true},
        {"near a corner, short", Sphere(Vector3f(2, 2, 2), 1.73f), false}, // distance √3
        {"near a corner, reaching", Sphere(Vector3f(2, 2, 2), 1.74f), true},
        {"zero radius on the face", Sphere(Vector3f(1, 0, 0), 0), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IntersectAABBSphere(kUnitBox, c.sphere), c.hit) << c.name;
}

TEST(Intersection, SphereAgainstTransformedBox)
{
    Matrix4x4f uniform, mirrored, stretched, sheared;
    // A cube with half size 2 around (10, 0, 0), which the quarter turn maps onto itself. Its face
    // is at x = 12, so a sphere at x = 13.5 needs a radius over 1.5.
    uniform.SetTRS(Vector3f(10, 0, 0), AxisAngleToQuaternion(Vector3f::zAxis, kHalfPI), Vector3f(2, 2, 2));
    mirrored.SetTRS(Vector3f(0, 5, 0), Quaternionf::identity(), Vector3f(-2, 2, 2));
    // y stretched by 4, then a quarter turn about z: the world box spans x in [-4, 4], y in [-1, 1].
    stretched.SetTRS(Vector3f(0, 0, 0), AxisAngleToQuaternion(Vector3f::zAxis, kHalfPI), Vector3f(1, 4, 1));
    // Axes (1, 0, 0) and (1, 1, 0): a parallelogram with corners (±2, ±1) and (0, ±1).
    sheared.SetBasis(Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(0, 0, 1));

    struct Case
    {
        const char* name;
        Matrix4x4f m;
        // Handed to the call beside the matrix, so each row has to state the kind that fits its
        // matrix. The shear goes in as kScaleNonUniform.
        TransformType type;
        Sphere sphere;
        bool hit;
    };
    // The short and the reaching radii bracket the distance in world space. From the stretched
    // corner (4, 1) to (5, 2) it is √2 = 1.414, between 1.4 and 1.5. The slanted side is the line
    // y = x + 1, and (-1, 1) is 1/√2 = 0.707 away from it, between 0.65 and 0.75.
    const Case cases[] = {
        {"plain: short of the face", Matrix4x4f::identity, kScaleNone, Sphere(Vector3f(3, 0, 0), 1.9f), false},
        {"plain: over the face", Matrix4x4f::identity, kScaleNone, Sphere(Vector3f(3, 0, 0), 2.1f), true},
        {"uniform: short", uniform, kScaleUniform, Sphere(Vector3f(13.5f, 0, 0), 1.4f), false},
        {"uniform: over", uniform, kScaleUniform, Sphere(Vector3f(13.5f, 0, 0), 1.6f), true},
        {"mirrored: short", mirrored, kScaleUniform | kScaleMirrored, Sphere(Vector3f(-3, 5, 0), 0.9f), false},
        {"mirrored: over", mirrored, kScaleUniform | kScaleMirrored, Sphere(Vector3f(-3, 5, 0), 1.1f), true},
        {"stretched: short of the long side", stretched, kScaleNonUniform, Sphere(Vector3f(5.5f, 0, 0), 1.4f), false},
        {"stretched: over the long side", stretched, kScaleNonUniform, Sphere(Vector3f(5.5f, 0, 0), 1.6f), true},
        {"stretched: near a corner, short", stretched, kScaleNonUniform, Sphere(Vector3f(5, 2, 0), 1.4f), false},
        {"stretched: near a corner, reaching", stretched, kScaleNonUniform, Sphere(Vector3f(5, 2, 0), 1.5f), true},
        {"stretched: around the centre", stretched, kScaleNonUniform, Sphere(Vector3f(0.5f, 0, 0), 1.0f), true},
        {"sheared: short of the top", sheared, kScaleNonUniform, Sphere(Vector3f(0, 1.5f, 0), 0.45f), false},
        {"sheared: over the top", sheared, kScaleNonUniform, Sphere(Vector3f(0, 1.5f, 0), 0.55f), true},
        {"sheared: short of the slanted side", sheared, kScaleNonUniform, Sphere(Vector3f(-1, 1, 0), 0.65f), false},
        {"sheared: over the slanted side", sheared, kScaleNonUniform, Sphere(Vector3f(-1, 1, 0), 0.75f), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IntersectTransformedAABBSphere(kUnitBox, c.m, c.type, c.sphere), c.hit) << c.name;
}

TEST(Intersection, TriangleAreaAndBarycentricCoordinates)
{
    EXPECT_FLOAT_EQ(TriangleArea3D(Vector3f(0, 0, 0), Vector3f(4, 0, 0), Vector3f(0, 3, 0)), 6.0f);
    EXPECT_FLOAT_EQ(TriangleArea3D(Vector3f(1, 1, 1), Vector3f(1, 5, 1), Vector3f(1, 1, -2)), 6.0f);
    EXPECT_EQ(TriangleArea3D(Vector3f(0, 0, 0), Vector3f(1, 1, 1), Vector3f(2, 2, 2)), 0.0f);

    // One triangle facing each axis, one facing backwards, one slanted; the weights are
    // checked by rebuilding the point from them.
    struct Triangle
    {
        const char* name;
        Vector3f a, b, c;
    };
    // Seen along x, y or z, a triangle that faces another of these axes shrinks to a line with no
    // area. The set therefore covers each direction in which a calculation on two of the
    // coordinates would have to drop a different one.
    const Triangle triangles[] = {
        {"facing z", {0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {"facing -z", {0, 0, 0}, {0, 2, 0}, {2, 0, 0}},
        {"facing y", {0, 5, 0}, {2, 5, 0}, {0, 5, 2}}, {"facing x", {3, 0, 0}, {3, 2, 0}, {3, 0, 2}},
        {"slanted", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    };
    for (const Triangle& t : triangles)
    {
        EXPECT_TRUE(Near(BarycentricCoordinates3D(t.a, t.b, t.c, t.a), Vector3f(1, 0, 0))) << t.name;
        EXPECT_TRUE(Near(BarycentricCoordinates3D(t.a, t.b, t.c, t.b), Vector3f(0, 1, 0))) << t.name;
        EXPECT_TRUE(Near(BarycentricCoordinates3D(t.a, t.b, t.c, t.c), Vector3f(0, 0, 1))) << t.name;
        const Vector3f centroid = (t.a + t.b + t.c) / 3.0f;
        EXPECT_TRUE(Near(BarycentricCoordinates3D(t.a, t.b, t.c, centroid), Vector3f(1, 1, 1) / 3.0f)) << t.name;
        // Outside, beyond the edge bc: the weight of a turns negative.
        const Vector3f outside = t.b + (t.c - t.a);
        // b + c - a has the weights (-1, 1, 1) by construction, and they still add up to 1. For
        // the triangle facing z the point is (2, 2, 0).
        const Vector3f w = BarycentricCoordinates3D(t.a, t.b, t.c, outside);
        EXPECT_TRUE(Near(w, Vector3f(-1, 1, 1), 1e-5f)) << t.name;
        EXPECT_TRUE(Near(t.a * w.x + t.b * w.y + t.c * w.z, outside, 1e-5f)) << t.name;
    }

    // A degenerate triangle puts all the weight on its first vertex.
    EXPECT_EQ(BarycentricCoordinates3D(Vector3f(1, 1, 1), Vector3f(1, 1, 1), Vector3f(1, 1, 1), Vector3f(0, 0, 0)),
              Vector3f(1, 0, 0));
}

TEST(Intersection, RoundToNearestRoundsHalvesUp)
{
    struct Case
    {
        float in, out;
    };
    // The results fit floor(x + 0.5): -2.5 gives floor(-2) = -2, where std::round, which rounds
    // halves away from zero, would give -3.
    const Case cases[] = {{-0.5f, 0}, {0.5f, 1}, {2.5f, 3}, {-2.5f, -2}, {1.49f, 1}, {-1.51f, -2}, {7, 7}};
    for (const Case& c : cases)
        EXPECT_EQ(RoundToNearest(c.in), c.out) << c.in;
}

TEST(Intersection, RayAgainstBox)
{
    struct Case
    {
        const char* name;
        Ray ray;
        bool hit;
        // Multiples of the direction, not distances: from x = -5 with direction (2, 0, 0) the box
        // begins at 4 / 2 = 2 and ends at 6 / 2 = 3. tNear is negative when the ray starts inside,
        // since the entry point then lies behind the origin. Rows that miss hold zeros which are
        // not compared.
        float tNear, tFar;
    };
    // A ray hits when the ranges of t for the x, y and z slabs overlap. The one passing beside is
    // within x for t from 4 to 6 but within y only for t from -1 to 1, so no t serves both.
    const Case cases[] = {
        {"from outside", Ray(Vector3f(-5, 0, 0), Vector3f(1, 0, 0)), true, 4, 6},
        {"from inside", Ray(Vector3f(0.5f, 0, 0), Vector3f(-1, 0, 0)), true, -0.5f, 1.5f},
        {"long direction", Ray(Vector3f(-5, 0, 0), Vector3f(2, 0, 0)), true, 2, 3},
        {"diagonal", Ray(Vector3f(-3, -3, 0), Vector3f(1, 1, 0)), true, 2, 4},
        {"parallel inside the slab", Ray(Vector3f(-5, 0.5f, 0.5f), Vector3f(1, 0, 0)), true, 4, 6},
        {"parallel along a face", Ray(Vector3f(-5, 1, 0), Vector3f(1, 0, 0)), true, 4, 6},
        {"parallel outside the slab", Ray(Vector3f(-5, 1.5f, 0), Vector3f(1, 0, 0)), false, 0, 0},
        {"pointing away", Ray(Vector3f(-5, 0, 0), Vector3f(-1, 0, 0)), false, 0, 0},
        {"passing beside", Ray(Vector3f(-5, 0, 0), Vector3f(1, 1, 0)), false, 0, 0},
    };
    for (const Case& c : cases)
    {
        float tNear = kUntouched, tFar = kUntouched, t = kUntouched;
        EXPECT_EQ(IntersectRayAABB(c.ray, kUnitBox, tNear, tFar), c.hit) << c.name;
        EXPECT_EQ(IntersectRayAABB(c.ray, kUnitBox, t), c.hit) << c.name;
        if (c.hit)
        {
            EXPECT_FLOAT_EQ(tNear, c.tNear) << c.name;
            EXPECT_FLOAT_EQ(tFar, c.tFar) << c.name;
            EXPECT_FLOAT_EQ(t, c.tNear) << c.name;
        }
    }
}

TEST(Intersection, RayAgainstTriangleHitsEitherFace)
{
    const Vector3f a(0, 0, 0), b(2, 0, 0), c(0, 2, 0);
    struct Case
    {
        const char* name;
        Ray ray;
        bool hit;
        float t;
    };
    // The slanted edge is x + y = 2, so (1, 1) lies on it and counts as a hit, while (1.5, 1.5) is
    // outside. t scales with the direction: 3 units at length 2 give 1.5. The parallel ray runs
    // through the triangle within its own plane and still misses.
    const Case cases[] = {
        {"front face", Ray(Vector3f(0.5f, 0.5f, 3), Vector3f(0, 0, -1)), true, 3},
        {"back face", Ray(Vector3f(0.5f, 0.5f, -3), Vector3f(0, 0, 2)), true, 1.5f},
        {"on an edge", Ray(Vector3f(1, 1, 3), Vector3f(0, 0, -1)), true, 3},
        {"on a vertex", Ray(Vector3f(0, 0, 3), Vector3f(0, 0, -1)), true, 3},
        {"origin in the triangle", Ray(Vector3f(0.5f, 0.5f, 0), Vector3f(0, 0, 1)), true, 0},
        {"beside it", Ray(Vector3f(1.5f, 1.5f, 3), Vector3f(0, 0, -1)), false, 0},
        {"behind the origin", Ray(Vector3f(0.5f, 0.5f, 3), Vector3f(0, 0, 1)), false, 0},
        {"parallel", Ray(Vector3f(-1, 0.5f, 0), Vector3f(1, 0, 0)), false, 0},
    };
    for (const Case& k : cases)
    {
        float t = kUntouched;
        EXPECT_EQ(IntersectRayTriangle(k.ray, a, b, c, t), k.hit) << k.name;
        EXPECT_EQ(IntersectRayTriangle(k.ray, a, b, c), k.hit) << k.name;
        // Unlike the box test above, this one also requires a miss to leave t alone.
        EXPECT_FLOAT_EQ(t, k.hit ? k.t : kUntouched) << k.name;
    }
}

TEST(Intersection, RayAgainstPlaneOnlyCountsHitsAhead)
{
    const Plane floor(Vector3f(0, 1, 0), -2); // y = 2, inside above
    struct Case
    {
        const char* name;
        Ray ray;
        bool hit;
        // Kept apart from hit, because t is also written for a crossing at or behind the origin,
        // which is not a hit.
        bool written;
        float t;
    };
    // Going up from y = 5, the plane y = 2 is reached at t = -3. An origin on the plane gives t =
    // 0, which does not count, so a hit needs t above 0. A y slope of 0.000001 is taken as
    // parallel and leaves t unwritten.
    const Case cases[] = {
        {"from above", Ray(Vector3f(0, 5, 0), Vector3f(0, -1, 0)), true, true, 3},
        {"from below, slanted", Ray(Vector3f(0, 0, 0), Vector3f(1, 2, 0)), true, true, 1},
        {"behind the origin", Ray(Vector3f(0, 5, 0), Vector3f(0, 1, 0)), false, true, -3},
        {"origin on the plane", Ray(Vector3f(0, 2, 0), Vector3f(0, 1, 0)), false, true, 0},
        {"parallel", Ray(Vector3f(0, 5, 0), Vector3f(1, 0, 0)), false, false, 0},
        {"almost parallel", Ray(Vector3f(0, 5, 0), Vector3f(1, 0.000001f, 0)), false, false, 0},
    };
    for (const Case& c : cases)
    {
        float t = kUntouched;
        EXPECT_EQ(IntersectRayPlane(c.ray, floor, t), c.hit) << c.name;
        EXPECT_FLOAT_EQ(t, c.written ? c.t : kUntouched) << c.name;
    }
}

TEST(Intersection, SegmentAgainstPlaneIncludesTheEndPoints)
{
    const Plane wall(Vector3f(-1, 0, 0), 1); // x = 1, inside at x < 1
    struct Case
    {
        const char* name;
        Vector3f a, b;
        bool hit;
        Vector3f point;
    };
    // x goes from 0 to 4 and meets the wall at 1, a quarter of the way, where y is 2 / 4 = 0.5.
    // The reversed segment must find the same point at three quarters.
    const Case cases[] = {
        {"crossing", {0, 0, 0}, {4, 2, 0}, true, {1, 0.5f, 0}},
        {"crossing backwards", {4, 2, 0}, {0, 0, 0}, true, {1, 0.5f, 0}},
        {"starting on the plane", {1, 3, 0}, {2, 3, 0}, true, {1, 3, 0}},
        {"ending on the plane", {0, 3, 0}, {1, 3, 0}, true, {1, 3, 0}},
        {"short of the plane", {-2, 0, 0}, {0.5f, 0, 0}, false, {}},
        {"parallel", {0, 0, 0}, {0, 5, 5}, false, {}},
    };
    for (const Case& c : cases)
    {
        Vector3f point(kUntouched, 0, 0);
        EXPECT_EQ(IntersectSegmentPlane(c.a, c.b, wall, point), c.hit) << c.name;
        EXPECT_TRUE(Near(point, c.hit ? c.point : Vector3f(kUntouched, 0, 0))) << c.name;
    }
}

// Planes, culling boxes against plane sets (plain, masked and four-at-a-time), and the planes
// of projection matrices.
#include <gtest/gtest.h>
#include <cstring>
#include "Runtime/Foundation/Math/CullingPlanes.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Random.h"
#include "Runtime/Foundation/Tests/MathTestUtility.h"

using MathTest::Near;

namespace
{
// Compares all four components, so planes that differ only in the scale of normal and distance do
// not match.
testing::AssertionResult NearPlane(const Plane& actual, const Plane& expected, float tolerance = 1e-5f)
{
    const float a[4] = {actual.normal.x, actual.normal.y, actual.normal.z, actual.distance};
    const float e[4] = {expected.normal.x, expected.normal.y, expected.normal.z, expected.distance};
    return MathTest::NearArrays(a, e, 4, tolerance);
}

// The six planes of the cube from (-1, -1, -1) to (1, 1, 1), facing inward, in frustum order.
const Plane kCubePlanes[6] = {
    Plane(1, 0, 0, 1), Plane(-1, 0, 0, 1), Plane(0, 1, 0, 1), Plane(0, -1, 0, 1), Plane(0, 0, 1, 1), Plane(0, 0, -1, 1),
};

// Runs every form of the culling test on the six planes and checks they agree.
bool CullsAgree(const AABB& box, const Plane* planes, bool& answer)
{
    // Six planes are padded to eight, which takes two groups of four vectors.
    alignas(16) Vector4f lanes[8];
    // The padded count, not 6, has to go to the four-at-a-time test, which works through whole
    // groups.
    const int padded = PrepareOptimizedPlanes(planes, 6, lanes);
    // The frustum form serves as the reference. The return value says only that the forms agree,
    // so callers must still compare the answer with what they expect.
    answer = IntersectAABBFrustum(box, planes);
    // Mask 0x3f sets bits 0 to 5, one for each of the six planes.
    return IntersectAABBPlaneBounds(box, planes, 6) == answer && IntersectAABBPlanes(planes, 6, box) == answer &&
           IntersectAABBPlaneBoundsMasked(box, planes, 0x3f) == answer &&
           IntersectAABBOptimizedPlanes(box, lanes, padded) == answer;
}
}

TEST(Plane, SignedDistanceAndLayout)
{
    Plane plane;
    // The stored distance is minus the dot product of normal and position: 2 * 3 = 6, hence -6. At
    // z = 4 the plane then evaluates to 2 * 4 - 6 = 2.
    plane.SetNormalAndPosition(Vector3f(0, 0, 2), Vector3f(5, 5, 3));
    EXPECT_EQ(plane, Plane(0, 0, 2, -6));
    EXPECT_EQ(plane.GetDistanceToPoint(Vector3f(1, 1, 4)), 2.0f); // not a unit normal: twice the distance
    EXPECT_TRUE(plane.GetSide(Vector3f(0, 0, 4)));
    // A point on the plane evaluates to 0 and is not on the positive side.
    EXPECT_FALSE(plane.GetSide(Vector3f(0, 0, 3)));
    EXPECT_FALSE(plane.GetSide(Vector3f(0, 0, 2)));

    // Divides distance as well as normal by the length 2, so the plane stays where it is and
    // results become true distances.
    plane.NormalizeUnsafe();
    EXPECT_EQ(plane, Plane(0, 0, 1, -3));
    EXPECT_EQ(plane.GetDistanceToPoint(Vector3f(1, 1, 4)), 1.0f);

    // Four floats, normal first: the layout plane arrays are copied in.
    const float raw[4] = {1, 2, 3, 4};
    Plane copied;
    std::memcpy(&copied, raw, sizeof(raw));
    EXPECT_EQ(copied, Plane(1, 2, 3, 4));
}

TEST(CullingPlanes, EveryFormRejectsOnlyBoxesWhollyOutsideAPlane)
{
    struct Case
    {
        const char* name;
        AABB box;
        bool visible;
    };
    // A box is rejected when its centre's distance plus its reach along the normal is negative. At
    // x = 1.5 with extent 0.5 the right plane gives -0.5 + 0.5 = 0, so touching is kept; at x = -2
    // the left plane gives -1 + 0.5 = -0.5, so the box is culled.
    const Case cases[] = {
        {"inside", AABB(Vector3f(0.2f, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), true},
        {"around everything", AABB(Vector3f(0, 0, 0), Vector3f(5, 5, 5)), true},
        {"straddling the right plane", AABB(Vector3f(1.2f, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), true},
        {"touching the right plane from outside", AABB(Vector3f(1.5f, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), true},
        {"outside the left plane", AABB(Vector3f(-2, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), false},
        {"outside the top plane", AABB(Vector3f(0, 1.6f, 0), Vector3f(0.5f, 0.5f, 0.5f)), false},
        {"outside the last plane only", AABB(Vector3f(0, 0, 3), Vector3f(0.5f, 0.5f, 0.5f)), false},
        {"beyond a corner", AABB(Vector3f(3, 3, 3), Vector3f(0.1f, 0.1f, 0.1f)), false},
        {"overlapping a corner", AABB(Vector3f(1.4f, 1.4f, 1.4f), Vector3f(0.5f, 0.5f, 0.5f)), true},
    };
    for (const Case& c : cases)
    {
        bool visible = false;
        EXPECT_TRUE(CullsAgree(c.box, kCubePlanes, visible)) << c.name;
        EXPECT_EQ(visible, c.visible) << c.name;
    }

    // The sign tests do not need unit normals.
    Plane scaled[6];
    // Normal and distance are scaled together, so the distance and the reach both triple and their
    // sum keeps its sign. Scaling just one of them would move the plane.
    for (int i = 0; i < 6; ++i)
        scaled[i] = Plane(kCubePlanes[i].normal * 3.0f, kCubePlanes[i].distance * 3.0f);
    for (const Case& c : cases)
    {
        bool visible = false;
        EXPECT_TRUE(CullsAgree(c.box, scaled, visible)) << c.name;
        EXPECT_EQ(visible, c.visible) << c.name;
    }
}

TEST(CullingPlanes, CountsAndMasksChooseThePlanes)
{
    const AABB belowAndBeyond(Vector3f(0, -3, 3), Vector3f(0.5f, 0.5f, 0.5f)); // outside planes 2 and 5
    const AABB beyondFar(Vector3f(0, 0, 3), Vector3f(0.5f, 0.5f, 0.5f));       // outside plane 5 only

    struct CountCase
    {
        int count;
        bool visible;
    };
    // Counts of 0 or less test no plane, so everything is visible. Five stops before plane 5, the
    // only one that rejects this box; six includes it.
    const CountCase counts[] = {{-1, true}, {0, true}, {5, true}, {6, false}};
    for (const CountCase& c : counts)
    {
        EXPECT_EQ(IntersectAABBPlaneBounds(beyondFar, kCubePlanes, c.count), c.visible) << c.count;
        EXPECT_EQ(IntersectAABBPlanes(kCubePlanes, c.count, beyondFar), c.visible) << c.count;
    }

    struct MaskCase
    {
        uint32_t mask;
        bool visible;
    };
    // Bit i selects plane i. 0x1b selects planes 0, 1, 3 and 4, all of which the box passes; 0x04
    // and 0x20 select the two that reject it, one at a time. An empty mask rejects nothing.
    const MaskCase masks[] = {
        {0x00, true}, {0x1b, true}, {0x04, false}, {0x20, false}, {0x24, false}, {0x3f, false},
    };
    for (const MaskCase& c : masks)
        EXPECT_EQ(IntersectAABBPlaneBoundsMasked(belowAndBeyond, kCubePlanes, c.mask), c.visible) << c.mask;

    // Bit 31 reaches the 32nd plane.
    Plane many[32];
    for (Plane& p : many)
        p = Plane(0, 1, 0, 100);      // everything passes
    many[31] = Plane(0, -1, 0, -100); // only y >= 100 is inside
    const AABB atOrigin(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    // Bits 0 to 30 leave out the one rejecting plane. With bit 31 alone, that plane gives -100 + 1
    // = -99 and the box is culled.
    EXPECT_TRUE(IntersectAABBPlaneBoundsMasked(atOrigin, many, 0x7fffffffu));
    EXPECT_FALSE(IntersectAABBPlaneBoundsMasked(atOrigin, many, 0x80000000u));
}

TEST(CullingPlanes, PreparedPlanesArePaddedWithTheLastPlane)
{
    struct CountCase
    {
        int count, padded;
    };
    // Counts round up to a multiple of four, as 5 to 8 and 9 to 12; zero and negative counts give
    // 0.
    const CountCase counts[] = {{-3, 0}, {0, 0}, {1, 4}, {4, 4}, {5, 8}, {6, 8}, {9, 12}};
    Plane planes[9];
    // Each component has its own range of values, so a misplaced one can be recognised in the
    // lanes.
    for (int i = 0; i < 9; ++i)
        planes[i] = Plane(float(i), float(10 + i), float(20 + i), float(30 + i));
    for (const CountCase& c : counts)
    {
        // Four planes fill four vectors, one per component, so the buffer needs as many vectors as
        // the padded count: 12 for nine planes.
        alignas(16) Vector4f lanes[12];
        EXPECT_EQ(PrepareOptimizedPlanes(planes, c.count, lanes), c.padded) << c.count;
        // Gives the required buffer size without preparing anything, and so has to match the count
        // that preparation returns.
        EXPECT_EQ(PreparedPlaneLaneCount(c.count), c.padded) << c.count;
    }

    alignas(16) Vector4f lanes[8];
    // Asserted because the lanes read below are filled only if preparation worked as expected.
    ASSERT_EQ(PrepareOptimizedPlanes(planes, 6, lanes), 8);
    EXPECT_EQ(lanes[0], Vector4f(0, 1, 2, 3));     // x of planes 0..3
    EXPECT_EQ(lanes[1], Vector4f(10, 11, 12, 13)); // y
    EXPECT_EQ(lanes[2], Vector4f(20, 21, 22, 23)); // z
    EXPECT_EQ(lanes[3], Vector4f(30, 31, 32, 33)); // distances
    // Repeating the last plane fills the group without changing the answer, since testing a plane
    // twice rejects the same boxes. Zeroed lanes would instead add planes that are not in the set.
    EXPECT_EQ(lanes[4], Vector4f(4, 5, 5, 5));     // planes 4, 5, then plane 5 repeated
    EXPECT_EQ(lanes[7], Vector4f(34, 35, 35, 35));
}

TEST(CullingPlanes, PreparedPlanesGiveThePlaneByPlaneAnswers)
{
    // A perspective view frustum, and boxes scattered around it; five planes leave three padded
    // lanes, six planes two.
    Matrix4x4f projection, view, viewProjection;
    projection.SetPerspective(60.0f, 1.5f, 0.3f, 50.0f);
    view.SetTRInverse(Vector3f(1, 2, 3), AxisAngleToQuaternion(Normalize(Vector3f(0.2f, 1, 0.1f)), 0.7f));
    // Projection times view takes world points to clip space, so the extracted planes are in world
    // space, like the boxes.
    MultiplyMatrices4x4(projection, view, viewProjection);
    Plane planes[6];
    ExtractProjectionPlanes(viewProjection, planes);

    // The fixed seed gives the same boxes in every run, so a reported index can be reproduced.
    Rand random(12345);
    for (int planeCount = 5; planeCount <= 6; ++planeCount)
    {
        alignas(16) Vector4f lanes[8];
        const int padded = PrepareOptimizedPlanes(planes, planeCount, lanes);
        int visible = 0;
        for (int i = 0; i < 2000; ++i)
        {
            const Vector3f center(random.GetSignedFloat() * 60, random.GetSignedFloat() * 60,
                                  random.GetSignedFloat() * 60);
            const Vector3f extent(random.GetFloat() * 5, random.GetFloat() * 5, random.GetFloat() * 5);
            const AABB box(center, extent);
            // The plane-by-plane test is the reference and uses the real count; the prepared form
            // gets the padded one.
            const bool expected = IntersectAABBPlaneBounds(box, planes, planeCount);
            ASSERT_EQ(IntersectAABBOptimizedPlanes(box, lanes, padded), expected) << i;
            visible += expected;
        }
        // Both answers occur, so the comparison means something.
        EXPECT_GT(visible, 20);
        // With the check above, at least 21 of the 2000 boxes must be visible and at least 21
        // culled.
        EXPECT_LT(visible, 1980);
    }
}

TEST(CullingPlanes, DistanceOutsidePlanesIsTheSmallestOutsideDistance)
{
    struct Case
    {
        const char* name;
        Vector3f point;
        float distance;
    };
    // Planes the point is inside of are left out. (4, 6, 0) is outside by 3 and 5, giving 3, and
    // (-3, 8, -2) is outside by 2, 7 and 1, giving 1. With several planes crossed, this is not the
    // distance to the volume.
    const Case cases[] = {
        {"inside", {0, 0, 0}, 0},
        {"on a face", {1, 0, 0}, 0},
        {"outside one plane", {-4, 0, 0}, 3},
        {"outside two planes by 3 and 5", {4, 6, 0}, 3},
        {"outside three planes", {-3, 8, -2}, 1},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(DistanceOutsidePlanes(c.point, kCubePlanes, 6), c.distance) << c.name;
    // Without planes nothing can be outside, so the result is 0 even for a distant point.
    EXPECT_EQ(DistanceOutsidePlanes(Vector3f(-4, 0, 0), kCubePlanes, 0), 0.0f);
}

TEST(CullingPlanes, PlanesOfProjectionMatrices)
{
    // About 0.7071, each non-zero component of a unit normal at 45 degrees.
    const float h = std::sqrt(0.5f);
    Matrix4x4f perspective, ortho;
    perspective.SetPerspective(90.0f, 1.0f, 1.0f, 100.0f);
    // The box runs from -2 to 4 in x and -1 to 3 in y, and from 0.5 to 10 along -z. The expected
    // near plane is therefore -z - 0.5 and the far plane z + 10.
    ortho.SetOrtho(-2, 4, -1, 3, 0.5f, 10);
    struct Case
    {
        const char* name;
        Matrix4x4f m;
        Plane expected[6];
        // Zero asks for an exact match, which the identity matrix allows.
        float tolerance;
    };
    const Case cases[] = {
        {"identity: the unit cube",
         Matrix4x4f::identity,
         {Plane(1, 0, 0, 1), Plane(-1, 0, 0, 1), Plane(0, 1, 0, 1), Plane(0, -1, 0, 1), Plane(0, 0, 1, 1),
          Plane(0, 0, -1, 1)},
         0},
        // Looking down -z with a 90 degree field of view: side planes through the eye at 45 degrees.
        {"perspective",
         perspective,
         {Plane(h, 0, -h, 0), Plane(-h, 0, -h, 0), Plane(0, h, -h, 0), Plane(0, -h, -h, 0), Plane(0, 0, -1, -1),
          Plane(0, 0, 1, 100)},
         1e-3f},
        {"orthographic",
         ortho,
         {Plane(1, 0, 0, 2), Plane(-1, 0, 0, 4), Plane(0, 1, 0, 1), Plane(0, -1, 0, 3), Plane(0, 0, -1, -0.5f),
          Plane(0, 0, 1, 10)},
         1e-5f},
    };
    for (const Case& c : cases)
    {
        Plane planes[kPlaneFrustumNum];
        ExtractProjectionPlanes(c.m, planes);
        for (int i = 0; i < kPlaneFrustumNum; ++i)
            EXPECT_TRUE(NearPlane(planes[i], c.expected[i], c.tolerance)) << c.name << ", plane " << i;
        Plane nearPlane;
        ExtractProjectionNearPlane(c.m, nearPlane);
        // Extracting the near plane alone must give the same result as the full set, so no
        // tolerance is used.
        EXPECT_EQ(nearPlane, planes[kPlaneFrustumNear]) << c.name;
    }

    // Culling against the extracted planes of a camera placed in the world.
    Matrix4x4f view, viewProjection;
    view.SetTRInverse(Vector3f(0, 0, 10), Quaternionf::identity()); // at z = 10, looking down -z
    MultiplyMatrices4x4(perspective, view, viewProjection);
    Plane planes[kPlaneFrustumNum];
    ExtractProjectionPlanes(viewProjection, planes);
    const AABB small(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    EXPECT_TRUE(IntersectAABBFrustum(small, planes));                                      // 10 ahead
    // The near plane is 1 ahead of the eye, at z = 9, and the box starts at 11.5.
    EXPECT_FALSE(IntersectAABBFrustum(AABB(Vector3f(0, 0, 12), small.m_Extent), planes));  // behind
    // At 90 degrees the view reaches 10 to each side at a depth of 10, and the nearest face of
    // this box is at x = 11.5.
    EXPECT_FALSE(IntersectAABBFrustum(AABB(Vector3f(12, 0, 0), small.m_Extent), planes));  // beside
    // The far plane is at 10 - 100 = -90, and the box ends at -94.5.
    EXPECT_FALSE(IntersectAABBFrustum(AABB(Vector3f(0, 0, -95), small.m_Extent), planes)); // beyond far
}

// Bounding boxes: the empty MinMaxAABB, growing and combining boxes, the two corner orders and
// moving boxes between spaces.
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Tests/MathTestUtility.h"

using MathTest::Near;

namespace
{
// Near returns a result object, and the tests compare against this value directly because the
// empty box stores true infinities: +kInf in each part of its minimum and -kInf in each part of
// its maximum.
const float kInf = Vector3f::infinity;

// Checks the centre first and the extent only if the centre matched, passing on the failed Near
// result with the part's name added. Callers pass a tolerance of 0 where two results must agree
// without any rounding difference.
testing::AssertionResult NearBox(const AABB& actual, const AABB& expected, float tolerance = 1e-5f)
{
    testing::AssertionResult center = Near(actual.m_Center, expected.m_Center, tolerance);
    if (!center)
        return center << " (centre)";
    testing::AssertionResult extent = Near(actual.m_Extent, expected.m_Extent, tolerance);
    if (!extent)
        return extent << " (extent)";
    return testing::AssertionSuccess();
}

// A positive angle turns +x towards +y, so 90 degrees takes (1, 2, 3) to (-2, 1, 3), as the matrix
// cases below expect.
Quaternionf AboutZDegrees(float degrees) { return AxisAngleToQuaternion(Vector3f::zAxis, Deg2Rad(degrees)); }
}

TEST(MinMaxAABB, StartsEmptyAndBecomesTheFirstPointEncapsulated)
{
    MinMaxAABB box;
    EXPECT_EQ(box.m_Min, Vector3f(kInf, kInf, kInf));
    EXPECT_EQ(box.m_Max, Vector3f(-kInf, -kInf, -kInf));
    EXPECT_FALSE(box.IsValid());

    // A single point gives equal corners: a box of zero size that still counts as valid.
    box.Encapsulate(Vector3f(1, -2, 3));
    EXPECT_TRUE(box.IsValid());
    EXPECT_EQ(box, MinMaxAABB(Vector3f(1, -2, 3), Vector3f(1, -2, 3)));

    // Each axis grows on its own. The second point lowers x to -1 and raises y to 5, the third
    // only raises z to 7, and the y minimum of -2 remains from the first point.
    box.Encapsulate(Vector3f(-1, 5, 3));
    box.Encapsulate(Vector3f(0, 0, 7));
    EXPECT_EQ(box, MinMaxAABB(Vector3f(-1, -2, 3), Vector3f(1, 5, 7)));

    // Init discards the grown corners and puts the empty state back, so a box can be reused for
    // another set of points.
    box.Init();
    EXPECT_FALSE(box.IsValid());
    EXPECT_STREQ(AABB::GetTypeString(), "AABB");
}

// Validity is a check for the empty marker, not for ordered corners. A box is invalid when its
// minimum is +infinity on all three axes or its maximum is -infinity on all three; one infinite
// axis is not enough, and inverted corners pass.
TEST(MinMaxAABB, IsValidLooksForTheWholeInfiniteCorner)
{
    struct Case
    {
        Vector3f min, max;
        bool valid;
    };
    const Case cases[] = {
        {{kInf, kInf, kInf}, {-kInf, -kInf, -kInf}, false},
        {{kInf, kInf, kInf}, {1, 1, 1}, false},    // minimum still empty
        {{0, 0, 0}, {-kInf, -kInf, -kInf}, false}, // maximum still empty
        {{kInf, 0, 0}, {-kInf, 1, 1}, true},       // infinite on one axis only
        {{0, 0, 0}, {0, 0, 0}, true},              // a single point
        {{2, 2, 2}, {1, 1, 1}, true},              // inverted, but not the empty state
    };
    for (const Case& c : cases)
        EXPECT_EQ(MinMaxAABB(c.min, c.max).IsValid(), c.valid) << c.min.x << " " << c.max.x;
}

TEST(MinMaxAABB, CombineTakesTheValidBoxes)
{
    const MinMaxAABB empty;
    const MinMaxAABB a(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    const MinMaxAABB b(Vector3f(-2, 0.5f, 0.5f), Vector3f(0.5f, 3, 0.5f));
    struct Case
    {
        MinMaxAABB a, b;
        bool valid;
        MinMaxAABB expected;
    };
    // An empty box adds nothing, so the other one comes back unchanged. For a and b the corners
    // are taken per axis: x runs from min(0, -2) = -2 to max(1, 0.5) = 1, y from 0 to 3 and z from
    // 0 to 1.
    const Case cases[] = {
        {empty, empty, false, empty},
        {empty, a, true, a},
        {a, empty, true, a},
        {a, b, true, MinMaxAABB(Vector3f(-2, 0, 0), Vector3f(1, 3, 1))},
    };
    for (const Case& c : cases)
    {
        // Starting from an unrelated valid box shows that the output is overwritten, not grown: a
        // leftover 9 would spoil every expected result, the empty one included.
        MinMaxAABB out(Vector3f(9, 9, 9), Vector3f(9, 9, 9));
        CombineMinMaxAABB(out, c.a, c.b);
        EXPECT_EQ(out.IsValid(), c.valid);
        EXPECT_EQ(out, c.expected);
    }

    // The output may be one of the inputs.
    MinMaxAABB inPlace = a;
    CombineMinMaxAABB(inPlace, inPlace, b);
    EXPECT_EQ(inPlace, MinMaxAABB(Vector3f(-2, 0, 0), Vector3f(1, 3, 1)));
    // The first call has overwritten inPlace, so it is reset before the output is tried as the
    // second input.
    inPlace = a;
    CombineMinMaxAABB(inPlace, b, inPlace);
    EXPECT_EQ(inPlace, MinMaxAABB(Vector3f(-2, 0, 0), Vector3f(1, 3, 1)));
}

TEST(AABB, CornerOrdersOfTheTwoForms)
{
    // Centre/extent: index bit 0 picks the x side, bit 1 y, bit 2 z.
    const AABB box(Vector3f(10, 20, 30), Vector3f(1, 2, 3));
    Vector3f corners[8];
    box.GetCorners(corners);
    // Index 5 is binary 101, so it takes the high x, the low y and the high z: (11, 18, 33).
    const Vector3f indexBitOrder[8] = {
        {9, 18, 27}, {11, 18, 27}, {9, 22, 27}, {11, 22, 27}, {9, 18, 33}, {11, 18, 33}, {9, 22, 33}, {11, 22, 33},
    };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(corners[i], indexBitOrder[i]) << "corner " << i;

    // Min/max: a ring round the min-z face, then round the max-z face.
    MinMaxAABB(box).GetCorners(corners);
    // Neighbours in each ring share an edge, so index 2 is (11, 22, 27) here but (9, 22, 27)
    // above. The two orders differ at 2, 3, 6 and 7, and code that indexes corners must know which
    // form produced them.
    const Vector3f ringOrder[8] = {
        {9, 18, 27}, {11, 18, 27}, {11, 22, 27}, {9, 22, 27}, {9, 18, 33}, {11, 18, 33}, {11, 22, 33}, {9, 22, 33},
    };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(corners[i], ringOrder[i]) << "corner " << i;
}

TEST(AABB, ConversionsAndEncapsulate)
{
    // These values and their sums are exact in binary floating point, so the round trip can be
    // compared with EXPECT_EQ. On x, 1 - 0.5 and 1 + 0.5 give 0.5 and 1.5.
    const AABB box(Vector3f(1, 2, 3), Vector3f(0.5f, 1, 2));
    const MinMaxAABB minMax(box);
    EXPECT_EQ(minMax, MinMaxAABB(Vector3f(0.5f, 1, 1), Vector3f(1.5f, 3, 5)));
    EXPECT_EQ(AABB(minMax), box);
    EXPECT_EQ(box.GetMin(), minMax.m_Min);
    EXPECT_EQ(box.GetMax(), minMax.m_Max);
    EXPECT_EQ(minMax.GetCenter(), box.m_Center);
    EXPECT_EQ(minMax.GetExtent(), box.m_Extent);

    struct Case
    {
        Vector3f point;
        AABB expected;
    };
    // Growing moves the centre as well as the extent. For the point at x = 3.5 the x range 0.5 to
    // 1.5 becomes 0.5 to 3.5, which is centre 2 and extent 1.5; the last case changes x to 0 to
    // 1.5 and y to -1 to 3.
    const Case cases[] = {
        {{1, 2, 3}, box},                                                 // inside: unchanged
        {{1.5f, 1, 5}, box},                                              // a corner: unchanged
        {{3.5f, 2, 3}, AABB(Vector3f(2, 2, 3), Vector3f(1.5f, 1, 2))},    // beyond +x
        {{0, -1, 3}, AABB(Vector3f(0.75f, 1, 3), Vector3f(0.75f, 2, 2))}, // beyond -x and -y
    };
    for (const Case& c : cases)
    {
        // A fresh copy for each case keeps one point's growth out of the next result.
        AABB grown = box;
        grown.Encapsulate(c.point);
        EXPECT_TRUE(NearBox(grown, c.expected, 0.0f)) << c.point.x << " " << c.point.y << " " << c.point.z;
    }
}

TEST(AABB, TransformByMatrix)
{
    const AABB box(Vector3f(1, 2, 3), Vector3f(1, 2, 3));
    Matrix4x4f translate, scale, mirror, quarterTurn, eighthTurn;
    translate.SetTranslate(Vector3f(10, 0, -5));
    scale.SetScale(Vector3f(2, 3, 0.5f));
    mirror.SetScale(Vector3f(-1, 1, 1));
    quarterTurn.SetTR(Vector3f::zero, AboutZDegrees(90));
    eighthTurn.SetTR(Vector3f::zero, AboutZDegrees(45));
    const float r2 = std::sqrt(2.0f);

    struct Case
    {
        const char* name;
        Matrix4x4f m;
        AABB expected;
    };
    // The centre is transformed as a point, while the extent adds up absolute contributions and so
    // stays positive under a mirror. For the eighth turn the centre's x is (1 - 2) / r2 and its y
    // is (1 + 2) / r2, and both extents are (1 + 2) / r2.
    const Case cases[] = {
        {"identity", Matrix4x4f::identity, box},
        {"translation", translate, AABB(Vector3f(11, 2, -2), Vector3f(1, 2, 3))},
        {"scale", scale, AABB(Vector3f(2, 6, 1.5f), Vector3f(2, 6, 1.5f))},
        {"mirror keeps the extent positive", mirror, AABB(Vector3f(-1, 2, 3), Vector3f(1, 2, 3))},
        {"quarter turn swaps x and y", quarterTurn, AABB(Vector3f(-2, 1, 3), Vector3f(2, 1, 3))},
        {"eighth turn", eighthTurn, AABB(Vector3f(-1 / r2, 3 / r2, 3), Vector3f(3 / r2, 3 / r2, 3))},
    };
    for (const Case& c : cases)
    {
        AABB fast, slow;
        TransformAABB(box, c.m, fast);
        TransformAABBSlow(box, c.m, slow);
        EXPECT_TRUE(NearBox(fast, c.expected)) << c.name;
        EXPECT_TRUE(NearBox(slow, c.expected)) << c.name;
    }

    // A general affine matrix: the absolute-matrix method and the eight corners agree.
    Matrix4x4f trs;
    // The squares of the quaternion's components sum to 1.02, so it must be normalized to be a
    // pure rotation. Unequal scales, one of them negative, exercise the absolute values as well.
    trs.SetTRS(Vector3f(3, -4, 5), Normalize(Quaternionf(0.3f, -0.2f, 0.5f, 0.8f)), Vector3f(1.5f, 0.25f, -2));
    AABB fast, slow;
    TransformAABB(box, trs, fast);
    TransformAABBSlow(box, trs, slow);
    // The two methods add their terms differently, so they are compared with the default
    // tolerance.
    EXPECT_TRUE(NearBox(fast, slow));

    // The fourth row is ignored by both: the matrix is taken as affine.
    Matrix4x4f skewedBottom = trs;
    // Had this row been used for a perspective divide, both results would change. Only the bottom
    // row differs from trs, so each method must repeat its earlier result exactly.
    skewedBottom.SetRow(3, Vector4f(0.5f, 2, 0, 7));
    AABB ignoringBottom;
    TransformAABB(box, skewedBottom, ignoringBottom);
    EXPECT_EQ(ignoringBottom, fast);
    TransformAABBSlow(box, skewedBottom, ignoringBottom);
    EXPECT_TRUE(NearBox(ignoringBottom, slow, 0.0f));

    // In place.
    AABB inPlace = box;
    // Passing one box as input and output fails if the function writes the centre or extent before
    // it has finished reading them.
    TransformAABB(inPlace, trs, inPlace);
    EXPECT_EQ(inPlace, fast);
    inPlace = box;
    TransformAABBSlow(inPlace, trs, inPlace);
    EXPECT_TRUE(NearBox(inPlace, slow, 0.0f));
}

TEST(AABB, PositionRotationMovesBetweenLocalAndParentSpace)
{
    const AABB local(Vector3f(1, 0, 0), Vector3f(1, 2, 3));
    struct Case
    {
        const char* name;
        Vector3f position;
        Quaternionf rotation;
    };
    const Case cases[] = {
        {"identity", {0, 0, 0}, Quaternionf::identity()},
        {"moved", {5, -1, 2}, Quaternionf::identity()},
        {"turned", {0, 0, 0}, AboutZDegrees(90)},
        {"moved and turned", {5, -1, 2}, AxisAngleToQuaternion(Normalize(Vector3f(1, 2, -1)), 1.2f)},
    };
    for (const Case& c : cases)
    {
        // The same as the matrix T·R.
        Matrix4x4f tr;
        tr.SetTR(c.position, c.rotation);
        AABB viaMatrix, parent;
        TransformAABB(local, tr, viaMatrix);
        TransformAABBPositionRotation(local, c.position, c.rotation, parent);
        EXPECT_TRUE(NearBox(parent, viaMatrix)) << c.name;

        // Going back reproduces the centre; the extent only grows unless the turn is by
        // right angles.
        AABB back;
        // The inverse boxes an already enlarged box once more. With a 45 degree turn about z, x
        // and y extents of 1 and 2 would become 3 / sqrt(2) each, and then 3 each on the way back.
        InverseTransformAABBPositionRotation(parent, c.position, c.rotation, back);
        EXPECT_TRUE(Near(back.m_Center, local.m_Center, 1e-5f)) << c.name;
        // The small allowance covers rounding in the cases where the extent should come back
        // unchanged.
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_GE(back.m_Extent[axis], local.m_Extent[axis] - 1e-5f) << c.name;
    }

    // A quarter turn about z: exact in both directions.
    AABB parent, back;
    // The turn takes the centre (1, 0, 0) to (0, 1, 0) before the position adds 10 to z, and the x
    // and y extents 1 and 2 change places. Going back has to remove the position first and then
    // undo the turn.
    TransformAABBPositionRotation(local, Vector3f(0, 0, 10), AboutZDegrees(90), parent);
    EXPECT_TRUE(NearBox(parent, AABB(Vector3f(0, 1, 10), Vector3f(2, 1, 3))));
    InverseTransformAABBPositionRotation(parent, Vector3f(0, 0, 10), AboutZDegrees(90), back);
    EXPECT_TRUE(NearBox(back, local));

    // In place.
    AABB inPlace = local;
    TransformAABBPositionRotation(inPlace, Vector3f(0, 0, 10), AboutZDegrees(90), inPlace);
    EXPECT_TRUE(NearBox(inPlace, parent, 0.0f));
    // The input is now the in-place result of the forward call, which has just been matched to
    // parent, so the outcome must match back.
    InverseTransformAABBPositionRotation(inPlace, Vector3f(0, 0, 10), AboutZDegrees(90), inPlace);
    EXPECT_TRUE(NearBox(inPlace, back, 0.0f));
}

// Frustum corners from clip-to-world matrices, slices of them, and their bounding spheres.
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/CullingPlanes.h"
#include "Runtime/Foundation/Math/Frustum.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Tests/MathTestUtility.h"

using MathTest::Near;

namespace
{
Matrix4x4f Inverse(const Matrix4x4f& m)
{
    Matrix4x4f inverse;
    Matrix4x4f::Invert_Full(m, inverse);
    return inverse;
}

testing::AssertionResult NearPoints(const Vector3f* actual, const Vector3f* expected, int count, float tolerance)
{
    for (int i = 0; i < count; ++i)
    {
        testing::AssertionResult result = Near(actual[i], expected[i], tolerance);
        if (!result)
            return result << " (point " << i << ")";
    }
    return testing::AssertionSuccess();
}
}

TEST(Frustum, CornersComeNearFaceFirstInRingOrder)
{
    Matrix4x4f ortho, perspective;
    ortho.SetOrtho(-2, 4, -1, 3, 0.5f, 10);
    perspective.SetPerspective(90.0f, 1.0f, 1.0f, 100.0f);
    struct Case
    {
        const char* name;
        Matrix4x4f projection;
        Vector3f corners[8];
        float tolerance;
    };
    const Case cases[] = {
        // The inverse of an orthographic projection gives a box.
        {"orthographic",
         ortho,
         {{-2, -1, -0.5f},
          {4, -1, -0.5f},
          {4, 3, -0.5f},
          {-2, 3, -0.5f},
          {-2, -1, -10},
          {4, -1, -10},
          {4, 3, -10},
          {-2, 3, -10}},
         1e-5f},
        {"perspective",
         perspective,
         {{-1, -1, -1},
          {1, -1, -1},
          {1, 1, -1},
          {-1, 1, -1},
          {-100, -100, -100},
          {100, -100, -100},
          {100, 100, -100},
          {-100, 100, -100}},
         1e-2f},
    };
    for (const Case& c : cases)
    {
        Vector3f corners[8];
        GetFrustumPoints(Inverse(c.projection), corners);
        EXPECT_TRUE(NearPoints(corners, c.corners, 8, c.tolerance)) << c.name;
    }

    // The orthographic box as a MinMaxAABB has the same ring order; its min-z face is the far
    // face, so the two faces trade places.
    Vector3f corners[8], boxCorners[8];
    GetFrustumPoints(Inverse(ortho), corners);
    MinMaxAABB(Vector3f(-2, -1, -10), Vector3f(4, 3, -0.5f)).GetCorners(boxCorners);
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(Near(corners[i], boxCorners[(i + 4) % 8], 1e-5f)) << i;
}

TEST(Frustum, CornerWithoutWBecomesZero)
{
    // w = x + 1: the four corners at x = -1 cannot be divided by w.
    Matrix4x4f m;
    m.SetRow(3, Vector4f(1, 0, 0, 1));
    Vector3f corners[8];
    GetFrustumPoints(m, corners);
    for (int i = 0; i < 8; ++i)
    {
        const bool leftSide = i == 0 || i == 3 || i == 4 || i == 7;
        if (leftSide)
            EXPECT_EQ(corners[i], Vector3f::zero) << i;
        else
            EXPECT_EQ(corners[i].x, 0.5f) << i; // x / w = 1 / 2
    }
}

TEST(Frustum, EachCornerLiesOnItsThreePlanes)
{
    // Ties the corner order to the plane order: corner i is on the left or right plane by its x
    // sign, bottom or top by y, near or far by z, and inside the other three.
    Matrix4x4f projection, view, viewProjection;
    projection.SetPerspective(50.0f, 1.7f, 0.5f, 40.0f);
    view.SetTRInverse(Vector3f(3, -2, 7), AxisAngleToQuaternion(Normalize(Vector3f(1, 1, 0.3f)), 0.9f));
    MultiplyMatrices4x4(projection, view, viewProjection);
    Plane planes[kPlaneFrustumNum];
    ExtractProjectionPlanes(viewProjection, planes);
    Vector3f corners[8];
    GetFrustumPoints(Inverse(viewProjection), corners);

    const bool positive[8][3] = {
        {false, false, false}, {true, false, false}, {true, true, false}, {false, true, false},
        {false, false, true},  {true, false, true},  {true, true, true},  {false, true, true},
    };
    for (int i = 0; i < 8; ++i)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            const Plane& on = planes[axis * 2 + (positive[i][axis] ? 1 : 0)];
            const Plane& across = planes[axis * 2 + (positive[i][axis] ? 0 : 1)];
            EXPECT_NEAR(on.GetDistanceToPoint(corners[i]), 0.0f, 1e-3f) << "corner " << i << " axis " << axis;
            EXPECT_GT(across.GetDistanceToPoint(corners[i]), 0.1f) << "corner " << i << " axis " << axis;
        }
    }
}

TEST(Frustum, InterpolatedSlices)
{
    Matrix4x4f ortho;
    ortho.SetOrtho(-2, 4, -1, 3, 0.5f, 10);
    Vector3f corners[8];
    GetFrustumPoints(Inverse(ortho), corners);

    Vector3f slice[8];
    InterpolateFrustumPoints(corners, 0.0f, 1.0f, slice);
    EXPECT_TRUE(NearPoints(slice, corners, 8, 0.0f));

    // Near at 0.2 and far at 0.6 of the way from z = -0.5 to z = -10.
    InterpolateFrustumPoints(corners, 0.2f, 0.6f, slice);
    const Vector3f expected[8] = {
        {-2, -1, -2.4f}, {4, -1, -2.4f}, {4, 3, -2.4f}, {-2, 3, -2.4f},
        {-2, -1, -6.2f}, {4, -1, -6.2f}, {4, 3, -6.2f}, {-2, 3, -6.2f},
    };
    EXPECT_TRUE(NearPoints(slice, expected, 8, 1e-5f));
}

TEST(Frustum, SliceBoundingSphereTriesTwoDiametersThenTheCircumsphere)
{
    // Only corners 0, 3, 5 and 7 matter; the others are filled with a point no sphere holds.
    const Vector3f far(1000, 1000, 1000);
    struct Case
    {
        const char* name;
        Vector3f p0, p3, p5, p7;
        Vector3f center;
        float radius;
    };
    const Case cases[] = {
        // A wide far face: its diagonal 5-7 is the diameter.
        {"far diagonal",
         {-1, -1, -1},
         {-1, 1, -1},
         {100, -100, -100},
         {-100, 100, -100},
         {0, 0, -100},
         std::sqrt(20000.0f)},
        // A wide near face: its edge 0-3 is the diameter.
        {"near edge", {-10, -10, 0}, {-10, 10, 0}, {-9, -1, -1}, {-11, 1, -1}, {-10, 0, 0}, 10},
        // Neither holds the other two: the sphere through all four, centre (1, 2, 3), radius 5.
        {"circumsphere", {6, 2, 3}, {1, 7, 3}, {1, 2, 8}, {-2, -2, 3}, {1, 2, 3}, 5},
    };
    for (const Case& c : cases)
    {
        const Vector3f points[8] = {c.p0, far, far, c.p3, far, c.p5, far, c.p7};
        Vector3f center;
        float radius = 0;
        CalculateFrustumSliceBoundingSphere(points, center, radius);
        EXPECT_TRUE(Near(center, c.center, 1e-4f)) << c.name;
        EXPECT_NEAR(radius, c.radius, 1e-3f) << c.name;
    }
}

TEST(Frustum, CircumsphereOfFourPoints)
{
    const float k = 1.0f / std::sqrt(3.0f);
    struct Case
    {
        const char* name;
        Vector3f points[4];
        Vector3f center;
        float radius;
        float tolerance;
    };
    const Case cases[] = {
        {"regular tetrahedron", {{k, k, k}, {k, -k, -k}, {-k, k, -k}, {-k, -k, k}}, {0, 0, 0}, 1, 1e-5f},
        {"corner of a box", {{0, 0, 0}, {2, 0, 0}, {0, 4, 0}, {0, 0, 6}}, {1, 2, 3}, std::sqrt(14.0f), 1e-5f},
        {"away from the origin", {{13, -20, 5}, {10, -17, 5}, {10, -20, 8}, {7, -20, 5}}, {10, -20, 5}, 3, 1e-3f},
        // No sphere passes through four coplanar points: the sphere around their average.
        {"coplanar", {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 4, 0}}, {1, 1.5f, 0}, std::sqrt(1 + 2.5f * 2.5f), 1e-5f},
    };
    for (const Case& c : cases)
    {
        Vector3f center;
        float radius = 0;
        CalculateCircumsphere(c.points, center, radius);
        EXPECT_TRUE(Near(center, c.center, c.tolerance)) << c.name;
        EXPECT_NEAR(radius, c.radius, c.tolerance) << c.name;
    }
}

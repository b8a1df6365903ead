// Vectors, the scalar rounding helpers and rectangles.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "Runtime/Foundation/Math/FloatConversion.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Foundation/Tests/MathTestUtility.h"

using MathTest::Near;

TEST(Vector, ConstantsHaveTheirDocumentedValues)
{
    EXPECT_EQ(Vector3f::epsilon, 9.99999975e-6f);
    EXPECT_TRUE(std::isinf(Vector3f::infinity) && Vector3f::infinity > 0.0f);
    EXPECT_EQ(Vector3f::infinityVec, Vector3f(Vector3f::infinity, Vector3f::infinity, Vector3f::infinity));
    EXPECT_EQ(Vector3f::zero, Vector3f(0, 0, 0));
    EXPECT_EQ(Vector3f::one, Vector3f(1, 1, 1));
    EXPECT_EQ(Vector3f::xAxis, Vector3f(1, 0, 0));
    EXPECT_EQ(Vector3f::yAxis, Vector3f(0, 1, 0));
    EXPECT_EQ(Vector3f::zAxis, Vector3f(0, 0, 1));
    EXPECT_EQ(Vector2f::zero, Vector2f(0, 0));
    EXPECT_EQ(Vector2f::one, Vector2f(1, 1));
    EXPECT_EQ(Vector2f::xAxis, Vector2f(1, 0));
    EXPECT_EQ(Vector2f::yAxis, Vector2f(0, 1));
    EXPECT_STREQ(Vector2f::GetTypeString(), "Vector2f");
    EXPECT_STREQ(Vector3f::GetTypeString(), "Vector3f");
    EXPECT_STREQ(Vector4f::GetTypeString(), "Vector4f");
}

TEST(Vector, ArithmeticAndProducts)
{
    const Vector3f a(1, 2, 3), b(4, -5, 6);
    EXPECT_EQ(a + b, Vector3f(5, -3, 9));
    EXPECT_EQ(a - b, Vector3f(-3, 7, -3));
    EXPECT_EQ(a * 2.0f, Vector3f(2, 4, 6));
    EXPECT_EQ(Scale(a, b), Vector3f(4, -10, 18));
    EXPECT_EQ(Dot(a, b), 12.0f);
    EXPECT_EQ(Cross(Vector3f::xAxis, Vector3f::yAxis), Vector3f::zAxis);
    EXPECT_EQ(Cross(a, b), Vector3f(27, 6, -13));
    EXPECT_EQ(SqrMagnitude(Vector3f(2, 3, 6)), 49.0f);
    EXPECT_EQ(Magnitude(Vector3f(2, 3, 6)), 7.0f);
    EXPECT_EQ(NormalizeSafe(Vector3f(0, 0, 1e-6f), Vector3f::yAxis), Vector3f::yAxis);
    EXPECT_EQ(Dot(Vector4f(1, 2, 3, 4), Vector4f(1, 1, 1, 1)), 10.0f);
    EXPECT_EQ(Magnitude(Vector2f(3, 4)), 5.0f);
}

TEST(Vector, OrthoNormalizeTwoVectors)
{
    struct Case
    {
        Vector3f a, b, expectedA, expectedB;
    };
    const Case cases[] = {
        {{3, 0, 0}, {1, 2, 0}, {1, 0, 0}, {0, 1, 0}},                   // b loses its part along a
        {{0, 0, 0}, {0, 4, 0}, {1, 0, 0}, {0, 1, 0}},                   // a too short: the x axis
        {{2, 0, 0}, {-5, 0, 0}, {1, 0, 0}, {0, 1, 0}},                  // b parallel: (-a.y, a.x, 0)
        {{0, 0, 2}, {0, 0, 7}, {0, 0, 1}, {0, -1, 0}},                  // b parallel, |a.z| large: (0, -a.z, a.y)
        {{0.8f, 0, 0.6f}, {1.6f, 0, 1.2f}, {0.8f, 0, 0.6f}, {0, 1, 0}}, // |a.z| not above 0.70710677
        {{0, 3, 4}, {0, 3, 4}, {0, 0.6f, 0.8f}, {0, -0.8f, 0.6f}},
    };
    for (const Case& c : cases)
    {
        Vector3f a = c.a, b = c.b;
        OrthoNormalize(&a, &b);
        EXPECT_TRUE(Near(a, c.expectedA)) << "a = " << c.a.x << "," << c.a.y << "," << c.a.z;
        EXPECT_TRUE(Near(b, c.expectedB, 1e-6f)) << "a = " << c.a.x << "," << c.a.y << "," << c.a.z;
    }
}

TEST(Vector, OrthoNormalizeThreeVectors)
{
    Vector3f a(2, 0, 0), b(1, 1, 0), c(5, 5, 3);
    OrthoNormalize(&a, &b, &c);
    EXPECT_TRUE(Near(a, Vector3f::xAxis));
    EXPECT_TRUE(Near(b, Vector3f::yAxis));
    EXPECT_TRUE(Near(c, Vector3f::zAxis));

    // c inside the plane of a and b: replaced by a × b.
    a = Vector3f(0, 1, 0);
    b = Vector3f(1, 0, 0);
    c = Vector3f(3, 3, 0);
    OrthoNormalize(&a, &b, &c);
    EXPECT_TRUE(Near(c, Vector3f(0, 0, -1)));

    // Skewed input still gives an orthonormal, right- or left-handed basis.
    a = Vector3f(1, 0.2f, -0.3f);
    b = Vector3f(0.4f, 1, 0.1f);
    c = Vector3f(-0.2f, 0.3f, 1);
    OrthoNormalize(&a, &b, &c);
    EXPECT_NEAR(Magnitude(a), 1.0f, 1e-6f);
    EXPECT_NEAR(Magnitude(b), 1.0f, 1e-6f);
    EXPECT_NEAR(Magnitude(c), 1.0f, 1e-6f);
    EXPECT_NEAR(Dot(a, b), 0.0f, 1e-6f);
    EXPECT_NEAR(Dot(a, c), 0.0f, 1e-6f);
    EXPECT_NEAR(Dot(b, c), 0.0f, 1e-6f);
}

TEST(Vector, OrthoNormalizeFormsDifferAtExactlyEpsilon)
{
    // A perpendicular part of length exactly 1e-5 is kept by the two-vector form (at least
    // epsilon) and replaced by the three-vector form (greater than epsilon).
    const Vector3f tiny(0, Vector3f::epsilon, 0);
    ASSERT_EQ(Magnitude(tiny), Vector3f::epsilon);

    Vector3f a(0, 0, 1), b = tiny;
    OrthoNormalize(&a, &b);
    EXPECT_TRUE(Near(b, Vector3f(0, 1, 0)));

    Vector3f c(1, 0, 0);
    a = Vector3f(0, 0, 1);
    b = tiny;
    OrthoNormalize(&a, &b, &c);
    EXPECT_TRUE(Near(b, Vector3f(0, -1, 0)));
}

TEST(Vector, MoveTowards)
{
    struct Case
    {
        Vector3f current, target;
        float maxDelta;
        Vector3f expected;
    };
    const Case cases[] = {
        {{0, 0, 0}, {10, 0, 0}, 3, {3, 0, 0}},
        {{1, 1, 1}, {1, 1, -4}, 2, {1, 1, -1}},
        {{0, 0, 0}, {1e-6f, 0, 0}, 1e-7f, {0, 0, 0}}, // too close to find a direction: stays
        {{5, 5, 5}, {5, 5, 5}, 0, {5, 5, 5}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Near(MoveTowards(c.current, c.target, c.maxDelta), c.expected));

    // Within reach the result is exactly the target, not current plus a rounded step.
    const Vector3f target(0.1f, 0.7f, -0.3f);
    EXPECT_EQ(MoveTowards(Vector3f(0.3f, 0.2f, 0.1f), target, 100.0f), target);
}

TEST(Vector, RotateTowards)
{
    struct Case
    {
        Vector3f current, target;
        float maxRadians, maxMagnitude;
        Vector3f expected;
    };
    const float kQuarter = kPI * 0.5f;
    const Case cases[] = {
        // Opposite directions turn about the perpendicular (-cn.y, cn.x, 0) = (0, 1, 0).
        {{1, 0, 0}, {-1, 0, 0}, kQuarter, 0, {0, 0, -1}},
        // Both the angle and the length are limited.
        {{1, 0, 0}, {0, 2, 0}, 0.1f, 0.5f, {1.5f * std::cos(0.1f), 1.5f * std::sin(0.1f), 0}},
        // The angle never overshoots the target's direction; the length shrinks by at most 0.5.
        {{3, 0, 0}, {0, 1, 0}, 10, 0.5f, {0, 2.5f, 0}},
        // Same direction: MoveTowards by maxMagnitude.
        {{1, 0, 0}, {5, 0, 0}, 1, 1, {2, 0, 0}},
        // A zero vector has no direction: MoveTowards.
        {{0, 0, 0}, {0, 0, 4}, 1, 1, {0, 0, 1}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Near(RotateTowards(c.current, c.target, c.maxRadians, c.maxMagnitude), c.expected, 2e-6f))
            << "current " << c.current.x << "," << c.current.y << "," << c.current.z;
}

TEST(Vector, SlerpVector3)
{
    const float kHalfSqrt2 = 0.70710678f;
    struct Case
    {
        Vector3f a, b;
        float t;
        Vector3f expected;
    };
    const Case cases[] = {
        {{1, 0, 0}, {0, 2, 0}, 0.5f, {1.5f * kHalfSqrt2, 1.5f * kHalfSqrt2, 0}},
        {{1, 0, 0}, {0, 2, 0}, 0.0f, {1, 0, 0}},
        {{1, 0, 0}, {0, 2, 0}, 1.0f, {0, 2, 0}},
        // Opposite: a half-way turn about (0, 1, 0).
        {{1, 0, 0}, {-1, 0, 0}, 0.5f, {0, 0, -1}},
        // Parallel or a zero vector: plain linear interpolation.
        {{1, 0, 0}, {3, 0, 0}, 0.5f, {2, 0, 0}},
        {{0, 0, 0}, {0, 0, 4}, 0.25f, {0, 0, 1}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Near(SlerpVector3(c.a, c.b, c.t), c.expected, 2e-6f)) << "t = " << c.t;
}

TEST(Vector, NormalizeByLargestComponent)
{
    struct Case
    {
        Vector3f v, expected;
        float inverseLength;
    };
    const float kHalfSqrt2 = 0.70710678f;
    const Case cases[] = {
        {{0, 0, 0}, {0, 1, 0}, 0},
        {{1e-6f, -1e-5f, 0}, {0, 1, 0}, 0}, // components up to 1e-5 count as 0
        {{3, 0, 4}, {0.6f, 0, 0.8f}, 0.2f},
        {{-3, 0, -4}, {-0.6f, 0, -0.8f}, 0.2f},
        {{0, -2, 0}, {0, -1, 0}, 0.5f},
        {{2, 1e-6f, 0}, {1, 0, 0}, 0.5f},
        {{1e30f, 1e30f, 0}, {kHalfSqrt2, kHalfSqrt2, 0}, kHalfSqrt2 * 1e-30f}, // no overflow
    };
    for (const Case& c : cases)
    {
        float inverseLength = -1.0f;
        EXPECT_TRUE(Near(NormalizeByLargestComponent(c.v, inverseLength), c.expected, 1e-6f))
            << c.v.x << "," << c.v.y << "," << c.v.z;
        EXPECT_NEAR(inverseLength, c.inverseLength, std::fabs(c.inverseLength) * 1e-6f);
    }
}

TEST(FloatConversion, RoundingToIntegers)
{
    struct Case
    {
        float x;
        int roundf, round;
    };
    const Case cases[] = {
        {0.5f, 1, 1},        {2.49f, 2, 2}, {2.5f, 3, 3},    {254.5f, 255, 255},
        {0.49f, 0, 0},       {-0.5f, 0, 0}, {-1.5f, -1, -1}, // floor of an exact integer sum
        {-1.7f, -2, -1},                                     // RoundToInt truncates a negative sum toward zero
        {0.49999997f, 0, 1},                                 // the sum rounds to 1.0 in single precision
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(RoundfToInt(c.x), c.roundf) << c.x;
        EXPECT_EQ(RoundToInt(c.x), c.round) << c.x;
    }
}

TEST(FloatConversion, Clamp01)
{
    EXPECT_EQ(Clamp01(-0.1f), 0.0f);
    EXPECT_EQ(Clamp01(1.5f), 1.0f);
    EXPECT_EQ(Clamp01(0.25f), 0.25f);
}

TEST(Rect, EdgesAndContainment)
{
    RectInt r(2, 3, 4, 5);
    EXPECT_EQ(r.GetRight(), 6);
    EXPECT_EQ(r.GetBottom(), 8);
    EXPECT_TRUE(r.Contains(2, 3));
    EXPECT_TRUE(r.Contains(5, 7));
    EXPECT_FALSE(r.Contains(6, 3)); // right edge excluded
    EXPECT_FALSE(r.Contains(2, 8)); // bottom edge excluded
    EXPECT_FALSE(r.Contains(1, 3));

    Rectf f(1, 2, 3, 4);
    EXPECT_EQ(f.GetCenterPos(), Vector2f(2.5f, 4.0f));
    f.SetRight(10);
    f.SetBottom(3);
    EXPECT_EQ(f, Rectf(1, 2, 9, 1));
    f.Scale(2, 3);
    EXPECT_EQ(f, Rectf(2, 6, 18, 3));
    EXPECT_STREQ(Rectf::GetTypeString(), "Rectf");
    EXPECT_STREQ(RectInt::GetTypeString(), "RectInt");
}

TEST(Rect, EmptinessIntersectionAndClamp)
{
    EXPECT_TRUE(Rectf(0, 0, 1e-5f, 1).IsEmpty());
    EXPECT_FALSE(Rectf(0, 0, 2e-5f, 1).IsEmpty());

    const Rectf a(0, 0, 2, 2);
    EXPECT_TRUE(a.Intersects(Rectf(2, 0, 1, 1)));  // shares the right edge
    EXPECT_TRUE(a.Intersects(Rectf(-1, 2, 1, 1))); // touches a corner
    EXPECT_FALSE(a.Intersects(Rectf(2.5f, 0, 1, 1)));
    EXPECT_FALSE(Rectf(0, 3, 1, 1).Intersects(a));

    Rectf overlap = a;
    overlap.Clamp(Rectf(1, -1, 5, 2));
    EXPECT_EQ(overlap, Rectf(1, 0, 1, 1));

    Rectf disjoint = a;
    disjoint.Clamp(Rectf(5, 1, 1, 0.5f));
    EXPECT_EQ(disjoint.width, 0.0f);
    EXPECT_EQ(disjoint.height, 0.5f);
}

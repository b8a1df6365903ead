// 3x3 matrices: layout, products, inversion, axis-angle and from-to rotations.
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/Foundation/Math/Matrix3x3.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Tests/MathTestUtility.h"

using MathTest::Near;

TEST(Matrix3x3, LayoutIsColumnMajorAndConstructorTakesRows)
{
    const Matrix3x3f m(1, 2, 3, 4, 5, 6, 7, 8, 9);
    EXPECT_EQ(m.Get(0, 1), 2.0f);
    EXPECT_EQ(m.Get(2, 0), 7.0f);
    EXPECT_EQ(m[1], 4.0f); // row 1, column 0
    EXPECT_EQ(m[3], 2.0f); // row 0, column 1
    EXPECT_EQ(m.GetColumn(2), Vector3f(3, 6, 9));
    // Multiplying by the x axis picks out column 0, and the transposed product picks out row 0, so
    // a mixed-up layout fails here.
    EXPECT_EQ(m.MultiplyVector3(Vector3f(1, 0, 0)), Vector3f(1, 4, 7));
    EXPECT_EQ(m.MultiplyVector3Transpose(Vector3f(1, 0, 0)), Vector3f(1, 2, 3));
    EXPECT_EQ(m.MultiplyPoint3(Vector3f(1, 1, 1)), Vector3f(6, 15, 24));

    Matrix4x4f big;
    big.SetTranslate(Vector3f(10, 20, 30));
    // This element lies in the upper 3x3 part and must survive the conversion, while the
    // translation in column 3 must not.
    big.Get(0, 1) = 5.0f;
    const Matrix3x3f upper(big);
    EXPECT_TRUE(Near(upper, Matrix3x3f(1, 5, 0, 0, 1, 0, 0, 0, 1), 0.0f));

    Matrix3x3f t = m;
    t.Transpose();
    EXPECT_TRUE(Near(t, Matrix3x3f(1, 4, 7, 2, 5, 8, 3, 6, 9), 0.0f));
}

TEST(Matrix3x3, ProductsMultiplyOnTheRight)
{
    const Matrix3x3f a(1, 2, 0, 0, 1, 3, 4, 0, 1);
    const Matrix3x3f b(0, 1, 0, 2, 0, 1, 1, 1, 1);
    const Vector3f v(1, -2, 3);

    Matrix3x3f ab = a;
    ab *= b;
    // Row 0 of the product is 1·(0, 1, 0) + 2·(2, 0, 1) = (4, 1, 2). The entries are small
    // integers, so float arithmetic is exact and the tolerance can be 0.
    EXPECT_TRUE(Near(ab, Matrix3x3f(4, 1, 2, 5, 3, 4, 1, 5, 1), 0.0f));
    EXPECT_EQ(ab.MultiplyVector3(v), a.MultiplyVector3(b.MultiplyVector3(v)));
    EXPECT_TRUE(Near(a * b, ab, 0.0f));

    // With a 4x4 only its upper part counts.
    Matrix4x4f b4(b);
    b4.SetPosition(Vector3f(7, 7, 7));
    Matrix3x3f ab4 = a;
    ab4 *= b4;
    EXPECT_TRUE(Near(ab4, ab, 0.0f));

    Matrix3x3f scaled = a;
    scaled.Scale(Vector3f(2, 3, 4));
    Matrix3x3f diag;
    diag.SetScale(Vector3f(2, 3, 4));
    EXPECT_TRUE(Near(scaled, a * diag, 0.0f));

    Matrix3x3f half = a;
    // Halving and doubling change just the exponent of these floats, so a comes back exactly.
    half /= 2.0f;
    Matrix3x3f doubled = half;
    doubled *= 2.0f;
    EXPECT_TRUE(Near(doubled, a, 0.0f));
}

TEST(Matrix3x3, DeterminantAndInversion)
{
    struct Case
    {
        Matrix3x3f m;
        float determinant;
        bool invertible;
    };
    const Case cases[] = {
        {Matrix3x3f::identity, 1, true},
        {Matrix3x3f(2, 0, 0, 0, 3, 0, 0, 0, 4), 24, true},
        {Matrix3x3f(0, 1, 0, 1, 0, 0, 0, 0, 1), -1, true}, // permutation, zero top-left
        {Matrix3x3f(1, 2, 0, 0, 1, 3, 4, 0, 1), 25, true},
        {Matrix3x3f(1, 2, 3, 2, 4, 6, 0, 1, 1), 0, false}, // dependent rows
        {Matrix3x3f(1, 2, 3, 0, 0, 0, 4, 5, 6), 0, false}, // zero row
        {Matrix3x3f::zero, 0, false},
    };
    for (const Case& c : cases)
    {
        // For the fourth case the expansion along row 0 gives 1·(1 - 0) - 2·(0 - 12) + 0 = 25.
        EXPECT_FLOAT_EQ(c.m.GetDeterminant(), c.determinant);

        Matrix3x3f inverse = c.m;
        EXPECT_EQ(inverse.Invert(), c.invertible);
        Matrix3x3f inverseTranspose = c.m;
        inverseTranspose.InvertTranspose();
        if (c.invertible)
        {
            EXPECT_TRUE(Near(inverse * c.m, Matrix3x3f::identity, 1e-6f));
            // Transpose works in place and changes inverse, so the product check above has to run
            // first.
            EXPECT_TRUE(Near(inverseTranspose, inverse.Transpose(), 0.0f));
        }
        else
        {
            // A singular matrix leaves zeros behind, not the input, in both forms.
            EXPECT_TRUE(Near(inverse, Matrix3x3f::zero, 0.0f));
            EXPECT_TRUE(Near(inverseTranspose, Matrix3x3f::zero, 0.0f));
        }
    }
}

TEST(Matrix3x3, IdentityTolerance)
{
    Matrix3x3f m;
    EXPECT_TRUE(m.IsIdentity());
    // A deviation of 1e-6 passes under the default tolerance but not under 1e-7, so the default is
    // no tighter than about 1e-6.
    m.Get(2, 1) = 1e-6f;
    EXPECT_TRUE(m.IsIdentity());
    EXPECT_FALSE(m.IsIdentity(1e-7f));
    m.SetZero();
    EXPECT_FALSE(m.IsIdentity());
    m.SetIdentity();
    EXPECT_TRUE(m.IsIdentity(0.0f));
}

TEST(Matrix3x3, AxisAngleRotatesCounterClockwise)
{
    struct Case
    {
        Vector3f axis;
        float angle;
        Vector3f v, expected;
    };
    const float kQuarter = kPI * 0.5f;
    // Angles are in radians and axes have unit length. A third of a turn about (1, 1, 1) cycles
    // the axes x to y to z, so x lands on y.
    const Case cases[] = {
        {{0, 0, 1}, kQuarter, {1, 0, 0}, {0, 1, 0}},
        {{1, 0, 0}, kQuarter, {0, 1, 0}, {0, 0, 1}},
        {{0, 1, 0}, kQuarter, {0, 0, 1}, {1, 0, 0}},
        {{0, 1, 0}, kPI, {1, 2, 3}, {-1, 2, -3}},
        {Normalize(Vector3f(1, 1, 1)), kTwoPI / 3.0f, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases)
    {
        Matrix3x3f m;
        m.SetAxisAngle(c.axis, c.angle);
        EXPECT_TRUE(Near(m.MultiplyVector3(c.v), c.expected, 2e-6f)) << "angle " << c.angle;
        EXPECT_NEAR(m.GetDeterminant(), 1.0f, 1e-6f);
    }
}

TEST(Matrix3x3, FromToRotation)
{
    struct Case
    {
        Vector3f from, to;
    };
    // Opposite vectors have a zero cross product, so it cannot supply the axis; a half turn about
    // any perpendicular axis is valid, and the checks accept whichever is chosen.
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}},
        {{0, 0, 1}, Normalize(Vector3f(1, 1, 1))},
        {Normalize(Vector3f(0.2f, -0.7f, 0.4f)), Normalize(Vector3f(-0.3f, 0.1f, 0.9f))},
        {{0, 1, 0}, {0, 1, 0}},  // identity
        {{0, 1, 0}, {0, -1, 0}}, // opposite: half turn
        {{1, 0, 0}, {-1, 0, 0}}, // opposite, second choice of the axis
        {Normalize(Vector3f(1, 2, 2)), Normalize(Vector3f(-1, -2, -2))},
    };
    for (const Case& c : cases)
    {
        Matrix3x3f m;
        m.SetFromToRotation(c.from, c.to);
        EXPECT_TRUE(Near(m.MultiplyVector3(c.from), c.to, 2e-6f))
            << "from " << c.from.x << "," << c.from.y << "," << c.from.z;
        EXPECT_NEAR(m.GetDeterminant(), 1.0f, 2e-6f);
        // A rotation times its transpose is the identity; a reflection passes that too, so the
        // determinant of +1 is needed to rule it out.
        Matrix3x3f mtm = m;
        mtm.Transpose();
        EXPECT_TRUE(Near(mtm * m, Matrix3x3f::identity, 2e-6f));

        // The array form is indexed by row first and has to give the same floats as the member
        // function.
        float mtx[3][3];
        FromToRotation(c.from, c.to, mtx);
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                EXPECT_EQ(mtx[row][column], m.Get(row, column));
    }
}

TEST(Matrix3x3, OrthoNormalizeColumns)
{
    // The columns are (2, 0, 0), (0.1, 3, 0.2) and a zero vector, so the third axis cannot come
    // from normalising its own column.
    Matrix3x3f m(2, 0.1f, 0, 0, 3, 0, 0, 0.2f, 0);
    OrthoNormalize(m);
    Matrix3x3f mtm = m;
    mtm.Transpose();
    EXPECT_TRUE(Near(mtm * m, Matrix3x3f::identity, 1e-6f));
    // Column 0 keeps its direction and is just scaled from length 2 to 1.
    EXPECT_TRUE(Near(m.GetColumn(0), Vector3f::xAxis));
}

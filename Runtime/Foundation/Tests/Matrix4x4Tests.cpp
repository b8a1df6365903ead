// 4x4 matrices: layout, builders, projections, products, inversion and array transforms.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>
#include "Runtime/Foundation/Math/Matrix3x3.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Tests/MathTestUtility.h"

using MathTest::FromRows;
using MathTest::Near;

namespace
{
// Returns a·b by value, so products can be nested in expressions; b acts first on a vector. The
// result is a fresh matrix and never shares storage with an operand.
Matrix4x4f Product(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f result;
    MultiplyMatrices4x4(a, b, result);
    return result;
}

// Builds translation · rotation · scale in one step: a point is scaled first, then rotated, then
// moved.
Matrix4x4f TRS(const Vector3f& t, const Quaternionf& q, const Vector3f& s)
{
    Matrix4x4f m;
    m.SetTRS(t, q, s);
    return m;
}

const Matrix4x4f kZero = FromRows({{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
// A general matrix with no zero element, not affine.
const Matrix4x4f kGeneral =
    FromRows({{2, -1, 0.5f, 3}, {1, 4, -2, 0.25f}, {-3, 0.5f, 1, 2}, {0.1f, 0.2f, -0.3f, 1.5f}});
}

TEST(Matrix4x4, LayoutAndAccessors)
{
    float data[16];
    for (int i = 0; i < 16; ++i)
        data[i] = float(i);
    // Each element holds its own storage index, so the numbers expected below name the slots read:
    // GetAxis(2) covers 8, 9, 10 and leaves out 11, which is in the bottom row.
    Matrix4x4f m(data);
    EXPECT_EQ(m.Get(1, 2), 9.0f); // row + 4 · column
    EXPECT_EQ(m[7], 7.0f);
    EXPECT_EQ(m.GetAxisX(), Vector3f(0, 1, 2));
    EXPECT_EQ(m.GetAxis(2), Vector3f(8, 9, 10));
    EXPECT_EQ(m.GetPosition(), Vector3f(12, 13, 14));
    EXPECT_EQ(m.GetRow(1), Vector4f(1, 5, 9, 13));
    EXPECT_EQ(m.GetColumn(3), Vector4f(12, 13, 14, 15));

    m.SetAxisY(Vector3f(-1, -2, -3));
    m.SetPosition(Vector3f(-4, -5, -6));
    EXPECT_EQ(m.GetColumn(1), Vector4f(-1, -2, -3, 7)); // the bottom row stays
    EXPECT_EQ(m.GetColumn(3), Vector4f(-4, -5, -6, 15));
    m.SetRow(3, Vector4f(0, 0, 0, 1));
    EXPECT_EQ(m.GetRow(3), Vector4f(0, 0, 0, 1));
    // SetColumn writes all four elements, so the 0 that SetRow put at row 3, column 0 becomes 6.
    m.SetColumn(0, Vector4f(9, 8, 7, 6));
    EXPECT_EQ(m.GetRow(3), Vector4f(6, 0, 0, 1));

    Matrix4x4f transposed;
    TransposeMatrix4x4(m, transposed);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(transposed.Get(r, c), m.Get(c, r));
    Matrix4x4f inPlace = m;
    // Source and destination may be the same matrix; a plain element-by-element copy would
    // overwrite values it has yet to read.
    TransposeMatrix4x4(inPlace, inPlace);
    EXPECT_TRUE(Near(inPlace, transposed, 0.0f));
    inPlace.Transpose();
    EXPECT_TRUE(Near(inPlace, m, 0.0f));

    Matrix4x4f copy;
    CopyMatrix4x4(m, copy);
    EXPECT_EQ(std::memcmp(copy.m_Data, m.m_Data, sizeof(m.m_Data)), 0);

    const Matrix4x4f from3(Matrix3x3f(1, 2, 3, 4, 5, 6, 7, 8, 9));
    EXPECT_TRUE(Near(from3, FromRows({{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}, {0, 0, 0, 1}}), 0.0f));
    EXPECT_STREQ(Matrix4x4f::GetTypeString(), "Matrix4x4f");
    EXPECT_TRUE(Matrix4x4f::identity.IsIdentity(0.0f));
    EXPECT_TRUE(Matrix4x4f::CreateIdentity().IsIdentity(0.0f));
}

TEST(Matrix4x4, IsPerspectiveComparesTheBottomRowExactly)
{
    struct Case
    {
        int index;
        float value;
        bool perspective;
    };
    // Elements 3, 7, 11 and 15 form the bottom row. 1.0000001f becomes the next float after 1, and
    // 1e-30f is tiny, so a comparison with an ordinary tolerance would miss both.
    const Case cases[] = {
        {0, 5.0f, false},  {12, 5.0f, false}, // scale or translation: still affine
        {3, 1e-30f, true}, {7, -1.0f, true},  {11, -1.0f, true}, {15, 0.0f, true}, {15, 1.0000001f, true},
    };
    for (const Case& c : cases)
    {
        Matrix4x4f m;
        m[c.index] = c.value;
        EXPECT_EQ(m.IsPerspective(), c.perspective) << "element " << c.index;
    }
}

TEST(Matrix4x4, ProjectionBuilders)
{
    struct Case
    {
        const char* name;
        std::function<void(Matrix4x4f&)> build;
        float rows[4][4];
        float nearPlane, farPlane; // for perspective cases: depth maps to -1 and +1
    };
    // With near n = 1 and far f = 3 the depth row holds -(f + n)/(f - n) = -2 and -2fn/(f - n) =
    // -3. Off-centre edges add (r + l)/(r - l) in column 2: for -2 and 4 that is 2/6 = 1/3. For 90
    // degrees and aspect 2, the cotangent of the half angle is 1, and dividing by the aspect gives
    // 0.5 for x.
    const Case cases[] = {
        {"frustum symmetric",
         [](Matrix4x4f& m) { m.SetFrustum(-1, 1, -1, 1, 1, 3); },
         {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -2, -3}, {0, 0, -1, 0}},
         1,
         3},
        {"frustum off-centre",
         [](Matrix4x4f& m) { m.SetFrustum(-2, 4, -1, 2, 0.5f, 10); },
         {{1 / 6.0f, 0, 1 / 3.0f, 0}, {0, 1 / 3.0f, 1 / 3.0f, 0}, {0, 0, -10.5f / 9.5f, -10 / 9.5f}, {0, 0, -1, 0}},
         0.5f,
         10},
        {"perspective edges, top before bottom",
         [](Matrix4x4f& m) { m.SetPerspective(-2, 4, 2, -1, 0.5f, 10); },
         {{1 / 6.0f, 0, 1 / 3.0f, 0}, {0, 1 / 3.0f, 1 / 3.0f, 0}, {0, 0, -10.5f / 9.5f, -10 / 9.5f}, {0, 0, -1, 0}},
         0.5f,
         10},
        {"perspective 90 degrees",
         [](Matrix4x4f& m) { m.SetPerspective(90, 2, 1, 100); },
         {{0.5f, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -101 / 99.0f, -200 / 99.0f}, {0, 0, -1, 0}},
         1,
         100},
        {"perspective 60 degrees",
         [](Matrix4x4f& m) { m.SetPerspective(60, 1, 0.3f, 1000); },
         {{1.7320508f, 0, 0, 0}, {0, 1.7320508f, 0, 0}, {0, 0, -1000.3f / 999.7f, -600 / 999.7f}, {0, 0, -1, 0}},
         0.3f,
         1000},
        {"perspective cotangent",
         [](Matrix4x4f& m) { m.SetPerspectiveCotan(2, 1, 3); },
         {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, -2, -3}, {0, 0, -1, 0}},
         1,
         3},
        {"ortho unit cube",
         [](Matrix4x4f& m) { m.SetOrtho(-1, 1, -1, 1, -1, 1); },
         {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, 1}},
         0,
         0},
        {"ortho pixels, y down",
         [](Matrix4x4f& m) { m.SetOrtho(0, 800, 600, 0, 0.1f, 100); },
         {{0.0025f, 0, 0, -1}, {0, -2 / 600.0f, 0, 1}, {0, 0, -2 / 99.9f, -100.1f / 99.9f}, {0, 0, 0, 1}},
         0,
         0},
    };
    for (const Case& c : cases)
    {
        Matrix4x4f m = Matrix4x4f::identity;
        m[3] = 42.0f; // every element is overwritten
        c.build(m);
        EXPECT_TRUE(Near(m, FromRows(c.rows), 2e-6f)) << c.name;
        // The orthographic cases store 0 in both planes, which selects the affine branch; their
        // depth mapping is covered by the matrix comparison alone.
        if (c.farPlane != 0.0f)
        {
            EXPECT_TRUE(m.IsPerspective()) << c.name;
            Vector3f ndc;
            // The camera looks along -z, so a point on the near plane has z = -near. In the first
            // case z = -1 gives clip depth 2 - 3 = -1 and w = 1; z = -3 gives 6 - 3 = 3 and w = 3,
            // hence +1.
            ASSERT_TRUE(m.PerspectiveMultiplyPoint3(Vector3f(0, 0, -c.nearPlane), ndc));
            EXPECT_NEAR(ndc.z, -1.0f, 1e-5f) << c.name;
            ASSERT_TRUE(m.PerspectiveMultiplyPoint3(Vector3f(0, 0, -c.farPlane), ndc));
            EXPECT_NEAR(ndc.z, 1.0f, 1e-5f) << c.name;
        }
        else
        {
            EXPECT_FALSE(m.IsPerspective()) << c.name;
        }
    }

    // The two six-argument forms agree bit for bit when the edges are given in their orders.
    Matrix4x4f frustum, perspective;
    // SetFrustum takes left, right, bottom, top, while SetPerspective takes left, right, top,
    // bottom; mixing them up flips the image vertically.
    frustum.SetFrustum(-0.3f, 0.7f, -0.2f, 0.45f, 0.1f, 250);
    perspective.SetPerspective(-0.3f, 0.7f, 0.45f, -0.2f, 0.1f, 250);
    EXPECT_EQ(std::memcmp(frustum.m_Data, perspective.m_Data, sizeof(frustum.m_Data)), 0);
}

TEST(Matrix4x4, PerspectiveMultiplyOnTheCameraPlaneFails)
{
    Matrix4x4f projection;
    projection.SetPerspective(60, 1.5f, 0.3f, 1000);

    // The old value 7 shows that a failed call overwrites out. Here w = -z = 0, so there is
    // nothing to divide by.
    Vector3f out(7, 7, 7);
    EXPECT_FALSE(projection.PerspectiveMultiplyPoint3(Vector3f(1, 2, 0), out));
    EXPECT_EQ(out, Vector3f::zero);
    out.Set(7, 7, 7);
    EXPECT_FALSE(projection.PerspectiveMultiplyPoint3(Vector3f(1, 2, 1e-8f), out)); // |w| within 1e-7
    EXPECT_EQ(out, Vector3f::zero);
    out.Set(7, 7, 7);
    // The bottom row is (0, 0, -1, 0), so a direction with z = 0 also gets w = 0.
    EXPECT_FALSE(projection.PerspectiveMultiplyVector3(Vector3f(1, 0, 0), out));
    EXPECT_EQ(out, Vector3f::zero);

    EXPECT_TRUE(projection.PerspectiveMultiplyVector3(Vector3f(0, 0, -2), out));
    // Here w is 2, and the depth offset in column 3 is left out because directions ignore
    // translation. What remains is the z scale times -2, divided by 2.
    EXPECT_TRUE(Near(out, Vector3f(0, 0, projection.Get(2, 2) * -2 / 2), 1e-6f));

    // An affine matrix: w is 1 and the result is the plain transform.
    const Matrix4x4f affine = TRS(Vector3f(1, 2, 3), EulerToQuaternion(Vector3f(0.1f, 0.2f, 0.3f)), Vector3f(2, 2, 2));
    EXPECT_TRUE(affine.PerspectiveMultiplyPoint3(Vector3f(4, 5, 6), out));
    EXPECT_TRUE(Near(out, affine.MultiplyPoint3(Vector3f(4, 5, 6)), 0.0f));
}

TEST(Matrix4x4, ProductOrderAndTheTwoKernelsAgree)
{
    const Matrix4x4f translate = Matrix4x4f().SetTranslate(Vector3f(1, 2, 3));
    const Matrix4x4f scale = Matrix4x4f().SetScale(Vector3f(2, 3, 4));
    // translate·scale applies the scale first.
    EXPECT_EQ(Product(translate, scale).MultiplyPoint3(Vector3f(1, 1, 1)), Vector3f(3, 5, 7));
    // The point becomes (2, 3, 4) after the move and (4, 9, 16) after the scale, so the order of
    // the factors is visible in the result.
    EXPECT_EQ(Product(scale, translate).MultiplyPoint3(Vector3f(1, 1, 1)), Vector3f(4, 9, 16));

    const Matrix4x4f perspective = Matrix4x4f().SetPerspective(70, 1.3f, 0.2f, 500);
    const Matrix4x4f rotation =
        TRS(Vector3f(-3, 0.5f, 9), EulerToQuaternion(Vector3f(1.1f, -0.4f, 2.0f)), Vector3f(0.5f, 1.5f, -2));
    // The perspective and general matrices have bottom rows other than (0, 0, 0, 1), so a kernel
    // that took affine shortcuts would fail.
    const Matrix4x4f pairs[][2] = {
        {translate, scale},   {perspective, rotation}, {rotation, perspective},
        {kGeneral, rotation}, {kGeneral, kGeneral},
    };
    for (const auto& pair : pairs)
    {
        Matrix4x4f scalar, sse;
        MultiplyMatrices4x4(pair[0], pair[1], scalar);
        MultiplyMatrices4x4SSE(pair[0], pair[1], sse);
        // Bitwise equality needs both kernels to round in the same places; changing the order of
        // additions in one, or fusing a multiply and an add there, can break it.
        EXPECT_EQ(std::memcmp(scalar.m_Data, sse.m_Data, sizeof(sse.m_Data)), 0);

        Matrix4x4f inPlace = pair[0];
        inPlace *= pair[1];
        EXPECT_EQ(std::memcmp(inPlace.m_Data, scalar.m_Data, sizeof(scalar.m_Data)), 0);

        const Vector4f v(0.3f, -1.0f, 2.0f, 1.0f);
        const Vector4f direct = pair[0].MultiplyVector4(pair[1].MultiplyVector4(v));
        const Vector4f product = scalar.MultiplyVector4(v);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(product[i], direct[i], 1e-3f * (1.0f + std::fabs(direct[i])));
    }

    // Self-multiplication through the temporary.
    Matrix4x4f squared = kGeneral;
    // Both operands and the destination are one object, so no element may be stored back while its
    // old value is still needed.
    squared *= squared;
    EXPECT_TRUE(Near(squared, Product(kGeneral, kGeneral), 0.0f));
}

TEST(Matrix4x4, AffineProductAndArrayWithBase)
{
    const Matrix4x4f a = TRS(Vector3f(1, -2, 3), EulerToQuaternion(Vector3f(0.3f, 0.2f, 0.1f)), Vector3f(1, 2, 3));
    const Matrix4x4f b =
        TRS(Vector3f(-5, 0, 2), EulerToQuaternion(Vector3f(2.0f, 1.0f, 0.5f)), Vector3f(0.5f, 0.5f, 2));
    Matrix4x4f affine;
    MultiplyMatrices3x4(a, b, affine);
    EXPECT_TRUE(Near(affine, Product(a, b), 2e-6f));

    // A bottom row that is not (0, 0, 0, 1) is ignored.
    Matrix4x4f skewedB = b;
    skewedB.SetRow(3, Vector4f(1, 2, 3, 4));
    Matrix4x4f ignored;
    MultiplyMatrices3x4(a, skewedB, ignored);
    EXPECT_TRUE(Near(ignored, affine, 0.0f));

    const Matrix4x4f base = Matrix4x4f().SetPerspective(60, 1, 1, 10);
    const Matrix4x4f as[3] = {a, b, kGeneral};
    const Matrix4x4f bs[3] = {b, kGeneral, a};
    Matrix4x4f out[3];
    MultiplyMatrixArrayWithBase4x4(base, as, bs, out, 3);
    // Float products are not associative, so tolerance 0 also fixes the grouping: (base · as) ·
    // bs, not base · (as · bs).
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Near(out[i], Product(Product(base, as[i]), bs[i]), 0.0f)) << "element " << i;
}

TEST(Matrix4x4, TransformBuilders)
{
    const Vector3f t(1, -2, 3), s(2, 0.5f, -1);
    const Quaternionf q = EulerToQuaternion(Vector3f(0.5f, 1.0f, -0.25f));
    Matrix4x4f r;
    QuaternionToMatrix4x4(q, r);
    const Matrix4x4f translate = Matrix4x4f().SetTranslate(t);
    const Matrix4x4f scale = Matrix4x4f().SetScale(s);

    EXPECT_TRUE(Near(TRS(t, q, s), Product(Product(translate, r), scale), 1e-6f));
    EXPECT_TRUE(Near(Matrix4x4f().SetTR(t, q), Product(translate, r), 1e-6f));
    const Matrix4x4f trInverse = Matrix4x4f().SetTRInverse(t, q);
    EXPECT_TRUE(Near(Product(trInverse, Matrix4x4f().SetTR(t, q)), Matrix4x4f::identity, 2e-6f));

    // Scale and Translate multiply on the right.
    Matrix4x4f scaled = kGeneral;
    scaled.Scale(s);
    EXPECT_TRUE(Near(scaled, Product(kGeneral, scale), 0.0f));
    Matrix4x4f translated = kGeneral;
    translated.Translate(t);
    EXPECT_TRUE(Near(translated, Product(kGeneral, translate), 1e-6f));

    // Distinct numbers show where each vector goes: SetBasis writes them as columns,
    // SetBasisTransposed as rows, and the position goes to column 3.
    const Vector3f x(1, 2, 3), y(4, 5, 6), z(7, 8, 9), p(10, 11, 12);
    EXPECT_TRUE(
        Near(Matrix4x4f().SetBasis(x, y, z), FromRows({{1, 4, 7, 0}, {2, 5, 8, 0}, {3, 6, 9, 0}, {0, 0, 0, 1}}), 0.0f));
    EXPECT_TRUE(Near(Matrix4x4f().SetBasisTransposed(x, y, z),
                     FromRows({{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}, {0, 0, 0, 1}}), 0.0f));
    EXPECT_TRUE(Near(Matrix4x4f().SetPositionAndOrthoNormalBasis(p, x, y, z),
                     FromRows({{1, 4, 7, 10}, {2, 5, 8, 11}, {3, 6, 9, 12}, {0, 0, 0, 1}}), 0.0f));

    // Starting from a translation shows that SetFromToRotation replaces the whole matrix and does
    // not keep the old position.
    Matrix4x4f fromTo = Matrix4x4f().SetTranslate(t);
    fromTo.SetFromToRotation(Vector3f::xAxis, Vector3f::zAxis);
    EXPECT_TRUE(Near(fromTo.MultiplyVector3(Vector3f::xAxis), Vector3f::zAxis, 1e-6f));
    EXPECT_EQ(fromTo.GetPosition(), Vector3f::zero);
    EXPECT_EQ(fromTo.GetRow(3), Vector4f(0, 0, 0, 1));

    // The affine inverse transforms only undo rotation and translation.
    const Matrix4x4f tr = Matrix4x4f().SetTR(t, q);
    const Vector3f point(0.5f, 7, -3);
    EXPECT_TRUE(Near(tr.InverseMultiplyPoint3Affine(tr.MultiplyPoint3(point)), point, 4e-6f));
    // MultiplyVector3 adds no translation, so its inverse must not subtract one; the point form
    // has to, before it rotates back.
    EXPECT_TRUE(Near(tr.InverseMultiplyVector3Affine(tr.MultiplyVector3(point)), point, 4e-6f));
}

TEST(Matrix4x4, InvertFull)
{
    struct Case
    {
        const char* name;
        Matrix4x4f m;
        float tolerance;
    };
    // A zero in the top-left corner cannot be a divisor, so elimination on the permutation case
    // needs a row exchange before the first column can be cleared. Its entries are 0 and 1, so the
    // result is exact; the projections mix very different magnitudes and get more room.
    const Case cases[] = {
        {"identity", Matrix4x4f::identity, 0.0f},
        {"permutation with zero top-left", FromRows({{0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}}), 0.0f},
        {"perspective", Matrix4x4f().SetPerspective(60, 1.5f, 0.3f, 1000), 1e-5f},
        {"off-centre frustum", Matrix4x4f().SetFrustum(-0.3f, 0.7f, -0.2f, 0.45f, 0.1f, 250), 1e-5f},
        {"orthographic", Matrix4x4f().SetOrtho(0, 800, 600, 0, 0.1f, 100), 1e-5f},
        {"TRS", TRS(Vector3f(4, -5, 6), EulerToQuaternion(Vector3f(0.7f, 2.1f, 1.3f)), Vector3f(3, 0.25f, -2)), 2e-6f},
        {"general", kGeneral, 2e-6f},
    };
    for (const Case& c : cases)
    {
        Matrix4x4f inverse;
        // ASSERT ends the test here, since the checks that follow mean nothing without an inverse.
        ASSERT_TRUE(Matrix4x4f::Invert_Full(c.m, inverse)) << c.name;
        EXPECT_TRUE(Near(Product(c.m, inverse), Matrix4x4f::identity, c.tolerance)) << c.name;
        EXPECT_TRUE(Near(Product(inverse, c.m), Matrix4x4f::identity, c.tolerance)) << c.name;

        Matrix4x4f inPlace = c.m;
        EXPECT_TRUE(inPlace.Invert_Full());
        EXPECT_TRUE(Near(inPlace, inverse, 0.0f)) << c.name;
    }
}

TEST(Matrix4x4, InvertFullOfSingularMatricesGivesZeros)
{
    // Each fails at a different elimination step.
    const Matrix4x4f cases[] = {
        kZero,
        FromRows({{0, 1, 2, 3}, {0, 4, 5, 6}, {0, 7, 8, 9}, {0, 1, 1, 1}}), // zero first column
        FromRows({{1, 2, 3, 4}, {2, 4, 6, 8}, {0, 0, 1, 2}, {0, 0, 3, 1}}), // dependent rows 0, 1
        FromRows({{1, 2, 3, 4}, {0, 1, 2, 3}, {0, 0, 0, 0}, {5, 6, 7, 8}}), // zero row
        FromRows({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 1, 1, 0}}), // last pivot zero
        FromRows({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}}), // projection onto 3D
    };
    int index = 0;
    for (const Matrix4x4f& singular : cases)
    {
        // Starts as the identity, so zeros at the end prove that the failing call wrote them.
        Matrix4x4f out = Matrix4x4f::identity;
        EXPECT_FALSE(Matrix4x4f::Invert_Full(singular, out)) << "case " << index;
        EXPECT_TRUE(Near(out, kZero, 0.0f)) << "case " << index;

        Matrix4x4f inPlace = singular;
        EXPECT_FALSE(inPlace.Invert_Full()) << "case " << index;
        EXPECT_TRUE(Near(inPlace, kZero, 0.0f)) << "case " << index;
        EXPECT_EQ(singular.GetDeterminant(), 0.0) << "case " << index;
        ++index;
    }
}

TEST(Matrix4x4, InvertGeneral3D)
{
    struct Case
    {
        const char* name;
        Matrix4x4f m;
        bool invertible;
    };
    // A full 4x4 inverse would depend on the last row set here; Invert_General3D treats the matrix
    // as if that row were (0, 0, 0, 1).
    Matrix4x4f projectiveRow = TRS(Vector3f(1, 2, 3), EulerToQuaternion(Vector3f(0.3f, 0.6f, 0.9f)), Vector3f(2, 3, 4));
    projectiveRow.SetRow(3, Vector4f(1, 2, 3, 4)); // ignored
    // The cut-off is expressed in the squared determinant: a scale of 1e-9 gives 1e-18 and is
    // accepted, 1e-13 gives 1e-26 and counts as singular. The limit lies between the two.
    const Case cases[] = {
        {"TRS", TRS(Vector3f(4, -5, 6), EulerToQuaternion(Vector3f(0.7f, 2.1f, 1.3f)), Vector3f(3, 0.25f, -2)), true},
        {"bottom row ignored", projectiveRow, true},
        {"det squared 1e-18", Matrix4x4f().SetScale(Vector3f(1e-9f, 1, 1)), true},
        {"det squared 1e-26", Matrix4x4f().SetScale(Vector3f(1e-13f, 1, 1)), false},
        {"flat", Matrix4x4f().SetScale(Vector3f(1, 0, 1)), false},
    };
    for (const Case& c : cases)
    {
        Matrix4x4f out = kGeneral;
        EXPECT_EQ(Matrix4x4f::Invert_General3D(c.m, out), c.invertible) << c.name;
        Matrix4x4f inPlace = c.m;
        // Input and output are the same object, so the input must be read before it is
        // overwritten; the result has to match the separate call exactly.
        EXPECT_EQ(Matrix4x4f::Invert_General3D(inPlace, inPlace), c.invertible) << c.name;
        EXPECT_TRUE(Near(inPlace, out, 0.0f)) << c.name;
        if (!c.invertible)
        {
            EXPECT_TRUE(Near(out, kZero, 0.0f)) << c.name;
            continue;
        }
        EXPECT_EQ(out.GetRow(3), Vector4f(0, 0, 0, 1)) << c.name;
        // Invert_Full does use the bottom row, so it gets an affine copy; with the row (1, 2, 3,
        // 4) it would invert a different matrix.
        Matrix4x4f affineInput = c.m;
        affineInput.SetRow(3, Vector4f(0, 0, 0, 1));
        Matrix4x4f full;
        ASSERT_TRUE(Matrix4x4f::Invert_Full(affineInput, full));
        // The error allowed grows with the element: the scale of 1e-9 inverts to about 1e9, where
        // neighbouring floats are 64 apart, and a fixed 1e-6 would demand equality.
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(out[i], full[i], 1e-6f * (1.0f + std::fabs(full[i]))) << c.name << " element " << i;
    }
}

TEST(Matrix4x4, DeterminantIsAccumulatedInDouble)
{
    struct Case
    {
        Matrix4x4f m;
        double determinant;
    };
    // 8193·8191 = 67108863 and 8192² = 67108864. In single precision the first rounds up to the
    // second, and the difference would be 0 instead of -1.
    const Case cases[] = {
        {Matrix4x4f::identity, 1.0},
        {Matrix4x4f().SetScale(Vector3f(2, 3, 4)), 24.0},
        {FromRows({{1, 2, 3, 4}, {5, 6, 7, 8}, {2, 6, 4, 8}, {3, 1, 1, 2}}), 72.0},
        {FromRows({{2, 0, 1, 3}, {1, 1, 0, 2}, {0, 3, 1, 1}, {4, 1, 2, 0}}), -32.0},
        {FromRows({{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}), -1.0},
        // 8193·8191 - 8192² = -1; the first product is not representable in single precision.
        {FromRows({{8193, 8192, 0, 0}, {8192, 8191, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}), -1.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.m.GetDeterminant(), c.determinant);
}

TEST(Matrix4x4, TransformPointArrays)
{
    const Matrix4x4f m =
        TRS(Vector3f(1, -2, 3), EulerToQuaternion(Vector3f(0.3f, 1.2f, -0.7f)), Vector3f(2, 0.5f, -1.5f));
    std::vector<Vector3f> points;
    for (int i = 0; i < 11; ++i)
        points.push_back(Vector3f(0.5f * i, 1.0f - i, 0.25f * i * i));

    // Every count from 0 to 11 exercises the four-wide loop and the remainder.
    for (size_t count = 0; count <= points.size(); ++count)
    {
        // One extra element of 99 stands after the last result and must survive, which catches a
        // vector store that runs past the end.
        std::vector<Vector3f> out3x3(count + 1, Vector3f(99, 99, 99)), out3x4(count + 1, Vector3f(99, 99, 99));
        TransformPoints3x3(m, points.data(), out3x3.data(), count);
        TransformPoints3x4(m, points.data(), out3x4.data(), count);
        for (size_t i = 0; i < count; ++i)
        {
            EXPECT_EQ(out3x3[i], m.MultiplyVector3(points[i])) << "count " << count << " element " << i;
            EXPECT_EQ(out3x4[i], m.MultiplyPoint3(points[i])) << "count " << count << " element " << i;
        }
        EXPECT_EQ(out3x3[count], Vector3f(99, 99, 99)) << "wrote past the end";
        EXPECT_EQ(out3x4[count], Vector3f(99, 99, 99)) << "wrote past the end";

        // With one buffer for input and output, a group has to be loaded before its results are
        // stored. The expected values come from points, which stays unchanged.
        std::vector<Vector3f> inPlace(points.begin(), points.begin() + count);
        TransformPoints3x4(m, inPlace.data(), inPlace.data(), count);
        for (size_t i = 0; i < count; ++i)
            EXPECT_EQ(inPlace[i], m.MultiplyPoint3(points[i]));
    }
}

TEST(Matrix4x4, TransformStridedPointArrays)
{
    // Positions inside interleaved vertices, written into another interleaved layout.
    struct Vertex
    {
        // The normal and uv enclose the position, so a write that strays to either side can hit a
        // value checked at the end.
        float normal[3];
        Vector3f position;
        float uv[2];
    };
    struct Output
    {
        Vector3f position;
        // Directly follows the position, so a store of four floats instead of three would destroy
        // it.
        float extra;
    };
    const Matrix4x4f m = TRS(Vector3f(5, 6, 7), EulerToQuaternion(Vector3f(1.0f, 0.1f, 2.0f)), Vector3f(1, 2, 3));
    Vertex vertices[7];
    for (int i = 0; i < 7; ++i)
        vertices[i] = Vertex{{0, 0, 1}, Vector3f(float(i), 2.0f * i, -1.0f * i), {9, 9}};

    Output out3x3[7], out3x4[7];
    for (Output& o : out3x3)
        o.extra = 42;
    // The pointers address the first position, not the first vertex, and the strides are the byte
    // distances between one position and the next.
    TransformPoints3x3(m, &vertices[0].position, sizeof(Vertex), &out3x3[0].position, sizeof(Output), 7);
    TransformPoints3x4(m, &vertices[0].position, sizeof(Vertex), &out3x4[0].position, sizeof(Output), 7);
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ(out3x3[i].position, m.MultiplyVector3(vertices[i].position));
        EXPECT_EQ(out3x4[i].position, m.MultiplyPoint3(vertices[i].position));
        EXPECT_EQ(out3x3[i].extra, 42.0f);
    }

    // In-place run with equal strides, done last because it replaces the positions from which the
    // expected values above are computed.
    TransformPoints3x4(m, &vertices[0].position, sizeof(Vertex), &vertices[0].position, sizeof(Vertex), 7);
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ(vertices[i].position, out3x4[i].position);
        EXPECT_EQ(vertices[i].uv[0], 9.0f);
        EXPECT_EQ(vertices[i].normal[2], 1.0f);
    }
}

TEST(Matrix4x4, ScaleClassificationAndTolerances)
{
    struct Case
    {
        const char* name;
        Matrix4x4f m;
        TransformType expected;
    };
    // A rotation keeps the lengths of the columns, so the classification must come out the same
    // with it or without it.
    const Quaternionf rotation = EulerToQuaternion(Vector3f(0.4f, 0.8f, 1.6f));
    // A mirrored unit scale still counts as kScaleNone because lengths carry no sign. A flattened
    // axis gives lengths 0, 1, 1, which differ, so it is non-uniform.
    const Case cases[] = {
        {"identity", Matrix4x4f::identity, kScaleNone},
        {"rotation and translation", TRS(Vector3f(9, 9, 9), rotation, Vector3f(1, 1, 1)), kScaleNone},
        {"within tolerance of 1", Matrix4x4f().SetScale(Vector3f(1.000001f, 0.999999f, 1)), kScaleNone},
        {"mirrored unit scale", Matrix4x4f().SetScale(Vector3f(-1, 1, 1)), kScaleNone},
        {"uniform 2", TRS(Vector3f::zero, rotation, Vector3f(2, 2, 2)), kScaleUniform},
        {"uniform 0.5", Matrix4x4f().SetScale(Vector3f(0.5f, 0.5f, 0.5f)), kScaleUniform},
        {"nearly uniform", Matrix4x4f().SetScale(Vector3f(2, 2, 2.00001f)), kScaleUniform},
        {"non-uniform", TRS(Vector3f::zero, rotation, Vector3f(1, 2, 1)), kScaleNonUniform},
        {"flattened", Matrix4x4f().SetScale(Vector3f(0, 1, 1)), kScaleNonUniform},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyMatrixScale(c.m, 1e-5f), c.expected) << c.name;

    // The flags combine with a bitwise or to 6, so renumbering the enumerators can show up here.
    EXPECT_EQ(kScaleNonUniform | kScaleMirrored, TransformType(6));

    Matrix4x4f nearly = kGeneral;
    // Element 9 is row 1, column 2, where kGeneral holds -2; the change of about 1e-6 lies between
    // the two tolerances tested.
    nearly[9] += 1e-6f;
    EXPECT_TRUE(MatricesNearlyEqual(nearly, kGeneral, 2e-6f));
    EXPECT_FALSE(MatricesNearlyEqual(nearly, kGeneral, 1e-7f));
    Matrix4x4f almostIdentity;
    // Element 12 is the x translation, so IsIdentity has to look beyond the 3x3 part.
    almostIdentity[12] = 1e-6f;
    EXPECT_TRUE(almostIdentity.IsIdentity());
    EXPECT_FALSE(almostIdentity.IsIdentity(1e-7f));
}

// Quaternions: product order, matrix and Euler conversions, interpolation, look rotations.
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/Foundation/Math/Matrix3x3.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Tests/MathTestUtility.h"

using MathTest::Near;
using MathTest::SameRotation;

namespace
{
Quaternionf AboutX(float angle) { return AxisAngleToQuaternion(Vector3f::xAxis, angle); }
Quaternionf AboutY(float angle) { return AxisAngleToQuaternion(Vector3f::yAxis, angle); }
Quaternionf AboutZ(float angle) { return AxisAngleToQuaternion(Vector3f::zAxis, angle); }
// Also serves as the exact pole angle in the Euler tests, where results are compared with it for
// equality.
const float kQuarterTurn = kPI * 0.5f;
}

TEST(Quaternion, DefaultIsIdentityAndTypeNameIsFixed)
{
    EXPECT_EQ(Quaternionf(), Quaternionf(0, 0, 0, 1));
    EXPECT_EQ(Quaternionf::identity(), Quaternionf(0, 0, 0, 1));
    EXPECT_STREQ(Quaternionf::GetTypeString(), "Quaternionf");
}

TEST(Quaternion, ProductAppliesTheRightOperandFirst)
{
    const Quaternionf a = AboutX(kQuarterTurn);
    const Quaternionf b = AboutZ(kQuarterTurn);
    const Vector3f v(1, 0, 0);
    // b takes x to y, then a takes y to z.
    EXPECT_TRUE(Near((a * b) * v, Vector3f(0, 0, 1)));
    EXPECT_TRUE(Near(a * (b * v), (a * b) * v));
    // The other order: a leaves x alone, b takes it to y.
    EXPECT_TRUE(Near((b * a) * v, Vector3f(0, 1, 0)));

    // The compound form multiplies on the right, so b becomes the rotation applied first.
    Quaternionf c = a;
    c *= b;
    EXPECT_EQ(c, a * b);
    EXPECT_TRUE(Near(Conjugate(a) * a, Quaternionf::identity()));
    // A quaternion of length 2 tells Inverse from Conjugate: the conjugate times the original
    // would give 4 in w, so Inverse has to divide by the squared length.
    EXPECT_TRUE(Near(Inverse(a * 2.0f) * (a * 2.0f), Quaternionf::identity()));
}

TEST(Quaternion, RotationMatrixMatchesAxisAngleMatrix)
{
    struct Case
    {
        Vector3f axis;
        float angle;
    };
    // The angles include a negative one and one beyond half a turn, where the quaternion's w is
    // negative.
    const Case cases[] = {
        {{1, 0, 0}, 0.7f},
        {{0, 1, 0}, -2.0f},
        {{0, 0, 1}, 3.0f},
        {Normalize(Vector3f(1, 2, 3)), 1.1f},
        {Normalize(Vector3f(-0.5f, 0.1f, 0.9f)), 5.5f},
    };
    for (const Case& c : cases)
    {
        const Quaternionf q = AxisAngleToQuaternion(c.axis, c.angle);
        Matrix3x3f fromQuaternion, fromAxisAngle;
        QuaternionToMatrix(q, fromQuaternion);
        fromAxisAngle.SetAxisAngle(c.axis, c.angle);
        EXPECT_TRUE(Near(fromQuaternion, fromAxisAngle, 2e-6f)) << "angle " << c.angle;

        const Vector3f v(0.3f, -1.2f, 2.0f);
        EXPECT_TRUE(Near(RotateVectorByQuat(q, v), fromAxisAngle.MultiplyVector3(v), 4e-6f));

        Matrix4x4f m4;
        // A translation is put in beforehand to show that the conversion overwrites the whole
        // matrix, not just its rotation part.
        m4.SetTranslate(Vector3f(5, 5, 5));
        QuaternionToMatrix4x4(q, m4);
        EXPECT_EQ(m4.GetPosition(), Vector3f::zero);
        EXPECT_EQ(m4.GetRow(3), Vector4f(0, 0, 0, 1));
        // Zero tolerance: the 3x3 and 4x4 conversions must produce the same elements.
        EXPECT_TRUE(Near(Matrix3x3f(m4), fromQuaternion, 0.0f));
    }
}

TEST(Quaternion, MatrixToQuaternionCoversEveryBranch)
{
    struct Case
    {
        Vector3f axis;
        float angle;
    };
    // The trace of a rotation is 1 + 2 cos(angle), so the last three rows, at 2.9, 3.0 and 2.7
    // radians, give about -0.94, -0.98 and -0.81. With a negative trace the largest diagonal
    // element decides, and their axes lean towards x, y and z in turn.
    const Case cases[] = {
        {{1, 0, 0}, 0.0f},                    // positive trace
        {Normalize(Vector3f(1, 1, 1)), 1.0f}, // positive trace
        {{1, 0, 0}, kPI},                     // trace -1, x largest
        {{0, 1, 0}, kPI},                     // y largest
        {{0, 0, 1}, kPI},                     // z largest
        {Normalize(Vector3f(0.9f, -0.3f, 0.2f)), 2.9f},
        {Normalize(Vector3f(0.2f, 0.8f, -0.4f)), 3.0f},
        {Normalize(Vector3f(-0.1f, 0.3f, -0.95f)), 2.7f},
    };
    for (const Case& c : cases)
    {
        const Quaternionf q = AxisAngleToQuaternion(c.axis, c.angle);
        Matrix3x3f m3;
        QuaternionToMatrix(q, m3);
        Quaternionf fromM3, fromM4;
        MatrixToQuaternion(m3, fromM3);
        MatrixToQuaternion(Matrix4x4f(m3), fromM4);
        // q and -q are the same rotation and the matrix does not record which one it came from, so
        // the sign may differ from the input.
        EXPECT_TRUE(SameRotation(fromM3, q, 2e-6f)) << "angle " << c.angle;
        EXPECT_EQ(fromM3, fromM4);
    }

    Quaternionf halfTurn;
    Matrix3x3f m;
    // With w exactly 0 the matrix is diag(1, -1, -1) and its trace exactly -1, free of the
    // rounding that kPI brings into the table.
    QuaternionToMatrix(Quaternionf(1, 0, 0, 0), m);
    MatrixToQuaternion(m, halfTurn);
    EXPECT_TRUE(SameRotation(halfTurn, Quaternionf(1, 0, 0, 0)));

    // A scaled or sheared matrix still gives a unit quaternion.
    Quaternionf q;
    MatrixToQuaternion(Matrix3x3f(2, 0.5f, 0, 0, 3, 0, 0.1f, 0, 1), q);
    EXPECT_NEAR(Magnitude(q), 1.0f, 1e-6f);
}

TEST(Quaternion, EulerAnglesRotateAboutZThenXThenY)
{
    const Vector3f euler(0.4f, -1.3f, 2.2f);
    // Since the right operand of a product acts first, this order turns about z, then x, then y.
    EXPECT_TRUE(Near(EulerToQuaternion(euler), AboutY(euler.y) * AboutX(euler.x) * AboutZ(euler.z), 1e-6f));
    EXPECT_EQ(EulerToQuaternion(Vector3f::zero), Quaternionf::identity());
}

TEST(Quaternion, EulerRoundTrip)
{
    // Upper end of the range of returned angles. The range is shifted down by 0.0001, so a tiny
    // negative rounding error stays near 0 instead of jumping to almost a full turn.
    const float kTwoPiMinus = kTwoPI - 0.0001f;
    struct Case
    {
        Vector3f euler, expected;
    };
    // An x within a quarter turn of zero, give or take full turns, comes back as the same triple;
    // beyond that another triple describes the rotation. 5.5 qualifies because it is -0.783 plus a
    // full turn: the negative angle is recovered and then wrapped up to 5.5.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{0.3f, 1.2f, 2.5f}, {0.3f, 1.2f, 2.5f}},
        {{1.4f, 3.0f, 4.0f}, {1.4f, 3.0f, 4.0f}},
        {{1.0f, 6.0f, 0.1f}, {1.0f, 6.0f, 0.1f}},
        {{0.2f, 0.0f, 6.28f}, {0.2f, 0.0f, 6.28f}},
        // The very top of the range comes back as the same angle just above -0.0001.
        {{0.2f, 0.0f, kTwoPiMinus}, {0.2f, 0.0f, kTwoPiMinus - kTwoPI}},
        {{5.5f, 1.0f, 1.0f}, {5.5f, 1.0f, 1.0f}},           // x below zero, wrapped
        {{0.2f, -0.5f, 0.1f}, {0.2f, kTwoPI - 0.5f, 0.1f}}, // negative y comes back wrapped
        {{-0.3f, 0.0f, -1.0f}, {kTwoPI - 0.3f, 0.0f, kTwoPI - 1.0f}},
    };
    for (const Case& c : cases)
    {
        const Vector3f result = QuaternionToEuler(EulerToQuaternion(c.euler));
        EXPECT_TRUE(Near(result, c.expected, 3e-5f)) << "euler " << c.euler.x << ", " << c.euler.y << ", " << c.euler.z;
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_GE(result[i], -0.0001f);
            EXPECT_LE(result[i], kTwoPiMinus);
        }
    }
}

TEST(Quaternion, EulerAtThePolesFoldsZIntoY)
{
    // Exactly +90° and -90° about x.
    EXPECT_EQ(QuaternionToEuler(AboutX(kQuarterTurn)), Vector3f(kQuarterTurn, 0, 0));
    // -90° comes back wrapped into the positive range: 3π/2 = 4.712389.
    EXPECT_TRUE(Near(QuaternionToEuler(AboutX(-kQuarterTurn)), Vector3f(4.712389f, 0, 0)));

    struct Case
    {
        Vector3f euler;
    };
    // At a pole the y and z turns share one axis, so only their combination survives. At +90° it
    // is y - z: (0, 0.3) folds to -0.3, wrapped to about 5.98. At -90° it is y + z: (0.5, 0.7)
    // folds to 1.2.
    const Case cases[] = {
        {{kQuarterTurn, 0.0f, 0.3f}},
        {{kQuarterTurn, 1.0f, 2.0f}},
        {{-kQuarterTurn, 0.5f, 0.7f}},
        {{-kQuarterTurn, 4.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        const Quaternionf q = EulerToQuaternion(c.euler);
        const Vector3f result = QuaternionToEuler(q);
        EXPECT_EQ(result.z, 0.0f);
        // Exact equality, as x is expected to be the pole constant itself and not a value close to
        // it.
        EXPECT_EQ(result.x, c.euler.x > 0 ? kQuarterTurn : 4.71238899f);
        EXPECT_GE(result.y, -0.0001f);
        // The folded angles differ from the input triple, so the rotations are compared instead.
        EXPECT_TRUE(SameRotation(EulerToQuaternion(result), q, 1e-5f))
            << "euler " << c.euler.x << ", " << c.euler.y << ", " << c.euler.z;
    }
}

TEST(Quaternion, SlerpEndsAndShortestArc)
{
    const Quaternionf a = AboutY(0.3f);
    const Quaternionf b = AboutY(1.5f);
    // The angles differ by 1.2, so the dot product is cos(0.6) = 0.825, below the switch to the
    // linear path tested further down. The expected angle is 0.3 + 1.2 t: 0.9 at one half and 2.7
    // at t = 2.
    EXPECT_TRUE(Near(Slerp(a, b, 0.0f), a));
    EXPECT_TRUE(Near(Slerp(a, b, 1.0f), b, 2e-6f));
    EXPECT_TRUE(Near(Slerp(a, b, 0.5f), AboutY(0.9f), 2e-6f));
    // t is not clamped.
    EXPECT_TRUE(Near(Slerp(a, b, 2.0f), AboutY(2.7f), 4e-6f));
    // q and -q: the second is negated first, so nothing moves.
    EXPECT_TRUE(Near(Slerp(a, -a, 0.5f), a));
    // Opposite hemisphere: the short way round.
    EXPECT_TRUE(SameRotation(Slerp(a, -b, 0.5f), AboutY(0.9f), 2e-6f));
}

TEST(Quaternion, SlerpSwitchesToNormalisedLerpAtDot095)
{
    struct Case
    {
        float dot;
        bool linear;
    };
    // The threshold itself belongs to the linear side, and 0.9499 lies just below it.
    const Case cases[] = {{0.95f, true}, {0.9499f, false}, {0.99f, true}, {0.5f, false}};
    const Quaternionf a = Quaternionf::identity();
    const float t = 0.25f;
    for (const Case& c : cases)
    {
        // Against the identity the dot product is simply w, so this unit quaternion has exactly
        // the dot product asked for. The assertion below guards that, because a rounding step at
        // 0.95 could select the other path.
        const Quaternionf b(std::sqrt(1.0f - c.dot * c.dot), 0.0f, 0.0f, c.dot);
        ASSERT_EQ(Dot(a, b), c.dot);

        const double angle = std::acos(double(c.dot));
        // For dot 0.5 the angle is 60° and the weights are sin 45° / sin 60° = 0.816 and sin 15° /
        // sin 60° = 0.299, which gives w = 0.816 + 0.299 * 0.5 = 0.966, the cosine of 15°.
        const double sa = std::sin((1.0 - t) * angle) / std::sin(angle), sb = std::sin(t * angle) / std::sin(angle);
        const Quaternionf spherical(float(sb * b.x), 0.0f, 0.0f, float(sa + sb * b.w));
        const Quaternionf linear = Normalize(a + (b - a) * t);
        // The gap has to be well above the 1e-6 tolerance used below, or a result from the wrong
        // path would pass.
        ASSERT_GT(std::fabs(spherical.x - linear.x), 1e-5f) << "the two paths must be distinguishable";

        EXPECT_TRUE(Near(Slerp(a, b, t), c.linear ? linear : spherical, 1e-6f)) << "dot " << c.dot;
    }
}

TEST(Quaternion, LookRotation)
{
    struct Case
    {
        Vector3f view, up;
        bool result;
        Matrix3x3f expected;
    };
    // A value no conversion produces, so an output left alone can be told from one set to
    // identity.
    const Matrix3x3f marker(9, 9, 9, 9, 9, 9, 9, 9, 9);
    // Failures come in two kinds. A missing, too short or parallel input writes identity and
    // returns false; a basis that fails the orthonormality check returns false and leaves the
    // output as it was.
    const Case cases[] = {
        {{0, 0, 5}, {0, 1, 0}, true, Matrix3x3f::identity},
        // x = up × z = -z axis, y = z × x = y axis.
        {{2, 0, 0}, {0, 1, 0}, true, Matrix3x3f(0, 0, 1, 0, 1, 0, -1, 0, 0)},
        {{0, 0, 0}, {0, 1, 0}, false, Matrix3x3f::identity},     // no view
        {{0, 1e-6f, 0}, {0, 1, 0}, false, Matrix3x3f::identity}, // view too short
        {{0, 3, 0}, {0, 1, 0}, false, Matrix3x3f::identity},     // up parallel to view
        {{0, 0, 1}, {0, 0, 0}, false, Matrix3x3f::identity},     // no up
        // up × z overflows to infinity: the basis is not orthonormal, out stays as it was.
        {{0, 0, 1}, {1e30f, 1e30f, 0}, false, marker},
        // NaN input is refused the same way.
        {{std::nanf(""), 0, 1}, {0, 1, 0}, false, marker},
    };
    for (const Case& c : cases)
    {
        Matrix3x3f m = marker;
        EXPECT_EQ(LookBasisToMatrix(c.view, c.up, m), c.result)
            << "view " << c.view.x << "," << c.view.y << "," << c.view.z;
        EXPECT_TRUE(Near(m, c.expected, 1e-6f)) << "view " << c.view.x << "," << c.view.y << "," << c.view.z;

        // Unlike the matrix, the quaternion is left alone on both kinds of failure, so a caller
        // can keep its previous rotation by ignoring the result.
        const Quaternionf untouched(0.1f, 0.2f, 0.3f, 0.4f);
        Quaternionf q = untouched;
        EXPECT_EQ(LookRotationToQuaternion(c.view, c.up, q), c.result);
        if (c.result)
            EXPECT_TRUE(Near(Normalize(c.view), q * Vector3f::zAxis, 1e-6f));
        else
            EXPECT_EQ(q, untouched);
    }
}

TEST(Quaternion, FromToQuaternionChecked)
{
    struct Case
    {
        Vector3f from, to;
    };
    // For opposite vectors the cross product is zero and gives no axis, so some perpendicular one
    // has to be chosen. The check therefore looks at where the vector lands, not at a particular
    // quaternion.
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}},  {{2, 0, 0}, {0, 0, 3}}, // lengths do not matter
        {{1, 0, 0}, {-4, 0, 0}},                         // opposite
        {{0, 1, 0}, {0, -1, 0}}, {{0.3f, -0.2f, 0.9f}, {-0.5f, 0.5f, 0.1f}},
        {{1, 1, 1}, {1, 1, 1}},
    };
    for (const Case& c : cases)
    {
        const Quaternionf q = FromToQuaternionChecked(c.from, c.to);
        EXPECT_NEAR(Magnitude(q), 1.0f, 1e-6f);
        EXPECT_TRUE(Near(q * Normalize(c.from), Normalize(c.to), 2e-6f));
    }
    // A vector too short to have a direction, on either side, yields identity.
    EXPECT_EQ(FromToQuaternionChecked(Vector3f(0, 0, 1e-6f), Vector3f(1, 0, 0)), Quaternionf::identity());
    EXPECT_EQ(FromToQuaternionChecked(Vector3f(1, 0, 0), Vector3f::zero), Quaternionf::identity());
}

TEST(Quaternion, AngleBetweenRotations)
{
    // The dot product of unit quaternions is the cosine of half the angle between the rotations:
    // for 0.2 and 1.0 about y it is cos(0.4), and doubling 0.4 gives 0.8. Near a dot product of 1
    // the arc cosine magnifies rounding, hence the looser 1e-3 for the pair q and -q.
    EXPECT_NEAR(QuaternionAngle(Quaternionf::identity(), AboutX(kQuarterTurn)), kQuarterTurn, 1e-6f);
    EXPECT_NEAR(QuaternionAngle(AboutY(0.2f), AboutY(1.0f)), 0.8f, 1e-6f);
    // -q is the same rotation.
    EXPECT_NEAR(QuaternionAngle(AboutZ(0.5f), -AboutZ(0.5f)), 0.0f, 1e-3f);
    // A dot product rounded above 1 is clamped instead of producing NaN.
    const Quaternionf q = Normalize(Quaternionf(0.3f, 0.5f, 0.1f, 0.8f));
    // The scaling pushes the dot product slightly above 1, where an unclamped arc cosine returns
    // NaN, and NaN would fail this comparison.
    EXPECT_EQ(QuaternionAngle(q * 1.0000001f, q * 1.0000001f), 0.0f);
}

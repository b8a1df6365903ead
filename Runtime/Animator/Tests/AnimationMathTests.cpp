// The animation math against references computed here with the standard library: normalising,
// the polynomial half-angle tangent, quaternion products, blends and conversions (matrix, Euler
// angles, swing-twist) and transform composition, with the edge cases the poses depend on.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Runtime/Animator/Math/Float4Operators.h"
#include "Runtime/Animator/Math/QuaternionMath.h"
#include "Runtime/Animator/Math/XformMath.h"

namespace
{
constexpr float kPi = 3.14159265358979f;

::testing::AssertionResult Near(const float4& actual, const float4& expected, float tolerance)
{
    // The components go into arrays so that one loop can compare them and a failure can name the
    // index, 0 for x up to 3 for w.
    const float a[4] = {actual.x, actual.y, actual.z, actual.w};
    const float e[4] = {expected.x, expected.y, expected.z, expected.w};
    for (int i = 0; i < 4; ++i)
    {
        // The comparison is written as a negated <= so that NaN fails: each comparison with NaN is
        // false, and a plain > would let it pass. A tolerance of 0 asks for equal values, though 0
        // and −0 still match.
        if (!(std::fabs(a[i] - e[i]) <= tolerance))
            return ::testing::AssertionFailure()
                   << "component " << i << ": got (" << actual.x << ", " << actual.y << ", " << actual.z << ", "
                   << actual.w << "), expected (" << expected.x << ", " << expected.y << ", " << expected.z << ", "
                   << expected.w << ")";
    }
    return ::testing::AssertionSuccess();
}

// The same rotation as q or −q.
::testing::AssertionResult SameRotation(const float4& actual, const float4& expected, float tolerance)
{
    if (Near(actual, expected, tolerance))
        return ::testing::AssertionSuccess();
    // When neither sign matches, the message shows the negated expectation, not the one the caller
    // passed.
    return Near(actual, -expected, tolerance);
}

// The unit quaternion for a turn of angle radians about an axis of any non-zero length. Axis (1,
// 2, 3) with 1.1 has length 3.742, so s = sin(0.55) / 3.742 = 0.1397 and the result is about
// (0.140, 0.279, 0.419, 0.853). A zero axis would divide by zero.
float4 AxisAngle(float x, float y, float z, float angle)
{
    const float length = std::sqrt(x * x + y * y + z * z);
    const float s = std::sin(angle / 2) / length;
    return {x * s, y * s, z * s, std::cos(angle / 2)};
}

// qz(c) ⊗ qy(b) ⊗ qx(a) with the exact sine and cosine.
float4 ExactEuler(float a, float b, float c)
{
    // The right operand acts first, so the turn about X is applied first, then Y, then Z.
    return QuaternionMul(AxisAngle(0, 0, 1, c), QuaternionMul(AxisAngle(0, 1, 0, b), AxisAngle(1, 0, 0, a)));
}

// Shared inputs for the product and matrix tests. The 3.0 turns have w = cos(1.5), about 0.07, so
// their matrix trace 4w² − 1 is about −0.98; with one about each axis, each diagonal element is
// the largest in turn.
const std::vector<float4>& SampleRotations()
{
    static const std::vector<float4> rotations = {{0, 0, 0, 1},
                                                  AxisAngle(1, 0, 0, 0.7f),
                                                  AxisAngle(0, 1, 0, -2.9f),
                                                  AxisAngle(0, 0, 1, 3.0f),
                                                  AxisAngle(1, 2, 3, 1.1f),
                                                  AxisAngle(-3, 1, 0.5f, 2.5f),
                                                  AxisAngle(0.2f, -1, 0.7f, -1.4f),
                                                  AxisAngle(1, 0, 0, 3.0f),
                                                  AxisAngle(0, 1, 0, 3.0f),
                                                  AxisAngle(0, 0, 1, -3.0f)};
    return rotations;
}
} // namespace

TEST(AnimationMath, NormalizeFastGivesUnitLengthAndKeepsZero)
{
    for (const float4& v :
         {float4{3, 4, 0, 0}, float4{1e-3f, -2e-3f, 5e-4f, 1e-3f}, float4{1e6f, 1, -3e5f, 2}, float4{0, 0, 0, 7}})
    {
        // The reference length comes from std::sqrt. {3, 4, 0, 0} has length 5 and must give {0.6,
        // 0.8, 0, 0}; the other inputs cover tiny, huge and single-component vectors.
        const float length = std::sqrt(Dot4(v, v));
        EXPECT_TRUE(Near(NormalizeFast(v), v * (1.0f / length), 2e-6f));
    }
    // The estimate of 1/sqrt(0) is infinite; the result is still the zero vector, not NaN.
    EXPECT_TRUE(Near(NormalizeFast(float4{}), float4{}, 0.0f));
}

TEST(AnimationMath, HalfTanFollowsTheWrappedPolynomialTangent)
{
    // A step of 0.125 is exact in binary, so the loop hits both 0 and 3.0 exactly. The tolerance
    // grows with the tangent: at 3.0 the tangent is about 14.1 and the allowance about 0.03.
    for (float angle = -3.0f; angle <= 3.0f; angle += 0.125f)
        EXPECT_NEAR(HalfTan({angle, 0, 0, 0}).x, std::tan(angle / 2), 2e-3f * (1 + std::fabs(std::tan(angle / 2))))
            << angle;
    const float4 edges = HalfTan({0.0f, 2 * kPi, 3.0f, 3.5f});
    EXPECT_EQ(edges.x, 0.0f);
    EXPECT_NEAR(edges.y, 0.0f, 1e-5f);
    EXPECT_NEAR(edges.z, 14.098f, 0.01f);
    EXPECT_NEAR(edges.w, -5.518f, 0.01f); // 3.5 wraps to 3.5 − 2π
    // π wraps to −π: the half angle is clamped just inside −π/2, a large finite negative value.
    const float4 poles = HalfTan({kPi, -kPi, 0, 0});
    EXPECT_LT(poles.x, -1e5f);
    EXPECT_TRUE(std::isfinite(poles.x));
    // An input of −π mirrors this exactly: the same magnitude, but positive.
    EXPECT_EQ(poles.y, -poles.x);
}

TEST(AnimationMath, HalfTanInverseUndoesHalfTanInsideOneTurn)
{
    for (float angle = -3.0f; angle <= 3.0f; angle += 0.125f)
    {
        // The lanes hold different angles, so a result that mixed them up would show. Inputs stay
        // within ±3 because beyond ±π the tangent wraps and the original angle cannot be
        // recovered.
        const float4 back = HalfTanInverse(HalfTan({angle, -angle, 0, angle / 2}));
        EXPECT_NEAR(back.x, angle, 2e-3f) << angle;
        EXPECT_NEAR(back.y, -angle, 2e-3f) << angle;
        EXPECT_NEAR(back.w, angle / 2, 2e-3f) << angle;
    }
    EXPECT_EQ(HalfTanInverse({1.0f, 0, 0, 0}).x, float(2.0 * std::atan(1.0)));
    // Squaring 1e30 would overflow a float, so the inverse has to reach its limit of π without
    // doing so.
    EXPECT_NEAR(HalfTanInverse({1e30f, 0, 0, 0}).x, kPi, 1e-6f);
}

TEST(AnimationMath, QuaternionProductAppliesTheRightOperandFirst)
{
    // Each ordered pair of samples is tried. Turns about different axes do not commute, so
    // swapping the operands inside the product would fail here.
    const float4 v{0.3f, -1.2f, 2.0f, 0};
    for (const float4& a : SampleRotations())
        for (const float4& b : SampleRotations())
            EXPECT_TRUE(
                Near(QuaternionRotate(QuaternionMul(a, b), v), QuaternionRotate(a, QuaternionRotate(b, v)), 1e-5f));
    // Conjugation only flips the signs of x, y and z; the input is not of unit length and must not
    // be normalised.
    EXPECT_TRUE(Near(QuaternionConjugate({1, 2, 3, 4}), {-1, -2, -3, 4}, 0));
}

TEST(AnimationMath, QuaternionBlendsStayInTheFirstHemisphere)
{
    const float4 a = AxisAngle(1, 2, 3, 1.1f);
    const float4 b = AxisAngle(0, 1, 0, -2.9f);
    const float4 half{0.5f, 0.5f, 0.5f, 0.5f};
    // b = −a: b is flipped onto a, so the blend is a rather than a zero vector.
    EXPECT_TRUE(Near(QuaternionLerp(a, -a, half), a, 1e-6f));
    // Picks the sign of b that lies in the hemisphere opposite a, so that the blends below have to
    // flip it.
    const float4 far = Dot4(a, b) < 0 ? b : -b;
    ASSERT_LT(Dot4(a, far), 0.0f);
    // Even at full weight the result is −far, not far: the same rotation, kept on the side of a.
    EXPECT_TRUE(Near(QuaternionLerp(a, far, {1, 1, 1, 1}), -far, 1e-6f));
    EXPECT_TRUE(Near(QuaternionLerp(a, far, {0, 0, 0, 0}), a, 1e-6f));
    const float4 mid = QuaternionLerp(a, far, half);
    // With far flipped, the halfway blend is 0.5a + 0.5(−far), then normalised.
    EXPECT_TRUE(Near(mid, NormalizeFast((a - far) * 0.5f), 1e-6f));

    // The weight blends from the identity: 1 keeps the rotation and 0 removes it.
    EXPECT_TRUE(Near(QuaternionWeight(a, 1), a, 1e-6f));
    EXPECT_TRUE(Near(QuaternionWeight(a, 0), {0, 0, 0, 1}, 1e-6f));
    // The scale's fourth component, 9 here, is ignored: w keeps its value and changes only through
    // the normalising.
    EXPECT_TRUE(Near(QuaternionScaleAxes(a, {2, 0, 1, 9}), NormalizeFast({2 * a.x, 0, a.z, a.w}), 0));
}

TEST(AnimationMath, FromToTurnsTheSecondDirectionOntoTheFirst)
{
    // The lengths differ (1, 2, 1.3 and 1.5) because only direction should matter. No two entries
    // are opposite, a case in which the turning axis would not be unique.
    const std::vector<float4> directions = {{1, 0, 0, 0}, {0, 2, 0, 0}, {0.3f, -0.4f, 1.2f, 0}, {-1, -1, 0.5f, 0}};
    for (const float4& a : directions)
        for (const float4& b : directions)
        {
            // The quaternion is normalised before it rotates b. The turned vector keeps the length
            // of b, so both sides are normalised too: for a = (1, 0, 0) and b = (0, 2, 0), turned
            // is (2, 0, 0).
            const float4 turned = QuaternionRotate(NormalizeFast(QuaternionFromTo(a, b)), b);
            EXPECT_TRUE(Near(NormalizeFast(turned), NormalizeFast(a), 1e-5f));
        }
}

TEST(AnimationMath, MatrixColumnsGiveTheRotationInEveryBranch)
{
    // The columns are passed in the order z, y, x; these three are the identity matrix.
    EXPECT_TRUE(Near(MatrixColumnsToQuaternion({0, 0, 1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}), {0, 0, 0, 1}, 0));
    // A half turn about X: m00 = 1, m11 = m22 = −1 (the second branch).
    EXPECT_TRUE(Near(MatrixColumnsToQuaternion({0, 0, -1, 0}, {0, -1, 0, 0}, {1, 0, 0, 0}), {1, 0, 0, 0}, 0));
    // Rotations near half turns about each axis reach the other branches.
    for (const float4& q : SampleRotations())
    {
        // The rotated unit axes are the columns of the rotation matrix.
        const float4 x = QuaternionRotate(q, {1, 0, 0, 0});
        const float4 y = QuaternionRotate(q, {0, 1, 0, 0});
        const float4 z = QuaternionRotate(q, {0, 0, 1, 0});
        // q and −q have the same matrix, so the original sign cannot be recovered and either is
        // accepted.
        EXPECT_TRUE(SameRotation(MatrixColumnsToQuaternion(z, y, x), q, 1e-5f));
    }
}

TEST(AnimationMath, EulerAnglesConvertBothWays)
{
    // The middle angle stays inside ±π/2, since past it another triple describes the same rotation
    // and the way back would return that one. The −1.5 entry comes close to the pole without
    // reaching it.
    const float angles[][3] = {
        {0, 0, 0}, {0.5f, -0.3f, 1.2f}, {-2.8f, 1.4f, 0.1f}, {3.0f, -1.5f, -2.9f}, {1.0f, 0.2f, -0.7f}};
    for (const auto& e : angles)
    {
        // The comparison below uses Near, not SameRotation, so the sign of the quaternion must
        // match the exact product as well.
        const float4 q = EulerToQuaternionFast({e[0], e[1], e[2], 0});
        // Within the polynomial sine's error (about 1e-3) and the arctangent's (about 5e-3 rad).
        EXPECT_TRUE(Near(q, ExactEuler(e[0], e[1], e[2]), 1e-3f));
        EXPECT_TRUE(Near(QuaternionToEulerFast(ExactEuler(e[0], e[1], e[2])), {e[0], e[1], e[2], 0}, 6e-3f));
    }
    // At the poles z is 0 and x carries the rest.
    const float a = 0.9f, c = 0.4f;
    // At +π/2 the X and Z turns share an axis and only a − c = 0.5 can be recovered; at −π/2 it is
    // a + c = 1.3.
    EXPECT_TRUE(Near(QuaternionToEulerFast(ExactEuler(a, kPi / 2, c)), {a - c, 1.57079637f, 0, 0}, 6e-3f));
    EXPECT_TRUE(Near(QuaternionToEulerFast(ExactEuler(a, -kPi / 2, c)), {a + c, -1.57079637f, 0, 0}, 6e-3f));
}

TEST(AnimationMath, SwingTwistFormsUndoEachOther)
{
    const float4 identity{0, 0, 0, 1};
    for (const float4& v : {float4{0.2f, -0.5f, 0.3f, 0}, float4{-1.5f, 0.1f, 0.9f, 0}, float4{0, 0, 0, 0}})
    {
        // The components of v are half-angle tangents: x = 0.2 is a roll of 2·atan(0.2), about
        // 0.39 radians. With w = 1 the quaternions are not of unit length, so the products below
        // are normalised.
        const float4 roll{v.x, 0, 0, 1};
        const float4 swing{0, v.y, v.z, 1};
        const float4 zyRoll = ZYRollToQuaternion(v);
        const float4 rollZY = RollZYToQuaternion(v);
        // The two forms differ in order: this one applies the roll first and then the swing, the
        // next the swing first. Each is undone only by its own inverse.
        EXPECT_TRUE(Near(zyRoll, NormalizeFast(QuaternionMul(swing, roll)), 1e-6f));
        EXPECT_TRUE(Near(rollZY, NormalizeFast(QuaternionMul(roll, swing)), 1e-6f));
        EXPECT_TRUE(Near(QuaternionToZYRoll(zyRoll), v, 1e-5f));
        EXPECT_TRUE(Near(QuaternionToRollZY(rollZY), v, 1e-5f));
    }
    EXPECT_TRUE(Near(ZYRollToQuaternion({}), identity, 0));
    // w = 0 is read as 1e-6: large but finite.
    const float4 halfTurn = QuaternionToZYRoll({0, 1, 0, 0});
    EXPECT_TRUE(std::isfinite(halfTurn.y));
    // A half turn has an infinite half-angle tangent; dividing by 1e-6 instead gives about 1e6.
    EXPECT_GT(halfTurn.y, 1e5f);
}

TEST(AnimationMath, TransformsComposeAndInvert)
{
    xform parent;
    parent.t = {1, -2, 3, 0};
    parent.q = AxisAngle(1, 2, 3, 1.1f);
    // The parent's scale must be uniform for the composition check to hold. A non-uniform scale
    // over a rotated child shears, which a translation, rotation and scale cannot express. The
    // child's own scale may be uneven.
    parent.s = {2, 2, 2, 1};
    xform child;
    child.t = {-0.5f, 0.25f, 4, 0};
    child.q = AxisAngle(0, 1, 0, -2.9f);
    child.s = {1, 3, 0.5f, 1};
    const float4 point{0.7f, -1.1f, 0.2f, 0};

    const xform both = XformMul(parent, child);
    EXPECT_TRUE(Near(XformMulVec(both, point), XformMulVec(parent, XformMulVec(child, point)), 1e-4f));
    EXPECT_TRUE(Near(both.s, {2, 6, 1, 1}, 0));

    // With a unit-scale parent, removing it again gives the child's translation and rotation.
    xform unitParent = parent;
    // The inverse used next ignores scale. With the parent's scale of 2 left in, the child's
    // translation would come back doubled, as (−1, 0.5, 8).
    unitParent.s = {1, 1, 1, 1};
    const xform relative = XformInvMulNoScale(XformMul(unitParent, child), unitParent);
    EXPECT_TRUE(Near(relative.t, child.t, 1e-5f));
    EXPECT_TRUE(SameRotation(relative.q, child.q, 1e-5f));
    // The relative transform always carries unit scale here, so the child's scale (1, 3, 0.5) is
    // not recovered.
    EXPECT_TRUE(Near(relative.s, {1, 1, 1, 1}, 0));
    EXPECT_TRUE(Near(XformInvMulVecNoScale(unitParent, XformMulVec(unitParent, point)), point, 1e-5f));
}

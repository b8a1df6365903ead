// A bone's rotation into muscle values and back through its axes: the limit mapping's cases,
// the identities, rotations about single axes against their sines and cosines, the signs, and
// round trips for every axes type under non-trivial pre- and post-rotations.
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/Animator/Constants/AvatarConstant.h"
#include "Runtime/Animator/Math/AxesMath.h"
#include "Runtime/Animator/Math/QuaternionMath.h"

namespace
{
constexpr float kDegrees = 0.017453292f;

Rig::Axes Degrees40(uint32_t type)
{
    Rig::Axes axes;
    axes.m_Type = type;
    axes.m_Limit.m_Min = float4{-40 * kDegrees, -40 * kDegrees, -40 * kDegrees, 0.0f};
    axes.m_Limit.m_Max = float4{40 * kDegrees, 40 * kDegrees, 40 * kDegrees, 0.0f};
    return axes;
}

void ExpectNear(const float4& a, const float4& b, float tolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
    EXPECT_NEAR(a.w, b.w, tolerance);
}

// The same rotation (q and -q are one).
void ExpectSameRotation(const float4& a, const float4& b, float tolerance)
{
    const float sign = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0.0f ? -1.0f : 1.0f;
    ExpectNear(a, float4{b.x * sign, b.y * sign, b.z * sign, b.w * sign}, tolerance);
}
} // namespace

TEST(AxesMath, LimitsMapAnglesOntoMuscleValues)
{
    struct Case
    {
        float v, min, max, projected, unprojected;
    };
    const Case cases[] = {
        {-0.5f, -2.0f, 4.0f, -0.25f, -1.0f}, // a negative angle over -min
        {0.5f, -2.0f, 4.0f, 0.125f, 2.0f},   // a positive one over max
        {0.0f, -2.0f, 4.0f, 0.0f, 0.0f},
        {-0.5f, 1.0f, -1.0f, -0.5f, -0.5f}, // the default (inverted) limit leaves values alone
        {0.5f, 1.0f, -1.0f, 0.5f, 0.5f},
        {-0.5f, 0.0f, 0.0f, 0.0f, 0.0f}, // a zero limit pins the value
        {0.5f, 0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        Rig::Limit limit{float4{c.min, c.min, c.min, c.min}, float4{c.max, c.max, c.max, c.max}};
        const float4 v{c.v, c.v, c.v, c.v};
        EXPECT_FLOAT_EQ(LimitProject(limit, v).y, c.projected) << c.v << " " << c.min << " " << c.max;
        EXPECT_FLOAT_EQ(LimitUnproject(limit, v).z, c.unprojected) << c.v << " " << c.min << " " << c.max;
    }
}

TEST(AxesMath, IdentityAndSingleAxisRotations)
{
    const float4 identity{0, 0, 0, 1};
    for (uint32_t type : {1u, 2u, 3u, 7u})
    {
        const float4 values = QuaternionToAxes(identity, Degrees40(type));
        ExpectNear(values, float4{0, 0, 0, values.w}, 1e-6f);
    }
    // Zero values give preQ ⊗ conj(postQ).
    Rig::Axes framed = Degrees40(Rig::kAxesSwingRoll);
    framed.m_PreQ = NormalizeFast(float4{0.3f, 0, 0, 1});
    framed.m_PostQ = NormalizeFast(float4{0, 0.2f, 0, 1});
    ExpectSameRotation(AxesToQuaternion(float4{}, framed),
                       NormalizeFast(QuaternionMul(framed.m_PreQ, QuaternionConjugate(framed.m_PostQ))), 1e-5f);

    // Half a muscle's range is 20° about the muscle's own axis; a negative sign turns it over.
    const float s = std::sin(10.0f * kDegrees);
    const float c = std::cos(10.0f * kDegrees);
    struct Case
    {
        float4 values;
        float signX;
        float4 rotation;
    };
    const Case cases[] = {
        {{0.5f, 0, 0, 0}, 1.0f, {s, 0, 0, c}},
        {{0, 0.5f, 0, 0}, 1.0f, {0, s, 0, c}},
        {{0, 0, 0.5f, 0}, 1.0f, {0, 0, s, c}},
        {{0.5f, 0, 0, 0}, -1.0f, {-s, 0, 0, c}},
    };
    for (uint32_t type : {1u, 2u})
        for (const Case& k : cases)
        {
            Rig::Axes axes = Degrees40(type);
            axes.m_Sgn.x = k.signX;
            const float4 rotation = AxesToQuaternion(k.values, axes);
            ExpectSameRotation(rotation, k.rotation, 1e-4f);
            const float4 back = QuaternionToAxes(rotation, axes);
            ExpectNear(float4{back.x, back.y, back.z, 0}, k.values, 1e-3f);
        }
}

TEST(AxesMath, EveryTypeRoundTripsUnderAFrame)
{
    const float4 values[] = {{0.3f, -0.2f, 0.6f, 0}, {-0.7f, 0.4f, -0.1f, 0}, {0.05f, 0.9f, 0.2f, 0}};
    for (uint32_t type : {1u, 2u, 3u, 9u})
        for (const float4& v : values)
        {
            Rig::Axes axes = Degrees40(type);
            axes.m_PreQ = NormalizeFast(float4{0.1f, -0.3f, 0.2f, 1});
            axes.m_PostQ = NormalizeFast(float4{-0.2f, 0.1f, 0.4f, 1});
            axes.m_Sgn = float4{-1, 1, -1, 1};
            const float4 back = QuaternionToAxes(AxesToQuaternion(v, axes), axes);
            // Euler angles are taken as they are (no limits one way, limits the other), within
            // the polynomial arctangent's error (about 6e-3 rad) over the 40° limit.
            const bool euler = type == Rig::kAxesEuler;
            const float4 expected = euler ? LimitProject(axes.m_Limit, v) : v;
            const float tolerance = euler ? 1e-2f : 2e-3f;
            EXPECT_NEAR(back.x, expected.x, tolerance) << type;
            EXPECT_NEAR(back.y, expected.y, tolerance) << type;
            EXPECT_NEAR(back.z, expected.z, tolerance) << type;
        }
}

// MinMaxCurve in its four modes, the fast and slow paths, its ranges, and its stored form in
// both byte orders (readers decide whether the fast forms are used; hostile values load).
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/SerializationTransfer/Tests/TransferTestSupport.h"

using namespace Particles;

namespace
{
// Copies the keys in the order given, so a test must list them by rising time.
void SetKeys(AnimationCurve& curve, std::initializer_list<AnimationCurve::Keyframe> keys)
{
    curve.Assign(keys.begin(), keys.end());
}

// The keys are set directly, so isOptimized stays false and Evaluate takes the slow path. With the
// scalar 2 the lower curve gives 0, 1 and 2 at the ages 0, 0.5 and 1, and the upper curve gives 2,
// 6 and 4; the expected values in the tests below rest on these products.
MinMaxCurve RandomCurves()
{
    MinMaxCurve value;
    value.minMaxState = kMinMaxRandomCurves;
    value.scalar = 2.0f;
    SetKeys(value.minCurve, {{0.0f, 0.0f}, {1.0f, 1.0f}});
    SetKeys(value.maxCurve, {{0.0f, 1.0f}, {0.5f, 3.0f}, {1.0f, 2.0f}});
    return value;
}

// Writes and reads in one byte order. Reading is what decides whether the fast forms are used, so
// this is also how the tests turn a slow curve into a fast one.
template<bool kSwap> MinMaxCurve RoundTrip(MinMaxCurve& value)
{
    MinMaxCurve read;
    TransferTest::ReadValue<kSwap>(TransferTest::WriteValue<kSwap>(value), read);
    return read;
}

TEST(MinMaxCurve, DefaultsToTheConstantOne)
{
    const MinMaxCurve value;
    EXPECT_EQ(value.Evaluate(0.3f, 0.7f), 1.0f);
    EXPECT_FALSE(value.isOptimized);
    const ValueRange range = value.FindMinMax();
    EXPECT_EQ(range.min, 1.0f);
    EXPECT_EQ(range.max, 1.0f);
}

// One set of curves serves all modes; only the state differs between cases. Each case runs first
// on the value as built and then on the same value read back.
TEST(MinMaxCurve, EvaluatesEachModeOnTheFastAndTheSlowPath)
{
    struct Case
    {
        const char* name;
        int16_t state;
        // t is the age and r the random value. For example, random curves at t = 1 and r = 0.25
        // give 0.75 × 2 + 0.25 × 4 = 2.5, and random constants at r = 0.5 lie half way between the
        // first keys 0 and 2, which is 1, whatever t is.
        float t, r, expected;
    } cases[] = {
        {"constant ignores age and random value", kMinMaxConstant, 0.3f, 0.9f, 2.0f},
        {"curve ignores the random value", kMinMaxCurve, 0.5f, 0.9f, 6.0f},
        {"curve at the start", kMinMaxCurve, 0.0f, 0.1f, 2.0f},
        {"random curves lerp by r", kMinMaxRandomCurves, 1.0f, 0.25f, 0.75f * 2.0f + 0.25f * 4.0f},
        {"random curves at r = 0 take the lower curve", kMinMaxRandomCurves, 0.5f, 0.0f, 1.0f},
        {"random constants take the first keys only", kMinMaxRandomConstants, 0.8f, 0.5f, 0.5f * 0.0f + 0.5f * 2.0f},
    };
    for (const Case& c : cases)
    {
        MinMaxCurve slow = RandomCurves();
        slow.minMaxState = c.state;
        EXPECT_NEAR(slow.Evaluate(c.t, c.r), c.expected, 1e-5f) << c.name << " (slow)";
        MinMaxCurve fast = RoundTrip<false>(slow);
        // Without this stop the check below could pass on the slow path and prove nothing about
        // the fast one.
        ASSERT_TRUE(fast.isOptimized) << c.name;
        EXPECT_NEAR(fast.Evaluate(c.t, c.r), c.expected, 1e-5f) << c.name << " (fast)";
    }
}

TEST(MinMaxCurve, RandomConstantsUseOnlyTheFirstKeyOfEachCurve)
{
    MinMaxCurve value;
    value.minMaxState = kMinMaxRandomConstants;
    value.scalar = 0.5f;
    SetKeys(value.minCurve, {{0.0f, 2.0f}, {1.0f, 5.0f}});
    SetKeys(value.maxCurve, {{0.0f, 10.0f}, {1.0f, 20.0f}});
    // The first keys times the scalar are 1 and 5, so r = 0.25 gives 1 + 0.25 × 4 = 2. The later
    // keys 5 and 20 would raise the result if the age 0.9 had any effect.
    EXPECT_FLOAT_EQ(value.Evaluate(0.9f, 0.25f), 2.0f);
}

TEST(MinMaxCurve, CurvesWithoutKeysEvaluateToZero)
{
    for (int16_t state : {kMinMaxCurve, kMinMaxRandomCurves, kMinMaxRandomConstants})
    {
        MinMaxCurve value;
        value.minMaxState = state;
        // Both curves are replaced explicitly, so the test does not depend on what a default
        // MinMaxCurve holds in them.
        value.maxCurve = AnimationCurve();
        value.minCurve = AnimationCurve();
        EXPECT_EQ(value.Evaluate(0.5f, 0.5f), 0.0f) << "state " << state;
        EXPECT_EQ(RoundTrip<false>(value).Evaluate(0.5f, 0.5f), 0.0f) << "state " << state << " read back";
    }
}

TEST(MinMaxCurve, ACurveOfFourKeysIsEvaluatedThroughTheCurve)
{
    MinMaxCurve value;
    value.minMaxState = kMinMaxCurve;
    value.scalar = 2.0f;
    // One key more than the three-key curve that is optimised above. The age 0.3 falls on a key,
    // where the curve is exactly 1 whatever the tangents are, so the result is 1 × 2.
    SetKeys(value.maxCurve, {{0.0f, 0.0f}, {0.3f, 1.0f}, {0.6f, 1.0f}, {1.0f, 0.0f}});
    const MinMaxCurve read = RoundTrip<true>(value);
    EXPECT_FALSE(read.isOptimized);
    EXPECT_FLOAT_EQ(read.Evaluate(0.3f, 0.0f), 2.0f);
}

TEST(MinMaxCurve, ScalarSettersRebuildTheFastFormsAndKeepTheOptimisedFlag)
{
    MinMaxCurve value = RandomCurves();
    MinMaxCurve read = RoundTrip<false>(value);
    read.SetScalar(4.0f);
    EXPECT_TRUE(read.isOptimized);
    // r = 1 takes the upper curve, which is 3 at 0.5, so the new scalar gives 3 × 4 = 12. Fast
    // forms left over from the old scalar would still give 6.
    EXPECT_NEAR(read.Evaluate(0.5f, 1.0f), 12.0f, 1e-5f);
    // A refused state must leave the mode as it was, and the return value is how the caller learns
    // of it.
    EXPECT_FALSE(read.SetState(4));
    EXPECT_EQ(read.minMaxState, kMinMaxRandomCurves);
}

TEST(MinMaxCurve, RangesCoverBothCurvesTimesTheScalar)
{
    const MinMaxCurve value = RandomCurves();
    const ValueRange range = value.FindMinMax();
    EXPECT_NEAR(range.min, 0.0f, 1e-5f);
    // The highest key, 3, times the scalar 2; the lowest is 0 × 2.
    EXPECT_NEAR(range.max, 6.0f, 1e-5f);

    MinMaxCurve falling;
    falling.minMaxState = kMinMaxCurve;
    // A constant -1 with the default scalar 1 integrates to -t and then to -t²/2. Both start at 0,
    // which is therefore the maximum, and end at -1 and -0.5.
    SetKeys(falling.maxCurve, {{0.0f, -1.0f}, {1.0f, -1.0f}});
    MinMaxCurve read = RoundTrip<false>(falling);
    for (const MinMaxCurve* form : {static_cast<const MinMaxCurve*>(&falling), static_cast<const MinMaxCurve*>(&read)})
    {
        const ValueRange integrated = form->FindMinMaxIntegrated();
        EXPECT_EQ(integrated.max, 0.0f);
        // The two forms differ here: the fast one ends exactly at -1, while the slow one reports a
        // range that reaches 0.01 further.
        EXPECT_NEAR(integrated.min, form->isOptimized ? -1.0f : -1.01f, 1e-5f);
        const ValueRange doubled = form->FindMinMaxDoubleIntegrated();
        EXPECT_EQ(doubled.max, 0.0f);
        EXPECT_NEAR(doubled.min, -0.5f, 1e-5f);
    }
}

TEST(MinMaxCurve, StoredFormRoundTripsInBothByteOrders)
{
    MinMaxCurve value = RandomCurves();
    for (int swap = 0; swap < 2; ++swap)
    {
        // The size expected below is 4 + 44 + 60 + 4 = 112 bytes: two keys of 16 bytes in the
        // lower curve, three in the upper, and the 16-bit state padded to four bytes.
        const dynamic_array<uint8_t> bytes =
            swap ? TransferTest::WriteValue<true>(value) : TransferTest::WriteValue<false>(value);
        // scalar, two curves of (count, keys, two wrap codes), state, alignment.
        EXPECT_EQ(bytes.size(), 4u + (4 + 2 * 16 + 8) + (4 + 3 * 16 + 8) + 4);
        const MinMaxCurve read = swap ? RoundTrip<true>(value) : RoundTrip<false>(value);
        EXPECT_EQ(read.scalar, 2.0f);
        EXPECT_EQ(read.minMaxState, kMinMaxRandomCurves);
        EXPECT_TRUE(read.maxCurve == value.maxCurve);
        EXPECT_TRUE(read.minCurve == value.minCurve);
        EXPECT_TRUE(read.isOptimized);
    }
}

TEST(MinMaxCurve, HostileStoredValuesLoad)
{
    MinMaxCurve value;
    // The state is set past SetState, which would refuse it, so that the bad value really reaches
    // the stored bytes.
    value.minMaxState = 9;
    value.scalar = std::numeric_limits<float>::quiet_NaN();
    const MinMaxCurve read = RoundTrip<false>(value);
    EXPECT_EQ(read.minMaxState, kMinMaxConstant) << "an unknown mode reads as the constant";
    // The NaN scalar is kept and carries through to the result. It needs isnan, since NaN never
    // compares equal to itself.
    EXPECT_TRUE(std::isnan(read.Evaluate(0.5f, 0.5f)));
}
} // namespace

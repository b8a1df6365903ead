// The polynomial forms of particle curves against the curves they stand for: which curves fit,
// the split between the two fast segments, the constant head and tail segments, and the single
// and double integrals against numeric integration of the curve itself.
#include <gtest/gtest.h>
#include <cmath>
#include <initializer_list>
#include <limits>
#include "Runtime/Particles/PolyCurves.h"

using namespace Particles;

namespace
{
struct Key
{
    float time, value, inSlope, outSlope;
};

// The keys are added in the order given. Each list in these tests is already ascending in time. A
// slope of kInfinity makes a step instead of a smooth join.
AnimationCurve MakeCurve(std::initializer_list<Key> keys)
{
    AnimationCurve curve;
    for (const Key& key : keys)
        curve.AddKey(AnimationCurve::Keyframe(key.time, key.value, key.inSlope, key.outSlope));
    return curve;
}

// Simpson's rule over [0, t] of the curve and of its integral.
double NumericIntegral(const AnimationCurve& curve, double t, int steps = 400)
{
    // Simpson's rule pairs the intervals, so steps must be even. With t = 0 the width h is 0 and
    // so is the result.
    const double h = t / steps;
    double sum = 0.0;
    for (int i = 0; i <= steps; ++i)
    {
        // The weights run 1, 4, 2, 4, ..., 2, 4, 1: the two ends count once, odd samples four
        // times and inner even samples twice.
        const double weight = i == 0 || i == steps ? 1.0 : (i % 2 ? 4.0 : 2.0);
        // Each time is i * h in double rather than a running float sum, so rounding does not build
        // up over 400 steps.
        sum += weight * curve.Evaluate(static_cast<float>(i * h));
    }
    return sum * h / 3.0;
}

// Each outer sample integrates again from 0, so one call costs 101 * 401 curve evaluations. That
// is why the default step count is lower here.
double NumericDoubleIntegral(const AnimationCurve& curve, double t, int steps = 100)
{
    const double h = t / steps;
    double sum = 0.0;
    for (int i = 0; i <= steps; ++i)
    {
        const double weight = i == 0 || i == steps ? 1.0 : (i % 2 ? 4.0 : 2.0);
        sum += weight * NumericIntegral(curve, i * h);
    }
    return sum * h / 3.0;
}

const float kInfinity = std::numeric_limits<float>::infinity();

TEST(FastPolyCurve, FitsCurvesOfAtMostThreeKeysSpanningZeroToOne)
{
    struct Case
    {
        const char* name;
        AnimationCurve curve;
        bool fits;
        // Compared only in rows that fit; the 0 in the other rows is a filler. A curve with fewer
        // than three keys has nothing to split, so its first segment reaches to 1.
        float splitTime;
    } cases[] = {
        {"three keys split at the middle key", MakeCurve({{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}}), true, 0.5f},
        {"four keys", MakeCurve({{0, 0, 0, 0}, {0.3f, 1, 0, 0}, {0.6f, 1, 0, 0}, {1, 0, 0, 0}}), false, 0},
        {"ends within 0.0001 of 0 and 1", MakeCurve({{0.00005f, 1, 0, 0}, {0.99995f, 2, 0, 0}}), true, 1.0f},
        {"a first key later than 0.0001", MakeCurve({{0.001f, 1, 0, 0}, {1, 2, 0, 0}}), false, 0},
        {"one key anywhere", MakeCurve({{0.7f, 3, 0, 0}}), true, 1.0f},
        {"no key", AnimationCurve(), true, 1.0f},
    };
    for (Case& c : cases)
    {
        // A new form for each row, so that nothing from an earlier Build can satisfy the checks.
        FastPolyCurve form;
        EXPECT_EQ(form.Build(c.curve, 1.0f), c.fits) << c.name;
        if (c.fits)
            EXPECT_EQ(form.splitTime, c.splitTime) << c.name;
    }
}

TEST(FastPolyCurve, EvaluatesAsTheCurveTimesTheScale)
{
    const AnimationCurve curve = MakeCurve({{0, 0, 0, 2}, {0.4f, 1, 0.5f, -1}, {1, -0.5f, 0, 0}});
    FastPolyCurve form;
    ASSERT_TRUE(form.Build(curve, 3.0f));
    // The times cover both ends, the split at 0.4 and points on either side. At 0.4 the curve is
    // 1, so the form must give 3.
    for (float t : {0.0f, 0.1f, 0.25f, 0.4f, 0.55f, 0.8f, 1.0f})
        EXPECT_NEAR(form.Evaluate(t), 3.0f * curve.Evaluate(t), 1e-5f) << "t = " << t;

    // One key makes the form constant over the whole range, wherever the key lies: 3 * 2 = 6 at
    // both ends, compared exactly.
    FastPolyCurve single;
    ASSERT_TRUE(single.Build(MakeCurve({{0.7f, 3, 0, 0}}), 2.0f));
    EXPECT_EQ(single.Evaluate(0.0f), 6.0f);
    EXPECT_EQ(single.Evaluate(1.0f), 6.0f);
}

TEST(FastPolyCurve, ATimeOfExactlyTheSplitBelongsToTheFirstSegment)
{
    // The infinite in-slope steps the first segment: it holds 0 up to the split, the second
    // segment starts from 1.
    const AnimationCurve curve = MakeCurve({{0, 0, 0, 0}, {0.5f, 1, kInfinity, 0}, {1, 1, 0, 0}});
    FastPolyCurve form;
    ASSERT_TRUE(form.Build(curve, 1.0f));
    // The split time itself must pick the first segment. If it picked the second, the result here
    // would be 1.
    EXPECT_EQ(form.Evaluate(0.5f), 0.0f);
    EXPECT_NEAR(form.Evaluate(0.5001f), 1.0f, 1e-6f);
}

TEST(FastPolyCurve, IntegratesAndDoubleIntegratesAcrossTheSplit)
{
    // The identity curve in two segments: integral t²/2, double integral t³/6.
    const AnimationCurve curve = MakeCurve({{0, 0, 1, 1}, {0.5f, 0.5f, 1, 1}, {1, 1, 1, 1}});
    FastPolyCurve integrated, doubled;
    ASSERT_TRUE(integrated.Build(curve, 1.0f));
    // Integrate and DoubleIntegrate change the form in place, so the copy is taken while the form
    // still holds the plain curve.
    doubled = integrated;
    integrated.Integrate();
    doubled.DoubleIntegrate();
    // Times past 0.5 need the first segment's area carried over. At 0.75 it is 0.125 from the
    // first half plus 0.15625 from the second, which is 0.28125 = 0.75²/2.
    for (float t : {0.2f, 0.5f, 0.75f, 1.0f})
    {
        EXPECT_NEAR(integrated.EvaluateIntegrated(t), t * t / 2, 1e-6f) << "t = " << t;
        EXPECT_NEAR(doubled.EvaluateDoubleIntegrated(t), t * t * t / 6, 1e-6f) << "t = " << t;
    }
    const ValueRange range = integrated.FindMinMaxIntegrated();
    EXPECT_EQ(range.min, 0.0f);
    EXPECT_NEAR(range.max, 0.5f, 1e-6f);
}

// The integral starts at 0 and only falls, so 0 is its maximum although the curve never gets
// there. Flat slopes at both ends make the curve symmetric about its mean of -2, hence the minimum
// of -2 at time 1.
TEST(FastPolyCurve, TheIntegratedRangeOfANegativeCurveStillReachesZero)
{
    FastPolyCurve form;
    ASSERT_TRUE(form.Build(MakeCurve({{0, -1, 0, 0}, {1, -3, 0, 0}}), 1.0f));
    form.Integrate();
    const ValueRange range = form.FindMinMaxIntegrated();
    EXPECT_EQ(range.max, 0.0f);
    EXPECT_NEAR(range.min, -2.0f, 1e-5f);
}

// A curve needs one segment between each two neighbouring keys, plus a head if it starts after 0
// and a tail if it ends before 1. The rows put the limit at eight: eight keys and a head need 7 +
// 1 and fit, nine and a head need 8 + 1 and do not.
TEST(SegmentedPolyCurve, CountsTheSegmentsACurveNeeds)
{
    struct Case
    {
        const char* name;
        int keys;
        float first, last;
        bool fits;
    } cases[] = {
        {"nine keys from 0 to 1", 9, 0.0f, 1.0f, true},
        {"eight keys and a head", 8, 0.1f, 1.0f, true},
        {"nine keys and a head", 9, 0.1f, 1.0f, false},
        {"seven keys, a head and a tail", 7, 0.1f, 0.9f, true},
        {"one key", 1, 0.5f, 0.5f, true},
        {"no key", 0, 0.0f, 0.0f, true},
    };
    for (const Case& c : cases)
    {
        AnimationCurve curve;
        // Spreads the keys evenly from first to last. The max keeps the divisor at 1 for a single
        // key, which then lies at first.
        for (int i = 0; i < c.keys; ++i)
            curve.AddKey(AnimationCurve::Keyframe(c.first + (c.last - c.first) * i / std::max(c.keys - 1, 1), 1.0f));
        EXPECT_EQ(SegmentedPolyCurve::FitsCurve(curve), c.fits) << c.name;
    }
}

TEST(SegmentedPolyCurve, EndsNotExactlyAtZeroAndOneGetConstantHeadAndTailSegments)
{
    // The same ends pass as 0 and 1 in FastPolyCurve, which allows 0.0001. Here they are taken
    // exactly, so a head and a tail are added around the one real segment.
    const AnimationCurve curve = MakeCurve({{0.00005f, 1, 0, 0}, {0.99995f, 2, 0, 0}});
    SegmentedPolyCurve form;
    form.Build(curve, 1.0f);
    ASSERT_EQ(form.segmentCount, 3);
    EXPECT_EQ(form.segmentEndTimes[0], 0.00005f);
    EXPECT_EQ(form.segmentEndTimes[1], 0.99995f);
    // The last end time lies past 1, so that time 1 still falls inside the last segment.
    EXPECT_EQ(form.segmentEndTimes[2], 1.01f);
    // The head holds the first key's value and the tail the last key's.
    EXPECT_EQ(form.segments[0].d, 1.0f);
    EXPECT_EQ(form.segments[2].d, 2.0f);
}

TEST(SegmentedPolyCurve, AConstantIntegratesToALineAndDoubleIntegratesToAParabola)
{
    SegmentedPolyCurve integrated, doubled;
    integrated.Build(MakeCurve({{0, 2, 0, 0}, {1, 2, 0, 0}}), 1.0f);
    EXPECT_EQ(integrated.segmentEndTimes[0], 1.01f);
    doubled = integrated;
    integrated.Integrate();
    doubled.DoubleIntegrate();
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f})
    {
        EXPECT_NEAR(integrated.EvaluateIntegrated(t), 2 * t, 1e-6f);
        EXPECT_NEAR(doubled.EvaluateDoubleIntegrated(t), t * t, 1e-6f);
    }
    // 1.5 is past the last end time of 1.01, so no segment covers it. Both evaluations then give a
    // fixed 1, not the 3 or 2.25 that the formulas would reach.
    EXPECT_EQ(integrated.EvaluateIntegrated(1.5f), 1.0f) << "beyond the last end time";
    EXPECT_EQ(doubled.EvaluateDoubleIntegrated(1.5f), 1.0f) << "beyond the last end time";
}

TEST(SegmentedPolyCurve, IntegralsMatchNumericIntegrationOfTheCurve)
{
    const AnimationCurve curve =
        MakeCurve({{0.1f, 1, 0, 3}, {0.3f, 2, -1, -1}, {0.5f, -1, 2, 0.5f}, {0.8f, 0.5f, 0, 0}});
    SegmentedPolyCurve integrated, doubled;
    integrated.Build(curve, 2.0f);
    // Four keys give three segments; the curve starts after 0 and ends before 1, so a head and a
    // tail make five.
    ASSERT_EQ(integrated.segmentCount, 5);
    doubled = integrated;
    integrated.Integrate();
    doubled.DoubleIntegrate();
    // 0.05 lies in the head, 0.1 and 0.5 on segment borders, 0.9 and 1.0 in the tail, so errors in
    // the carried areas show up as well as errors within a segment.
    for (float t : {0.05f, 0.1f, 0.2f, 0.45f, 0.5f, 0.7f, 0.9f, 1.0f})
    {
        EXPECT_NEAR(integrated.EvaluateIntegrated(t), 2.0 * NumericIntegral(curve, t), 1e-4) << "t = " << t;
        EXPECT_NEAR(doubled.EvaluateDoubleIntegrated(t), 2.0 * NumericDoubleIntegral(curve, t), 1e-4) << "t = " << t;
    }
    // The integral rises while the curve is positive and falls through its negative stretch.
    const ValueRange range = integrated.FindMinMaxIntegrated();
    EXPECT_EQ(range.min, 0.0f);
    double largest = 0.0;
    // The grid can miss the true peak by up to half a step. The integral is flat there, because
    // the curve crosses zero, so the miss stays well inside 1e-3.
    for (int i = 0; i <= 100; ++i)
        largest = std::max(largest, 2.0 * NumericIntegral(curve, i / 100.0));
    EXPECT_NEAR(range.max, largest, 1e-3);
}

TEST(CalculateCurveRange, IncludesKeysAndInteriorExtrema)
{
    struct Case
    {
        const char* name;
        AnimationCurve curve;
        float min, max;
    } cases[] = {
        {"peak at a key", MakeCurve({{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}}), 0.0f, 1.0f},
        {"bulge between two keys", MakeCurve({{0, 0, 0, 4}, {1, 0, -4, 0}}), 0.0f, 1.0f},
        {"one key", MakeCurve({{0.3f, -2, 0, 0}}), -2.0f, -2.0f},
    };
    for (Case& c : cases)
    {
        // CalculateCurveRange widens the range it is given, so each row starts from the empty one.
        // The row with a single key at -2 shows that no 0 slips in as a bound.
        ValueRange range = EmptyValueRange();
        CalculateCurveRange(range, c.curve);
        EXPECT_NEAR(range.min, c.min, 1e-6f) << c.name;
        EXPECT_NEAR(range.max, c.max, 1e-6f) << c.name;
    }
    ValueRange untouched = EmptyValueRange();
    CalculateCurveRange(untouched, AnimationCurve());
    EXPECT_EQ(untouched.min, kInfinity) << "a curve without keys leaves the range";
}
} // namespace

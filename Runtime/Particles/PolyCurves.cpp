/*
 * Converts keyed curves into cubics that can be evaluated, integrated once or twice, and searched
 * for their value range. A form is built first, then integrated by one of the two methods, and
 * only then read through the evaluator or range search of the same kind. Integration overwrites
 * the coefficients, so running it twice or mixing the kinds gives wrong values. Integrated cubics
 * leave out one or two factors of the local time, which the evaluators multiply back in.
 */
#include "Runtime/Particles/PolyCurves.h"
#include <algorithm>
#include <cmath>

namespace Particles
{
namespace
{
constexpr float kEndTolerance = 0.0001f;
constexpr float kLastSegmentEnd = 1.01f;

bool NearTime(float time, float target)
{
    return std::fabs(static_cast<double>(time) - target) <= static_cast<double>(kEndTolerance);
}

// Samples the value at t = 0.05, 0.10, .. 1.00 (t grown by 0.05 in single precision).
template<class Form> ValueRange SampleDoubleIntegrated(const Form& form)
{
    ValueRange range{0.0f, 0.0f};
    float t = 0.05f;
    // The integer counter fixes the number of samples at 20, so rounding in t cannot add or drop
    // the last one.
    for (int i = 0; i < 20; ++i, t += 0.05f)
        ExpandRange(range, form.EvaluateDoubleIntegrated(t));
    return range;
}

// The extrema of an integrated cubic over [start, end): the roots of its derivative, whose
// coefficients (4a, 3b, 2c, d) are those of the cubic before integration, then the end value.
template<class Form>
void IncludeIntegratedExtrema(ValueRange& range, const Form& form, const CubicSegment& integrated, float start,
                              float end)
{
    double roots[3];
    // For the value 1 - 2u the integrated cubic has c -1 and d 1. The derivative coefficients are
    // then 0, 0, -2 and 1, and the root is 0.5, where the integral peaks.
    const int count = SolveCubicRoots(4.0 * integrated.a, 3.0 * integrated.b, 2.0 * integrated.c, integrated.d, roots);
    for (int r = 0; r < count; ++r)
    {
        // Roots are in the segment's local time, whereas the evaluator expects curve time.
        const float x = static_cast<float>(roots[r]) + start;
        // A root outside the segment belongs to a stretch that another cubic describes.
        if (start <= x && x < end)
            ExpandRange(range, form.EvaluateIntegrated(x));
    }
    ExpandRange(range, form.EvaluateIntegrated(end));
}
} // namespace

void CubicSegment::Scale(float factor)
{
    a *= factor;
    b *= factor;
    c *= factor;
    d *= factor;
}

// d stays as it is, since the integral of a constant is the constant times u.
void CubicSegment::Integrate()
{
    a *= 0.25f;
    b /= 3.0f;
    c *= 0.5f;
}

// A constant 2 has the double integral u², so its d becomes 1.
void CubicSegment::DoubleIntegrate()
{
    a /= 20.0f;
    b /= 12.0f;
    c /= 6.0f;
    d *= 0.5f;
}

// Expects the coefficients before integration. With c 2, d 1 and length 1 the result is 2, the
// integral of 2u + 1.
float CubicSegment::IntegralOver(float length) const
{
    return ((((a / 4.0f) * length + b / 3.0f) * length + c / 2.0f) * length + d) * length;
}

CubicSegment CurveSegmentCubic(const AnimationCurve& curve, int index)
{
    AnimationCurve::Cache cache;
    curve.CalculateCacheData(cache, index, index + 1, 0.0f);
    CubicSegment segment;
    segment.a = cache.coeff[0];
    segment.b = cache.coeff[1];
    segment.c = cache.coeff[2];
    segment.d = cache.coeff[3];
    return segment;
}

bool FastPolyCurve::Build(const AnimationCurve& curve, float scale)
{
    const int keys = curve.GetKeyCount();
    if (keys > 3)
        return false;
    // The end keys are checked only from two keys on; a single key is a constant wherever it lies.
    if (keys >= 2 && !(NearTime(curve.GetKey(0).time, 0.0f) && NearTime(curve.GetKey(keys - 1).time, 1.0f)))
        return false;
    // Without a middle key the split stays at 1, so segment0 covers the whole range.
    splitTime = 1.0f;
    segment0 = segment1 = CubicSegment();
    if (keys == 0)
        return true;
    if (keys == 1)
    {
        // Both segments get the constant, so times past the split read the same value.
        segment0.d = segment1.d = curve.GetKey(0).value * scale;
        return true;
    }
    segment0 = CurveSegmentCubic(curve, 0);
    // With two keys segment1 is a mere copy, reached only by times above 1.
    segment1 = keys == 3 ? CurveSegmentCubic(curve, 1) : segment0;
    segment0.Scale(scale);
    segment1.Scale(scale);
    if (keys == 3)
        splitTime = curve.GetKey(1).time;
    return true;
}

void FastPolyCurve::Integrate()
{
    segment0.Integrate();
    segment1.Integrate();
}

void FastPolyCurve::DoubleIntegrate()
{
    // Must be taken first, because the next line replaces the coefficients that IntegralOver
    // reads.
    carryVelocity = segment0.IntegralOver(splitTime);
    segment0.DoubleIntegrate();
    segment1.DoubleIntegrate();
}

// Adds the part up to the split and the part after it, each in local time. For a constant 2 split
// at 0.5, t 0.75 gives 0.5 · 2 + 0.25 · 2 = 1.5.
float FastPolyCurve::EvaluateIntegrated(float t) const
{
    const float s0 = t > splitTime ? splitTime : t;
    const float s1 = t - splitTime > 0.0f ? t - splitTime : 0.0f;
    return segment1(s1) * s1 + segment0(s0) * s0;
}

float FastPolyCurve::EvaluateDoubleIntegrated(float t) const
{
    const float s0 = t > splitTime ? splitTime : t;
    const float s1 = t - splitTime > 0.0f ? t - splitTime : 0.0f;
    // The last term is the distance covered after the split at the velocity gathered before it.
    // For a constant 2 split at 0.5, t 1 gives 0.25 + 0.25 + 1 · 0.5 = 1, which is t².
    return segment1(s1) * s1 * s1 + segment0(s0) * s0 * s0 + carryVelocity * std::max(t - splitTime, 0.0f);
}

ValueRange FastPolyCurve::FindMinMaxIntegrated() const
{
    ValueRange range{0.0f, 0.0f};
    IncludeIntegratedExtrema(range, *this, segment0, 0.0f, splitTime);
    IncludeIntegratedExtrema(range, *this, segment1, splitTime, 1.0f);
    return range;
}

ValueRange FastPolyCurve::FindMinMaxDoubleIntegrated() const { return SampleDoubleIntegrated(*this); }

bool SegmentedPolyCurve::FitsCurve(const AnimationCurve& curve)
{
    const int keys = curve.GetKeyCount();
    if (keys == 0)
        return true;
    // Keys bound one segment fewer than their number, plus a head and a tail where needed. Eight
    // keys from 0.1 to 0.9 need 7 + 1 + 1 = 9 and do not fit. The exact comparisons match those in
    // Build, so both count alike.
    int needed = keys - 1;
    if (curve.GetKey(0).time != 0.0f)
        ++needed;
    if (curve.GetKey(keys - 1).time != 1.0f)
        ++needed;
    return needed <= kMaxSegments;
}

void SegmentedPolyCurve::Build(const AnimationCurve& curve, float scale)
{
    *this = SegmentedPolyCurve();
    // Set before the early returns, so that the single default segment of an empty or one-key
    // curve covers every age; an empty curve is 0 throughout.
    segmentEndTimes[0] = kLastSegmentEnd;
    const int keys = curve.GetKeyCount();
    if (keys == 0)
        return;
    if (keys == 1)
    {
        segments[0].d = curve.GetKey(0).value * scale;
        return;
    }
    int slot = 0;
    if (curve.GetKey(0).time != 0.0f)
    {
        // Stored unscaled, like the other segments of this path, because the loop at the end
        // scales them all once.
        segments[slot].d = curve.GetKey(0).value;
        segmentEndTimes[slot++] = curve.GetKey(0).time;
    }
    // The slot limit keeps the writes inside the arrays even for a curve with too many keys.
    for (int i = 0; i + 1 < keys && slot < kMaxSegments; ++i)
    {
        segments[slot] = CurveSegmentCubic(curve, i);
        segmentEndTimes[slot++] = curve.GetKey(i + 1).time;
    }
    if (curve.GetKey(keys - 1).time != 1.0f && slot < kMaxSegments)
    {
        segments[slot] = CubicSegment();
        segments[slot].d = curve.GetKey(keys - 1).value;
        segmentEndTimes[slot++] = kLastSegmentEnd;
    }
    segmentCount = slot;
    // Needed when the last key lies exactly at 1: its segment is extended too, and its cubic
    // continues slightly past the key.
    segmentEndTimes[segmentCount - 1] = kLastSegmentEnd;
    for (int i = 0; i < segmentCount; ++i)
        segments[i].Scale(scale);
}

// Each entry is the area under all earlier segments. It reads unintegrated coefficients, so both
// integration methods call it before changing any segment.
void SegmentedPolyCurve::CalculateIntegralCache()
{
    integralAtStart[0] = 0.0f;
    for (int i = 1; i < segmentCount; ++i)
    {
        const float length = segmentEndTimes[i - 1] - SegmentStart(i - 1);
        integralAtStart[i] = integralAtStart[i - 1] + segments[i - 1].IntegralOver(length);
    }
}

void SegmentedPolyCurve::Integrate()
{
    CalculateIntegralCache();
    for (int i = 0; i < segmentCount; ++i)
        segments[i].Integrate();
}

void SegmentedPolyCurve::DoubleIntegrate()
{
    CalculateIntegralCache();
    float sum = 0.0f;
    for (int j = 0; j < segmentCount; ++j)
    {
        segments[j].DoubleIntegrate();
        // Stored before this segment's share is added, so the entry holds the double integral at
        // the segment's start.
        doubleIntegralAtStart[j] = sum;
        const float length = std::max(segmentEndTimes[j] - SegmentStart(j), 0.0f);
        // Uses the cubic just integrated, plus the velocity at the start times the length. For a
        // constant 2 with ends 0.5 and 1.01 the second segment starts at 1 · 0.25 + 0 = 0.25.
        sum += segments[j](length) * length * length + integralAtStart[j] * length;
    }
}

// A time equal to an end belongs to the earlier segment. Times past the last end, and NaN, give
// -1.
int SegmentedPolyCurve::FindSegment(float t) const
{
    for (int i = 0; i < segmentCount; ++i)
        if (t <= segmentEndTimes[i])
            return i;
    return -1;
}

float SegmentedPolyCurve::EvaluateIntegrated(float t) const
{
    const int i = FindSegment(t);
    if (i < 0)
        return 1.0f;
    const float delta = t - SegmentStart(i);
    return integralAtStart[i] + segments[i](delta) * delta;
}

float SegmentedPolyCurve::EvaluateDoubleIntegrated(float t) const
{
    const int i = FindSegment(t);
    if (i < 0)
        return 1.0f;
    const float delta = t - SegmentStart(i);
    return doubleIntegralAtStart[i] + integralAtStart[i] * delta + segments[i](delta) * delta * delta;
}

ValueRange SegmentedPolyCurve::FindMinMaxIntegrated() const
{
    ValueRange range{0.0f, 0.0f};
    // The last segment is searched to its end at 1.01, so the range also covers the small
    // overshoot.
    for (int i = 0; i < segmentCount; ++i)
        IncludeIntegratedExtrema(range, *this, segments[i], SegmentStart(i), segmentEndTimes[i]);
    return range;
}

ValueRange SegmentedPolyCurve::FindMinMaxDoubleIntegrated() const { return SampleDoubleIntegrated(*this); }

// Widens the given range without resetting it, so several curves can be gathered into one; an
// empty curve changes nothing.
void CalculateCurveRange(ValueRange& range, const AnimationCurve& curve)
{
    const int keys = curve.GetKeyCount();
    if (keys == 0)
        return;
    ExpandRange(range, curve.GetKey(0).value);
    for (int i = 0; i + 1 < keys; ++i)
    {
        const CubicSegment cubic = CurveSegmentCubic(curve, i);
        const float length = curve.GetKey(i + 1).time - curve.GetKey(i).time;
        double roots[2];
        // The roots of the slope show peaks between keys. For 4u - 4u² over length 1 both keys are
        // 0, but the root at 0.5 adds the value 1.
        const int count = SolveQuadraticRoots(3.0 * cubic.a, 2.0 * cubic.b, cubic.c, roots);
        for (int r = 0; r < count; ++r)
        {
            const float u = static_cast<float>(roots[r]);
            if (u >= 0.0f && u < length)
                ExpandRange(range, cubic(u));
        }
        ExpandRange(range, cubic(length));
    }
}
} // namespace Particles

#include "Runtime/Particles/MinMaxCurve.h"
#include <algorithm>

namespace Particles
{
namespace
{
// Computed in extended precision and rounded to float once.
float Lerp(float a, float b, float r)
{
    const long double weight = r;
    return static_cast<float>((1.0L - weight) * a + weight * b);
}

float FirstKeyValue(const AnimationCurve& curve) { return curve.GetKeyCount() > 0 ? curve.GetKey(0).value : 0.0f; }
} // namespace

void SetConstantCurve(AnimationCurve& curve, FastPolyCurve& form, float value)
{
    const AnimationCurve::Keyframe keys[2] = {AnimationCurve::Keyframe(0.0f, value),
                                              AnimationCurve::Keyframe(1.0f, value)};
    curve.Assign(keys, keys + 2);
    curve.InvalidateCache();
    form.Build(curve, 1.0f);
}

MinMaxCurve::MinMaxCurve()
{
    SetConstantCurve(maxCurve, polyMax, 1.0f);
    SetConstantCurve(minCurve, polyMin, 0.0f);
}

float MinMaxCurve::Evaluate(float t, float r) const
{
    switch (minMaxState)
    {
        case kMinMaxConstant: return scalar;
        case kMinMaxRandomConstants: return Lerp(scalar * FirstKeyValue(minCurve), scalar * FirstKeyValue(maxCurve), r);
        default:
            if (!isOptimized)
                return EvaluateSlow(t, r);
            return Lerp(polyMin.Evaluate(t), polyMax.Evaluate(t), r);
    }
}

float MinMaxCurve::EvaluateSlow(float t, float r) const
{
    // A curve without keys evaluates to 0.
    const float upper = maxCurve.IsValid() ? maxCurve.Evaluate(t) * scalar : 0.0f;
    if (minMaxState != kMinMaxRandomCurves)
        return upper;
    const float lower = minCurve.IsValid() ? minCurve.Evaluate(t) * scalar : 0.0f;
    return Lerp(lower, upper, r);
}

bool MinMaxCurve::BuildPolyCurves()
{
    if (!polyMax.Build(maxCurve, scalar))
        return false;
    return polyMin.Build(LowerCurve(), scalar);
}

void MinMaxCurve::BuildSegmentedPolyCurves(SegmentedPolyCurve& maxForm, SegmentedPolyCurve& minForm) const
{
    maxForm.Build(maxCurve, scalar);
    minForm.Build(LowerCurve(), scalar);
}

bool MinMaxCurve::FitsSegmentedPolyCurves() const
{
    return SegmentedPolyCurve::FitsCurve(maxCurve) && SegmentedPolyCurve::FitsCurve(LowerCurve());
}

void MinMaxCurve::SetScalar(float value)
{
    scalar = value;
    BuildPolyCurves();
}

bool MinMaxCurve::SetState(int state)
{
    if (state < kMinMaxConstant || state > kMinMaxRandomConstants)
        return false;
    minMaxState = static_cast<int16_t>(state);
    BuildPolyCurves();
    return true;
}

void MinMaxCurve::AfterRead()
{
    if (minMaxState < kMinMaxConstant || minMaxState > kMinMaxRandomConstants)
        minMaxState = kMinMaxConstant;
    isOptimized = BuildPolyCurves();
}

ValueRange MinMaxCurve::FindMinMax() const
{
    ValueRange range = EmptyValueRange();
    CalculateCurveRange(range, maxCurve);
    if (UsesRandomCurves())
        CalculateCurveRange(range, minCurve);
    return {range.min * scalar, range.max * scalar};
}

namespace
{
// Integrates copies of both forms (once or twice) and unites their ranges.
template<class Form>
ValueRange IntegratedRange(Form upper, Form lower, void (Form::*integrate)(), ValueRange (Form::*find)() const)
{
    (upper.*integrate)();
    (lower.*integrate)();
    const ValueRange first = (upper.*find)();
    const ValueRange second = (lower.*find)();
    return {std::min(first.min, second.min), std::max(first.max, second.max)};
}
} // namespace

ValueRange MinMaxCurve::FindMinMaxIntegrated() const
{
    if (isOptimized)
        return IntegratedRange(polyMax, polyMin, &FastPolyCurve::Integrate, &FastPolyCurve::FindMinMaxIntegrated);
    SegmentedPolyCurve upper, lower;
    BuildSegmentedPolyCurves(upper, lower);
    return IntegratedRange(upper, lower, &SegmentedPolyCurve::Integrate, &SegmentedPolyCurve::FindMinMaxIntegrated);
}

ValueRange MinMaxCurve::FindMinMaxDoubleIntegrated() const
{
    if (isOptimized)
        return IntegratedRange(polyMax, polyMin, &FastPolyCurve::DoubleIntegrate,
                               &FastPolyCurve::FindMinMaxDoubleIntegrated);
    SegmentedPolyCurve upper, lower;
    BuildSegmentedPolyCurves(upper, lower);
    return IntegratedRange(upper, lower, &SegmentedPolyCurve::DoubleIntegrate,
                           &SegmentedPolyCurve::FindMinMaxDoubleIntegrated);
}
} // namespace Particles

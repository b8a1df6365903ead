#pragma once
// MinMaxCurve: the animatable number of every particle module. Its mode (minMaxState) picks a
// constant, a curve over the particle's normalised age, or a random choice (per particle, from
// the particle's seed) between two constants or two curves. The scalar is the constant or the
// multiplier of the curves, and is baked into the fast forms: every change of it rebuilds them.
//
// Invariants: isOptimized is set only by reading the stored form, and then only when both fast
// forms fit (polyMax from maxCurve; polyMin from minCurve in the random modes, else from
// maxCurve). Evaluation only reads the fast forms; the slow path writes the curves' evaluation
// caches, so one MinMaxCurve is evaluated by one thread at a time.
//
// Stored form ("MinMaxCurve"): "scalar" (float), "maxCurve", "minCurve" (AnimationCurve),
// "minMaxState" (SInt16), aligned to 4 bytes.
#include <cstdint>
#include "Runtime/Particles/PolyCurves.h"

namespace Particles
{
enum MinMaxCurveState : int16_t
{
    kMinMaxConstant = 0,
    kMinMaxCurve = 1,
    kMinMaxRandomCurves = 2,
    kMinMaxRandomConstants = 3,
};

class MinMaxCurve
{
public:
    // Constant 1; maxCurve flat at 1, minCurve flat at 0 (their fast forms built with scale 1).
    MinMaxCurve();

    // t the normalised age in [0, 1], r the particle's random value in [0, 1].
    float Evaluate(float t, float r) const;
    // Through the curves themselves: maxCurve(t)·scalar, lerped from minCurve(t)·scalar by r in
    // the random-curves mode only.
    float EvaluateSlow(float t, float r) const;

    // Rebuilds both fast forms with the scalar baked in; true when both fit. Setters keep the
    // previous isOptimized; only the stored-form readers assign the result.
    bool BuildPolyCurves();
    void BuildSegmentedPolyCurves(SegmentedPolyCurve& maxForm, SegmentedPolyCurve& minForm) const;
    bool FitsSegmentedPolyCurves() const;

    // Sets the scalar and rebuilds the fast forms.
    void SetScalar(float value);
    // Sets the mode and rebuilds the fast forms; a value outside 0..3 is refused (false).
    bool SetState(int state);

    // Over all ages, from the keys and interior extrema, times the scalar (not reordered for a
    // negative scalar).
    ValueRange FindMinMax() const;
    // Over t in [0, 1] of the integral (double integral) from 0 to t of either curve.
    ValueRange FindMinMaxIntegrated() const;
    ValueRange FindMinMaxDoubleIntegrated() const;

    bool UsesRandomCurves() const
    {
        return minMaxState == kMinMaxRandomCurves || minMaxState == kMinMaxRandomConstants;
    }

    static const char* GetTypeString() { return "MinMaxCurve"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(scalar, "scalar");
        transfer.Transfer(maxCurve, "maxCurve");
        transfer.Transfer(minCurve, "minCurve");
        transfer.Transfer(minMaxState, "minMaxState");
        transfer.Align();
        if (transfer.IsReading())
            AfterRead();
    }

    FastPolyCurve polyMax;
    FastPolyCurve polyMin;
    float scalar = 1.0f;
    int16_t minMaxState = kMinMaxConstant;
    bool isOptimized = false;
    AnimationCurve maxCurve;
    AnimationCurve minCurve;

private:
    // A mode outside 0..3 read from a file becomes the constant mode.
    void AfterRead();
    const AnimationCurve& LowerCurve() const { return UsesRandomCurves() ? minCurve : maxCurve; }
};

// Sets the curve to the keys (0, value) and (1, value) and builds its fast form with scale 1.
void SetConstantCurve(AnimationCurve& curve, FastPolyCurve& form, float value);
} // namespace Particles

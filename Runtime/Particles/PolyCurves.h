#pragma once
// The polynomial forms of a particle value curve, so that the per-particle loops evaluate a
// curve without a key search and without touching the curve's evaluation cache.
//
// FastPolyCurve: a curve of at most three keys spanning [0, 1] (first and last key within
// 0.0001 of 0 and 1) as two cubics with the scale baked in; segment0 covers [0, splitTime]
// (a tie goes to it), segment1 the rest in its local time t − splitTime.
// SegmentedPolyCurve: up to eight cubics with running integrals, for the modules that integrate
// a velocity or force curve over a particle's whole age; a curve whose first (last) key is not
// exactly at 0 (1) gets a constant head (tail) segment; the last segment ends at 1.01 so that an
// age of 1 and small overshoots stay inside it.
// Both are integrated in place: callers integrate a copy.
#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/Particles/ParticleMath.h"

namespace Particles
{
// ((a·u + b)·u + c)·u + d.
struct CubicSegment
{
    float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
    float operator()(float u) const { return ((a * u + b) * u + c) * u + d; }
    void Scale(float factor);
    void Integrate();       // a/4, b/3, c/2: the value times u is the integral from 0.
    void DoubleIntegrate(); // a/20, b/12, c/6, d/2: the value times u² is the double integral.
    float IntegralOver(float length) const;
};

struct FastPolyCurve
{
    CubicSegment segment0, segment1;
    float splitTime = 1.0f;
    float carryVelocity = 0.0f; // integral of segment0 over [0, splitTime], after DoubleIntegrate

    // False, leaving the form unchanged, for a curve that does not fit.
    bool Build(const AnimationCurve& curve, float scale);
    float Evaluate(float t) const { return t > splitTime ? segment1(t - splitTime) : segment0(t); }

    void Integrate();
    void DoubleIntegrate();
    float EvaluateIntegrated(float t) const;
    float EvaluateDoubleIntegrated(float t) const;
    // Over t in [0, 1], starting from (0, 0), the integral at 0; on an integrated copy.
    ValueRange FindMinMaxIntegrated() const;
    // Sampled at t = 0.05, 0.10, .. 1.00, starting from (0, 0); on a double-integrated copy.
    ValueRange FindMinMaxDoubleIntegrated() const;
};

struct SegmentedPolyCurve
{
    static constexpr int kMaxSegments = 8;
    CubicSegment segments[kMaxSegments];
    float integralAtStart[kMaxSegments] = {};
    float doubleIntegralAtStart[kMaxSegments] = {};
    float segmentEndTimes[kMaxSegments] = {};
    int segmentCount = 1;

    static bool FitsCurve(const AnimationCurve& curve);
    // Only for curves that fit.
    void Build(const AnimationCurve& curve, float scale);

    void Integrate();
    void DoubleIntegrate();
    // 1.0 beyond the last end time.
    float EvaluateIntegrated(float t) const;
    float EvaluateDoubleIntegrated(float t) const;
    ValueRange FindMinMaxIntegrated() const;
    ValueRange FindMinMaxDoubleIntegrated() const;

private:
    float SegmentStart(int index) const { return index == 0 ? 0.0f : segmentEndTimes[index - 1]; }
    int FindSegment(float t) const;
    void CalculateIntegralCache();
};

// Includes the values of the curve (unscaled) at its keys and at the interior extrema of its
// segments.
void CalculateCurveRange(ValueRange& range, const AnimationCurve& curve);

// The Hermite cubic of the segment from key index to key index + 1, in time from key index.
CubicSegment CurveSegmentCubic(const AnimationCurve& curve, int index);
} // namespace Particles

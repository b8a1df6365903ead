#pragma once
// The steps generic and humanoid clip motion share: a clip's seven-curve transforms (at its
// start, its stop or a clip time), unit-scale composition, the turn about the vertical axis
// alone, the ground adjustments of clips without motion curves, the loop-aware displacement
// and the velocities it gives over the frame's clip seconds.
#include <cstddef>
#include <cstdint>
#include "Runtime/Animation/AnimationVectorTypes.h"

struct ClipMotionInput;
struct ClipMuscleConstant;
struct ClipSamplingMemory;
struct MotionOutput;

// Where a transform's seven curves are read: at the clip's start, its stop, or a clip time.
enum class CurvePlace
{
    Start,
    Stop,
    Time,
};

// Humanoid curve names of the seven-curve transforms.
constexpr int kClipMotionCurves = 0;
constexpr int kClipRootCurves = 7;
constexpr int kClipLeftFootCurves = 14; // then 7 per goal: right foot, left hand, right hand

// Translation from the first three curves (a missing one reads 0), rotation from the next four
// (missing x, y, z read 0, a missing w 1), normalised; scale 1.
xform ClipCurveTransform(const ClipMuscleConstant& clip, ClipSamplingMemory& memory, int first, CurvePlace place,
                         float time);
// a ∘ b with scale 1.
xform ComposeUnitScale(const xform& a, const xform& b);
// b⁻¹ ∘ a with scale 1.
xform RelativeUnitScale(const xform& a, const xform& b);
// x composed with itself n times (the identity for 0).
xform RepeatUnitScale(xform x, uint32_t n);
// The rotation's turn about the vertical axis alone.
float4 GroundRotation(const float4& q);
// The rotation about the vertical axis by the given degrees.
float4 GroundOrientationOffset(float degrees);
// The clip's ground adjustments: with project, every rotation turned only about the vertical
// axis; then the level, kept start place and height, orientation offset and kept heading
// applied to start and the others; the loop-blend switches give the others start's heading,
// height and place.
void GroundAdjustTransforms(const ClipMuscleConstant& clip, xform& start, xform* const* others, size_t count,
                            bool project);
// The rotation in the form with w ≥ 0.
float4 PositiveWRotation(const float4& q);
// The displacement from previous to current: within one cycle directly; across loop wraps to the
// stop, whole cycles, then from the start (start and stop exchanged when the wraps run against
// the play direction). A non-looping clip whose times are equal does not move. Rotation with
// w ≥ 0.
xform ClipDisplacement(const ClipMuscleConstant& clip, const ClipMotionInput& input, float cycles, float previousCycles,
                       xform start, xform stop, const xform& previous, const xform& current);
// The output's delta time (clip seconds of the frame over |time scale|; 0 for time scale 0 or a
// non-finite result) and the displacement's velocities over it (0 without time).
void SetClipMotionVelocities(const ClipMuscleConstant& clip, const ClipMotionInput& input, const xform& displacement,
                             MotionOutput& output);

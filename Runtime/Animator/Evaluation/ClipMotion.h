#pragma once
// What a generic clip contributes to root motion in one frame: the clip's motion transform at
// its start, its stop, the state's previous and current time, the displacement from the
// previous to the current time (across loop wraps: to the clip's stop, then from its start, with
// a whole cycle per further wrap), and the velocities that displacement gives over the frame's
// clip seconds.
//
// The motion transform comes from the clip's seven motion curves (a translation and a rotation;
// a missing curve reads 0, a missing rotation w 1; scale 1) or, for a clip without them, from
// its seven root curves, then laid on the ground: turned only about the vertical axis, lifted by
// the clip's level, offset by its orientation, optionally kept at the start's height, place or
// heading, and with the loop-blend switches holding the start's heading and place.
// Displacements keep only their turn about the vertical axis for root-curve clips.
#include <cstdint>
#include "Runtime/Animation/AnimationVectorTypes.h"

struct ClipMuscleConstant;
struct ClipTime;
struct ClipSamplingMemory;
struct MotionOutput;

// A leaf clip's times for one frame.
struct ClipMotionInput
{
    float time = 0.0f;         // the state's normalized time
    float previousTime = 0.0f; // before this frame's step
    float timeScale = 1.0f;    // the leaf's; negative plays the clip backwards
    float cycleOffset = 0.0f;  // the leaf's
};

// A clip's motion transform at its start, its stop, and the leaf's previous and current time.
struct ClipMotionTransforms
{
    xform start, stop, previous, current;
};

// Whether any of the seven motion curves (curve names 0 to 6) is animated.
bool ClipHasMotionCurves(const ClipMuscleConstant& clip);
// Whether any of the seven root curves (curve names 7 to 13) is animated.
bool ClipHasRootCurves(const ClipMuscleConstant& clip);

// Fills the output's motion transforms, delta time (clip seconds over |time scale|) and the
// velocities of the displacement; a clip with neither kind of curves gives the identity and no
// motion.
void GenericClipMotion(const ClipMuscleConstant& clip, const ClipMotionInput& input, MotionOutput& output,
                       ClipSamplingMemory& memory);

// The leaf's clip times at the state's current and previous normalized time.
void ClipMotionTimes(const ClipMuscleConstant& clip, const ClipMotionInput& input, ClipTime& now, ClipTime& before);
// The output's motion transforms, delta time and velocities from the clip's motion transforms
// (read at the times ClipMotionTimes gives). groundLaid lays them on the ground with the clip's
// switches, as root curves are; turnOnly keeps the displacement's turn about the vertical axis
// alone and applies the loop-blend switches to it.
void ClipMotionFromTransforms(const ClipMuscleConstant& clip, const ClipMotionInput& input, ClipMotionTransforms x,
                              bool groundLaid, bool turnOnly, const ClipTime& now, const ClipTime& before,
                              MotionOutput& output);

// The rotation vector (axis times angle) of a unit rotation, with the polynomial arcsine.
float4 RotationVector(const float4& q);

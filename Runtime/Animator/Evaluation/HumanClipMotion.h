#pragma once
// What a humanoid clip contributes to root motion in one frame, and its pose in the space of that
// motion. The motion transform comes from the clip's motion curves or, without them, from its
// body (root) transform laid on the ground (turned only about the vertical axis, optionally
// lowered to its feet, then the clip's level, orientation offset, kept start place, height and
// heading and loop-blend switches). The pose's body and goals are re-expressed relative to the
// motion transform, so a walking clip walks in place while root motion carries the character.
// Loop-blended clips spread the difference between their stop and start over the cycle (the
// pose, the previous feet, the body's drift against the motion). A mirrored clip mirrors the
// pose, the displacement, the target and the previous feet (exchanged between the sides).
//
// The output receives the motion transform, the body and feet at the previous time (relative to
// the motion there), the displacement's velocities, the target transform (the requested body
// part at the target time, relative to the current motion) and the feet-pivot weight (1, or 0
// when the clip holds its start's place; 0 for clips with motion curves, whose motion the feet
// do not correct).
#include <cstdint>
#include "Runtime/Animator/Evaluation/ClipMotion.h"

struct ClipMuscleConstant;
struct ClipSamplingMemory;
struct HumanPose;
struct MotionOutput;

struct HumanClipMotionInput
{
    ClipMotionInput times;
    bool mirror = false;     // the leaf's; combined with the clip's own mirror
    int32_t targetIndex = 0; // 0 the root, 1 the body, 2 to 5 the goals; others read as the nearest
    float targetTime = 1.0f; // the state's normalized time of the target; exactly 1: the clip's stop
};

// The clip at the previous time into the output: the motion and body transforms and the two foot
// goals. Run before the clip is sampled at the current time, so the clip's key stream is read
// forwards.
void HumanClipPreviousTransforms(const ClipMuscleConstant& clip, const ClipMotionInput& input, MotionOutput& output,
                                 ClipSamplingMemory& memory);

// After HumanClipPreviousTransforms: buffer holds the clip's curves sampled at the current time
// (count of them); pose receives the clip's human pose there (goal weights, hints and look-at left
// as they were).
void HumanClipMotion(const ClipMuscleConstant& clip, const HumanClipMotionInput& input, const float* buffer,
                     uint32_t count, MotionOutput& output, HumanPose& pose, ClipSamplingMemory& memory);

// One clip's foot speeds (left translation, left rotation, right translation, right rotation; per
// second of the output's delta time): how far each of the pose's foot goals, carried by the clip's
// displacement, lies from the clip's previous foot. All 0 when the output has no delta time.
void ClipFootSpeeds(const MotionOutput& output, const HumanPose& pose, float speeds[4]);

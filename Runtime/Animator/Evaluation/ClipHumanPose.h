#pragma once
// A humanoid clip's pose: the human pose (Human/HumanPose.h) its humanoid curves give at a sampled
// time (the clip's curve buffer) or at its start (the start values of its value deltas, the
// reference pose additive layers subtract). Curve k of the 134 humanoid curves
// (Runtime/Animation/ClipMuscleCurveTable.h) is read at position m_IndexArray[k] of the source;
// an absent curve, or one whose position lies past the source, gives its default: translations 0,
// rotations the identity, muscle and finger values 0. Rotations are normalised; the root's scale
// is one. The goals' scales, weights and hints, the look-at and the hands' grab fields are left as
// the pose held them.
#include <cstdint>

struct ClipMuscleConstant;
struct HumanPose;

void HumanPoseFromCurves(const ClipMuscleConstant& clip, const float* buffer, uint32_t count, HumanPose& pose);
void HumanPoseFromReference(const ClipMuscleConstant& clip, HumanPose& pose);
// Whether the clip has a curve for goal g's translation or rotation (goal 0 the left foot, 1 the
// right foot, 2 and 3 the hands).
bool ClipAnimatesGoal(const ClipMuscleConstant& clip, int goal);

#pragma once
// Humanoid inverse kinematics on a retargeted pose of an avatar's human skeleton
// (Human/Retarget.h): the look-at request turns the spine, chest, neck, head and eyes toward a
// target, then each limb with a position goal is stretched, solved as a two-bone chain and
// turned toward its hint, then each limb with a rotation goal gets its end bone's rotation and
// hands that bone's twist to the forearm or lower leg. Closed-form steps in a fixed order; the
// hips and the root are never moved and each limb is solved alone.
//
// The pose is in the skeleton's root space (RetargetTo's output): the look-at position and
// weights (clamp, body, head, eyes), the goals (0 left foot, 1 right foot, 2 left hand, 3 right
// hand) with their axes-space rotations, weights and hints. local and global must agree on
// entry; on return global agrees only along the chains last recomputed; scratch is destroyed.
// Weights are clamped to [0, 1] and a weight of 0 or less disables its step. Degenerate geometry
// (zero-length bones, a straight limb) is absorbed by clamps and stops, never a failure.
#include <cstdint>
#include "Runtime/Animation/ClipMuscleConstant.h"

namespace Rig
{
struct Human;
struct SkeletonPose;
} // namespace Rig

// Whether any look-at weight component or any goal's position, rotation or hint weight is above 0.
bool HumanIKIsActive(const HumanPose& pose);
void HumanIKSolve(const Rig::Human& human, const HumanPose& pose, Rig::SkeletonPose& local, Rig::SkeletonPose& global,
                  Rig::SkeletonPose& scratch);

// The pieces of the solve, exposed for the tests and the Animator's steps. Bones are body bones
// (Human/HumanTrait.h); the limb's nodes are looked up in the human.
// The rotation (global frame) turning the face of a bone toward target: the face looks along -dir
// of the axes rotation A from origin; weight scales the turn.
float4 LookAtRotation(const xform& bone, const float4& origin, const float4& axesRotation, const float4& dir,
                      const float4& target, float weight);
// q limited to a turn of at most maximum radians (not renormalised when it is limited).
float4 ClampRotationAngle(const float4& q, float maximum);
// The interior angle opposite the side c of a triangle with sides a, b, c (π for a degenerate one).
float TriangleAngle(float a, float b, float c);
// (1 - w)⁴ through the fast base-2 logarithm and exponential of the solver.
float IKFastPow4(float x);
void LimbStretch(const Rig::Human& human, int top, int middle, int end, const float4& goal, float stretch,
                 Rig::SkeletonPose& local, Rig::SkeletonPose& global);
void LimbSolve(const Rig::Human& human, int top, int middle, int end, const float4& goal, float weight,
               Rig::SkeletonPose& local, Rig::SkeletonPose& global);
void LimbHint(const Rig::Human& human, int top, int middle, int end, const float4& hint, float weight,
              Rig::SkeletonPose& local, Rig::SkeletonPose& global, float factor);
// The end bone of goal's limb given the global rotation q, its twist moved onto the middle bone.
void HumanSetGoalRotation(const Rig::Human& human, const float4& rotation, int goal, Rig::SkeletonPose& local,
                          Rig::SkeletonPose& global, Rig::SkeletonPose& scratch);
void MoveTwistToParent(const Rig::Human& human, Rig::SkeletonPose& local, Rig::SkeletonPose& scratch, int middle,
                       int end, float toleranceDegrees);

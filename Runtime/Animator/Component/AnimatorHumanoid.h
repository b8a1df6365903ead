#pragma once
// The humanoid side of an Animator whose avatar is human: its evaluation records bound with the
// avatar (Evaluation/HumanEvaluation.h, the avatar skeleton's transforms by path), the steps the
// passes run (target matching in the evaluation job; on the main thread the IK pass: the
// evaluated pose retargeted at the avatar's root, "OnAnimatorIK" sent for each layer that asks
// for it, the IK step, and the solved pose written to the avatar skeleton's transforms), and
// what scripts do with it: the body, IK goals, hints and weights, the look-at, targets and
// target matching. Every call answers neutrally (zero, identity, false) and changes nothing for
// an Animator that is not bound to a human avatar; IK calls act only inside "OnAnimatorIK"; goal
// indices past 3 log "Invalid Goal Index" and target indices past 5 "Invalid Target Index".
// Main thread, but for AnimatorHumanEvaluate, which runs in the Animator's evaluation job.
#include <cstdint>
#include "Runtime/Animation/AnimationVectorTypes.h"
#include "Runtime/Animator/Component/AnimatorHumanoidState.h"

class Animator;
class Avatar;
class InstanceMemoryAllocator;
class Transform;
struct AnimatorEvaluationSet;

// --- Passes ---
// Evaluation job, after the layers: the feet's pivot and target matching on the frame's root
// motion.
void AnimatorHumanEvaluate(Animator& animator);
// Evaluation job, after the frame's root motion moved the accumulated root: the world positions
// of the target body part and of the feet's pivot from it.
void AnimatorHumanTargets(Animator& animator);
// Main thread, after the root-motion step: the retargeting, one IK step with the hints taken
// anew and its pose written, then the IK layers (below).
void AnimatorHumanIKPass(Animator& animator);
// The evaluated pose retargeted at the avatar's root into the IK pose.
void AnimatorHumanRetarget(Animator& animator);
// For each layer that asks for an IK pass: "OnAnimatorIK" (layer index) and "OnStateIK" inside
// the pass, then an IK step with that layer's goals and its pose written. False when a script
// unbound the Animator (nothing more to do) or it is not human.
bool AnimatorRunIKLayers(Animator& animator);
// The IK step (the goals' weights cleared after it) and the solved pose written to the avatar
// skeleton's transforms.
void AnimatorHumanSolveAndWrite(Animator& animator);

// --- Scripting ---
bool AnimatorIsHuman(const Animator& animator);
float AnimatorHumanScale(const Animator& animator);
float4 GetAnimatorBodyPosition(const Animator& animator);
void SetAnimatorBodyPosition(Animator& animator, const float4& position);
float4 GetAnimatorBodyRotation(const Animator& animator);
void SetAnimatorBodyRotation(Animator& animator, const float4& rotation);
bool AnimatorInIKPass(const Animator& animator);

enum AnimatorIKField
{
    kIKPosition,
    kIKRotation,
    kIKPositionWeight,
    kIKRotationWeight,
    kIKHintPosition,
    kIKHintPositionWeight,
};
// Positions and rotations as float4 (w 0 for positions), weights in x.
float4 GetAnimatorIK(const Animator& animator, int goal, AnimatorIKField field);
void SetAnimatorIK(Animator& animator, int goal, AnimatorIKField field, const float4& value);
void SetAnimatorLookAtPosition(Animator& animator, const float4& position);
void SetAnimatorLookAtWeight(Animator& animator, float weight, float body, float head, float eyes, float clamp);

void SetAnimatorTarget(Animator& animator, int index, float normalizedTime);
void AnimatorMatchTarget(Animator& animator, const float4& position, const float4& rotation, int index,
                         const float4& positionWeight, float rotationWeight, float start, float end);
void AnimatorInterruptMatchTarget(Animator& animator, bool complete);
bool AnimatorIsMatchingTarget(const Animator& animator);
float4 GetAnimatorTargetPosition(const Animator& animator);
float4 GetAnimatorTargetRotation(const Animator& animator);
float4 GetAnimatorPivotPosition(const Animator& animator);

/*
 * Runs the humanoid steps of an Animator and gives scripts access to their data. In the evaluation
 * job, AnimatorHumanEvaluate adjusts the motion output and AnimatorHumanTargets then turns it into
 * world positions. On the main thread, AnimatorHumanIKPass retargets the pose, solves and writes
 * it once, then repeats the solve for each layer with an IK pass, after its callbacks. The passes
 * and the script calls share the IK pose in the evaluation set and the flags and target match in
 * AnimatorHumanoid.
 */
#include "Runtime/Animator/Component/AnimatorHumanoid.h"
#include "Runtime/Animator/Component/StateMachineBehaviourDispatcher.h"
#include <vector>
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animator/Avatar/Avatar.h"
#include "Runtime/Animator/Bindings/AnimatorBoundTargets.h"
#include "Runtime/Animator/Component/Animator.h"
#include "Runtime/Animator/Component/AnimatorControl.h"
#include "Runtime/Animator/Constants/AvatarConstant.h"
#include "Runtime/Animator/Constants/ControllerConstant.h"
#include "Runtime/Animator/Evaluation/ControllerMemory.h"
#include "Runtime/Animator/Evaluation/ControllerWorkspace.h"
#include "Runtime/Animator/Evaluation/FeetPass.h"
#include "Runtime/Animator/Evaluation/HumanEvaluation.h"
#include "Runtime/Animator/Evaluation/RootMotion.h"
#include "Runtime/Animator/Human/HumanConstant.h"
#include "Runtime/Animator/Math/Float4Operators.h"
#include "Runtime/Animator/Math/QuaternionMath.h"
#include "Runtime/Animator/Math/XformMath.h"
#include "Runtime/Animator/Values/InstanceMemoryRecords.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"

namespace
{
constexpr uint32_t kSupportsAnimatorIK = 0x80;
const float4 kIdentityRotation{0.0f, 0.0f, 0.0f, 1.0f};

bool CheckGoal(int goal)
{
    // Valid goals are 0 to 3, the indices used for m_GoalArray, so callers must return on false
    // before they index it.
    if (goal >= 0 && goal <= 3)
        return true;
    ErrorString("Invalid Goal Index");
    return false;
}

const HumanEvaluation* HumanOf(const Animator& animator) { return animator.GetEvaluation().m_Human; }
HumanEvaluation* HumanOf(Animator& animator) { return animator.GetEvaluation().m_Human; }

// The IK pose when the Animator is human, bound, and inside its IK pass.
HumanPose* IKPoseInPass(Animator& animator)
{
    HumanEvaluation* human = HumanOf(animator);
    // Null covers both a missing humanoid and a call outside the pass, so the setters that use
    // this need just one test.
    return human != nullptr && AnimatorInIKPass(animator) ? human->m_IKPose : nullptr;
}

float4 Position(const float4& v) { return float4{v.x, v.y, v.z, 0.0f}; }

// The base layer as target matching sees it.
TargetMatchLayer BaseLayer(const Animator& animator)
{
    // Returned with its default values when there is no controller or the controller has no
    // layers.
    TargetMatchLayer layer;
    const AnimatorEvaluationSet& set = animator.GetEvaluation();
    if (set.m_ControllerConstant == nullptr || set.m_ControllerConstant->m_LayerArray.count == 0)
        return layer;
    layer.m_HasLayer = true;
    const uint32_t machine = set.m_ControllerConstant->m_LayerArray[0]->m_StateMachineIndex;
    // A layer whose machine index is out of range still counts as a layer, but its times and state
    // IDs keep their defaults.
    if (machine >= set.m_ControllerMemory->m_StateMachineMemory.count)
        return layer;
    const StateMachineMemory& memory = *set.m_ControllerMemory->m_StateMachineMemory[machine];
    layer.m_InTransition = memory.m_InTransition;
    layer.m_Time = memory.m_CurrentStatePreviousTime;
    layer.m_Duration = memory.m_CurrentStateDuration;
    AnimatorStateInfo info;
    // The IDs come from the public state query and the times from the machine's memory; if the
    // query fails, just the times are filled in.
    if (GetAnimatorStateInfo(animator, 0, kCurrentState, info))
    {
        layer.m_Loop = info.m_Loop != 0;
        layer.m_FullPathID = info.m_FullPath;
        layer.m_PathID = info.m_Path;
        layer.m_NameID = info.m_Name;
    }
    return layer;
}

void WriteLocal(Transform& transform, const xform& x)
{
    transform.SetLocalPosition(Vector3f(x.t.x, x.t.y, x.t.z));
    // Normalized before it is written, so that the transform receives a unit rotation from the
    // solved pose.
    const float4 q = NormalizeFast(x.q);
    transform.SetLocalRotation(Quaternionf(q.x, q.y, q.z, q.w));
    transform.SetLocalScale(Vector3f(x.s.x, x.s.y, x.s.z));
}
} // namespace

void AnimatorHumanEvaluate(Animator& animator)
{
    AnimatorEvaluationSet& set = animator.GetEvaluation();
    HumanEvaluation* human = set.m_Human;
    if (human == nullptr || set.m_AvatarMemory == nullptr)
        return;
    AnimatorHumanoid& state = animator.GetHumanoid();
    const float scale = set.m_AvatarConstant->m_Human->m_Scale;
    // Without a motion output the whole block is skipped, so a pending request to complete the
    // match stays set until an evaluation that has one.
    if (MotionOutput* motion = set.m_Output.m_MotionOutput)
    {
        HumanFeetPivot(*motion, *human->m_EvaluatedPose, set.m_Input.m_FeetPivotActive, *set.m_AvatarMemory);
        // Brings the target's translation to the avatar's size before it is matched: with a scale
        // of 0.5, an offset of 2 becomes 1. AnimatorHumanTargets reads this same field later and
        // so must not scale it again.
        motion->m_TargetX.t = motion->m_TargetX.t * scale;
        TargetMatchingStep(state.m_Match, BaseLayer(animator), *set.m_AvatarMemory, *motion, *human->m_IKPose,
                           set.m_Input.m_TargetIndex, set.m_Input.m_TargetTime, set.m_Input.m_DeltaTime, scale);
        // AnimatorInterruptMatchTarget raises this flag for a single step; it is cleared after the
        // step has seen it so that it does not end a later match.
        state.m_Match.m_Complete = false;
    }
}

void AnimatorHumanTargets(Animator& animator)
{
    AnimatorEvaluationSet& set = animator.GetEvaluation();
    if (set.m_Human == nullptr || set.m_AvatarMemory == nullptr)
        return;
    AnimatorHumanoid& state = animator.GetHumanoid();
    // This must be the root after the frame's motion was applied; with the earlier one, the
    // reported positions would lag by one frame's move.
    const xform& root = set.m_AvatarMemory->m_AvatarX;
    if (const MotionOutput* motion = set.m_Output.m_MotionOutput)
    {
        state.m_TargetPosition = XformMulVec(root, motion->m_TargetX.t);
        state.m_TargetRotation = NormalizeFast(QuaternionMul(root.q, motion->m_TargetX.q));
    }
    // The pivot is stored unscaled, unlike the target above, so the avatar's scale is applied
    // here.
    state.m_PivotPosition = XformMulVec(root, set.m_AvatarMemory->m_Pivot * set.m_AvatarConstant->m_Human->m_Scale);
}

void AnimatorHumanRetarget(Animator& animator)
{
    AnimatorEvaluationSet& set = animator.GetEvaluation();
    if (set.m_Human == nullptr || set.m_AvatarMemory == nullptr)
        return;
    FeetPassInput input;
    // Without a controller the layer count and the feet flags keep the defaults of FeetPassInput.
    if (set.m_ControllerConstant != nullptr && set.m_ControllerWorkspace != nullptr)
    {
        input.layerCount = set.m_ControllerConstant->m_LayerArray.count;
        input.ikOnFeet = set.m_ControllerWorkspace->m_IKOnFeet;
    }
    input.layersAffectMassCenter = set.m_Input.m_LayersAffectMassCenter;
    input.stabilizeFeet = set.m_Input.m_StabilizeFeet;
    input.deltaTime = set.m_Input.m_DeltaTime;
    // The root's move this frame, as root motion applied it.
    if (const MotionOutput* motion = set.m_Output.m_MotionOutput; motion != nullptr && set.m_RootMotion)
        input.rootDisplacement = MotionDisplacement(*motion);
    AvatarFeetPass(*set.m_AvatarConstant, input, *set.m_AvatarMemory, *set.m_Human);
}

bool AnimatorRunIKLayers(Animator& animator)
{
    const AnimatorEvaluationSet& set = animator.GetEvaluation();
    Kavri::GameObject* gameObject = animator.GetGameObjectPtr();
    // A human Animator without a controller or GameObject has no layers to run, which is success;
    // only a missing humanoid gives false here.
    if (set.m_Human == nullptr || gameObject == nullptr || set.m_ControllerConstant == nullptr)
        return set.m_Human != nullptr;
    // Asked once for the whole pass. It decides only whether the GameObject gets its message; the
    // state behaviours are called either way.
    const bool scriptsListen = (gameObject->GetSupportedMessagesRecalculate() & kSupportsAnimatorIK) != 0;
    const uint32_t generation = animator.GetBindingGeneration();
    AnimatorHumanoid& state = animator.GetHumanoid();
    // The count can stay fixed for the loop because a changed binding leaves the function before
    // the next layer is read.
    const uint32_t layerCount = set.m_ControllerConstant->m_LayerArray.count;
    for (uint32_t layer = 0; layer < layerCount; ++layer)
    {
        if (!animator.GetEvaluation().m_ControllerConstant->m_LayerArray[layer]->m_IKPass)
            continue;
        // The scripts' "OnAnimatorIK", then the state behaviours' "OnStateIK", both inside the pass.
        state.m_EvaluationFlags |= kAnimatorEvaluationInIKPass;
        if (scriptsListen)
        {
            MessageData data;
            data.SetInt(int(layer));
            gameObject->SendMessageAny(kAnimatorIK, data);
        }
        // The message just sent may have unbound or rebound the Animator, and the behaviours of
        // another binding must not be called for this layer.
        if (generation == animator.GetBindingGeneration() && animator.IsInitialized())
            animator.SendStateMachineBehaviourMessages(kStateMessageIK);
        // Cleared before the return below, so the Animator is not left marked as inside the pass
        // when a callback has unbound it.
        state.m_EvaluationFlags &= ~kAnimatorEvaluationInIKPass;
        // A script may have unbound or rebound the Animator: its records are gone.
        if (generation != animator.GetBindingGeneration() || animator.GetEvaluation().m_Human == nullptr)
            return false;
        // This layer's goals are solved and written before the next layer's callbacks, which
        // see the bones they left; the step clears the goals' weights.
        AnimatorHumanSolveAndWrite(animator);
    }
    return true;
}

void AnimatorHumanSolveAndWrite(Animator& animator)
{
    AnimatorEvaluationSet& set = animator.GetEvaluation();
    if (set.m_Human == nullptr || set.m_AvatarMemory == nullptr)
        return;
    HumanEvaluation& human = *set.m_Human;
    const AvatarConstant& constant = *set.m_AvatarConstant;
    // The order matters: the IK step works on the human skeleton, and the conversion after it
    // fills the avatar pose that the loop writes out.
    AvatarIKStep(constant, *set.m_AvatarMemory, human, set.m_ControllerConstant != nullptr);
    HumanSkeletonPoseToAvatarPose(constant, *set.m_AvatarMemory, human);
    // Starts at 1 because node 0 is the avatar's root, which this step does not move. Both counts
    // bound the loop, and nodes that found no transform when binding are skipped.
    for (uint32_t node = 1; node < set.m_AvatarTransformCount && node < human.m_AvatarPose->m_X.count; ++node)
        if (Transform* transform = set.m_AvatarTransforms[node])
            WriteLocal(*transform, human.m_AvatarPose->m_X[node]);
}

void AnimatorHumanIKPass(Animator& animator)
{
    // The retargeting must come first, since it fills the IK pose that the solve below and the
    // callbacks work on.
    AnimatorHumanRetarget(animator);
    HumanEvaluation* human = animator.GetEvaluation().m_Human;
    if (human == nullptr)
        return;
    // This frame's pose first, the feet's goals solved and the hints taken from its knees and
    // elbows, so that the IK layers' callbacks read this frame's bones and hints.
    human->m_RecomputeHints = true;
    AnimatorHumanSolveAndWrite(animator);
    // Switched off before the layers run, so that their solves do not take the hints anew over
    // those a script has set.
    human->m_RecomputeHints = false;
    AnimatorRunIKLayers(animator);
}

bool AnimatorIsHuman(const Animator& animator) { return HumanOf(animator) != nullptr; }

float AnimatorHumanScale(const Animator& animator)
{
    return AnimatorIsHuman(animator) ? animator.GetEvaluation().m_AvatarConstant->m_Human->m_Scale : 1.0f;
}

float4 GetAnimatorBodyPosition(const Animator& animator)
{
    const HumanEvaluation* human = HumanOf(animator);
    // Not limited to the IK pass, unlike the goals: the body can be read whenever the humanoid
    // records exist.
    return human != nullptr && animator.GetEvaluation().m_AvatarMemory != nullptr ? human->m_IKPose->m_RootX.t
                                                                                  : float4{};
}

void SetAnimatorBodyPosition(Animator& animator, const float4& position)
{
    if (HumanEvaluation* human = HumanOf(animator))
        human->m_IKPose->m_RootX.t = Position(position);
}

float4 GetAnimatorBodyRotation(const Animator& animator)
{
    const HumanEvaluation* human = HumanOf(animator);
    // The setter below stores the rotation as given, so it is normalized here when read.
    return human != nullptr ? NormalizeFast(human->m_IKPose->m_RootX.q) : kIdentityRotation;
}

void SetAnimatorBodyRotation(Animator& animator, const float4& rotation)
{
    if (HumanEvaluation* human = HumanOf(animator))
        human->m_IKPose->m_RootX.q = rotation;
}

bool AnimatorInIKPass(const Animator& animator)
{
    return (animator.GetHumanoid().m_EvaluationFlags & kAnimatorEvaluationInIKPass) != 0;
}

float4 GetAnimatorIK(const Animator& animator, int goal, AnimatorIKField field)
{
    const bool rotation = field == kIKRotation;
    const float4 neutral = rotation ? kIdentityRotation : float4{};
    // The index is checked before the Animator, so a wrong goal is logged even when no human
    // avatar is bound.
    if (!CheckGoal(goal))
        return neutral;
    const HumanEvaluation* human = HumanOf(animator);
    if (human == nullptr || !AnimatorInIKPass(animator))
        return neutral;
    const HumanGoal& g = human->m_IKPose->m_GoalArray[goal];
    switch (field)
    {
        case kIKPosition: return g.m_X.t;
        // The stored goal rotation differs from the one scripts see by a fixed axis rotation for
        // each goal. It is multiplied in on the right here, and the setter multiplies by its
        // conjugate, so a unit rotation that was set reads back the same.
        case kIKRotation: return NormalizeFast(QuaternionMul(g.m_X.q, HumanGoalAxisRotation(goal)));
        case kIKPositionWeight: return float4{g.m_WeightT, 0, 0, 0};
        case kIKRotationWeight: return float4{g.m_WeightR, 0, 0, 0};
        case kIKHintPosition: return g.m_HintT;
        case kIKHintPositionWeight: return float4{g.m_HintWeightT, 0, 0, 0};
    }
    return neutral;
}

void SetAnimatorIK(Animator& animator, int goal, AnimatorIKField field, const float4& value)
{
    if (!CheckGoal(goal))
        return;
    HumanPose* pose = IKPoseInPass(animator);
    if (pose == nullptr)
        return;
    HumanGoal& g = pose->m_GoalArray[goal];
    switch (field)
    {
        // Position drops w, so that whatever a caller leaves in the fourth component does not
        // reach the solver.
        case kIKPosition: g.m_X.t = Position(value); break;
        case kIKRotation:
            g.m_X.q = NormalizeFast(QuaternionMul(value, QuaternionConjugate(HumanGoalAxisRotation(goal))));
            break;
        case kIKPositionWeight: g.m_WeightT = value.x; break;
        case kIKRotationWeight: g.m_WeightR = value.x; break;
        case kIKHintPosition: g.m_HintT = Position(value); break;
        case kIKHintPositionWeight: g.m_HintWeightT = value.x; break;
    }
}

void SetAnimatorLookAtPosition(Animator& animator, const float4& position)
{
    if (HumanPose* pose = IKPoseInPass(animator))
        pose->m_LookAtPosition = Position(position);
}

void SetAnimatorLookAtWeight(Animator& animator, float weight, float body, float head, float eyes, float clamp)
{
    // The order is clamp, body, head, eyes, and the overall weight scales all but the clamp. A
    // weight of 0.5 with body 0.4, head 1, eyes 0 and clamp 0.7 gives 0.7, 0.2, 0.5, 0.
    if (HumanPose* pose = IKPoseInPass(animator))
        pose->m_LookAtWeight = float4{clamp, weight * body, weight * head, weight * eyes};
}

void SetAnimatorTarget(Animator& animator, int index, float normalizedTime)
{
    if (index < 0 || index > 5)
    {
        ErrorString("Invalid Target Index");
        return;
    }
    if (!animator.IsInitialized())
        return;
    // A running match uses the same target index and time in the evaluation input, so they must
    // not be changed under it.
    if (IsMatchingTarget(animator.GetHumanoid().m_Match))
    {
        ErrorString("Calling Animator::SetTarget while already Matching Target does not have any effect");
        return;
    }
    AvatarInput& input = animator.GetEvaluation().m_Input;
    // Only stored here; the next AnimatorHumanEvaluate hands both to the target matching step, so
    // the target position and rotation are not updated until after an evaluation.
    input.m_TargetIndex = index;
    input.m_TargetTime = normalizedTime;
}

void AnimatorMatchTarget(Animator& animator, const float4& position, const float4& rotation, int index,
                         const float4& positionWeight, float rotationWeight, float start, float end)
{
    if (index < 0 || index >= 6)
    {
        ErrorString("Invalid Target Index");
        return;
    }
    if (!animator.IsInitialized())
        return;
    AvatarInput& input = animator.GetEvaluation().m_Input;
    StartTargetMatch(animator.GetHumanoid().m_Match, BaseLayer(animator), position, rotation, index, positionWeight,
                     rotationWeight, start, end, input.m_TargetIndex, input.m_TargetTime);
}

void AnimatorInterruptMatchTarget(Animator& animator, bool complete)
{
    TargetMatch& match = animator.GetHumanoid().m_Match;
    // Completing leaves the match in place and lets the next evaluation's matching step act on the
    // flag. Otherwise the match is dropped at once by setting its start time and state to -1.
    if (complete)
        match.m_Complete = true;
    else
    {
        match.m_StartTime = -1.0f;
        match.m_StateID = -1;
    }
}

bool AnimatorIsMatchingTarget(const Animator& animator) { return IsMatchingTarget(animator.GetHumanoid().m_Match); }

float4 GetAnimatorTargetPosition(const Animator& animator) { return animator.GetHumanoid().m_TargetPosition; }

float4 GetAnimatorTargetRotation(const Animator& animator)
{
    const AnimatorHumanoid& state = animator.GetHumanoid();
    const int32_t index = animator.IsInitialized() ? animator.GetEvaluation().m_Input.m_TargetIndex : -1;
    // Target indices 2 to 5 stand for goals 0 to 3, so index 4 uses the axis rotation of goal 2.
    // Indices 0 and 1 have no goal, and their rotation is returned as stored.
    if (animator.GetEvaluation().m_AvatarMemory != nullptr && index >= 2 && index <= 5)
        return QuaternionMul(state.m_TargetRotation, NormalizeFast(HumanGoalAxisRotation(index - 2)));
    return state.m_TargetRotation;
}

float4 GetAnimatorPivotPosition(const Animator& animator) { return animator.GetHumanoid().m_PivotPosition; }

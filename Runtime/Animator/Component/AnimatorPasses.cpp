// One Animator's steps inside the manager's passes: the input prepared, the evaluation job, the
// root-motion step and the pose written.
#include <cmath>
#include "Runtime/Animator/Bindings/AnimationSetBindings.h"
#include "Runtime/Animator/Bindings/AnimatorBoundTargets.h"
#include "Runtime/Animator/Component/Animator.h"
#include "Runtime/Animator/Component/AnimatorHumanoid.h"
#include "Runtime/Animator/Component/AnimatorSkeletonPose.h"
#include "Runtime/Animator/Constants/AvatarConstant.h"
#include "Runtime/Animator/Evaluation/ControllerEvaluation.h"
#include "Runtime/Animator/Evaluation/ControllerMemory.h"
#include "Runtime/Animator/Evaluation/RootMotion.h"
#include "Runtime/Animator/Evaluation/StateMachineEvaluation.h"
#include "Runtime/Animator/Math/Float4Operators.h"
#include "Runtime/Animator/Math/QuaternionMath.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/AnimatorMoveData.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

namespace
{
Vector3f ToVector(const float4& v) { return Vector3f(v.x, v.y, v.z); }
Quaternionf ToQuaternion(const float4& q) { return Quaternionf(q.x, q.y, q.z, q.w); }
// The supported-message bit of scripts implementing "OnAnimatorMove".
constexpr uint32_t kSupportsAnimatorMove = 0x40;
} // namespace

void Animator::PrepareEvaluationInput(float deltaTime)
{
    WaitForSkinning();
    if (m_RecorderMode == kRecorderRecord && m_Speed < 0.0f)
        ApplyPlaybackTime(m_Recorder.GetCurrentTime() + m_Speed * deltaTime); // a walk back
    else
        m_Evaluation.m_Input.m_DeltaTime = deltaTime * m_Speed;
    if (IsPlayingBack())
    {
        m_Evaluation.m_Input.m_DeltaTime = m_PlaybackDeltaTime;
        m_PlaybackDeltaTime = 0.0f;
    }
    if (m_Evaluation.m_ControllerMemory->m_FirstEval == 0 && deltaTime != 0.0f)
        m_Evaluation.m_ControllerMemory->m_FirstEval = 1;
    m_Evaluation.m_Input.m_LinearVelocityBlending = m_LinearVelocityBlending;
    m_Evaluation.m_AvatarMemory->m_SkeletonPoseOutputReady = false;
}

void Animator::EvaluateAnimator()
{
    m_DeltaPosition = Vector3f(0, 0, 0);
    m_DeltaRotation = Quaternionf::identity();
    m_WorldVelocity = Vector3f(0, 0, 0);
    m_WorldAngularVelocity = Vector3f(0, 0, 0);
    AnimatorEvaluationSet& set = m_Evaluation;
    // Otherwise the pass ran the state machines on the main thread, for their behaviours.
    if (m_StateMachineInJob)
        EvaluateStateMachines(*set.m_ControllerConstant, set.m_Input.m_DeltaTime, set.m_Input.m_GotoStateRequests,
                              *set.m_ControllerMemory, *set.m_ControllerWorkspace);
    const ControllerEvaluationContext context{*set.m_ControllerConstant, *set.m_AnimationSetBindings->m_AnimationSet,
                                              *set.m_AnimationSetMemory, *set.m_BoundTargets->m_DefaultValues,
                                              *set.m_ControllerMemory,   *set.m_ControllerWorkspace,
                                              set.m_RootMotion,          set.m_Human,
                                              set.m_RootMotionBone};
    EvaluateControllerLayers(context, set.m_Input, set.m_Output);
    AnimatorHumanEvaluate(*this);

    const MotionOutput* motion = set.m_Output.m_MotionOutput;
    if (!set.m_RootMotion || motion == nullptr)
    {
        AnimatorHumanTargets(*this);
        return;
    }
    // The frame's displacement in the accumulated root's space, scaled by its scale (and a
    // humanoid's by the human's scale: its clips move a body of unit size), turned into world space.
    const float humanScale = set.m_Human != nullptr ? set.m_AvatarConstant->m_Human->m_Scale : 1.0f;
    const xform& root = set.m_AvatarMemory->m_AvatarX;
    const float4 q = NormalizeFast(root.q);
    const float4 velocity = motion->m_Velocity * humanScale;
    m_DeltaPosition = ToVector(QuaternionRotate(q, root.s * (velocity * motion->m_DeltaTime)));
    m_DeltaRotation = ToQuaternion(NormalizeFast(RotationFromVector(motion->m_AngularVelocity * motion->m_DeltaTime)));
    m_WorldVelocity = ToVector(QuaternionRotate(q, velocity * root.s));
    m_WorldAngularVelocity = ToVector(QuaternionRotate(q, motion->m_AngularVelocity));
    ApplyRootMotionToAvatarX(*motion, humanScale, *set.m_AvatarMemory);
    AnimatorHumanTargets(*this);
}

void Animator::RootMotionStep()
{
    // Playing back, the recorded root places the transform directly; no script hears of it.
    if (IsPlayingBack())
    {
        Transform* root = GetRootTransform();
        if (root == nullptr)
            return;
        const xform& x = m_Evaluation.m_AvatarMemory->m_AvatarX;
        if (m_ApplyRootMotion)
            root->SetPositionAndRotationSafe(ToVector(x.t), ToQuaternion(NormalizeFast(x.q)));
        const AnimatorBoundTargets& targets = *m_Evaluation.m_BoundTargets;
        if (HasRootTransformBinding(targets, m_ApplyRootMotion))
            WriteAnimatorRootTransform(targets, *m_Evaluation.m_Output.m_DynamicValues, *root, m_ApplyRootMotion);
        return;
    }
    // A script implementing "OnAnimatorMove" takes the root motion over: the Animator then
    // neither moves the transform nor writes the root's curves.
    // So do behaviours whose "OnStateMove" runs.
    const uint32_t generation = m_BindingGeneration;
    bool handled = (GetGameObjectPtr()->GetSupportedMessagesRecalculate() & kSupportsAnimatorMove) != 0;
    if (handled)
    {
        MessageData none;
        GetGameObjectPtr()->SendMessageAny(kAnimatorMove, none);
    }
    if (IsInitialized() && generation == m_BindingGeneration)
        handled = SendStateMachineBehaviourMessages(kStateMessageMove) || handled;
    if (!handled && m_ApplyRootMotion && IsInitialized() && generation == m_BindingGeneration)
        ApplyBuiltinRootMotion();
    // A callback may have unbound or rebound this Animator or destroyed its transform.
    Transform* root = GetRootTransform();
    if (!IsInitialized() || generation != m_BindingGeneration || root == nullptr)
        return;
    const AnimatorBoundTargets& targets = *m_Evaluation.m_BoundTargets;
    if (!handled && HasRootTransformBinding(targets, m_ApplyRootMotion))
        WriteAnimatorRootTransform(targets, *m_Evaluation.m_Output.m_DynamicValues, *root, m_ApplyRootMotion);
    // Physics or scripts that moved the game object win over the accumulated root.
    const Vector3f position = root->GetPosition();
    const Quaternionf rotation = root->GetRotation();
    m_Evaluation.m_AvatarMemory->m_AvatarX.t = float4{position.x, position.y, position.z, 0.0f};
    m_Evaluation.m_AvatarMemory->m_AvatarX.q = float4{rotation.x, rotation.y, rotation.z, rotation.w};
}

// Root motion handed to a body or character controller of the game object
// ("OnAnimatorMoveBuiltin"); when none takes it, the transform is moved to the accumulated root.
void Animator::ApplyBuiltinRootMotion()
{
    const uint32_t generation = m_BindingGeneration;
    AnimatorMoveData move;
    move.deltaPosition = m_DeltaPosition;
    move.rotation = ToQuaternion(NormalizeFast(m_Evaluation.m_AvatarMemory->m_AvatarX.q));
    move.gravityWeight =
        m_Evaluation.m_Output.m_MotionOutput != nullptr ? m_Evaluation.m_Output.m_MotionOutput->m_GravityWeight : 0.0f;
    MessageData data;
    data.SetRecord(&move, kAnimatorMoveMessageParameter);
    GetGameObjectPtr()->SendMessageAny(kAnimatorMoveBuiltin, data);
    Transform* root = GetRootTransform();
    if (move.handled != 0 || !IsInitialized() || generation != m_BindingGeneration || root == nullptr)
        return;
    root->SetPositionAndRotationSafe(ToVector(m_Evaluation.m_AvatarMemory->m_AvatarX.t), move.rotation);
}

void Animator::MarkEvaluated()
{
    if (m_Evaluation.m_ControllerMemory->m_FirstEval == 1)
        m_Evaluation.m_ControllerMemory->m_FirstEval = 2;
}

void Animator::FinishPose()
{
    Transform* root = GetRootTransform();
    if (root == nullptr)
        return;
    AnimatorHumanIKPass(*this);
    root = GetRootTransform();
    if (root == nullptr || !IsInitialized())
        return;
    const AnimatorBoundTargets& targets = *m_Evaluation.m_BoundTargets;
    const ValueArray& values = *m_Evaluation.m_Output.m_DynamicValues;
    if (m_HasTransformHierarchy)
        WriteAnimatorTransforms(targets, values, *root);
    else if (m_Evaluation.m_SkeletonPose != nullptr)
    {
        // The bones live in the skeleton pose; skinning jobs of the last frame may still read it.
        WaitForSkinning();
        ComputeAnimatorSkeletonPose(*m_Evaluation.m_SkeletonPose, values, *m_Evaluation.m_AvatarMemory);
    }
    ApplyAnimatorFloatValues(targets, values);
    if (IsInitialized())
        ApplyAnimatorPPtrValues(*m_Evaluation.m_BoundTargets, *m_Evaluation.m_Output.m_DynamicValues);
    // A woken component may have unbound the Animator; the pose goes with its records.
    if (IsInitialized() && m_Evaluation.m_SkeletonPose != nullptr)
        WriteExposedTransforms(*m_Evaluation.m_SkeletonPose);
}

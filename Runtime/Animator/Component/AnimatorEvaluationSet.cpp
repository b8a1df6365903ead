/*
 * Builds, extends and frees the records an Animator evaluates with, as one unit that either exists
 * completely or not at all. Creation derives the root motion flag first, makes the records, checks
 * them together, then links them and seeds the values from the bound defaults. Binding a skeleton
 * pose is a later, optional step that replaces those seeds with the avatar's. Teardown also serves
 * as the reset before creation and as the rollback after a failed one, so it has to cope with
 * partly filled sets.
 */
#include "Runtime/Animator/Component/AnimatorEvaluationSet.h"
#include "Runtime/Animator/Evaluation/HumanEvaluation.h"
#include "Runtime/Animator/Bindings/AnimationSetBindings.h"
#include "Runtime/Animator/Bindings/AnimationSetMemory.h"
#include "Runtime/Animator/Bindings/AnimatorBoundTargets.h"
#include "Runtime/Animator/Component/AnimatorSkeletonPose.h"
#include "Runtime/Animator/Constants/ControllerConstant.h"
#include "Runtime/Animator/Evaluation/AnimationSet.h"
#include "Runtime/Animator/Evaluation/ControllerMemory.h"
#include "Runtime/Animator/Evaluation/RootMotion.h"
#include "Runtime/Animator/Evaluation/RootMotionBone.h"
#include "Runtime/Animator/Values/InstanceMemoryAllocator.h"
#include "Runtime/Animator/Values/ValueArrayOps.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

namespace
{
// The fourth lane is padding: 0 for the position and 1 for the scale, the neutral factor in a
// lane-wise product.
xform WorldPose(const Transform& transform)
{
    const Vector3f position = transform.GetPosition();
    const Quaternionf rotation = transform.GetRotation();
    const Vector3f scale = transform.GetWorldScaleLossy();
    xform pose;
    pose.t = float4{position.x, position.y, position.z, 0.0f};
    pose.q = float4{rotation.x, rotation.y, rotation.z, rotation.w};
    pose.s = float4{scale.x, scale.y, scale.z, 1.0f};
    return pose;
}
} // namespace

bool CreateAnimatorEvaluation(const ControllerConstant& controller, const AnimationSetBindings& bindings,
                              Transform& root, bool skipConstantCurves, bool avatarRootMotion,
                              InstanceMemoryAllocator& allocator, AnimatorEvaluationSet& set)
{
    // Rebinding frees the earlier records first, so they must have come from this same allocator.
    DestroyAnimatorEvaluation(set, allocator);
    const AnimationSet& animationSet = *bindings.m_AnimationSet;
    const ValueArrayConstant& values = *animationSet.m_DynamicValues;
    set.m_ControllerConstant = &controller;
    set.m_AnimationSetBindings = &bindings;
    // Settled before the calls below because the controller memory, the workspace and the output
    // are all created according to it.
    set.m_RootMotion = animationSet.m_HasRootMotion || avatarRootMotion;
    set.m_BoundTargets = BindAnimatorTargets(bindings, root, skipConstantCurves, allocator);
    set.m_AvatarMemory = CreateAvatarMemory(allocator);
    set.m_AnimationSetMemory = CreateAnimationSetMemory(animationSet, skipConstantCurves, allocator);
    set.m_ControllerMemory = CreateControllerMemory(controller, values, set.m_RootMotion, allocator);
    set.m_ControllerWorkspace = CreateControllerWorkspace(controller, animationSet, set.m_RootMotion, allocator);
    // The five creators above have all run even if an early one failed; the goto requests and the
    // output are attempted only when all five gave a record.
    const bool whole =
        set.m_BoundTargets != nullptr && set.m_AvatarMemory != nullptr && set.m_AnimationSetMemory != nullptr &&
        set.m_ControllerMemory != nullptr && set.m_ControllerWorkspace != nullptr &&
        CreateGotoStateRequests(controller.m_LayerArray.count, set.m_Input.m_GotoStateRequests, allocator) &&
        CreateAvatarOutput(values, set.m_RootMotion, set.m_Output, allocator);
    if (!whole)
    {
        // Also drops the two borrowed pointers set above, so the caller gets an empty set.
        DestroyAnimatorEvaluation(set, allocator);
        return false;
    }
    set.m_AvatarMemory->m_ControllerMemory.Set(set.m_ControllerMemory);
    set.m_AvatarMemory->m_AvatarX = WorldPose(root);
    // The defaults come from binding the targets. A controller with three layers gets four copies:
    // one in the output and one in each layer's blending values.
    const ValueArray& defaults = *set.m_BoundTargets->m_DefaultValues;
    ValueArrayCopy(defaults, *set.m_Output.m_DynamicValues);
    for (BlendingState& state : set.m_ControllerMemory->m_BlendingStateArray)
        ValueArrayCopy(defaults, *state.m_DynamicValuesBlending);
    return true;
}

// Needs a set fresh from CreateAnimatorEvaluation and not yet evaluated, because the seeds written
// there are overwritten here.
bool BindAnimatorSkeletonPose(AnimatorEvaluationSet& set, const AvatarConstant* avatar, Transform& root,
                              InstanceMemoryAllocator& allocator)
{
    // Having nothing to bind counts as success, so false is left to mean a failed allocation.
    if (!AvatarHasSkeletonNodes(avatar) || set.m_AnimationSetBindings == nullptr || set.m_BoundTargets == nullptr)
        return true;
    set.m_SkeletonPose = CreateAnimatorSkeletonPose(*avatar, *set.m_AnimationSetBindings, root, allocator);
    if (set.m_SkeletonPose == nullptr)
        return false;
    // Read only at this moment: a human evaluation bound afterwards would not reach the pose.
    if (set.m_Human != nullptr)
        set.m_SkeletonPose->m_HumanAvatarPose = set.m_Human->m_AvatarPose;
    // No transform holds the node values any more: they start as the avatar's default pose.
    ValueArray& defaults = *set.m_BoundTargets->m_DefaultValues;
    // Changes the bound targets' own defaults, so the copies below must follow it.
    FillSkeletonPoseDefaults(*set.m_SkeletonPose, defaults);
    ValueArrayCopy(defaults, *set.m_Output.m_DynamicValues);
    for (BlendingState& state : set.m_ControllerMemory->m_BlendingStateArray)
        ValueArrayCopy(defaults, *state.m_DynamicValuesBlending);
    return true;
}

void DestroyAnimatorEvaluation(AnimatorEvaluationSet& set, InstanceMemoryAllocator& allocator)
{
    DestroyAnimatorSkeletonPose(set.m_SkeletonPose, allocator);
    // The node array is reachable only through the chain, so it goes first.
    if (set.m_RootMotionBone != nullptr)
        allocator.Deallocate(set.m_RootMotionBone->m_Nodes);
    allocator.Deallocate(set.m_RootMotionBone);
    DestroyHumanEvaluation(set.m_Human, allocator);
    allocator.Deallocate(set.m_AvatarTransforms);
    DestroyAnimationSetMemory(set.m_AnimationSetMemory, allocator);
    DestroyAnimatorBoundTargets(set.m_BoundTargets, allocator);
    DestroyControllerWorkspace(set.m_ControllerWorkspace, allocator);
    DestroyAvatarOutput(set.m_Output, allocator);
    allocator.Deallocate(set.m_Input.m_GotoStateRequests);
    DestroyControllerMemory(set.m_ControllerMemory, allocator);
    allocator.Deallocate(set.m_AvatarMemory);
    // Clears the freed pointers, the flag and the count, and lets go of the constants and
    // bindings, which belong to the assets. A second call then finds only nulls.
    set = AnimatorEvaluationSet();
}

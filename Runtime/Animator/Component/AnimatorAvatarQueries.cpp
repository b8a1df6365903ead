/*
 * Maps an Animator to its avatar data and human bones to the transforms that play them. AvatarOf
 * filters the avatar first, and AvatarConstantOf builds on it, so the queries share one idea of a
 * usable avatar. The bone queries also read the evaluation set, and they branch on
 * GetHasTransformHierarchy: with a hierarchy they use bound or path-matched transforms, without
 * one the exposed entries of the skeleton pose. Nothing is cached here, so an answer holds only
 * until the avatar or the binding changes.
 */
#include "Runtime/Animator/Component/AnimatorAvatarQueries.h"
#include <vector>
#include "Runtime/Animator/Avatar/Avatar.h"
#include "Runtime/Animator/Bindings/AnimatorBoundTargets.h"
#include "Runtime/Animator/Component/Animator.h"
#include "Runtime/Animator/Component/AnimatorAvatarRoot.h"
#include "Runtime/Animator/Component/AnimatorSkeletonPose.h"
#include "Runtime/Animator/Constants/AvatarConstant.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

namespace
{
// An avatar that resolves but is not valid counts as missing, so callers need a single null test.
const Avatar* AvatarOf(const Animator& animator)
{
    const Avatar* avatar = animator.GetAvatar();
    return avatar != nullptr && avatar->IsValid() ? avatar : nullptr;
}

// The avatar constant the Animator binds with, or null.
const AvatarConstant* AvatarConstantOf(const Animator& animator)
{
    const Avatar* avatar = AvatarOf(animator);
    return avatar != nullptr ? avatar->GetAsset() : nullptr;
}

// The avatar skeleton node a human bone plays, or -1.
int AvatarNodeOfHumanBone(const AvatarConstant& constant, const Avatar& avatar, int humanBone)
{
    // Two index spaces are crossed: the human bone gives a node of the human skeleton, and the
    // index array turns that into a node of the avatar skeleton. If bone 5 sits on human node 7,
    // the answer is entry 7 of the array.
    const int humanNode = avatar.GetHumanSkeletonNode(humanBone);
    // The sign is tested before the cast, since -1 as unsigned would be a huge index.
    if (humanNode < 0 || uint32_t(humanNode) >= constant.m_HumanSkeletonIndexArray.count)
        return -1;
    return constant.m_HumanSkeletonIndexArray[uint32_t(humanNode)];
}

// The exposed transform bound to a node of an optimised hierarchy, or null.
Transform* ExposedTransformOfNode(const AnimatorSkeletonPose* pose, int node)
{
    if (pose == nullptr)
        return nullptr;
    // A node without an exposed entry ends in null: in an optimised hierarchy a mapped bone need
    // not have a transform.
    for (uint32_t i = 0; i < pose->m_ExposedCount; ++i)
        if (pose->m_Exposed[i].m_Node == node)
            return pose->m_Exposed[i].m_Transform;
    return nullptr;
}

bool IsSkeletonNodeID(const Rig::Skeleton& skeleton, uint32_t pathHash)
{
    for (uint32_t node = 0; node < skeleton.m_Count; ++node)
        if (skeleton.m_ID[node] == pathHash)
            return true;
    return false;
}
} // namespace

bool AnimatorIsOptimizable(const Animator& animator) { return AvatarConstantOf(animator) != nullptr; }

bool AnimatorHasRootMotion(const Animator& animator)
{
    const Avatar* avatar = AvatarOf(animator);
    return avatar != nullptr && avatar->HasRootMotion();
}

float AnimatorFeetBottomHeight(const Animator& animator, bool left)
{
    const Avatar* avatar = AvatarOf(animator);
    if (avatar == nullptr)
        return 0.0f;
    return left ? avatar->GetLeftFeetBottomHeight() : avatar->GetRightFeetBottomHeight();
}

Transform* AnimatorAvatarRoot(const Animator& animator)
{
    Transform* own = animator.GetRootTransform();
    if (own == nullptr)
        return nullptr;
    // The last argument selects matching by path with a hierarchy and by name without one; a null
    // constant yields the Animator's own transform.
    return &FindAnimatorAvatarRoot(AvatarConstantOf(animator), *own, animator.GetHasTransformHierarchy());
}

Transform* AnimatorBoneTransform(const Animator& animator, int humanBone)
{
    const Avatar* avatar = AvatarOf(animator);
    const AvatarConstant* constant = AvatarConstantOf(animator);
    // A non-null constant implies a non-null avatar, because AvatarConstantOf goes through
    // AvatarOf; this is why the avatar can be dereferenced below.
    if (!animator.IsInitialized() || constant == nullptr || !IsHumanAvatarConstant(*constant))
        return nullptr;
    const int node = AvatarNodeOfHumanBone(*constant, *avatar, humanBone);
    if (node < 0)
        return nullptr;
    const AnimatorEvaluationSet& set = animator.GetEvaluation();
    if (!animator.GetHasTransformHierarchy())
        return ExposedTransformOfNode(set.m_SkeletonPose, node);
    // The bone transforms were bound with this constant; a replaced avatar rebinds first.
    if (set.m_AvatarConstant != constant || uint32_t(node) >= set.m_AvatarTransformCount)
        return nullptr;
    return set.m_AvatarTransforms[node];
}

bool AnimatorIsBoneTransform(const Animator& animator, const Transform* transform)
{
    if (transform == nullptr || !animator.IsInitialized())
        return false;
    const AnimatorEvaluationSet& set = animator.GetEvaluation();
    if (!animator.GetHasTransformHierarchy())
    {
        const AnimatorSkeletonPose* pose = set.m_SkeletonPose;
        // Entries with node -1 belong to no skeleton node and are skipped. The comparison uses
        // instance IDs, not resolved pointers.
        if (pose != nullptr)
            for (uint32_t i = 0; i < pose->m_ExposedCount; ++i)
                if (pose->m_Exposed[i].m_Node != -1 &&
                    pose->m_Exposed[i].m_Transform.GetInstanceID() == transform->GetInstanceID())
                    return true;
        return false;
    }
    const AvatarConstant* constant = AvatarConstantOf(animator);
    if (constant == nullptr || constant->m_AvatarSkeleton.IsNull())
        return false;
    // The skeleton's transforms are those below the avatar root whose path is a node's ID
    // (node 0, the empty path, is the avatar root itself).
    Transform* root = AnimatorAvatarRoot(animator);
    if (root == nullptr)
        return false;
    std::vector<TransformPathEntry> entries;
    CollectTransformPathHashes(*root, entries);
    // The path hash is tested against the skeleton only for the entry that is the asked transform,
    // so the node scan runs at most once. A transform outside the avatar root's subtree has no
    // entry and gives false.
    for (const TransformPathEntry& entry : entries)
        if (entry.m_Transform == transform)
            return IsSkeletonNodeID(*constant->m_AvatarSkeleton, entry.m_PathHash);
    return false;
}
